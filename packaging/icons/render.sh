#!/usr/bin/env bash
# Renders the icons' PNG sizes from their SVGs (rsvg-convert, Debian librsvg2-bin).
# Run it after changing an SVG and commit the PNGs; a test fails while they differ.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for svg in "$here"/*.svg; do
  name=$(basename "$svg" .svg)
  for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$svg" --output "$here/png/$name-$size.png"
  done
done

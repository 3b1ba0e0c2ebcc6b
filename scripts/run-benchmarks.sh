#!/usr/bin/env bash
# Runs every benchmark program in the build folder.
set -euo pipefail
build_dir=${1:-build}
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox" XDG_DATA_HOME="$sandbox/data" XDG_RUNTIME_DIR="$sandbox"
export QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1 SDL_AUDIODRIVER=dummy
for b in "$build_dir"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done

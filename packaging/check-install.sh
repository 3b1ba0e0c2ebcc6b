#!/usr/bin/env bash
# Installs the editor's part of the build into a temporary prefix and checks that the editor, its
# desktop entry and its MIME package land where desktop environments look.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" --component editor >/dev/null
test -x "$prefix/bin/varkoon"
test -f "$prefix/share/applications/varkoon.desktop"
test -f "$prefix/share/mime/packages/varkoon.xml"

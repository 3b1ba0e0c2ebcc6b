#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that everything a
# desktop needs lands where desktop environments look for it: the programs,
# desktop entry, metainfo, MIME package, man pages and both icons at every size.
set -euo pipefail
build_dir=$1
shift
sizes=("$@")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
share=$prefix/share
fail() { echo "missing or wrong: $1"; exit 1; }
for program in varkoon varkoon-cli; do test -x "$prefix/bin/$program" || fail "bin/$program"; done
test -f "$share/applications/io.github.varkoon.varkoon.desktop" || fail "desktop entry"
test -f "$share/metainfo/io.github.varkoon.varkoon.metainfo.xml" || fail "metainfo"
test -f "$share/mime/packages/varkoon.xml" || fail "MIME package"
for page in varkoon varkoon-cli; do test -f "$share/man/man1/$page.1.gz" || fail "man page $page.1.gz"; done
test -f "$share/doc/varkoon/copyright" || fail "copyright"
zcat "$share/doc/varkoon/changelog.gz" | head -1 | grep -q '^varkoon (' || fail "changelog.gz"
grep -qx 'Icon=varkoon' "$share/applications/io.github.varkoon.varkoon.desktop" || fail "Icon= of the desktop entry"
# The metainfo together with what it points to: the desktop entry, the icon.
appstreamcli validate-tree --no-net "$prefix" >/dev/null || fail "metainfo in the installed tree"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for icon in apps/varkoon mimetypes/application-x-varkoon-project; do
  test -f "$share/icons/hicolor/scalable/$icon.svg" || fail "scalable/$icon.svg"
  for size in "${sizes[@]}"; do
    png=$share/icons/hicolor/${size}x${size}/$icon.png
    test -f "$png" || fail "$png"
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
  done
done

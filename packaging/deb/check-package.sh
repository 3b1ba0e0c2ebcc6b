#!/usr/bin/env bash
# Checks the Debian package as a distribution would take it: lintian says no
# error and no warning, the files are where a desktop looks for them, apt can
# resolve its dependencies, and its programs, unpacked, run: both report the
# package's version, the command-line tool exports a song and the editor
# paints its window offscreen and quits on SIGTERM.
set -euo pipefail
deb=$(realpath "$1")
song=$(realpath "$2")
work=$(mktemp -d)
editor=""
trap '[ -n "$editor" ] && kill "$editor" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "package check: $1" >&2; exit 1; }

lintian --fail-on error,warning --display-info "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
version=$(field Version)
[ "$(field Section)" = sound ] || fail "section is $(field Section)"
for dependency in qt6-qpa-plugins qt6-wayland libmp3lame0 libqt6widgets6 libsdl2 libsndfile1 librtmidi; do
  field Depends | grep -q "$dependency" || fail "Depends lacks $dependency: $(field Depends)"
done

dpkg-deb --contents "$deb" >"$work/contents"
for path in usr/bin/varkoon usr/bin/varkoon-cli \
    usr/share/applications/io.github.varkoon.varkoon.desktop \
    usr/share/metainfo/io.github.varkoon.varkoon.metainfo.xml usr/share/mime/packages/varkoon.xml \
    usr/share/man/man1/varkoon.1.gz usr/share/man/man1/varkoon-cli.1.gz \
    usr/share/doc/varkoon/copyright usr/share/doc/varkoon/changelog.gz \
    usr/share/icons/hicolor/scalable/apps/varkoon.svg usr/share/icons/hicolor/48x48/apps/varkoon.png \
    usr/share/icons/hicolor/scalable/mimetypes/application-x-varkoon-project.svg \
    "usr/lib/.*varkoon/modules/varkoon-sdl-audio.so" "usr/lib/.*varkoon/modules/varkoon-midi.so"; do
  grep -q " \./$path\$" "$work/contents" || fail "the package lacks /$path"
done
grep -v ' \./usr/' "$work/contents" | grep -vq ' \./$' && fail "files outside /usr: $(grep -v ' \./usr/' "$work/contents")"
awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' "$work/contents" | grep . && fail "folders not 0755 root"

apt-get install --simulate "$deb" >"$work/apt" 2>&1 || { cat "$work/apt"; fail "apt cannot install it"; }

dpkg-deb --extract "$deb" "$work/root"
bin=$work/root/usr/bin
[ "$("$bin/varkoon" --version)" = "varkoon $version" ] || fail "varkoon --version says $("$bin/varkoon" --version)"
[ "$("$bin/varkoon-cli" --version)" = "varkoon-cli $version" ] || fail "varkoon-cli --version"
"$bin/varkoon-cli" export "$song" "$work/song.wav" >/dev/null
[ "$(head -c 4 "$work/song.wav")" = RIFF ] || fail "the export is no WAV file"

mkdir -m 700 "$work/home" "$work/runtime"
HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config \
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy VARKOON_REPORT_FIRST_PAINT=1 \
  "$bin/varkoon" "$song" 2>"$work/editor.err" &
editor=$!
for _ in $(seq 300); do
  grep -q 'first paint' "$work/editor.err" && break
  kill -0 "$editor" 2>/dev/null || break
  sleep 0.1
done
grep -q 'first paint' "$work/editor.err" || { cat "$work/editor.err"; fail "the editor painted no window"; }
kill -TERM "$editor"
status=0
wait "$editor" || status=$?
editor=""
[ "$status" -eq 0 ] || { cat "$work/editor.err"; fail "the editor ended with status $status on SIGTERM"; }
echo "package check: $(basename "$deb") passed"

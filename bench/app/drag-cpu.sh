#!/usr/bin/env bash
# The CPU the real editor uses while a note is dragged under Xvfb: a dense
# 16-bar song open, the pointer held on a note and swept one cell per move,
# MOVES_PER_SECOND moves a second for SECONDS, and the process's CPU time
# (utime + stime from /proc/PID/stat) over the wall time of the sweep.
# Runs of the same length with the pointer at rest, and moved the same way
# with no button held, are reported beside it.
#
#   bash bench/app/drag-cpu.sh [BUILD_DIR] [DISPLAY_NUMBER]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
display=":${2:-99}"
moves_per_second=${MOVES_PER_SECOND:-120}
seconds=${SECONDS_OF_DRAG:-5}
editor="$build_dir/src/app/varkoon"
[ -x "$editor" ] || { echo "no editor at $editor" >&2; exit 1; }
for tool in Xvfb xdotool import python3; do
  command -v "$tool" > /dev/null || { echo "needs $tool (xvfb, xdotool, imagemagick)" >&2; exit 1; }
done

sandbox=$(mktemp -d)
xvfb_pid=""
editor_pid=""
finish() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2> /dev/null && wait "$editor_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null || true
  rm -rf "$sandbox"
}
trap finish EXIT
mkdir -p "$sandbox/data" "$sandbox/config" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"
export HOME="$sandbox" XDG_DATA_HOME="$sandbox/data" XDG_CONFIG_HOME="$sandbox/config" XDG_RUNTIME_DIR="$sandbox/runtime"
export DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 SDL_AUDIODRIVER=dummy

# The dense song of the benchmarks: a one-tick note on every tick of every channel.
python3 - "$sandbox/dense.varkoon" << 'PY'
import json, sys, uuid
kinds = [("pulse1", 2, 11), ("pulse2", 1, 11), ("wave", 2, 11), ("noise", 2, 13)]
channels = []
for kind, duty, volume in kinds:
    notes = [{"id": str(uuid.uuid4()).upper(), "length": 1, "pitch": t % 4 if kind == "noise" else 48 + t % 24,
              "start": t, "velocity": 15} for t in range(256)]
    channels.append({"duty": duty, "kind": kind, "muted": False, "notes": notes, "volume": volume, "wave": "triangle"})
song = {"bars": 16, "channels": channels, "grid": 1, "loop": True, "tempo": 120, "version": 1}
open(sys.argv[1], "w").write(json.dumps(song, indent=2, sort_keys=True))
PY

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > "$sandbox/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done

"$editor" "$sandbox/dense.varkoon" > "$sandbox/editor.log" 2>&1 &
editor_pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$editor_pid" | head -1)
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1600 1000 windowfocus --sync "$window"
sleep 1.5
import -window root -depth 8 "ppm:$sandbox/shot.ppm"

# The middle of a note body of pulse 1: a block of its accent colour 5 wide and 11 high.
read -r x y < <(python3 - "$sandbox/shot.ppm" << 'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    if data[at:at + 1] == b"#":
        at = data.index(b"\n", at)
        continue
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end]); at = end
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
accent = bytes((242, 212, 92))
def is_accent(px, py): return pixels[(py * width + px) * 3:(py * width + px) * 3 + 3] == accent
best = None
for py in range(0, height - 11, 3):
    for px in range(200, width - 400):
        if all(is_accent(px + dx, py + dy) for dx in range(5) for dy in range(11)):
            best = (px + 2, py + 5)
            break
    if best: break
if not best: sys.exit("no note found on the screen")
print(*best)
PY
)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$editor_pid/stat"; }
hz=$(getconf CLK_TCK)
measure() {  # label, then the xdotool command words of the run
  local label=$1; shift
  local before after started ended
  before=$(cpu_ticks); started=$(date +%s.%N)
  xdotool "$@"
  after=$(cpu_ticks); ended=$(date +%s.%N)
  python3 -c "import sys; t, w = (int(sys.argv[2]) - int(sys.argv[1])) / int(sys.argv[3]), float(sys.argv[5]) - float(sys.argv[4]); print(f'{sys.argv[6]}: {100 * t / w:.1f} % of a core ({t:.2f} s CPU over {w:.2f} s)')" \
    "$before" "$after" "$hz" "$started" "$ended" "$label"
}

interval=$(python3 -c "print(1 / $moves_per_second)")
total=$((moves_per_second * seconds))
sweep=()
cell=9  # a tick at 16 bars in this window
for i in $(seq 0 $((total - 1))); do
  phase=$((i % 80))
  offset=$(( phase < 40 ? phase : 80 - phase ))
  sweep+=(mousemove $((x + offset * cell)) "$y" sleep "$interval")
done
rest=()
for i in $(seq 0 $((total - 1))); do rest+=(sleep "$interval"); done

xdotool mousemove "$x" "$y"
sleep 0.5
measure "pointer at rest" "${rest[@]}"
measure "pointer moved, no button held" "${sweep[@]}"
xdotool mousemove "$x" "$y" sleep 0.5 mousedown 1
measure "button held on the note, pointer still" "${rest[@]}"
measure "drag at $moves_per_second moves a second" "${sweep[@]}"
xdotool mouseup 1
import -window root -depth 8 "${SHOT:-/dev/null}" 2> /dev/null || true

#!/usr/bin/env bash
# The CPU the real editor uses while a note is dragged under Xvfb: a dense
# 16-bar song open (with SLOTS=256, its first 4 bars as one pattern in 256
# slots), the pointer held on a note and swept one cell per move,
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
source "$(dirname "$0")/editor-under-xvfb.sh"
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

interval=$(python3 -c "print(1 / $moves_per_second)")
total=$((moves_per_second * seconds))
sweep=()
# A tick at 16 bars in this window, four times as wide at 4 bars; the sweep
# stays on the grid either way.
if [ "${SLOTS:-1}" = 1 ]; then cell=9 sweep_cells=40; else cell=36 sweep_cells=10; fi
for i in $(seq 0 $((total - 1))); do
  phase=$((i % (2 * sweep_cells)))
  offset=$(( phase < sweep_cells ? phase : 2 * sweep_cells - phase ))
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

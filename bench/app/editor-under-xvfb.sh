# Sourced by the benchmark scripts that run the real editor under Xvfb: a
# sandbox and screen of its own (xvfb-sandbox.sh), the dense song of the
# benchmarks and the editor's window filling the screen, focused. Sets
# editor_pid, window, sandbox; cleans up on exit. Expects build_dir and display.
editor="$build_dir/src/app/varkoon"
[ -x "$editor" ] || { echo "no editor at $editor" >&2; exit 1; }
for tool in Xvfb xdotool import python3; do
  command -v "$tool" > /dev/null || { echo "needs $tool (xvfb, xdotool, imagemagick)" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/xvfb-sandbox.sh"

# The dense song of the benchmarks: a one-tick note on every tick of every
# channel; with SLOTS above 1, its first 4 bars as one pattern in that many slots.
python3 - "$sandbox/dense.varkoon" "${SLOTS:-1}" << 'PY'
import json, sys, uuid
slots = int(sys.argv[2])
bars = 16 if slots == 1 else 4
kinds = [("pulse1", 2, 11), ("pulse2", 1, 11), ("wave", 2, 11), ("noise", 2, 13)]
channels = []
for kind, duty, volume in kinds:
    notes = [{"id": str(uuid.uuid4()).upper(), "length": 1, "pitch": t % 4 if kind == "noise" else 48 + t % 24,
              "start": t, "velocity": 15} for t in range(16 * bars)]
    channel = {"duty": duty, "kind": kind, "muted": False, "volume": volume, "wave": "triangle"}
    if slots == 1: channel["notes"] = notes
    else: channel["patterns"] = [{"name": "A", "notes": notes}]
    channels.append(channel)
song = {"bars": bars, "channels": channels, "grid": 1, "loop": True, "tempo": 120, "version": 1}
if slots > 1: song.update(version=2, loopStart=0, order=[[0, 0, 0, 0]] * slots)
open(sys.argv[1], "w").write(json.dumps(song, indent=2, sort_keys=True))
PY

for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done

"$editor" "$sandbox/dense.varkoon" > "$sandbox/editor.log" 2>&1 &
editor_pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$editor_pid" | head -1)
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1600 1000 windowfocus --sync "$window"
sleep 1.5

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

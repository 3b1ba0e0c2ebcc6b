#!/usr/bin/env bash
# Start-up of the real editor against the trivial Qt Widgets window, side by
# side under Xvfb: RUNS alternating launches of each (no document, a sandbox
# HOME), the time from spawning to the "first paint" line each prints, and the
# shared libraries mapped by then. Prints the medians, their ratio and the
# machine's load average before and after.
#
#   bash bench/app/startup-ratio.sh [BUILD_DIR] [DISPLAY_NUMBER] [RUNS]
# With BEFORE=OTHER_BUILD_DIR, that build's editor takes its turn in every
# round too, for a before-and-after in the same minutes.
# Pin it to a few quiet cores: taskset -c 2-5 bash bench/app/startup-ratio.sh
set -euo pipefail
build_dir=$(realpath "${1:-build}")
display=":${2:-95}"
runs=${3:-15}
editor="$build_dir/src/app/varkoon"
trivial="$build_dir/bench/app/trivial_window"
before=${BEFORE:+$(realpath "$BEFORE")/src/app/varkoon}
for program in "$editor" "$trivial" $before; do [ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }; done

export VARKOON_REPORT_FIRST_PAINT=1
source "$(dirname "$0")/xvfb-sandbox.sh"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$runs" "$editor" "$trivial" $before << 'PY'
import os, signal, statistics, subprocess, sys, time

def first_paint(program):
    started = time.monotonic()
    process = subprocess.Popen([program], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
    seen = b""
    while b"first paint" not in seen:
        chunk = os.read(process.stderr.fileno(), 4096)
        if not chunk:
            sys.exit(f"{program} ended before its first paint: {seen.decode(errors='replace')}")
        seen += chunk
    elapsed = time.monotonic() - started
    with open(f"/proc/{process.pid}/maps") as maps:
        libraries = {line[line.index("/"):].strip() for line in maps if "/" in line and ".so" in line}
    process.send_signal(signal.SIGTERM)
    process.wait()
    return elapsed, len(libraries)

runs, trivial = int(sys.argv[1]), sys.argv[3]
labels = {sys.argv[2]: "editor", trivial: "trivial window"}
if len(sys.argv) > 4:
    labels[sys.argv[4]] = "editor before"
times = {program: [] for program in labels}
libraries = {}
for _ in range(runs):
    for program in labels:
        elapsed, libraries[program] = first_paint(program)
        times[program].append(elapsed)
for program, label in labels.items():
    t = sorted(1000 * x for x in times[program])
    print(f"{label}: median {statistics.median(t):.0f} ms (min {t[0]:.0f}, max {t[-1]:.0f}), "
          f"{libraries[program]} libraries mapped by the time its line was read")
for program, label in labels.items():
    if program == trivial:
        continue
    ratios = [e / t for e, t in zip(times[program], times[trivial])]
    print(f"{label} against the trivial window: {statistics.median(times[program]) / statistics.median(times[trivial]):.2f}× "
          f"the medians (per round: median {statistics.median(ratios):.2f}×)")
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

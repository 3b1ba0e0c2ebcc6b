#!/usr/bin/env bash
# The CPU the real editor uses while it plays under Xvfb: the dense 16-bar
# song open (it loops), Space pressed, and the process's CPU time (utime +
# stime from /proc/PID/stat) over SECONDS of playing; the same length at
# rest, stopped, beside it. Then how often each thread woke while playing
# (voluntary + involuntary context switches from /proc/PID/task/*/status)
# and what CPU each used (/proc/PID/task/*/stat).
#
#   bash bench/app/play-cpu.sh [BUILD_DIR] [DISPLAY_NUMBER]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
display=":${2:-98}"
seconds=${SECONDS_OF_PLAY:-10}
source "$(dirname "$0")/editor-under-xvfb.sh"

rest=(sleep "$seconds")
measure "stopped, at rest" "${rest[@]}"
xdotool key --clearmodifiers space
sleep 0.5

declare -A before before_cpu
thread_ticks() { sed 's/.*) //' "$1/stat" | awk '{ print $12 + $13 }'; }
for t in /proc/"$editor_pid"/task/*; do
  before[$t]=$(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status")
  before_cpu[$t]=$(thread_ticks "$t")
done
measure "playing" "${rest[@]}"
echo "wake-ups a second and CPU while playing, by thread:"
for t in /proc/"$editor_pid"/task/*; do
  now=$(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status")
  cpu=$(( $(thread_ticks "$t") - ${before_cpu[$t]:-0} ))
  echo "  $(cat "$t/comm") ($(basename "$t")): $(( (now - ${before[$t]:-0}) / seconds )) a second," \
    "$(python3 -c "print(f'{100 * $cpu / $hz / $seconds:.2f}')") % of a core"
done

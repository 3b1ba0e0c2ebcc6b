#!/usr/bin/env bash
# The CPU the real editor uses while it plays under Xvfb: the dense 16-bar
# song open (it loops), Space pressed, and the process's CPU time (utime +
# stime from /proc/PID/stat) over SECONDS of playing; the same length at
# rest, stopped, beside it. Then how often each thread woke while playing
# (voluntary + involuntary context switches from /proc/PID/task/*/status).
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

declare -A before
for t in /proc/"$editor_pid"/task/*; do
  before[$t]=$(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status")
done
measure "playing" "${rest[@]}"
echo "wake-ups a second while playing, by thread:"
for t in /proc/"$editor_pid"/task/*; do
  now=$(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status")
  echo "  $(cat "$t/comm") ($(basename "$t")): $(( (now - ${before[$t]:-0}) / seconds ))"
done

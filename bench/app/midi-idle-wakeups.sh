#!/usr/bin/env bash
# How often the idle editor wakes with a MIDI source connected: a JACK server
# of its own (the dummy driver), a source that sends nothing (jack_midiseq
# with an empty sequence, connected by the editor as hardware), and the
# voluntary and involuntary context switches of each of the editor's threads
# (/proc/PID/task/*/status) over SECONDS, once the idle editor has let its
# sound device go (SDL's audio thread gone, at most 20 s after start-up).
#
#   bash bench/app/midi-idle-wakeups.sh [BUILD_DIR]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
seconds=${SECONDS_IDLE:-10}
editor="$build_dir/src/app/varkoon"
[ -x "$editor" ] || { echo "no editor at $editor" >&2; exit 1; }
for tool in jackd jack_midiseq jack_lsp; do
  command -v "$tool" > /dev/null || { echo "needs $tool (jackd2)" >&2; exit 1; }
done

sandbox=$(mktemp -d)
pids=()
finish() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2> /dev/null && wait "${pids[i]}" 2> /dev/null || true; done
  rm -rf "$sandbox"
}
trap finish EXIT
mkdir -p "$sandbox/data" "$sandbox/config" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"
export HOME="$sandbox" XDG_DATA_HOME="$sandbox/data" XDG_CONFIG_HOME="$sandbox/config" XDG_RUNTIME_DIR="$sandbox/runtime"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="varkoon-bench-$$"

jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 44100 -p 256 > "$sandbox/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
jack_midiseq keys 44100 88200 60 1 > /dev/null 2>&1 &
pids+=($!)
"$editor" > "$sandbox/editor.log" 2>&1 &
editor_pid=$!
pids+=("$editor_pid")
for _ in $(seq 100); do jack_lsp -c 2> /dev/null | grep -q "^ \+Varkoon" && break; sleep 0.1; done
jack_lsp -c 2> /dev/null | grep -q "^ \+Varkoon" || { echo "the editor did not connect the source" >&2; exit 1; }
for _ in $(seq 200); do grep -qs "^SDLAudio" /proc/"$editor_pid"/task/*/comm || break; sleep 0.1; done
grep -qs "^SDLAudio" /proc/"$editor_pid"/task/*/comm && echo "the sound device is still open" >&2

switches() { awk '/ctxt_switches/ {n += $2} END {print n}' "$1/status"; }
declare -A before
for t in /proc/"$editor_pid"/task/*; do before[$t]=$(switches "$t"); done
sleep "$seconds"
all=0
for t in /proc/"$editor_pid"/task/*; do
  n=$(( $(switches "$t") - ${before[$t]:-0} ))
  all=$((all + n))
  echo "  $(cat "$t/comm") ($(basename "$t")): $((n / seconds)) a second"
done
echo "clients: $(jack_lsp 2> /dev/null | cut -d: -f1 | sort -u | tr '\n' ' ')"
echo "all threads: $((all / seconds)) wake-ups/s over ${seconds} s"

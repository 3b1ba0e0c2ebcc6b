#!/usr/bin/env bash
# A whole-process one-pass WAV export of the longest 16-bar song (a one-tick
# note on every tick of every channel at 40 BPM) by two builds of
# varkoon-cli side by side: RUNS rounds, the two interleaved so that the
# machine's load falls on both alike, into a folder on the disk the build is
# on (tmpfs hides the cost of the writes). Prints the median wall and CPU
# seconds of each and checks that both wrote the same bytes.
#
#   bash bench/export/wav-export-against.sh OLD_CLI NEW_CLI [RUNS]
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
runs=${3:-15}
work=$(mktemp -d -p "$(dirname "$new")")
trap 'rm -rf "$work"' EXIT
python3 - "$work/longest.varkoon" <<'PY'
import json, sys
kinds = ["pulse1", "pulse2", "wave", "noise"]
channels = [{"kind": k, "notes": [{"pitch": t % 4 if k == "noise" else 48 + t % 24, "start": t, "length": 1}
                                  for t in range(256)]} for k in kinds]
json.dump({"bars": 16, "tempo": 40, "channels": channels}, open(sys.argv[1], "w"))
PY
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
for ((i = 0; i < runs; ++i)); do
  for which in old new; do
    cli=$old
    [ "$which" = new ] && cli=$new
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$cli" export "$work/longest.varkoon" "$work/$which.wav" > /dev/null
    read -r wall user sys < "$work/time"
    echo "$wall" >> "$work/$which.wall"
    echo "$user $sys" | awk '{print $1 + $2}' >> "$work/$which.cpu"
  done
done
for which in old new; do
  echo "$which: median wall $(median < "$work/$which.wall") s, CPU $(median < "$work/$which.cpu") s over $runs runs"
done
cmp "$work/old.wav" "$work/new.wav" && echo "same bytes"

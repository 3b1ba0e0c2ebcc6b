#!/usr/bin/env bash
# Checks that the command-line tool's man page names every command, option
# and option value its own usage texts list.
set -euo pipefail
cli=$1 page=$2
text=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
usage=$("$cli" --help; "$cli" export --help; "$cli" import-midi --help)
commands=$(grep -oE '^  [a-z][a-z-]*' <<<"$usage" | tr -d ' ')
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$usage")
values=$(grep -oE '\[--[a-z]+ [a-z0-9|-]+\]' <<<"$usage" | grep -oE '[a-z0-9-]+\]$|[a-z0-9-]+\|' | tr -d '|]')
missing=0
for word in $(printf '%s\n' $commands $options $values | sort -u); do
  grep -qF -- "$word" <<<"$text" || { echo "$page does not describe $word"; missing=1; }
done
exit $missing

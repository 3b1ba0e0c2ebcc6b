#!/usr/bin/env bash
# Checks man pages: groff formats each with every warning on and says nothing,
# and each has a name, a synopsis and a date.
set -euo pipefail
for page in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then echo "$page: $warnings"; exit 1; fi
  grep -q '^\.SH NAME' "$page"
  grep -q '^\.SH SYNOPSIS' "$page"
  grep -Eq '^\.TH [^ ]+ 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}"' "$page" || { echo "$page: no date"; exit 1; }
done

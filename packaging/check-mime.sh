#!/usr/bin/env bash
# Checks the MIME package: well-formed (xmllint when present) and accepted by
# update-mime-database, which must map *.varkoon to the project type and know
# it as a kind of JSON.
set -euo pipefail
xml=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
work=$data/mime
if command -v xmllint >/dev/null; then xmllint --noout "$xml"; fi
mkdir -p "$work/packages"
cp "$xml" "$work/packages/"
XDG_DATA_HOME="$data" update-mime-database "$work"
grep -qx '[0-9]*:application/x-varkoon-project:\*\.varkoon' "$work/globs2"
grep -qx 'application/x-varkoon-project application/json' "$work/subclasses"
grep -q 'Varkoon project' "$work/application/x-varkoon-project.xml"

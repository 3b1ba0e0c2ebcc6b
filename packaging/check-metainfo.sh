#!/usr/bin/env bash
# Checks the metainfo: the strictest validation says nothing, and its newest
# release is this version, dated.
set -euo pipefail
metainfo=$1 version=$2
# <developer> came with AppStream 1.0; older validators call it unknown, and
# that one note is all they may say.
notes=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1 | grep -E '^[EWIP]:' |
  grep -v ': unknown-tag developer$' || true)
if [ -n "$notes" ]; then echo "$notes"; exit 1; fi
newest=$(grep -om1 '<release version="[^"]*" date="[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}"' "$metainfo" || true)
case $newest in
  "<release version=\"$version\" "*) ;;
  *) echo "the newest release is not $version, dated: ${newest:-none}"; exit 1 ;;
esac

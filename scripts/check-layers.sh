#!/usr/bin/env bash
# Fails when a source file includes a folder its layer may not depend on, so
# the layers keep one direction: the core never reaches up into the views,
# the views never into the app.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder -> the folders its files may include (its own is always allowed)
declare -A allowed=(
  [model]=""
  [document]="model files"
  [files]="model"
  [audio]="model document files"
  [export]="model document files audio"
  [import]="model document files"
  [viewmodel]="model document files audio export import"
  [ui/widgets]="model viewmodel"
  [ui/panels]="model viewmodel audio ui/widgets"
  [ui/pianoroll]="model viewmodel audio ui/widgets ui/panels"
  [ui/song]="model viewmodel ui/widgets"
  [ui/window]="model viewmodel ui/widgets ui/panels ui/pianoroll ui/song"
  [app]="model document files audio export import viewmodel ui"
  [cli]="model document files audio export import"
)

layer_of() { # the table's folder for an include path or a source path
  local path=$1
  case $path in
    ui/*) echo "${path%%/*}/$(cut -d/ -f2 <<<"$path")" ;;
    *) echo "${path%%/*}" ;;
  esac
}

status=0
while IFS= read -r file; do
  from=$(layer_of "${file#src/}")
  [[ -v allowed[$from] ]] || { echo "$file: folder $from has no row in the layer table"; status=1; continue; }
  while IFS=: read -r line target; do
    to=$(layer_of "$target")
    [[ $to == "$from" ]] && continue
    [[ $from == app && $to == ui/* ]] && continue
    if [[ " ${allowed[$from]} " != *" $to "* && " ${allowed[$from]} " != *" ${to%%/*} "* ]]; then
      echo "$file:$line: $from may not include $target"
      status=1
    fi
  done < <(grep -noE '^#include "[a-z]+/[^"]+"' "$file" | sed -E 's/#include "([^"]+)"/\1/')
done < <(find src -name '*.cpp' -o -name '*.hpp' | sort)
exit $status

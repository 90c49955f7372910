#!/usr/bin/env bash
# Runs scripts/check-layers.sh on a scratch copy of the sources in which an app/io file
# includes Qt, and one includes the Qt side of the application: both must be refused,
# while the untouched copy passes.
#   layers_refuse_qt.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$src/scripts/check-layers.sh" "$work/scripts/"
for folder in platform engine effects shapes qtbridge panels app; do
  [ -d "$src/$folder" ] && cp -r "$src/$folder" "$work/"
done
bash "$work/scripts/check-layers.sh" "$work" || { echo "the copy is refused before any change"; exit 1; }
check() {
  local probe=$1 line=$2 expect=$3
  printf '%s\n' "$line" >"$work/app/io/$probe"
  if out=$(bash "$work/scripts/check-layers.sh" "$work"); then
    echo "check-layers.sh let $line in app/io pass"
    exit 1
  fi
  grep -qF "app/io/$probe:1: $expect" <<<"$out" || { echo "unexpected refusal: $out"; exit 1; }
  rm "$work/app/io/$probe"
}
check qt_probe.h '#include <QString>' 'includes Qt below qtbridge/'
check shell_probe.cpp '#include "app/shell/main_window.h"' 'includes app/shell/main_window.h, a layer above (app over app/io)'
echo "both refused"

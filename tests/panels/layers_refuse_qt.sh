#!/usr/bin/env bash
# scripts/check-layers.sh on a scratch copy of the source tree: the copy passes as it
# is, and fails once a file of a Qt-free library above the engine (panels/io, app/io)
# includes a Qt header or a header of the Qt layers. Tried both as a git checkout (how
# CTest runs it on the tree) and as plain files.
set -euo pipefail
src=$(cd "${1:?source folder}" && pwd)
scratch=$(mktemp -d /tmp/orvelle-layers.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

for folder in platform engine effects shapes qtbridge panels app; do
  if [[ -d $src/$folder ]]; then cp -r "$src/$folder" "$scratch/"; fi
done
mkdir -p "$scratch/panels/io" "$scratch/app/io"

fail=0
check() {  # check <expect: pass|refuse> <what> [<message the refusal must name>]
  local out rc=0
  out=$(bash "$src/scripts/check-layers.sh" "$scratch" 2>&1) || rc=$?
  if [[ $1 == pass && $rc -ne 0 ]]; then
    echo "FAIL: $2: refused:"; echo "$out"; fail=1
  elif [[ $1 == refuse && $rc -eq 0 ]]; then
    echo "FAIL: $2: passed"; fail=1
  elif [[ $1 == refuse && $out != *"$3"* ]]; then
    echo "FAIL: $2: refused without naming \"$3\":"; echo "$out"; fail=1
  else
    echo "ok: $2"
  fi
}

run_cases() {  # run_cases <git|plain>
  local mode=$1 file
  track() { if [[ $mode == git ]]; then git -C "$scratch" add -A; fi; }
  track
  check pass "$mode: the tree as it is"
  for file in panels/io/probe.h app/io/probe.h; do
    printf '#pragma once\n#include <string>\n#include <QString>\n' > "$scratch/$file"; track
    check refuse "$mode: $file includes <QString>" "$file:3: includes Qt below qtbridge/"
    printf '#pragma once\n#include "panels/panel_host.h"\n' > "$scratch/$file"; track
    check refuse "$mode: $file includes the Qt panels" "$file:2: includes panels/panel_host.h, a layer above"
    printf '#pragma once\n#include "shapes/bitmap_shape.h"\n#include <vector>\n' > "$scratch/$file"; track
    check pass "$mode: $file includes the shapes"
    rm "$scratch/$file"; track
  done
}

git -C "$scratch" init -q
run_cases git
rm -rf "$scratch/.git"
run_cases plain
exit $fail

#!/usr/bin/env bash
# Runs every fuzz program for a bounded time, all at once, each on a scratch copy of its
# seeds. Fails when any of them finds a crash, a leak or a sanitizer report.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=() names=()
for src in "$here"/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  bin="$build/tests/fuzz/$name"
  [ -x "$bin" ] || { echo "fuzz: $name was not built"; exit 1; }
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$work/$name/corpus/"
  ( cd "$work/$name" && ASAN_OPTIONS=detect_leaks=1 "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=20 -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" corpus >"$work/$name/log" 2>&1 ) &
  pids+=($!) names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} ran ${seconds}s clean ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/${names[$i]}/log" | tail -1))"
  else
    echo "fuzz: ${names[$i]} FAILED"; tail -n 60 "$work/${names[$i]}/log"; failed=1
  fi
done
exit $failed

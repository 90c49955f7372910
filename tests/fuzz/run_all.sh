#!/usr/bin/env bash
# Runs every fuzz program for a bounded time, each on a scratch copy of its seeds, as
# many at once as there are processors (ORVELLE_FUZZ_JOBS sets another number), so that
# each has a core to itself for all of its seconds: the whole run takes
# ceil(programs / jobs) x seconds. Fails when any of them finds a crash, a leak, an
# input over the time or memory limit, or a sanitizer report.
#   run_all.sh BUILD_FOLDER [SECONDS_EACH]
# Without SECONDS_EACH the run shares a budget of ORVELLE_FUZZ_BUDGET seconds of wall
# time (150) among the programs, each getting between 5 and 25 s: on two cores 30
# programs get 10 s each, and the run stays within its budget as programs are added
# (down to 5 s each, then it grows). Their seeds are replayed in every test suite
# already, so these seconds go to new inputs only; a long hunt gives SECONDS_EACH.
# ORVELLE_FUZZ_TIMEOUT sets libFuzzer's limit on one input (20 s): every seed passes
# within 10 s under ASan with four programs at once. ORVELLE_FUZZ_SEED_TIMES=1 first runs
# each program over its seeds one file at a time, under the same limits, and names its
# slowest seed: libFuzzer's own pass over the corpus times no input on its own.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
jobs=${ORVELLE_FUZZ_JOBS:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=()
for src in "$here"/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  [ -x "$build/tests/fuzz/$name" ] || { echo "fuzz: $name was not built"; exit 1; }
  names+=("$name")
done
if [ -n "${2:-}" ]; then
  seconds=$2
else
  rounds=$(( (${#names[@]} + jobs - 1) / jobs ))
  seconds=$(( ${ORVELLE_FUZZ_BUDGET:-150} / (rounds > 0 ? rounds : 1) ))
  seconds=$(( seconds < 5 ? 5 : seconds > 25 ? 25 : seconds ))
fi
echo "fuzz: ${#names[@]} programs, ${seconds}s each, $jobs at a time"

limits=(-rss_limit_mb=2048 -timeout="${ORVELLE_FUZZ_TIMEOUT:-20}")

# The seeds one by one: "slowest seed NAME N ms" into $dir/slowest, or the log into
# $dir/log and a failure into $dir/rc.
time_seeds() {
  local name=$1 dir="$work/$1" seeds
  seeds=$(cd "$dir" && find corpus -type f | sort)
  [ -n "$seeds" ] || return 0
  # shellcheck disable=SC2086 # seed names are ours, without blanks
  if ! ( cd "$dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$build/tests/fuzz/$name" \
      "${limits[@]}" -artifact_prefix="$dir/artifacts/" $seeds >"$dir/log" 2>&1 ); then
    echo 1 >"$dir/rc"
    return 1
  fi
  awk '$1 == "Executed" && $4 + 0 >= max { max = $4 + 0; seed = $2 }
       END { sub(/^corpus\//, "", seed); printf "slowest seed %s %d ms", seed, max }' "$dir/log" >"$dir/slowest"
}

fuzz_one() {
  local name=$1 dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$dir/corpus/"
  if [ "${ORVELLE_FUZZ_SEED_TIMES:-0}" = 1 ]; then time_seeds "$name" || return 0; fi
  ( cd "$dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$build/tests/fuzz/$name" \
      -max_total_time="$seconds" "${limits[@]}" -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/" corpus >"$dir/log" 2>&1 )
  echo $? >"$dir/rc"
}

for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  fuzz_one "$name" &
done
wait

failed=0
for name in "${names[@]}"; do
  if [ "$(cat "$work/$name/rc" 2>/dev/null)" = 0 ]; then
    echo "fuzz: $name ran ${seconds}s clean ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$name/log" | tail -1)$(
      [ -s "$work/$name/slowest" ] && echo "; $(cat "$work/$name/slowest")"))"
  else
    echo "fuzz: $name FAILED"; tail -n 60 "$work/$name/log"; failed=1
  fi
done
exit $failed

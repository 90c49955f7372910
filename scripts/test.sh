#!/usr/bin/env bash
# Sets up the machine, builds everything and runs all tests, printing how long each
# phase took:
#   1. the normal build with gcc, build/, the one scripts/run.sh starts the program from;
#      every unit out of its unity batch and every header on its own, through the
#      compiler's syntax pass (scripts/check-includes.py); the whole suite (CTest starts a
#      CUPS server of the print tests' own before them and stops it after:
#      scripts/cups-for-tests.sh);
#   2. one clang build with AddressSanitizer and UndefinedBehaviorSanitizer, libFuzzer's
#      coverage hooks in the libraries the fuzz programs link: the whole suite again (the
#      fuzz seeds replayed among it), and the libFuzzer programs linked from the same
#      objects;
#   3. under ThreadSanitizer (gcc), the suites of the layers that start or share threads
#      (row workers, the resource thread, the page painters, the thumbnail view's loader):
#      all but the Qt programs, the XML and metafile readers and the fuzz seeds;
#   4. each fuzz program for a bounded time, one per core, within a budget of wall time
#      shared among them (tests/fuzz/run_all.sh).
# The sanitizer builds compile in the background at idle priority (SCHED_IDLE), the ASan
# build from the start and the TSan build from the start of the ASan tests, each logging
# to a file in its folder: they take only what the phase in front leaves of the cores (a
# build's tail, where one batch compiles alone; a test waiting on its X server, its
# print queue or its children), and each phase waits for its build where its tests start.
# Every build is a unity build (cmake/OrvelleLibrary.cmake): each library and test
# program compiles in a few batches of units instead of unit by unit, and links with lld.
# The Qt Test files of a test folder make one such program, which runs one test class
# per process, so that each class is still a CTest test of its own. A test program's own
# files compile at -Og (-O0 in the sanitizer builds), the libraries it tests at the
# build's level; CTest starts the longest tests first (tests/test_costs.txt).
#
#   ORVELLE_SKIP_SANITIZERS=1  no suite under the sanitizers (the fuzz programs still run)
#   ORVELLE_SKIP_TSAN=1        no suite under ThreadSanitizer
#   ORVELLE_SKIP_FUZZ=1        no fuzz run
#   ORVELLE_FUZZ_SECONDS=N     seconds each fuzz program runs on a core of its own
#                              (without it they share ORVELLE_FUZZ_BUDGET seconds, 150)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# A fresh clone in another folder still finds its units in the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}

timings=()
run_start=$SECONDS
phase() {
  phase_name=$1
  phase_start=$SECONDS
  echo "== $phase_name"
}
phase_done() {
  local t=$((SECONDS - phase_start))
  timings+=("$(printf '%-52s %3dm%02ds' "$phase_name" $((t / 60)) $((t % 60)))")
  echo "== $phase_name: $((t / 60))m$((t % 60))s"
}
summary() {
  local status=$? t=$((SECONDS - run_start))
  echo "== time per phase"
  for line in "${timings[@]}"; do echo "   $line"; done
  printf '   %-52s %3dm%02ds%s\n' "whole run" $((t / 60)) $((t % 60)) "$([ $status = 0 ] || echo " (failed)")"
}
# A background build that is still running when the run stops goes with it.
bg_pid=""
stop_background() {
  local pid=$1 child
  for child in $(pgrep -P "$pid" 2>/dev/null); do stop_background "$child"; done
  kill "$pid" 2>/dev/null || true
}
trap 'summary; [ -z "$bg_pid" ] || stop_background "$bg_pid"' EXIT
trap 'exit 130' INT TERM

# start_background NAME LOG FUNCTION: FUNCTION in a subshell at idle priority, its output
# into LOG; finish_background waits for it and stops the run when it failed.
start_background() {
  bg_name=$1 bg_log=$2 bg_start=$SECONDS
  echo "== $bg_name: in the background at idle priority (log: $bg_log)"
  mkdir -p "$(dirname "$bg_log")"
  (
    chrt --idle -p 0 $BASHPID >/dev/null 2>&1 || renice -n 19 -p $BASHPID >/dev/null
    "$3"
  ) >"$bg_log" 2>&1 &
  bg_pid=$!
}
finish_background() {
  local waited_from=$SECONDS status=0
  echo "== waiting for $bg_name"
  wait "$bg_pid" || status=$?
  bg_pid=""
  if [ $status != 0 ]; then
    tail -n 80 "$bg_log"
    echo "== $bg_name failed (the whole log: $bg_log)"
    exit $status
  fi
  grep -i "warning:" "$bg_log" || true
  local t=$((SECONDS - bg_start)) w=$((SECONDS - waited_from))
  timings+=("$(printf '%-52s %3dm%02ds' "$bg_name" $((t / 60)) $((t % 60))) (in the background; waited for $((w / 60))m$((w % 60))s)")
  echo "== $bg_name: $((t / 60))m$((t % 60))s, of which the run waited $((w / 60))m$((w % 60))s"
}

sanitizers=$([ "${ORVELLE_SKIP_SANITIZERS:-0}" = 1 ] && echo 0 || echo 1)
tsan=$([ $sanitizers = 1 ] && [ "${ORVELLE_SKIP_TSAN:-0}" != 1 ] && echo 1 || echo 0)
fuzz=$([ "${ORVELLE_SKIP_FUZZ:-0}" != 1 ] && ls tests/fuzz/*_fuzz.cpp >/dev/null 2>&1 && echo 1 || echo 0)
# build/ is configured by scripts/configure.sh, as run.sh and bench.sh configure it; the
# other builds share its options (scripts/build-options.sh). Each GoogleTest suite runs as
# one CTest test, in one process, rather than each case in a process of its own: a process
# start costs 0.05 s in the normal build and a quarter of a second under the sanitizers.
source scripts/build-options.sh

build_asan() {
  CC=clang CXX=clang++ cmake -S . -B build-asan "${common[@]}" "${o1[@]}" -DORVELLE_FUZZ=ON >/dev/null
  if [ $sanitizers = 1 ]; then
    cmake --build build-asan -j "$jobs"
  else
    cmake --build build-asan -j "$jobs" --target $(basename -s .cpp tests/fuzz/*_fuzz.cpp)
  fi
}
build_tsan() {
  cmake -S . -B build-tsan "${common[@]}" "${o1[@]}" -DORVELLE_TSAN=ON >/dev/null
  cmake --build build-tsan -j "$jobs"
}

phase "install packages and configure build/"
bash scripts/configure.sh test.sh
phase_done
if [ $sanitizers = 1 ] || [ $fuzz = 1 ]; then
  start_background "build (clang, ASan + UBSan + fuzzer coverage, -O1)" build-asan/build.log build_asan
fi

phase "build (gcc, RelWithDebInfo)"
cmake --build build -j "$jobs"
phase_done
# Each unit out of its unity batch and each header alone (what changed since they last
# passed: scripts/check-includes.py), so that a missing include fails here and not in
# the build of whoever compiles the unit on its own.
phase "every unit and header compiles on its own"
python3 scripts/check-includes.py build -j "$jobs"
phase_done
phase "test (gcc, RelWithDebInfo)"
ctest --test-dir build --output-on-failure -j "$jobs"
phase_done

if [ $sanitizers = 1 ] || [ $fuzz = 1 ]; then
  finish_background
fi
if [ $tsan = 1 ]; then
  start_background "build (gcc, ThreadSanitizer, -O1)" build-tsan/build.log build_tsan
fi
if [ $sanitizers = 1 ]; then
  phase "test under ASan and UBSan"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
  phase_done
fi

if [ $tsan = 1 ]; then
  finish_background
  phase "test under ThreadSanitizer"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs"
  phase_done
fi

if [ $fuzz = 1 ]; then
  phase "fuzz ($jobs at a time)"
  bash tests/fuzz/run_all.sh build-asan ${ORVELLE_FUZZ_SECONDS:-}
  phase_done
fi

#!/usr/bin/env bash
# Sets up the machine, builds everything and runs all tests: first the normal build,
# then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then under ThreadSanitizer (row workers, resource thread), then each fuzz target
# for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build and test (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "${ORVELLE_SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "== build and test under ASan and UBSan"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVELLE_SANITIZE=ON -DORVELLE_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
fi

if [ "${ORVELLE_SKIP_SANITIZERS:-0}" != 1 ] && [ "${ORVELLE_SKIP_TSAN:-0}" != 1 ]; then
  echo "== build and test under ThreadSanitizer"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVELLE_TSAN=ON -DORVELLE_BENCH=OFF >/dev/null
  cmake --build build-tsan -j "$jobs"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs"
fi

if [ "${ORVELLE_SKIP_FUZZ:-0}" != 1 ] && [ -d tests/fuzz ] && ls tests/fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  echo "== fuzz targets (bounded)"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVELLE_FUZZ=ON \
    -DORVELLE_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
  bash tests/fuzz/run_all.sh build-fuzz "${ORVELLE_FUZZ_SECONDS:-60}"
fi

#!/usr/bin/env bash
# Sets up the machine, builds Orvelle and starts it. The program has no window yet:
# until it has, this builds the benchmarks and runs the comparison with the peer libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/app/orvelle ]; then
  exec build/app/orvelle "$@"
fi
exec bash bench/compare.sh build

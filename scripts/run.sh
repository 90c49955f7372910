#!/usr/bin/env bash
# Sets up the machine, builds Orvelle and starts it. The program has no window yet:
# until it has, this builds the benchmarks and runs the comparison with the peer libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "run.sh: $*"; }

say "installing the Debian packages the build needs (apt-get, only those missing)"
bash scripts/install-deps.sh
say "configuring the build in build/ (CMake, Ninja, release with debug info)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
say "building the engine, its tests and benchmarks on $(nproc) cores (minutes the first time)"
cmake --build build -j "$(nproc)"
if [ -x build/app/orvelle ]; then
  say "starting Orvelle"
  exec build/app/orvelle "$@"
fi
say "Orvelle has no window yet: timing its hot paths beside vips, cairo, zlib and libjpeg-turbo" \
  "instead, a few minutes, one line per case with its goal, met or MISSED"
exec bash bench/compare.sh build

#!/usr/bin/env bash
# Sets up the machine, builds the benchmarks and times Orvelle's hot paths beside the
# peer libraries they are measured against (vips, cairo, zlib, libjpeg-turbo): a few
# minutes, one RATIO line per case with its goal, met or MISSED.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "bench.sh: $*"; }

say "installing the Debian packages the build needs (apt-get, only those missing)"
bash scripts/install-deps.sh
say "configuring the build in build/ (CMake, Ninja, release with debug info)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
say "building the benchmarks on $(nproc) cores"
cmake --build build -j "$(nproc)"
exec bash bench/compare.sh build

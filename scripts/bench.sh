#!/usr/bin/env bash
# Sets up the machine, builds the benchmarks and times Orvelle's hot paths beside the
# peer libraries they are measured against (vips, cairo, zlib, libjpeg-turbo): a few
# minutes, one RATIO line per case with its goal, met or MISSED.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/configure.sh bench.sh
echo "bench.sh: building the benchmarks on $(nproc) cores"
cmake --build build -j "$(nproc)"
exec bash bench/compare.sh build

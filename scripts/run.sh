#!/usr/bin/env bash
# Sets up the machine, builds Orvelle and starts it (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "run.sh: $*"; }

say "installing the Debian packages the build needs (apt-get, only those missing)"
bash scripts/install-deps.sh
say "configuring the build in build/ (CMake, Ninja, release with debug info)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
say "building Orvelle on $(nproc) cores (minutes the first time)"
cmake --build build -j "$(nproc)" --target orvelle
say "starting Orvelle"
exec build/app/orvelle "$@"

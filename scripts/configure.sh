#!/usr/bin/env bash
# What run.sh and bench.sh do first: the Debian packages the build needs, then the
# build folder build/ configured (CMake, Ninja, release with debug info).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "${1:-configure.sh}: installing the Debian packages the build needs (apt-get, only those missing)"
bash scripts/install-deps.sh
echo "${1:-configure.sh}: configuring the build in build/ (CMake, Ninja, release with debug info)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

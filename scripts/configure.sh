#!/usr/bin/env bash
# What run.sh, test.sh and bench.sh do first: the Debian packages the build needs, then
# the build folder build/ configured (scripts/build-options.sh: a unity build with Ninja,
# optimised, the same for all three).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "${1:-configure.sh}: installing the Debian packages the build needs (apt-get, only those missing)"
bash scripts/install-deps.sh
echo "${1:-configure.sh}: configuring the build in build/ (CMake, Ninja, a unity build, optimised)"
source scripts/build-options.sh
cmake -S . -B build "${common[@]}" "${release[@]}" >/dev/null

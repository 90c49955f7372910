#!/usr/bin/env bash
# Sets up the machine, builds Orvelle and starts it (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/configure.sh run.sh
echo "run.sh: building Orvelle on $(nproc) cores (minutes the first time)"
cmake --build build -j "$(nproc)" --target orvelle
echo "run.sh: starting Orvelle"
exec build/app/orvelle "$@"

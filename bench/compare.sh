#!/usr/bin/env bash
# Runs each benchmark beside the peer library doing the same work on the same input,
# and prints one line per case: RATIO <case> <ours_ms> <peer_ms> <ours/peer>.
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
for script in "$here"/compare.d/*.sh; do
  bash "$script" "$build" || echo "compare: $(basename "$script") failed"
done

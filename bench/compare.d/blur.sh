#!/usr/bin/env bash
# Gaussian blur of a 6000 x 4000 RGBA picture: ours (GaussianBlur32, radius 10: four box
# passes of window 10 per axis over all four channels, split over the row workers)
# beside `vips gaussblur` on the same pixels.
#
# Sigma: a box of w pixels has the variance (w^2 - 1) / 12, four in a row (w^2 - 1) / 3,
# so radius 10 (w = 10) matches sigma = sqrt(99 / 3) = 5.745.
#
# Our time is the blur alone (Google Benchmark, in process). The peer's is the wall time
# of `vips gaussblur in.v out.v 5.745` minus that of `vips copy in.v out.v`: the same
# start-up, load and save of vips's own format in a memory folder, leaving the blur.
# Each is the best of five runs.
#
# Prints: RATIO blur <ours_ms> <peer_ms> <ours/peer>
set -euo pipefail
build=${1:-build}
bench="$build/bench/gaussian_blur_bench"
sigma=5.745
work=$(mktemp -d /dev/shm/orvelle-blur.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input="$work/in.raw"
vips rawload "$work/in.raw" "$work/in.v" 6000 4000 4

ours=$("$bench" --input="$work/in.raw" --benchmark_format=csv 2>/dev/null |
  awk -F, '/^"BM_GaussianBlur32/ { print $3 }')

best_ms() {
  local best=""
  for _ in 1 2 3 4 5; do
    local t0 t1 ms
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

blur=$(best_ms vips gaussblur "$work/in.v" "$work/out.v" "$sigma")
copy=$(best_ms vips copy "$work/in.v" "$work/copy.v")
peer=$(( blur - copy ))
if [ "$peer" -lt 1 ]; then peer=1; fi

awk -v o="$ours" -v p="$peer" 'BEGIN { printf "RATIO blur %.1f %d %.3f\n", o, p, o / p }'

#!/usr/bin/env bash
# Gaussian blur of a 6000 x 4000 RGBA picture: ours (GaussianBlur32, radius 10: four box
# passes of window 10 per axis over all four channels) beside `vips gaussblur` on the
# same pixels, on one thread each, and on all our row workers against as many vips
# threads for the record.
#
# Sigma: a box of w pixels has the variance (w^2 - 1) / 12, four in a row (w^2 - 1) / 3,
# so radius 10 (w = 10) matches sigma = sqrt(99 / 3) = 5.745.
#
# Our time is the blur alone (Google Benchmark, in process). The peer's is vips's own
# evaluation time (without its start-up) of `vips gaussblur in.v null.raw 5.745` less
# that of `vips copy in.v null.raw`: the same load of vips's own format from a memory
# folder, with the result written to /dev/null, leaving the blur.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/gaussian_blur_bench"
need_bench "$bench"
need_tool vips libvips-tools
sigma=5.745
work=$(mktemp -d /dev/shm/orvelle-blur.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input="$work/in.raw"
vips rawload "$work/in.raw" "$work/in.v" 6000 4000 4
ln -s /dev/null "$work/null.raw"

ours=$(gbench "$bench" --input="$work/in.raw" --benchmark_filter='^BM_GaussianBlur32/')
vips_lines blur '<=0.4' "$ours" BM_GaussianBlur32 "$work/in.v" "$work/null.raw" \
  "gaussblur $work/in.v $work/null.raw $sigma"

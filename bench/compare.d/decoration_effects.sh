#!/usr/bin/env bash
# The decoration and filter effects on a 6000 x 4000 RGBA picture beside libvips doing
# the matching work on the same pixels, one thread each (and all our row workers
# against as many vips threads for the record):
#   shadow      1 mm at 600 dpi (23.622 dots/mm): four box passes of a 24 px window on
#               the alpha, sigma sqrt((24^2 - 1) / 3) = 13.844, beside `vips gaussblur`
#               at that sigma of the alpha band alone, as ours blurs only the alpha
#               (the shadow's copy, shift, colouring and blend on top);
#   blur        radius 30: the fast blur reaches 1/255 of its Gaussian's peak at the
#               radius, sigma = 30 / sqrt(2 ln 255) = 9.012, beside `vips gaussblur`;
#               and radius 256 against radius 8 of our own (a running sum: the cost must
#               not grow with the radius);
#   motion      51 px at 0 degrees beside `vips conv` with a 1 x 51 mask of ones;
#   vignette    start values at 600 dpi: the mask blurred at radius 5 x 10 x 23.622 /
#               13.633 = 86.63, sigma 26.02, beside `vips gaussblur` at that sigma with
#               --precision approximate (box sums, as ours; at its default integer
#               precision vips convolves directly, about 94 taps);
#   page        an A4 page at 600 dpi whose photo carries four effects, 1 row worker
#               against the most (8, or the processors allowed where fewer), held to
#               a speed-up of 0.8 x the workers.
# Our times are the effects alone (Google Benchmark, in process); the peer's are vips's
# own evaluation times less that of `vips copy` of the same input to /dev/null, as in
# blur.sh.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/decoration_effects_bench"
need_bench "$bench"
need_tool vips libvips-tools
work=$(mktemp -d /dev/shm/orvelle-decoration.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input="$work/in.raw"
vips rawload "$work/in.raw" "$work/in.v" 6000 4000 4
vips extract_band "$work/in.v" "$work/alpha.v" 3
ln -s /dev/null "$work/null.raw"
{
  echo "51 1 51 0"
  for ((i = 0; i < 51; i++)); do printf '1 '; done
  echo
} >"$work/line.mat"

ours=$(gbench "$bench" --input="$work/in.raw")

# vips_case CASE GOAL BENCHMARK IN "OP ARGS": the two lines of vips_lines; where vips's
# share vanishes in the time it takes to move the pixels at all (the one-band blur on a
# busy machine), a comment says so instead of a ratio of noise, and the other cases
# still run.
vips_case() {
  local lines
  if lines=$(vips_lines "$1" "$2" "$ours" "$3" "$4" "$work/null.raw" "$5" 2>&1); then
    echo "$lines"
  else
    echo "# $1: no ratio: $(echo "$lines" | head -1)"
  fi
}
vips_case shadow '<=0.3' BM_Shadow "$work/alpha.v" "gaussblur $work/alpha.v $work/null.raw 13.844"
vips_lines blur '<=0.4' "$ours" BM_Blur/r30 "$work/in.v" "$work/null.raw" \
  "gaussblur $work/in.v $work/null.raw 9.012"
ratio_line blur_radius_256_vs_8 "$(pick "$ours" BM_Blur/r256/1)" "$(pick "$ours" BM_Blur/r8/1)" '<=1.5' \
  "ours at radius 256 against ours at radius 8, one row worker"
vips_lines motion_blur '<=0.4' "$ours" BM_MotionBlur "$work/in.v" "$work/null.raw" \
  "conv $work/in.v $work/null.raw $work/line.mat --precision integer"
vips_lines vignette '<=0.25' "$ours" BM_Vignette "$work/in.v" "$work/null.raw" \
  "gaussblur $work/in.v $work/null.raw 26.02 --precision approximate"
most=$(most_workers)
[ "$(pick "$ours" "BM_PageEffects/$most" workers)" = "$most" ] || fail "BM_PageEffects/$most did not run $most workers"
ratio_line page_8_workers "$(pick "$ours" BM_PageEffects/1)" "$(pick "$ours" "BM_PageEffects/$most")" \
  ">=$(awk -v w="$most" 'BEGIN { printf "%.3g", 0.8 * w }')" \
  "A4 at 600 dpi, a photo with shadow, frame, vignette and blur: 1 row worker against $most (8, or the processors allowed where fewer); goal 0.8 x workers"
awk -v one="$(pick "$ours" BM_PageEffects/1 busy)" -v many="$(pick "$ours" "BM_PageEffects/$most" busy)" -v w="$most" 'BEGIN {
  printf "# page_8_workers: the workers had the processors %.0f%% of the wall time on 1 worker, %.0f%% on %d (below 100%%, neighbours on the same cores took the rest)\n", 100 * one, 100 * many, w }'

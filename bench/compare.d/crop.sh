#!/usr/bin/env bash
# The crop photo on a 6000 x 4000 RGBA picture, on one thread each (and on all our row
# workers against as many vips threads for the record):
#   crop_print   the crop (500, 0, 5500, 4000) into 3543 x 2835 (150 x 120 mm at 600
#                dpi) with the Lanczos kernel, against `vips resize --kernel lanczos3`
#   crop_screen  the same crop draft into 600 x 480, against `vips shrink`
#   rotate90     the whole picture turned a quarter clockwise, against its floor: the
#                same pixels turned by a cache-blocked transpose of 4 x 4 blocks into a buffer
#                touched before (crop_bench, in process), one thread each; and against
#                `vips rot d90` for the record
#
# The peer works on the crop made once beforehand with `vips extract_area` (a cut that
# costs vips nothing but the copy); each peer time is vips's own evaluation time less
# that of `vips copy` of the same input to /dev/null, leaving the work.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/crop_bench"
need_bench "$bench"
need_tool vips libvips-tools
work=$(mktemp -d /dev/shm/orvelle-crop.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input="$work/in.raw"
vips rawload "$work/in.raw" "$work/in.v" 6000 4000 4
vips extract_area "$work/in.v" "$work/crop.v" 500 0 5000 4000
ln -s /dev/null "$work/null.raw"

# 5000 x 0.70860 = 3543, 4000 x 0.70875 = 2835.
print="0.7086 --vscale 0.70875 --kernel lanczos3"
# shellcheck disable=SC2086
vips resize "$work/crop.v" "$work/out.v" $print
size=$(vipsheader -f width "$work/out.v")x$(vipsheader -f height "$work/out.v")
[ "$size" = "3543x2835" ] || fail "vips made $size"

ours=$(gbench "$bench" --input="$work/in.raw" --benchmark_filter='^BM_(CropPrint|CropScreen|Rotate90|Rotate90Floor)/')
vips_lines crop_print '<=1.0' "$ours" BM_CropPrint "$work/crop.v" "$work/null.raw" \
  "resize $work/crop.v $work/null.raw $print"
vips_lines crop_screen '<=1.0' "$ours" BM_CropScreen "$work/crop.v" "$work/null.raw" \
  "shrink $work/crop.v $work/null.raw 8.33333 8.33333"
ratio_line rotate90 "$(pick "$ours" BM_Rotate90/1)" "$(pick "$ours" BM_Rotate90Floor/1)" '<=1.5' \
  "one thread each: 1 row worker against a cache-blocked transpose of 4 x 4 blocks (SSE2) into a buffer touched before"
ratio_line rotate90_all "$(pick "$ours" BM_Rotate90/0)" "$(pick "$ours" BM_Rotate90Floor/0)" - \
  "all our row workers against the blocked transpose on as many threads"
vips_lines rotate90_vips - "$ours" BM_Rotate90 "$work/in.v" "$work/null.raw" \
  "rot $work/in.v $work/null.raw d90"

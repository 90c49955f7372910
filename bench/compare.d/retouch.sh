#!/usr/bin/env bash
# The retouch workshop on a 6000 x 4000 picture, one thread each.
#
# flood_fill_24mp: our fill at tolerance 0 from a corner of a one-colour picture holding
# a disc of another colour (retouch_bench, in process) beside `vips draw_flood --equal`
# on the same pixels. vips draws in place, so each run gets a fresh copy of the file;
# its time is the whole run less that of a one-pixel `vips draw_rect` on the same file
# (vips's start-up and the mapping of the file), which leaves the flood.
#
# brush_stroke: 500 paint dabs of radius 150, feather 80, along a line, beside cairo
# painting the same colour through one A8 dab mask made once per run
# (cairo_mask_surface at each dab's place) "over" an image surface of the same size, both
# in the same program; for the record, brush_stroke_radial beside cairo filling each dab
# with a radial gradient of its own, and brush_stroke_once, the same dabs painted once as
# the workshop paints them, beside the mask peer (not like for like: ours keeps the
# stroke's start picture and each pixel's largest weight, cairo piles the dabs up).
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/retouch_bench"
need_bench "$bench"
need_tool vips libvips-tools
work=$(mktemp -d /dev/shm/orvelle-retouch.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-flood-input="$work/in.raw" || fail "cannot write the picture"
vips rawload "$work/in.raw" "$work/in.v" 6000 4000 4
rm -f "$work/in.raw"

# wall_ms CMD...: the wall time of one run of CMD on a fresh copy of the picture.
wall_ms() {
  local s e
  cp "$work/in.v" "$work/run.v"
  s=$(date +%s%N)
  "$@" >/dev/null || fail "$* failed"
  e=$(date +%s%N)
  awk -v d="$((e - s))" 'BEGIN { print d / 1e6 }'
}

flood=() rect=()
for ((i = 0; i < runs; i++)); do
  flood+=("$(wall_ms vips --vips-concurrency=1 draw_flood "$work/run.v" 0 0 "0 0 255 255" --equal)")
  rect+=("$(wall_ms vips --vips-concurrency=1 draw_rect "$work/run.v" "0 0 255 255" 0 0 1 1)")
done
peer=$(work_of "$(stats "${flood[@]}")" "$(stats "${rect[@]}")" "draw_flood")

res=$(gbench "$bench")
ratio_line flood_fill_24mp "$(pick "$res" BM_FloodFill24mp)" "$peer" '<=0.5' \
  "fill at tolerance 0 from a corner around a disc; peer vips draw_flood --equal less a 1-pixel draw_rect, fresh file per run"
ratio_line brush_stroke "$(pick "$res" BM_BrushStroke)" "$(pick "$res" BM_BrushStrokeCairoMask)" '<=1.0' \
  "500 dabs r150 feather 80 along a line; peer cairo_mask_surface of one A8 dab mask (made in the run) per dab, in process"
ratio_line brush_stroke_once "$(pick "$res" BM_BrushStrokeOnce)" "$(pick "$res" BM_BrushStrokeCairoMask)" - \
  "the same dabs painted once (the start picture copied and a weight map made in the run); peer the mask dabs piled up"
ratio_line brush_stroke_radial "$(pick "$res" BM_BrushStroke)" "$(pick "$res" BM_BrushStrokeCairo)" - \
  "the same dabs; peer cairo radial-gradient dabs over an image surface, in process"

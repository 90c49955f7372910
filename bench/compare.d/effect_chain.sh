#!/usr/bin/env bash
# The effect chain's layer: a 6000 x 4000 frame picture (an opaque patterned border
# with a soft inner edge round a transparent opening) over a photo of the same size.
# Ours is the whole chain pass of a shape with one picture-frame effect: the layer made,
# the ready frame picture put on it, the layer blended over the photo
# (BM_EffectChainLayer, Google Benchmark, in process). The peer is
# `vips composite2 photo frame out over` on the same two pictures, timed by vips's own
# evaluation clock less that of `vips copy` of the photo to the same place (the frame's
# reading is left in vips's time). One thread each, held to the goal; and all our row
# workers against as many vips threads, for the record.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/effect_chain_bench"
need_bench "$bench"
need_tool vips libvips-tools
work=$(mktemp -d /dev/shm/orvelle-chain.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-inputs="$work/photo.raw,$work/frame.raw"
for pic in photo frame; do
  vips rawload "$work/$pic.raw" "$work/$pic-raw.v" 6000 4000 4
  vips copy "$work/$pic-raw.v" "$work/$pic.v" --interpretation srgb  # RGB with alpha
  rm -f "$work/$pic-raw.v"
done
ln -s /dev/null "$work/null.raw"

ours=$(gbench "$bench" --photo="$work/photo.raw" --frame="$work/frame.raw" --benchmark_filter='^BM_EffectChainLayer/')
vips_lines effect_chain_layer '<=0.3' "$ours" BM_EffectChainLayer "$work/photo.v" "$work/null.raw" \
  "composite2 $work/photo.v $work/frame.v $work/null.raw over"

#!/usr/bin/env bash
# Lanczos reduction of a 6000 x 4000 picture to 2480 x 1654: our stretch transfer beside
# `vips resize --kernel lanczos3` on the same pixels, four channels each, on one thread
# each, and on all our row workers against as many vips threads for the record.
#
# Our time is the resize alone (Google Benchmark, in process). The peer's is vips's own
# evaluation time (without its start-up) of `vips resize in.v null.raw ...` less that
# of `vips copy in.v null.raw`: the same load of vips's own format from a memory folder,
# with the result written to /dev/null, leaving the resize.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/resize_bench"
need_bench "$bench"
need_tool vips libvips-tools
work=$(mktemp -d /dev/shm/orvelle-resize.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input="$work/in.ppm"
vips bandjoin_const "$work/in.ppm" "$work/in.v" 255
ln -s /dev/null "$work/null.raw"

# 6000 x 0.41333 = 2480; the height needs its own scale to land on 1654.
scale="0.41333 --vscale 0.4135 --kernel lanczos3"
# shellcheck disable=SC2086
vips resize "$work/in.v" "$work/out.v" $scale
size=$(vipsheader -f width "$work/out.v")x$(vipsheader -f height "$work/out.v")
[ "$size" = "2480x1654" ] || fail "vips made $size"

ours=$(gbench "$bench" --input="$work/in.ppm" --benchmark_filter='^BM_ResizeLanczos/')
vips_lines resize '<=1.5' "$ours" BM_ResizeLanczos "$work/in.v" "$work/null.raw" \
  "resize $work/in.v $work/null.raw $scale"

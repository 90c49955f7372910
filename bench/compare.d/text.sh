#!/usr/bin/env bash
# Outline text: 2,000 glyphs of Liberation Sans at 4 mm, glyph cache warm, made into
# polygons and filled, against cairo filling the same unhinted outlines of the same
# file at the same pen positions, in one run of text_bench; one thread each.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/text_bench" --benchmark_filter='^BM_Text')
ratio_line text_fill_300 "$(pick "$res" BM_TextFill300Ours)" "$(pick "$res" BM_TextFill300Cairo)" '<=0.9' \
  "300 dpi, non-zero rule; ours includes laying the glyphs out as polygons"
ratio_line text_fill_600 "$(pick "$res" BM_TextFill600Ours)" "$(pick "$res" BM_TextFill600Cairo)" '<=0.9' \
  "600 dpi, as above"
ratio_line text_outline_600 "$(pick "$res" BM_TextOutline600Ours)" "$(pick "$res" BM_TextOutline600Cairo)" '<=1.2' \
  "600 dpi, 0.15 mm mitred outline under the fill"

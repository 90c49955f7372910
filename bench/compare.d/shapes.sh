#!/usr/bin/env bash
# The vector shapes at 600 dpi against cairo on the same contours, in one run of
# vector_shapes_bench, one thread each (ours includes building the figures):
#   shape_fill       60 ellipses, stars and rounded rectangles on A4, even-odd fill
#   shape_dash       a 150 mm ellipse outlined 0.5 mm dashed, mitre 4, butt caps
#   freehand_stroke  a 5,000-point open stroke outlined 0.5 mm, mitre 4, butt ends
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/vector_shapes_bench" --benchmark_filter='^BM_(Fill|Dash|Freehand)(Ours|Cairo)$')
ratio_line shape_fill "$(pick "$res" BM_FillOurs)" "$(pick "$res" BM_FillCairo)" '<=0.9' \
  "60 figures on A4 at 600 dpi, opaque, even-odd; one thread each"
ratio_line shape_dash "$(pick "$res" BM_DashOurs)" "$(pick "$res" BM_DashCairo)" '<=1.5' \
  "150 mm ellipse, 0.5 mm dashes of 5 widths; one thread each"
ratio_line freehand_stroke "$(pick "$res" BM_FreehandOurs)" "$(pick "$res" BM_FreehandCairo)" '<=1.5' \
  "5,000 points, 0.5 mm solid; one thread each"

#!/usr/bin/env bash
# A busy clipart played onto an A4 cache: 2,000 filled and outlined polygons and closed
# Bézier figures from our reader and player, against cairo drawing the same figures with
# the same widths, joins and fill rule, in one run of metafile_bench; one thread each.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/metafile_bench" --benchmark_filter='^BM_MetafilePlay')
ratio_line metafile_play "$(pick "$res" BM_MetafilePlayOurs/600)" "$(pick "$res" BM_MetafilePlayCairo/600)" '<=1.5' \
  "A4 at 600 dpi; ours plays the records (objects, mapping, stroker), cairo gets the figures ready-made"
ratio_line metafile_play_300 "$(pick "$res" BM_MetafilePlayOurs/300)" "$(pick "$res" BM_MetafilePlayCairo/300)" '<=1.5' \
  "A4 at 300 dpi, as above"

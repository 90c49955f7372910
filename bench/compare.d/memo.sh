#!/usr/bin/env bash
# A memo of 40 lines (2,000 characters of Liberation Sans at 4 mm) painted at 300 dpi by
# its own drawing (memo_bench): each line fitted to its box, shaped, drawn and coloured
# with coverage as alpha; against pango laying out and drawing the same lines at the
# same pixel size into a cairo ARGB32 image. One thread each. And a keystroke in that
# memo (the text set, laid out again, every line's caret positions at 96 dpi), whose goal
# is under 5 ms of its own, against pango laying the lines out alone for the record.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/memo_bench")
ratio_line memo_paint_300 "$(pick "$res" BM_MemoPaint300Ours)" "$(pick "$res" BM_MemoPaint300Pango)" '<=1.5' \
  "ours fits every line to its box by measuring it at neighbouring sizes, as the text kind asks"
ours_key=$(pick "$res" BM_MemoKeystrokeOurs)
ratio_line memo_keystroke "$ours_key" "$(pick "$res" BM_MemoKeystrokePango)" - \
  "goal under 5 ms: $(awk -v t="$ours_key" 'BEGIN { print (t < 5 ? "met" : "MISSED") }') (${ours_key%%~*} ms); pango's layout alone beside it"

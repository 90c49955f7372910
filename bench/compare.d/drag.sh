#!/usr/bin/env bash
# One step of dragging 20 cached shapes on a 1920 x 1080 view (drag_step_bench): the
# pointer moves a pixel, the shapes follow live and the window repaints what moved from
# the caches, on one row worker; against cairo painting the same 20 caches at their new
# places over the whole view, bilinear, on one thread. All row workers for the record.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/drag_step_bench")
ratio_line drag_step_1080p "$(pick "$res" BM_DragStepOurs/1)" "$(pick "$res" BM_DragStepCairo)" '<=1.0' \
  "one thread each: the live step and the repaint of what moved, against cairo's paint of the caches at their new places"
ratio_line drag_step_1080p_all "$(pick "$res" BM_DragStepOurs/0)" "$(pick "$res" BM_DragStepCairo)" - \
  "all $(nproc) row workers for the step, cairo on one thread"

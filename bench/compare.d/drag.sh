#!/usr/bin/env bash
# One step of dragging 20 cached shapes on a 1920 x 1080 view (drag_step_bench): the
# pointer moves a pixel, the shapes follow live and the window repaints what moved from
# the caches, on one row worker; against cairo painting the same 20 caches at their new
# places over the same part of the view, with the same samples a pixel (2 x 2 on the
# turned caches, as ours), on one thread. For the record: all row workers for the
# step, and cairo at one bilinear sample a pixel everywhere.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/drag_step_bench")
area=$(pick "$res" BM_DragStepCairo/1 area_px)
ratio_line drag_step_1080p "$(pick "$res" BM_DragStepOurs/1)" "$(pick "$res" BM_DragStepCairo/1)" '<=1.0' \
  "one thread each: the live step and the repaint of what moved ($area px), against cairo's paint of the caches at their new places over it, 2 x 2 samples on the turned ones"
ratio_line drag_step_1080p_all "$(pick "$res" BM_DragStepOurs/0)" "$(pick "$res" BM_DragStepCairo/1)" - \
  "all $(nproc) row workers for the step, cairo on one thread"
ratio_line drag_step_1080p_1x1 "$(pick "$res" BM_DragStepOurs/1)" "$(pick "$res" BM_DragStepCairo/0)" - \
  "not like for like: ours 2 x 2 samples on the turned caches, cairo one sample a pixel"

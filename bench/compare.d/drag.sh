#!/usr/bin/env bash
# One step of dragging 20 cached shapes on a 1920 x 1080 view (drag_step_bench): the
# pointer moves a pixel, the shapes follow live and the window repaints what moved from
# the caches, on all row workers; against cairo painting the same 20 caches at their
# new places over the whole view, bilinear, on one thread.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/drag_step_bench")
ratio_line drag_step_1080p "$(pick "$res" BM_DragStepOurs)" "$(pick "$res" BM_DragStepCairo)" '<=1.0' \
  "a live step with the repaint of what moved on all $(nproc) cores, against cairo's paint of the caches at their new places on one thread"

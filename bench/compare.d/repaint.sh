#!/usr/bin/env bash
# A whole 1920 x 1080 repaint of the document's view with 20 shapes drawn from their
# caches (5 turned, 7 translucent), in one run of document_repaint_bench: our repaint
# (the desk, the paper, the caches resampled, straight into the window's pixels as a
# whole-window paint goes) on all row workers, against cairo painting the same caches
# through the same transforms with the same alpha, bilinear, onto the same ground, on
# one thread.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/document_repaint_bench" --benchmark_filter='^BM_Repaint(Ours/0|Cairo)')
ratio_line repaint_1080p "$(pick "$res" BM_RepaintOurs/0)" "$(pick "$res" BM_RepaintCairo)" '<=1.5' \
  "not like for like: four samples a pixel for the turned shapes on all $(nproc) cores, against cairo's one sample on one thread"

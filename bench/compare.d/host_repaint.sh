#!/usr/bin/env bash
# The Qt host showing a whole 1920 x 1080 repaint of the document, end to end (offscreen
# platform), in one run of host_repaint_bench: the host's own share, that is the
# end-to-end time less the time the document's paint took inside it (its engine_ms
# counter), against the floor: a plain QWidget painting a 1920 x 1080 QImage it holds
# in memory, written afresh before each paint and read from memory, not the caches, as
# the host's pixels are after a repaint. The share is a difference of two times: on a
# loaded machine it is the noisier line.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
export QT_QPA_PLATFORM=offscreen
res=$(gbench "$build/bench/host_repaint_bench" --benchmark_filter='^BM_(HostRepaint|PlainWidget)')
total=$(pick "$res" BM_HostRepaint)
engine=$(pick "$res" BM_HostRepaint engine_ms)
own=$(awk -v t="$total" -v e="$engine" 'BEGIN { printf "%.3f", t - e }')
ratio_line host_repaint_1080p "$own" "$(pick "$res" BM_PlainWidget)" '<=1.15' \
  "the host's share of ${total%%~*} ms end to end (the engine's paint took ${engine} ms of it) against a plain widget"

#!/usr/bin/env bash
# Anti-aliased polygon fill against cairo on the same path, in one run of polygon_bench:
# both fill on the calling thread alone.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/polygon_bench" --benchmark_filter='^BM_Fill(Ours|Cairo)$')
ratio_line fill "$(pick "$res" BM_FillOurs)" "$(pick "$res" BM_FillCairo)" '<=1.5' \
  "2000 x 2000, non-zero rule, opaque colour; one thread each"

#!/usr/bin/env bash
# The per-pixel colour pass (brightness and contrast on 24 megapixels) on 8 row workers
# against its floor: a plain read-modify-write of the same bytes on 8 threads of its
# own, in one run of colour_pass_bench. A pass this light is bound by the memory's
# bandwidth, which a few threads already fill, so more cores cannot make it faster;
# what can be asked is that the workers lose little against the bare memory traffic.
# One worker against one thread for the record.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/colour_pass_bench" --benchmark_filter='^BM_(ColourPass|PlainPass)/(1|8)/')
ratio_line colour_pass_floor "$(pick "$res" BM_ColourPass/8)" "$(pick "$res" BM_PlainPass/8)" '<=1.3' \
  "8 row workers against a plain read-modify-write of the same bytes on 8 threads"
ratio_line colour_pass_floor_1 "$(pick "$res" BM_ColourPass/1)" "$(pick "$res" BM_PlainPass/1)" - \
  "1 row worker against the plain read-modify-write on 1 thread"

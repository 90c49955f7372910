#!/usr/bin/env bash
# The per-pixel colour pass (brightness and contrast on 24 megapixels) on the most row
# workers (8, or the processors allowed where fewer) against its floor: a plain
# read-modify-write of as many bytes on as many threads of its own, in one run of
# colour_pass_bench. A pass this light is bound by the memory's bandwidth, which a few
# threads already fill, so more cores cannot make it faster; what can be asked is that
# the workers lose little against the bare memory traffic. One worker against one
# thread for the record.
#
# The floor is one benchmark body (bench/bandwidth_floor.h) that colour_effects_bench
# runs too; its one-thread time in both programs is printed as floor_agreement, and the
# floor lines are judged only when the two agree within their noise.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
most=$(most_workers)
res=$(gbench "$build/bench/colour_pass_bench" --benchmark_filter="^BM_(ColourPass|PlainPass)/(1|$most)/")
other=$(gbench "$build/bench/colour_effects_bench" --benchmark_filter='^BM_PlainPass/1/')
floor=$(pick "$res" BM_PlainPass/1) elsewhere=$(pick "$other" BM_PlainPass/1)
ratio_line floor_agreement "$floor" "$elsewhere" - \
  "the bandwidth floor on 1 thread: colour_pass_bench against colour_effects_bench, the same body"
goal='<=1.3' why=""
floors_agree "$floor" "$elsewhere" || goal=- why="not judged, the floor differs between the programs: "
ratio_line colour_pass_floor "$(pick "$res" "BM_ColourPass/$most")" "$(pick "$res" "BM_PlainPass/$most")" "$goal" \
  "${why}$most row workers against a plain read-modify-write of as many bytes on $most threads"
ratio_line colour_pass_floor_1 "$(pick "$res" BM_ColourPass/1)" "$(pick "$res" BM_PlainPass/1)" - \
  "1 row worker against the plain read-modify-write on 1 thread"

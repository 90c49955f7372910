#!/usr/bin/env bash
# The per-pixel colour pass (brightness and contrast on 24 megapixels) with 8 row
# workers beside the same pass with 1: not a peer but the speed-up of the workers, so
# here higher is better and the goal is a floor.
#
# Goal: 5 times as fast on a machine of 8 cores or more. Eight workers cannot run on
# more cores than there are, so with fewer the floor shrinks in proportion:
# 5 x min(cores, 8) / 8, cores as nproc counts them (1.25 on 2 cores).
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/colour_pass_bench" --benchmark_filter='^BM_ColourPass/(1|8)/')
eight=$(pick "$res" BM_ColourPass/8)
one=$(pick "$res" BM_ColourPass/1)
cores=$(nproc)
awk -v eight="$eight" -v one="$one" -v cores="$cores" 'BEGIN {
  floor = 5 * (cores < 8 ? cores : 8) / 8
  printf "RATIO colour_pass_speedup %.3f %.3f %.3f >=%.3g speed-up of 8 workers over 1 (ms_1/ms_8, higher is better); floor 5 x min(cores, 8) / 8 with %d cores\n",
    eight, one, one / eight, floor, cores }'

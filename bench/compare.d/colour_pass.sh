#!/usr/bin/env bash
# The per-pixel colour pass (brightness and contrast on 24 megapixels) with 8 row
# workers beside the same pass with 1. Goal: 8 workers at least 5 times as fast.
# Prints: RATIO colour_pass_8_vs_1 <ms_8> <ms_1> <ms_8/ms_1>
set -euo pipefail
build=${1:-build}
"$build/bench/colour_pass_bench" --benchmark_format=csv 2>/dev/null |
  awk -F, '/^"BM_ColourPass\/1\// { one = $3 } /^"BM_ColourPass\/8\// { eight = $3 }
           END { printf "RATIO colour_pass_8_vs_1 %.1f %.1f %.3f\n", eight, one, eight / one }'

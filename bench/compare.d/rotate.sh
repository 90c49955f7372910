#!/usr/bin/env bash
# A 2000 x 1500 picture turned by 30 degrees onto a 1920 x 1080 target, bilinear, in one
# run of shape_render_bench: our map sampler against cairo_paint with a rotation and
# CAIRO_FILTER_BILINEAR, which takes one bilinear sample a pixel on one thread.
#   rotate_os1      oversampling 1 (one sample a pixel) on one worker: like for like
#   rotate_os2      our default oversampling 2, four samples a pixel, on one worker
#   rotate_os2_all  oversampling 2 on all our workers against cairo's one thread
# The last two do more work or use more threads than cairo; their goals keep today's
# standing so that a step back shows, and the note says what differs.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/shape_render_bench"
ours=$(gbench "$bench" --benchmark_filter='^BM_Rotate(Ours/(1/1|2/1|2/0)|Cairo)')
cairo=$(pick "$ours" BM_RotateCairo)
ratio_line rotate_os1 "$(pick "$ours" BM_RotateOurs/1/1)" "$cairo" '<=1.0' \
  "one bilinear sample a pixel, one thread each"
ratio_line rotate_os2 "$(pick "$ours" BM_RotateOurs/2/1)" "$cairo" '<=3.0' \
  "not like for like: four samples a pixel against cairo's one, one thread each"
ratio_line rotate_os2_all "$(pick "$ours" BM_RotateOurs/2/0)" "$cairo" '<=1.5' \
  "not like for like: four samples a pixel on all $(nproc) cores against cairo's one on one thread"

#!/usr/bin/env bash
# A 2000 x 1500 picture turned by 30 degrees onto a 1920 x 1080 target, bilinear, in one
# run of shape_render_bench: our map sampler against cairo_paint with a rotation and
# CAIRO_FILTER_BILINEAR. Cairo takes one bilinear sample per pixel and one thread; ours is
# given at oversampling 1 and at its default 2 (four samples a pixel) on one worker, and
# at 2 on all workers.
# Prints: RATIO rotate_os<n>[_all] <ours_ms> <peer_ms> <ours/peer>
set -euo pipefail
build=${1:-build}
bench="$build/bench/shape_render_bench"
[ -x "$bench" ] || { echo "rotate: $bench not built" >&2; exit 1; }
"$bench" --benchmark_filter='^BM_Rotate(Ours|Cairo)' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '
    function ms(v, unit) { gsub(/"/, "", unit); return v * (unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1) }
    $1 ~ /BM_RotateOurs\/1\/1\/real_time_median/ { o1 = ms($3, $5) }
    $1 ~ /BM_RotateOurs\/2\/1\/real_time_median/ { o2 = ms($3, $5) }
    $1 ~ /BM_RotateOurs\/2\/0\/real_time_median/ { oa = ms($3, $5) }
    $1 ~ /BM_RotateCairo\/real_time_median/      { peer = ms($3, $5) }
    END {
      if (o1 == "" || o2 == "" || oa == "" || peer == "" || peer + 0 == 0) exit 1
      printf "RATIO rotate_os1 %.3f %.3f %.3f\n", o1, peer, o1 / peer
      printf "RATIO rotate_os2 %.3f %.3f %.3f\n", o2, peer, o2 / peer
      printf "RATIO rotate_os2_all %.3f %.3f %.3f\n", oa, peer, oa / peer
    }'

#!/usr/bin/env bash
# Anti-aliased polygon fill against cairo on the same path, in one run of polygon_bench.
# Prints: RATIO fill <ours_ms> <peer_ms> <ours/peer>
set -euo pipefail
build=${1:-build}
bench="$build/bench/polygon_bench"
[ -x "$bench" ] || { echo "polygon: $bench not built" >&2; exit 1; }
"$bench" --benchmark_filter='^BM_Fill(Ours|Cairo)$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '
    $1 ~ /^"?BM_FillOurs_median"?$/  { ours = $3; unit = $5 }
    $1 ~ /^"?BM_FillCairo_median"?$/ { peer = $3 }
    END {
      if (ours == "" || peer == "" || peer + 0 == 0) exit 1
      gsub(/"/, "", unit)
      k = unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1
      printf "RATIO fill %.3f %.3f %.3f\n", ours * k, peer * k, ours / peer
    }'

#!/usr/bin/env bash
# JPEG decoding of a 24-megapixel photo against libjpeg-turbo's own tjbench on the same
# file (written by jpeg_decode_bench), both to 4-byte BGRX pixels at full size.
# Prints: RATIO jpeg_decode <ours_ms> <peer_ms> <ours/peer>
# and, for the record, the engine's A4 load (decode reduced to 300 dpi) in ms.
set -euo pipefail
build=${1:-build}
bench="$build/bench/jpeg_decode_bench"
[ -x "$bench" ] || { echo "jpeg: $bench not built" >&2; exit 1; }
command -v tjbench >/dev/null || { echo "jpeg: tjbench not installed (libjpeg-turbo-progs)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
csv=$("$bench" --write_jpeg="$work/photo.jpg" --benchmark_filter='^BM_Jpeg(DecodeFull|LoadA4)/' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)
peer_fps=$(cd "$work" && tjbench photo.jpg -benchtime 5 -warmup 1 -bgrx -nowrite 2>/dev/null |
  awk '/Decompress/ && /Frame rate/ { print $(NF-1) }' | tail -1)
[ -n "$peer_fps" ] || { echo "jpeg: no result from tjbench" >&2; exit 1; }
echo "$csv" | awk -F, -v fps="$peer_fps" '
  function ms(v, unit) { gsub(/"/, "", unit); return v * (unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1) }
  $1 ~ /BM_JpegDecodeFull\/real_time_median/ { ours = ms($3, $5) }
  $1 ~ /BM_JpegLoadA4\/real_time_median/     { a4 = ms($3, $5) }
  END {
    if (ours == "" || fps + 0 == 0) exit 1
    peer = 1000 / fps
    printf "RATIO jpeg_decode %.3f %.3f %.3f\n", ours, peer, ours / peer
    if (a4 != "") printf "# jpeg_load_a4 %.3f ms (6000 x 4000 to 3720 x 2480, memory-mapped bitmap)\n", a4
  }'

#!/usr/bin/env bash
# JPEG decoding of a 24-megapixel photo against libjpeg-turbo's own tjbench on the same
# file (written by jpeg_decode_bench), both to 4-byte BGRX pixels at full size; and the
# engine's A4 photo load (its bitmap resource given the file's bytes and asked for the
# bitmap at 297 x 210 mm, 300 dpi: decoded and reduced on the way) against the same
# tjbench decode. Prints:
#   RATIO <case> <ours_ms> <peer_ms> <ours/peer> <goal> <note>
# Ours is the best of five runs and the peer the best of three (the machine is shared);
# the peer's start-up and file reading are not counted (its frame rate leaves them out).
set -euo pipefail
build=${1:-build}
bench="$build/bench/jpeg_decode_bench"
[ -x "$bench" ] || { echo "jpeg: $bench not built" >&2; exit 1; }
command -v tjbench >/dev/null || { echo "jpeg: tjbench not installed (libjpeg-turbo-progs)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
csv=$("$bench" --write_jpeg="$work/photo.jpg" --benchmark_filter='^BM_(JpegDecodeFull|JpegLoadA4|PhotoResourceA4)/' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)
peer_fps=$(for run in 1 2 3; do
  (cd "$work" && tjbench photo.jpg -benchtime 3 -warmup 1 -bgrx -nowrite 2>/dev/null |
    awk '/Decompress/ && /Frame rate/ { print $(NF-1) }' | tail -1)
done | sort -g | tail -1)
[ -n "$peer_fps" ] || { echo "jpeg: no result from tjbench" >&2; exit 1; }
echo "$csv" | awk -F, -v fps="$peer_fps" '
  function ms(v, unit) { gsub(/"/, "", unit); return v * (unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1) }
  $1 ~ /BM_JpegDecodeFull\/.*_min"?$/     { decode = ms($3, $5) }
  $1 ~ /BM_PhotoResourceA4\/0\/.*_min"?$/ { all = ms($3, $5) }
  $1 ~ /BM_PhotoResourceA4\/1\/.*_min"?$/ { one = ms($3, $5) }
  $1 ~ /BM_JpegLoadA4\/0\/.*_min"?$/      { load_all = ms($3, $5) }
  $1 ~ /BM_JpegLoadA4\/1\/.*_min"?$/      { load_one = ms($3, $5) }
  END {
    if (decode == "" || fps + 0 == 0) exit 1
    peer = 1000 / fps
    printf "RATIO jpeg_decode %.3f %.3f %.3f <=1.25 one thread each\n", decode, peer, decode / peer
    if (all != "") printf "RATIO jpeg_load_a4 %.3f %.3f %.3f <=1.30 ours up to 4 row workers (one decodes), peer 1 thread\n", all, peer, all / peer
    if (one != "") printf "RATIO jpeg_load_a4_1worker %.3f %.3f %.3f <=1.30 one thread each\n", one, peer, one / peer
    if (load_all != "") printf "# LoadBitmap32FromStream alone: %.3f ms on the row workers, %.3f ms on one\n", load_all, load_one
  }'

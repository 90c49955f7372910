#!/usr/bin/env bash
# JPEG decoding of a 24-megapixel photo against libjpeg-turbo's own tjbench on the same
# file (written by jpeg_decode_bench), both to 4-byte BGRX pixels at full size; and the
# engine's A4 photo load (its bitmap resource given the file's bytes and asked for the
# bitmap at 297 x 210 mm, 300 dpi: decoded and reduced on the way) against the same
# tjbench decode. Each of the COMPARE_RUNS rounds runs our benchmarks once and then
# tjbench once, so that both meet the same load; the times are the medians of the
# rounds. The peer's start-up and file reading are not counted (its frame rate leaves
# them out).
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/jpeg_decode_bench"
need_bench "$bench"
need_tool tjbench libjpeg-turbo-progs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write_jpeg="$work/photo.jpg" --benchmark_filter='^$' >/dev/null 2>&1 || fail "cannot write the photo"
[ -s "$work/photo.jpg" ] || fail "no photo written"

names="BM_JpegDecodeFull BM_PhotoResourceA4/0 BM_PhotoResourceA4/1 BM_JpegLoadA4/0 BM_JpegLoadA4/1"
declare -A t
for ((i = 0; i < runs; i++)); do
  r=$(runs=1 gbench "$bench" --benchmark_filter='^BM_(JpegDecodeFull|JpegLoadA4|PhotoResourceA4)/') || exit 1
  for n in $names; do
    v=$(awk -v want="$n" '$1 == want || index($1, want "/") == 1 { print $2; exit }' <<<"$r")
    [ -n "$v" ] || fail "no result for $n"
    t[$n]="${t[$n]:-} $v"
  done
  fps=$(cd "$work" && tjbench photo.jpg -benchtime 1 -warmup 1 -bgrx -nowrite 2>/dev/null |
    awk '/Decompress/ && /Frame rate/ { print $(NF-1) }' | tail -1)
  [ -n "$fps" ] || fail "no result from tjbench"
  t[peer]="${t[peer]:-} $(awk -v f="$fps" 'BEGIN { printf "%.3f", 1000 / f }')"
done
# shellcheck disable=SC2086
med() { stats ${t[$1]}; }
ratio_line jpeg_decode "$(med BM_JpegDecodeFull)" "$(med peer)" '<=1.25' "one thread each"
ratio_line jpeg_load_a4 "$(med BM_PhotoResourceA4/0)" "$(med peer)" '<=1.30' \
  "ours up to 4 row workers (one decodes), peer 1 thread"
ratio_line jpeg_load_a4_1worker "$(med BM_PhotoResourceA4/1)" "$(med peer)" '<=1.20' "one thread each"
echo "# LoadBitmap32FromStream alone: $(med BM_JpegLoadA4/0 | cut -d'~' -f1) ms on the row workers," \
  "$(med BM_JpegLoadA4/1 | cut -d'~' -f1) ms on one"

#!/usr/bin/env bash
# The byte compressor against zlib levels 1 and 6 on the same data, in one run of
# compressor_bench, one line per way and data set (photo planes, flat art, random
# bytes, and any set the benchmark adds). The peer is zlib -6, except for compressing
# flat art, whose goal is against zlib -1 (compress_flat's peer column is zlib -1). The
# note keeps the other level's time, ours over it, and the packed sizes over zlib's.
#
# Goals: not slower than zlib -6, and flat art packed in at most 1.5 times zlib -1's.
# Random bytes are there for the record only: zlib stores them in its stored blocks and
# unpacking them is a copy to it, while our format, which is fixed, has no stored mode;
# their unpacking is held against a memcpy of the same bytes, the floor of any unpacker,
# with zlib -6 in the note.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
res=$(gbench "$build/bench/compressor_bench" --benchmark_min_time=0.2)
awk '
  $1 ~ /^@/ { next }
  { ms[$1] = $2; for (i = 3; i <= NF; i++) { split($i, kv, "="); field[$1, kv[1]] = kv[2] }; spread[$1] = field[$1, "spread"] + 0 }
  $1 ~ /^BM_Ours(Compress|Decompress)\/[0-9]+$/ { split($1, p, "/"); if (!(p[2] in seen)) { seen[p[2]] = 1; sets[++n] = p[2] } }
  END {
    if (n == 0) exit 1
    for (w = 1; w <= 2; w++) {
      way = w == 1 ? "Compress" : "Decompress"
      for (k = 1; k <= n; k++) {
        d = sets[k]; ours = "BM_Ours" way "/" d; z1 = "BM_Zlib" way "/" d "/1"; z6 = "BM_Zlib" way "/" d "/6"
        if (!(ours in ms) || !(z1 in ms) || !(z6 in ms)) { print "compressor: no result for set " d > "/dev/stderr"; exit 1 }
        name = tolower(way) "_" field[ours, "label"]
        goal = name == "compress_flat" ? "<=1.5" : "<=1.0"
        sizes = sprintf("size_ratio_zlib6=%.3f size_ratio_zlib1=%.3f", field[ours, "packed"] / field[z6, "packed"], field[ours, "packed"] / field[z1, "packed"])
        if (name == "decompress_random") {
          mc = "BM_Memcpy/" d
          if (!(mc in ms)) { print "compressor: no memcpy result for set " d > "/dev/stderr"; exit 1 }
          printf "RATIO %s %.3f %.3f %.3f - spread=%s peer memcpy of the same bytes; zlib6_ms=%.3f vs_zlib6=%.3f (zlib copies its stored blocks) %s\n", name, ms[ours], ms[mc], ms[ours] / ms[mc], (spread[ours] > spread[mc] ? spread[ours] : spread[mc]), ms[z6], ms[ours] / ms[z6], sizes
        } else if (name == "compress_flat")
          printf "RATIO %s %.3f %.3f %.3f %s spread=%s peer zlib -1; zlib6_ms=%.3f vs_zlib6=%.3f %s\n", name, ms[ours], ms[z1], ms[ours] / ms[z1], goal, (spread[ours] > spread[z1] ? spread[ours] : spread[z1]), ms[z6], ms[ours] / ms[z6], sizes
        else
          printf "RATIO %s %.3f %.3f %.3f %s spread=%s peer zlib -6; zlib1_ms=%.3f vs_zlib1=%.3f %s\n", name, ms[ours], ms[z6], ms[ours] / ms[z6], goal, (spread[ours] > spread[z6] ? spread[ours] : spread[z6]), ms[z1], ms[ours] / ms[z1], sizes
      }
    }
  }' <<<"$res" || fail "no results from compressor_bench"

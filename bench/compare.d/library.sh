#!/usr/bin/env bash
# The photo browser's preview of a 6000 x 4000 JPEG with EXIF orientation 6 in a
# 1600 x 1000 view (browser_preview_bench: the file read, the orientation read, the
# picture decoded at 1/4 for the turned target, reduced, turned, fitted to 667 x 1000),
# against `vips thumbnail` of the same file to 1600 x 1000 (shrink on load, auto-rotate,
# resize) into a ".v" file. One thread each: one row worker, vips --vips-concurrency=1.
# The peer's time is vips's own evaluation time, without its start-up and the opening
# of the file: vips_ms of compare_lib.sh, except that the turn makes vips evaluate the
# shrunk picture into memory first (one "done in" line) and then the turned result
# (another), so both evaluations count.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/browser_preview_bench"
need_bench "$bench"
need_tool vips libvips-tools
work=$(mktemp -d /dev/shm/orvelle-library.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input="$work/photo.jpg" || fail "cannot write the photo"
vips thumbnail "$work/photo.jpg" "$work/out.v" 1600 --height 1000
size=$(vipsheader -f width "$work/out.v")x$(vipsheader -f height "$work/out.v")
[ "$size" = "667x1000" ] || fail "vips made $size, not the upright 667x1000"

# vips_eval_ms ARGS...: the best over COMPARE_RUNS runs of the sum of every evaluation
# vips reports for `vips ARGS...` on one thread.
vips_eval_ms() {
  local best="" s i
  for ((i = 0; i < runs; i++)); do
    s=$(vips --vips-concurrency=1 --vips-progress "$@" | tr '\r' '\n' | awk '
      / threads, / { for (i = 2; i <= NF; i++) if ($i ~ /^threads,/ && $(i - 1) != 1) bad = 1 }
      /: done in / { secs = $NF; sub(/s$/, "", secs); total += secs; n++ }
      END {
        if (!n) exit 1
        if (bad) { print "vips ran more than one thread" > "/dev/stderr"; exit 1 }
        print total * 1000 }') || fail "vips $* gave no time"
    best=$(awk -v a="$s" -v b="$best" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }')
  done
  echo "$best"
}

res=$(gbench "$bench" --input="$work/photo.jpg")
peer=$(vips_eval_ms thumbnail "$work/photo.jpg" "$work/out.v" 1600 --height 1000)
ratio_line browser_preview_24mp "$(pick "$res" BM_BrowserPreview24mp/1)" "$peer" '<=1.2' \
  "6000x4000 JPEG, orientation 6, into 1600x1000; one row worker, vips --vips-concurrency=1"
ratio_line browser_preview_24mp_all "$(pick "$res" BM_BrowserPreview24mp/0)" "$peer" - \
  "all $(pick "$res" BM_BrowserPreview24mp/0 workers) row workers against vips on one thread, for the record"

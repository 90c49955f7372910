#!/usr/bin/env bash
# Saving a project of 20 pages, each with one embedded 6000 x 4000 JPEG of about 5 MB
# (project_bench: page 1's preview with its photo decoded small, the document written
# into the spill stream, the container built beside the target, synced and renamed)
# against the floor: `base64 -w 0` of the same 20 files into one file on the same disk,
# the Base64 text that embedded pictures take, written once and synced as our save is.
# A "#" line gives the save's peak resident memory growth.
#
# Then the project of the size people make (project_scale_bench: 25 A4 pages of the same
# 20 photos of 6 to 24 MP at JPEG quality 60, every one embedded, about 1.33 GiB), each
# case beside its floor in the same program, the file in the page cache for both:
#   project_open        open to page 1 painted at 1920 x 1080 and the working copy of the
#                       file started, against page 1's stream read and its photos decoded
#                       at screen scale by TurboJPEG
#   project_open_peak   the peak resident memory of a process opening it so, until its
#                       working copy is complete, against 400 MB (a "#" line gives the
#                       copy's time and bytes)
#   project_resave      one shape moved on page 3, saved over the file (the unchanged pages
#                       and page 1's preview copied from the working copy), against `cp`
#                       of the file and `sync` of the copy
#   project_view_all_peak  the peak resident memory of a fresh process that opens it and
#                       shows every page one after the other, against 400 MB; then the
#                       same once it was saved to a new file
#   project_first_save  the document's first save, against `base64 -w 0` of its photos'
#                       bytes into one file and `sync` (a "#" line gives the bytes the
#                       save wrote over the file's size)
# The project is made once into ORVELLE_PROJECT_CACHE (default $TMPDIR/orvelle-project-
# scale-v1) and kept for the next run; each case runs PROJECT_SCALE_RUNS times (3), one
# save of 1.39 GB a run, without warm-up runs, and the program ends itself after an hour.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
need_bench "$build/bench/project_bench"
need_tool base64 "coreutils"
work=$(mktemp -d "$(cd "$build" && pwd)/project-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/project_bench" --write-photos="$work" || fail "cannot write the photos"

res=$(gbench "$build/bench/project_bench" --photos="$work")

# peer_ms: the best wall time of COMPARE_RUNS runs of the Base64 floor; with "nosync"
# the same without the sync, for the record.
peer_ms() {
  local best="" s e i
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/peer.b64"
    s=$(date +%s%N)
    cat "$work"/photo*.jpg | base64 -w 0 >"$work/peer.b64" || fail "base64 failed"
    [ "${1:-}" = nosync ] || sync "$work/peer.b64"
    e=$(date +%s%N)
    best=$(awk -v a="$(((e - s) / 1000))" -v b="$best" 'BEGIN { a /= 1000; print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}
peer=$(peer_ms)
nosync=$(peer_ms nosync)
ours=$(pick "$res" BM_ProjectSave/iterations:1)
bytes=$(pick "$res" BM_ProjectSave/iterations:1 bytes)
ratio_line project_save "$ours" "$peer" '<=3.0' \
  "20 pages of one embedded 6000x4000 JPEG, preview included; peer base64 -w 0 of the 20 files + sync (without sync: ${nosync} ms)"
awk -v p="$(pick "$res" BM_ProjectSavePeak/iterations:1 peak_mb)" -v b="$bytes" \
  'BEGIN { printf "# project_save: peak resident memory grew by %.1f MB while saving a %.0f MB file\n", p, b / 1048576 }'

scale="$build/bench/project_scale_bench"
need_bench "$scale"
cache=${ORVELLE_PROJECT_CACHE:-${TMPDIR:-/tmp}/orvelle-project-scale-v1}
"$scale" --cache="$cache" --make >&2 || fail "cannot make the large project in $cache"
cat "$cache/project.ort" >/dev/null || fail "cannot read $cache/project.ort"
big=$(runs=${PROJECT_SCALE_RUNS:-3} warmup=0 gbench "$scale" --cache="$cache")
gb=$(awk -v b="$(pick "$big" BM_ProjectOpen/iterations:1 bytes)" 'BEGIN { printf "%.0f MiB", b / 1048576 }')
decoded=$(pick "$big" BM_ProjectOpen/iterations:1 decoded)
ratio_line project_open "$(pick "$big" BM_ProjectOpen/iterations:1)" "$(pick "$big" BM_ProjectOpenFloor/iterations:1)" \
  '<=2.0' "the $gb project to page 1 painted at 1920x1080 ($decoded of its 20 photos decoded); floor pread of page 1's stream + TurboJPEG decodes of its 20 photos at screen scale, one thread"
ratio_line project_open_peak "$(pick "$big" BM_ProjectOpenPeak/iterations:1 peak_mb)" 400 '<=1.0' \
  "peak resident MB (VmHWM) of a fresh process opening the $gb project to page 1 painted, its working copy then made whole, against 400 MB"
awk -v s="$(pick "$big" BM_ProjectOpenPeak/iterations:1 copy_s)" -v b="$(pick "$big" BM_ProjectOpenPeak/iterations:1 copy_bytes)" \
  -v g="$gb" 'BEGIN { if (s < 0) printf "# project_open: the working copy of the %s project did not complete (%.0f MiB copied)\n", g, b / 1048576;
                      else printf "# project_open: the working copy of the %s project took %.1f s after page 1 and %.0f MiB in the cache folder\n", g, s, b / 1048576 }'
ratio_line project_view_all_peak "$(pick "$big" BM_ProjectViewAllPeak/iterations:1 peak_mb)" 400 '<=1.0' \
  "peak resident MB (VmHWM) of a fresh process opening the $gb project and showing its 25 pages one after the other at 1920x1080, against 400 MB"
ratio_line project_view_all_saved_peak "$(pick "$big" BM_ProjectViewAllPeak/iterations:1 saved_peak_mb)" 400 '<=1.0' \
  "the same peak once the viewed project was saved to a new file"
ratio_line project_resave "$(pick "$big" BM_ProjectResave/iterations:1)" "$(pick "$big" BM_ProjectResaveFloor/iterations:1)" \
  '<=1.5' "one shape moved on page 3 of the $gb project, saved over it (unchanged pages and page 1's preview copied, fsync, rename); floor cp of the file + sync"
ratio_line project_first_save "$(pick "$big" BM_ProjectFirstSave/iterations:1)" \
  "$(pick "$big" BM_ProjectFirstSaveFloor/iterations:1)" '<=1.5' \
  "first save of the $gb project (thumbnails drawn beforehand); floor base64 -w 0 of its 25 x 20 photos' bytes into one file + sync"
awk -v w="$(pick "$big" BM_ProjectFirstSave/iterations:1 written)" -v b="$(pick "$big" BM_ProjectFirstSave/iterations:1 bytes)" \
  'BEGIN { printf "# project_first_save: %.0f MiB written for a %.0f MiB file: %.2f x its size (goal <= 1.1)\n", w / 1048576, b / 1048576, w / b }'

#!/usr/bin/env bash
# Saving a project of 20 pages, each with one embedded 6000 x 4000 JPEG of about 5 MB
# (project_bench: page 1's preview with its photo decoded small, the document written
# into the spill stream, the container built beside the target, synced and renamed)
# against the floor: `base64 -w 0` of the same 20 files into one file on the same disk,
# the Base64 text that embedded pictures take, written once and synced as our save is.
# A "#" line gives the save's peak resident memory growth.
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

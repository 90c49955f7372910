#!/usr/bin/env bash
# The image index listing a folder of 1,000 generated 2000x1500 JPEGs (about 300 KB, no
# EXIF thumbnail; image_index_bench writes them):
#   index_1000: the first listing into a fresh index (each file's keywords read, its
#     thumbnail decoded at 1/8, reduced to 60 pixels wide and written as JPEG q60, its
#     row written) against `vipsthumbnail --size 60` writing JPEG q60 of the same files
#     in one run on one thread (VIPS_CONCURRENCY=1), its start-up subtracted (a run on
#     one file, less that file's share);
#   relist_1000: listing the same folder again (every file known, its stored thumbnail
#     decoded) against the floor in the bench program: readdir and stat, one bound
#     SELECT on Path per file through libsqlite3, each blob decoded by libjpeg-turbo.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
need_bench "$build/bench/image_index_bench"
need_tool vipsthumbnail "libvips-tools"
work=$(mktemp -d "$(cd "$build" && pwd)/image-index-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/image_index_bench" --write-photos="$work/photos" || fail "cannot write the photos"
mkdir -p "$work/thumbs"

res=$(gbench "$build/bench/image_index_bench" --photos="$work/photos")

# vips_ms FILES...: the best wall time of COMPARE_RUNS runs of vipsthumbnail over FILES.
vips_ms() {
  local best="" s e i
  for ((i = 0; i < runs; i++)); do
    rm -f "$work"/thumbs/*
    s=$(date +%s%N)
    VIPS_CONCURRENCY=1 vipsthumbnail --size 60 -o "$work/thumbs/%s.jpg[Q=60]" "$@" || fail "vipsthumbnail failed"
    e=$(date +%s%N)
    best=$(awk -v a="$(((e - s) / 1000))" -v b="$best" 'BEGIN { a /= 1000; print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}
files=("$work"/photos/*.jpg)
all=$(vips_ms "${files[@]}")
one=$(vips_ms "${files[0]}")
# One file's run is start-up plus one file: the start-up is what exceeds a thousandth
# of the whole run's per-file time.
peer=$(awk -v a="$all" -v o="$one" -v n="${#files[@]}" 'BEGIN { per = (a - o) / (n - 1); print per * n }')

ratio_line index_1000 "$(pick "$res" BM_IndexFirstListing/iterations:1)" "$peer" '<=1.5' \
  "first listing of 1000 2000x1500 JPEGs into a fresh index, one thread; ours also reads the keywords and writes the rows; peer vipsthumbnail --size 60 Q=60, VIPS_CONCURRENCY=1, start-up subtracted"
ratio_line relist_1000 "$(pick "$res" BM_IndexRelisting/iterations:1)" \
  "$(pick "$res" BM_RelistFloor/iterations:1)" '<=1.3' \
  "listing the 1000 again from the index; floor readdir + stat, a bound SELECT per file through libsqlite3, libjpeg-turbo decoding each blob"

#!/usr/bin/env bash
# The image index listing a folder of 1,000 photos, neither set with an EXIF thumbnail
# (image_index_bench writes both):
#   large: 1,000 distinct photos of 2 to 12 megapixels, about 1.3 MB each;
#   small: 1,000 2000x1500 JPEGs of about 300 KB (ten pictures a hundred times each).
#   index_1000, index_1000_1worker: the first listing of the large set into a fresh index
#     (each file's keywords read, its thumbnail decoded at 1/8, reduced to 60 pixels wide
#     and written as JPEG q60, its row written in a transaction of its own), our decodes
#     on the most row workers and on one, against the floor in the bench program on one
#     thread: readdir and stat, one read into a reused buffer, libjpeg-turbo at the same
#     scale with the same fast DCT, a box reduction to 60 pixels, tjCompress2 q60, one
#     INSERT per file in its own transaction (WAL, synchronous NORMAL);
#   index_1000_small, index_1000_small_1worker: the same on the small set, for the record;
#   index_1000_vips: ours on one worker over the small set against `vipsthumbnail --size
#     60` writing JPEG q60 of the same files in one run on one thread (VIPS_CONCURRENCY=1),
#     its start-up subtracted (a run on one file, less that file's share), for the record;
#   relist_1000: listing the small set again (every file known, its stored thumbnail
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
"$build/bench/image_index_bench" --write-photos="$work/photos" || fail "cannot write the small set"
"$build/bench/image_index_bench" --write-large="$work/large" || fail "cannot write the large set"
mkdir -p "$work/thumbs"

res=$(gbench "$build/bench/image_index_bench" --photos="$work/photos" --large="$work/large")
workers=$(pick "$res" BM_IndexFirstListing/1/0/iterations:1 workers)
megabytes=$(du -sm "$work/large" | cut -f1)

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

echo "# image_index: the large set holds $megabytes MB; the most row workers here are $workers"
ratio_line index_1000 "$(pick "$res" BM_IndexFirstListing/1/0/iterations:1)" \
  "$(pick "$res" BM_FirstListingFloor/1/iterations:1)" '<=1.0' \
  "large set (1000 distinct 2-12 MP JPEGs, about 1.3 MB each), first listing into a fresh index, our decodes on $workers row workers; floor on one thread: stat + one read into a reused buffer, libjpeg-turbo 1/8 fast DCT, 60 px, q60, one INSERT a transaction"
ratio_line index_1000_1worker "$(pick "$res" BM_IndexFirstListing/1/1/iterations:1)" \
  "$(pick "$res" BM_FirstListingFloor/1/iterations:1)" '<=1.3' \
  "large set, the same on one row worker; ours also reads the keywords and looks each file up first"
ratio_line index_1000_small "$(pick "$res" BM_IndexFirstListing/0/0/iterations:1)" \
  "$(pick "$res" BM_FirstListingFloor/0/iterations:1)" - \
  "small set (1000 2000x1500 JPEGs, about 300 KB), $workers row workers, against the same floor"
ratio_line index_1000_small_1worker "$(pick "$res" BM_IndexFirstListing/0/1/iterations:1)" \
  "$(pick "$res" BM_FirstListingFloor/0/iterations:1)" - \
  "small set, one row worker, against the same floor"
ratio_line index_1000_vips "$(pick "$res" BM_IndexFirstListing/0/1/iterations:1)" "$peer" - \
  "small set, one row worker; peer vipsthumbnail --size 60 Q=60, VIPS_CONCURRENCY=1, start-up subtracted"
ratio_line relist_1000 "$(pick "$res" BM_IndexRelisting/iterations:1)" \
  "$(pick "$res" BM_RelistFloor/iterations:1)" '<=1.3' \
  "small set listed again from the index; floor readdir + stat, a bound SELECT per file through libsqlite3, libjpeg-turbo decoding each blob"

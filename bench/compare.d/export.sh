#!/usr/bin/env bash
# The export's encoders and the web export's preview against libvips on the same
# pixels, one thread each (export_bench writes the pages; vips reads them as its own
# .v files from a memory folder):
#   export_jpeg_a4_600  the 4961 x 7016 page as JPEG at quality 100 without chroma
#                       subsampling, against `vips jpegsave --Q 100 --subsample-mode off`
#   export_png_a4_300   the 2480 x 3508 page with alpha as PNG at zlib level 6 with
#                       libpng's own choice of row filter, against `vips pngsave
#                       --compression 6 --filter all`
#   web_preview         one preview update from the 2480 x 3508 rendering: linear scale to
#                       1240 x 1754, JPEG at quality 95, decoded back; against
#                       `vips resize --kernel linear`, `vips jpegsave --Q 95` and
#                       `vips jpegload` of the same sizes, one after another through files
# and the whole export of a page against its floor, both in export_bench:
#   export_600_10_photos  an A4 page of ten photos of 6 to 24 megapixels, each with a
#                       shadow, a frame and a vignette or a blur, decoded from their bytes,
#                       drawn and written as JPEG q100 at 600 dpi on the row workers;
#                       against decoding the same photos once with TurboJPEG at the DCT
#                       scale their cells need at 600 dpi (the smallest of 1, 1/2, 1/4 and
#                       1/8 that covers the cell) on as many threads, plus TurboJPEG
#                       compressing the page (4:4:4, q100) and writing it. The effects are
#                       ours to pay.
# The peer's times are vips's own evaluation times: its start-up is left out, and its
# loading is the mapping of a .v file in a memory folder, which costs next to nothing
# (subtracting a `vips copy` of the page to /dev/null would take away more than that,
# as the copy writes the whole page through its pipeline).
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
bench="$build/bench/export_bench"
need_bench "$bench"
need_tool vips libvips-tools
work=$(mktemp -d /dev/shm/orvelle-export.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input="$work" || fail "cannot write the pages"
vips copy "$work/a4_600.ppm" "$work/a4_600.v"
vips copy "$work/a4_300.ppm" "$work/a4_300.v"
vips copy "$work/a4_300_alpha.png" "$work/a4_300_alpha.v"
ln -s /dev/null "$work/null.raw"
vips resize "$work/a4_300.v" "$work/half.v" 0.5 --kernel linear
size=$(vipsheader -f width "$work/half.v")x$(vipsheader -f height "$work/half.v")
[ "$size" = "1240x1754" ] || fail "vips made $size"
vips jpegsave "$work/half.v" "$work/half.jpg" --Q 95

res=$(gbench "$bench" --benchmark_filter='^BM_(ExportJpegA4At600|ExportPngA4At300|WebPreview)/')

jpeg=$(vips_ms 1 jpegsave "$work/a4_600.v" "$work/out.jpg" --Q 100 --subsample-mode off)
ratio_line export_jpeg_a4_600 "$(pick "$res" BM_ExportJpegA4At600)" "$jpeg" '<=1.1' \
  "4961x7016 JPEG q100 4:4:4, one thread each"

png=$(vips_ms 1 pngsave "$work/a4_300_alpha.v" "$work/out.png" --compression 6 --filter all)
ratio_line export_png_a4_300 "$(pick "$res" BM_ExportPngA4At300)" "$png" '<=1.1' \
  "2480x3508 RGBA PNG level 6, all filters, one thread each"

resize=$(vips_ms 1 resize "$work/a4_300.v" "$work/half2.v" 0.5 --kernel linear)
save=$(vips_ms 1 jpegsave "$work/half.v" "$work/out95.jpg" --Q 95)
load=$(vips_ms 1 copy "$work/half.jpg" "$work/null.raw")
peer=$(awk -v a="$resize" -v b="$save" -v c="$load" 'BEGIN { printf "%.3f", a + b + c }')
ratio_line web_preview "$(pick "$res" BM_WebPreview)" "$peer" '<=1.0' \
  "1240x1754 from 2480x3508: ours in memory; the peer through files (resize ${resize} + jpegsave ${save} + jpegload ${load} ms)"
# For the record, the codec alone: libjpeg-turbo's own tjbench on the same page (its
# compression frame rate, BGRX input as ours).
if command -v tjbench >/dev/null; then
  fps=$(cd "$work" && tjbench a4_600.ppm 100 -subsamp 444 -benchtime 2 -warmup 1 -nowrite -bgrx 2>/dev/null |
    awk '/Compress/ && /Frame rate/ { print $(NF-1) }' | tail -1)
  if [ -n "$fps" ]; then
    awk -v f="$fps" 'BEGIN { printf "# export_jpeg_a4_600: tjbench compresses the page in %.1f ms\n", 1000 / f }'
  fi
fi

page=$(gbench "$bench" --benchmark_filter='^BM_ExportPage600(TenPhotos|Floor)/')
workers=$(pick "$page" BM_ExportPage600TenPhotos workers)
ratio_line export_600_10_photos "$(pick "$page" BM_ExportPage600TenPhotos)" "$(pick "$page" BM_ExportPage600Floor)" \
  '<=2.0' "10 photos decoded, drawn with their effects, written as JPEG q100 at 600 dpi on $workers row workers;" \
  "the floor decodes them once at the DCT scale their cells need (TurboJPEG, $workers threads) and compresses and writes the page"
memory=$("$bench" --page-memory) || fail "cannot export the page of ten photos"
awk -v m="$memory" 'BEGIN {
  n = split(m, f, " "); for (i = 1; i <= n; i++) { split(f[i], kv, "="); v[kv[1]] = kv[2] }
  printf "# export_600_10_photos: peak resident %.0f MB during the export, %.0f MB before it (the photos'"'"' bytes); the arena keeps %.0f MB idle after it\n", v["peak_MB"], v["before_MB"], v["arena_idle_MB"] }'

#!/usr/bin/env bash
# An A4 page of 20 photo-like shapes printed at 300 dpi to a PDF file through QPrinter
# (print_pdf_bench, offscreen platform): our print loop rendering the page and Qt's PDF
# writer storing it, against cairo writing the same picture as a one-page PDF. Both
# write a file in the same folder, and both store the picture as a JPEG at quality 94,
# 4:2:0, as Qt's writer does: cairo is handed the JPEG (TurboJPEG, inside its time) as
# the picture's MIME data rather than deflating the pixels. The line judged is the same
# work on both sides: our write of the page our loop drew (the picture handed to the
# printer's canvas as the loop hands it, one tile for this page) against cairo's; the
# whole print, drawing included, is for the record.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
export QT_QPA_PLATFORM=offscreen
res=$(gbench "$build/bench/print_pdf_bench")
ratio_line print_pdf_a4_300 "$(pick "$res" BM_PrintPdfWrite)" "$(pick "$res" BM_PrintPdfCairo)" '<=1.5' \
  "the same drawn page written: ours hands it to the printer's canvas for Qt's PDF writer, cairo writes it; both store JPEG q94 4:2:0 (Qt's choice; cairo gets TurboJPEG's as MIME data)"
ratio_line print_pdf_a4_300_render "$(pick "$res" BM_PrintPdfOurs)" "$(pick "$res" BM_PrintPdfCairo)" - \
  "ours renders the page (all $(nproc) cores) and writes it; cairo only writes the picture ours drew"

#!/usr/bin/env bash
# An A4 page of 20 photo-like shapes printed at 300 dpi to a PDF file through QPrinter
# (print_pdf_bench, offscreen platform): our print loop rendering the page and Qt's PDF
# writer storing it, against cairo writing the same picture as a one-page PDF. Both
# write a file in the same folder, and both store the picture as a JPEG at quality 94,
# 4:2:0, as Qt's writer does: cairo is handed the JPEG (TurboJPEG, inside its time) as
# the picture's MIME data rather than deflating the pixels.
set -euo pipefail
build=${1:-build}
# shellcheck source=bench/compare_lib.sh
. "$(dirname "$0")/../compare_lib.sh"
export QT_QPA_PLATFORM=offscreen
res=$(gbench "$build/bench/print_pdf_bench")
ratio_line print_pdf_a4_300 "$(pick "$res" BM_PrintPdfOurs)" "$(pick "$res" BM_PrintPdfCairo)" '<=1.5' \
  "ours renders the page (all $(nproc) cores) and writes it; cairo writes the picture ours drew; both store JPEG q94 4:2:0 (Qt's choice; cairo gets TurboJPEG's as MIME data)"

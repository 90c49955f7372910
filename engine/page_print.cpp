/*
 * Gives the page's print, canvas and preview output methods empty bodies that draw nothing and
 * report no progress; engine/print/page_print.cpp defines the same signatures, so a program links
 * one set or the other.
 */
#include "engine/page.h"

namespace orv {

void TdtpPage::PrintWithMarks(TCanvas&, const TRect&, float, int, bool, bool) {}
void TdtpPage::DrawToCanvas(TCanvas&, const TRect&, float, int, bool, bool, bool) {}
void TdtpPage::DrawToCanvasWithProgress(TCanvas&, const TRect&, float, int, bool, bool) {}
void TdtpPage::PrintToCanvas(TCanvas&, const TRect&, float, int, bool, bool) {}
void TdtpPage::PrintToCanvasAt150(TCanvas&, const TRect&, int, bool, bool) {}
void TdtpPage::PaintPreview(TCanvas&, const TRect&, float, bool) {}

}  // namespace orv

// The document's print loop: one sheet per page that exists, each page fitted to the
// whole physical sheet and turned a quarter when that gives a larger picture, at the
// resolution of PrintQuality. The page draws itself (page_print.cpp).
#include <algorithm>

#include "engine/document.h"
#include "engine/page.h"
#include "platform/ui/printer.h"

namespace orv {

void TdtpDocument::PrintPages(const std::vector<int>& indices, int count) {
  CheckNotWorking();
  IPrinter* printer = FPrinter;
  if (!printer) throw EDocumentError("No printer is set up");
  count = std::clamp(count, 0, static_cast<int>(indices.size()));
  const bool hadPage = CurrentPage() != nullptr;
  const int remembered = FCurrentPageIndex;

  DoProgress(ptPrint, 0, count, 0);
  printer->BeginDoc("Orvelle");
  try {
    if (!printer->Aborted()) {
      bool sheetUsed = false;
      for (int i = 0; i < count; ++i) {
        DoProgress(ptPrint, i + 1, count, static_cast<float>(i) / count);
        TdtpPage* page = GetPages(indices[i]);
        if (!page) continue;
        // A sheet is started only for a page that prints: a missing page at the end
        // leaves no blank sheet behind.
        if (sheetUsed) printer->NewPage();
        sheetUsed = true;
        SetCurrentPageIndex(indices[i]);
        IDevice& device = printer->Device();
        const int32_t w = device.PhysicalWidth(), h = device.PhysicalHeight();
        const TRect target{-device.PhysicalOffsetX(), -device.PhysicalOffsetY(), w - device.PhysicalOffsetX(),
                           h - device.PhysicalOffsetY()};
        const float pw = page->PageWidth(), ph = page->PageHeight();
        const float upright = std::min(h / ph, w / pw), turned = std::min(w / ph, h / pw);
        page->PrintToCanvas(printer->Canvas(), target, PrinterDpm(), turned > upright ? 1 : 0, false, false);
        if (i < count - 1) DoProgress(ptPrint, i + 1, count, static_cast<float>(i + 1) / count);
      }
    }
    if (!printer->Aborted()) printer->EndDoc();
  } catch (...) {
    // The job is not left open; the page printed last stays current.
    if (printer->Printing()) {
      try {
        printer->Abort();
      } catch (...) {  // the first failure is the one to report
      }
    }
    FProgressCount = FProgressTotal = 0;
    throw;
  }
  DoProgress(ptPrint, count, count, 100);
  // Outputs after the job are not pages of it.
  FProgressCount = FProgressTotal = 0;
  if (hadPage) SetCurrentPageIndex(remembered);
}

void TdtpDocument::PrintPageRange(int first, int count) {
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) indices.push_back(first + i);
  PrintPages(indices, count);
}

void TdtpDocument::PrintPage(int index) { PrintPageRange(index, 1); }

}  // namespace orv

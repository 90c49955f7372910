/*
 * Plays a printer in memory: BeginDoc and NewPage each add a white bitmap and point the one canvas
 * at it, and EndDoc or Abort closes the job but leaves the sheets for inspection.
 */
#include "tests/support/fake_printer.h"

#include "platform/rtl/exception.h"

namespace orv::test {

FakePrinter::FakePrinter(int32_t physicalWidth, int32_t physicalHeight, int32_t offsetX, int32_t offsetY,
                         int32_t pageWidth, int32_t pageHeight, int32_t dpi)
    : FPhysicalWidth(physicalWidth), FPhysicalHeight(physicalHeight), FOffsetX(offsetX), FOffsetY(offsetY),
      FPageWidth(pageWidth), FPageHeight(pageHeight), FDpi(dpi) {
  FScratch.SetSize(pageWidth, pageHeight);
  // The scratch bitmap gives Canvas() something to refer to before the first BeginDoc.
  FCanvas = std::make_unique<TCanvas>(FScratch, this);
}

void FakePrinter::StartSheet() {
  Sheets.push_back(std::make_unique<TBitmap32>(FPageWidth, FPageHeight));
  Sheets.back()->Clear(clWhite32);
  FCanvas->SetTarget(*Sheets.back());  // the same canvas object: callers may hold on to it
}

void FakePrinter::BeginDoc(const std::string& title) {
  if (FPrinting) throw EInvalidOperation("Printing in progress");
  Title = title;
  ++Jobs;
  FPrinting = true;
  FAborted = false;
  // This frees the bitmap the canvas may still target, so StartSheet has to follow at once.
  Sheets.clear();
  StartSheet();
}

void FakePrinter::NewPage() {
  if (!FPrinting) throw EInvalidOperation("Printer is not currently printing");
  // With one sheet done, size() + 1 is 2, so FailOnSheet = 2 raises on the first NewPage.
  if (FailOnSheet != 0 && Sheets.size() + 1 == FailOnSheet) throw EPrinterFault("The printer stopped responding");
  StartSheet();
}

void FakePrinter::EndDoc() {
  if (!FPrinting) throw EInvalidOperation("Printer is not currently printing");
  FPrinting = false;
  ++EndedJobs;
}

void FakePrinter::Abort() {
  ++Aborts;
  FPrinting = false;
  FAborted = true;
}

}  // namespace orv::test

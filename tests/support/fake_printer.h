// A printer for tests: every sheet is a bitmap of the printable area, kept after the
// job so that a test can look at what was printed and how many sheets there were.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/ui/canvas.h"
#include "platform/ui/printer.h"
#include "platform/rtl/exception.h"

namespace orv::test {

ORV_DECLARE_EXCEPTION(EPrinterFault, Exception)

class FakePrinter : public IPrinter, public IDevice {
public:
  // The sheet and its printable area in device pixels at dpi; the default is an A4
  // sheet at 30 dpi (248 x 351) with a 5-pixel unprintable border.
  FakePrinter(int32_t physicalWidth = 248, int32_t physicalHeight = 351, int32_t offsetX = 5, int32_t offsetY = 5,
              int32_t pageWidth = 238, int32_t pageHeight = 341, int32_t dpi = 30);

  // IPrinter
  void BeginDoc(const std::string& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  bool Printing() const override { return FPrinting; }
  bool Aborted() const override { return FAborted; }
  TCanvas& Canvas() override { return *FCanvas; }
  IDevice& Device() override { return *this; }

  // IDevice
  int32_t PhysicalWidth() const override { return FPhysicalWidth; }
  int32_t PhysicalHeight() const override { return FPhysicalHeight; }
  int32_t PhysicalOffsetX() const override { return FOffsetX; }
  int32_t PhysicalOffsetY() const override { return FOffsetY; }
  int32_t PageWidth() const override { return FPageWidth; }
  int32_t PageHeight() const override { return FPageHeight; }
  int32_t PixelsPerInchX() const override { return FDpi; }
  int32_t PixelsPerInchY() const override { return FDpi; }

  std::string Title;
  int Jobs = 0;                                     // BeginDoc calls
  int EndedJobs = 0;                                // EndDoc calls that ended a job
  std::vector<std::unique_ptr<TBitmap32>> Sheets;   // of the last job, white where nothing was printed
  int Aborts = 0;                                   // Abort calls
  // NewPage raises EPrinterFault when it would start this sheet (1-based; 0: never), as
  // a driver failing in the middle of a job would.
  size_t FailOnSheet = 0;

private:
  void StartSheet();

  int32_t FPhysicalWidth, FPhysicalHeight, FOffsetX, FOffsetY, FPageWidth, FPageHeight, FDpi;
  bool FPrinting = false;
  bool FAborted = false;
  TBitmap32 FScratch;                               // the canvas target outside a job
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace orv::test

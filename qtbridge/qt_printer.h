// Printing through Qt: a print job on a QPrinter (a system printer, or a PDF file), its
// sheet and printable area in device pixels, and a canvas that paints through the
// job's QPainter. Pages reach it as bitmaps (StretchCopy), drawn with drawImage.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPainter>

#include "platform/ui/canvas.h"
#include "platform/ui/printer.h"
#include "platform/rtl/exception.h"

class QPrinter;

namespace orv {

// A canvas over a QPainter: bitmaps, fills, lines and rectangles with a solid pen.
class TQtPainterCanvas : public TCanvas {
public:
  TQtPainterCanvas() = default;
  void SetPainter(QPainter* painter) { FPainter = painter; }
  QPainter* Painter() const { return FPainter; }

  void StretchCopy(const TRect& dest, const TBitmap32& source) override;
  void StretchDraw(const TRect& dest, const TBitmap32& source) override { StretchCopy(dest, source); }
  void Draw(int32_t x, int32_t y, const TBitmap32& source) override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void Rectangle(const TRect& r) override;
  void LineTo(int32_t x, int32_t y) override;
  TRect SurfaceRect() const override;
  using TCanvas::Rectangle;

private:
  QPainter* FPainter = nullptr;
};

class TQtPrinter : public IPrinter, public IDevice {
public:
  explicit TQtPrinter(QPrinter& printer);  // not owned; set up by the caller
  ~TQtPrinter() override;

  // IPrinter. BeginDoc raises EPrinterError when the printer cannot be started; EndDoc
  // raises EPrintRefused when the print system refused the job.
  void BeginDoc(const std::string& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  bool Printing() const override { return FPrinting; }
  bool Aborted() const override { return FAborted; }
  TCanvas& Canvas() override { return FCanvas; }
  IDevice& Device() override { return *this; }
  // The print system's id of the last job that ended here, 0 for a file or when it gave
  // none.
  int JobId() const { return FJobId; }

  // IDevice, from the printer's paper and page rectangles in device pixels.
  int32_t PhysicalWidth() const override;
  int32_t PhysicalHeight() const override;
  int32_t PhysicalOffsetX() const override;
  int32_t PhysicalOffsetY() const override;
  int32_t PageWidth() const override;
  int32_t PageHeight() const override;
  int32_t PixelsPerInchX() const override;
  int32_t PixelsPerInchY() const override;

private:
  void SetDeviceOf();
  // A job of a print system's queue, not a file.
  bool Spooled() const;
  void RestoreChoices();
  QPrinter& FPrinter;
  QPainter FPainter;
  TQtPainterCanvas FCanvas;
  bool FPrinting = false;
  bool FAborted = false;
  int FNewestBefore = 0;  // the queue's newest job of ours when this one began
  int FJobId = 0;
  // The printer's driver choices before the job added its own, put back when it ends.
  std::optional<std::vector<std::pair<std::string, std::string>>> FChoicesBefore;
};

ORV_DECLARE_EXCEPTION(EPrinterError, Exception)

}  // namespace orv

/*
 * Runs one print job at a time on a QPrinter the caller owns, and paints its pages through a
 * canvas. BeginDoc starts the painter and lends it to the canvas; EndDoc and Abort take it back
 * first, after which the canvas methods paint nothing. For a job that goes to a queue, the newest
 * job id is noted before the start and compared after the end to find the job's own id. Driver
 * choices changed for a grey job are put back on each way out of it, including a failed start.
 */
#include "qtbridge/qt_printer.h"

#include <QBrush>
#include <QImage>
#include <QPrinter>

#include <algorithm>

#include "platform/gfx/hatch.h"
#include "qtbridge/printer_list.h"
#include "qtbridge/qt_print_queue.h"
#include "qtbridge/qt_printer_list.h"

namespace orv {

namespace {

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

QColor ToQColor(TColor c) {
  const TColor32 c32 = ColorToColor32(c);
  return QColor((c32 >> 16) & 0xFF, (c32 >> 8) & 0xFF, c32 & 0xFF);
}

// The bitmap's rows as an image without a copy; a printer takes no alpha, so the pixels
// go as they are, opaque.
QImage View(const TBitmap32& source) {
  // The image only points at the bitmap's pixels, so it must not be used after source changes or
  // goes away; StretchCopy uses it up within one call.
  return QImage(reinterpret_cast<const uchar*>(source.Bits()), source.Width(), source.Height(),
                static_cast<qsizetype>(source.Width()) * 4, QImage::Format_RGB32);
}

// The brush as the canvas paints it: its pattern bitmap tiled from the device origin,
// the lines of its hatch from there with the pixels between them left as they are, or
// its colour. Qt's own hatch patterns lie otherwise than the screen's.
QBrush ToQBrush(const TBrush& brush) {
  if (const TBitmap32* b = brush.Bitmap(); b && !b->Empty()) {
    // Unlike View this keeps the alpha, and copy() gives the brush pixels of its own, so it does
    // not depend on the life of the brush's bitmap.
    return QBrush(QImage(reinterpret_cast<const uchar*>(b->Bits()), b->Width(), b->Height(),
                         static_cast<qsizetype>(b->Width()) * 4, QImage::Format_ARGB32)
                      .copy());
  }
  if (brush.Style() >= bsHorizontal && brush.Style() <= bsDiagCross) {
    // Relies on THatch listing its patterns in the same order as the brush styles from
    // bsHorizontal to bsDiagCross.
    const auto hatch = static_cast<THatch>(brush.Style() - bsHorizontal);
    QImage tile(kHatchPeriod, kHatchPeriod, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    const QRgb colour = ToQColor(brush.Color()).rgba();
    for (int y = 0; y < kHatchPeriod; ++y)
      for (int x = 0; x < kHatchPeriod; ++x)
        if (HatchCovers(hatch, x, y)) tile.setPixel(x, y, colour);
    return QBrush(tile);
  }
  return QBrush(ToQColor(brush.Color()));
}

}  // namespace

void TQtPainterCanvas::StretchCopy(const TRect& dest, const TBitmap32& source) {
  if (!FPainter || source.Width() <= 0 || source.Height() <= 0 || dest.IsEmpty()) return;
  // Smoothing is on only when the size changes. A 100 by 50 bitmap drawn at 100 by 50 keeps its
  // pixels sharp; at 200 by 100 it is interpolated. The hint is set each time because it stays on
  // the painter.
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, dest.Width() != source.Width() ||
                                                               dest.Height() != source.Height());
  FPainter->drawImage(ToQRect(dest), View(source));
}

void TQtPainterCanvas::Draw(int32_t x, int32_t y, const TBitmap32& source) {
  StretchCopy({x, y, x + source.Width(), y + source.Height()}, source);
}

void TQtPainterCanvas::FillRect(const TRect& r) {
  if (FPainter && Brush().Style() != bsClear) FPainter->fillRect(ToQRect(r), ToQBrush(Brush()));
}

void TQtPainterCanvas::FrameRect(const TRect& r) {
  if (!FPainter || r.IsEmpty()) return;
  const QColor c = ToQColor(Brush().Color());
  FPainter->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
  // Right and Bottom lie just outside the rectangle, so the last row is Bottom - 1 and the last
  // column Right - 1. The frame takes the brush's colour, not the pen's.
  FPainter->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
  FPainter->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
  FPainter->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TQtPainterCanvas::Rectangle(const TRect& r) {
  if (!FPainter) return;
  if (Brush().Style() != bsClear) FPainter->fillRect(ToQRect(r), ToQBrush(Brush()));
  if (Pen().Style() == psClear) return;
  FPainter->setPen(QPen(ToQColor(Pen().Color()), std::max(Pen().Width(), 1)));
  FPainter->setBrush(Qt::NoBrush);
  // Qt's outline reaches one pixel beyond the width and height it is given. With a pen of 1, a
  // rectangle from 0 to 10 is passed as 9 wide and covers pixels 0 to 9.
  FPainter->drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

void TQtPainterCanvas::LineTo(int32_t x, int32_t y) {
  if (FPainter && Pen().Style() != psClear) {
    FPainter->setPen(QPen(ToQColor(Pen().Color()), std::max(Pen().Width(), 1)));
    FPainter->drawLine(PenPos().X, PenPos().Y, x, y);
  }
  // The position moves even when nothing is drawn, so that the next line starts in the right
  // place.
  MoveTo(x, y);
}

TRect TQtPainterCanvas::SurfaceRect() const {
  if (!FPainter || !FPainter->device()) return {};
  return {0, 0, FPainter->device()->width(), FPainter->device()->height()};
}

TQtPrinter::TQtPrinter(QPrinter& printer) : FPrinter(printer) { SetDeviceOf(); }

TQtPrinter::~TQtPrinter() {
  // Ends a painter left active by a job that was neither ended nor aborted. The printer is only
  // referenced, so it must still exist here.
  if (FPainter.isActive()) FPainter.end();
}

void TQtPrinter::SetDeviceOf() { FCanvas.SetDevice(this); }

void TQtPrinter::BeginDoc(const std::string& title) {
  if (FPrinting) throw EPrinterError("Printing in progress");
  FPrinter.setDocName(QString::fromStdString(title));
  // Qt draws a grey job in grey but tells the print system nothing of it; a driver whose
  // own colour choice was left alone would still print in colour what it can.
  FChoicesBefore.reset();
  if (FPrinter.outputFormat() == QPrinter::NativeFormat && FPrinter.colorMode() == QPrinter::GrayScale) {
    TDriverChoices choices = DriverChoicesOf(FPrinter);
    FChoicesBefore = choices;
    // A colour mode already among the choices wins; "monochrome" is added only where there is
    // none.
    if (std::none_of(choices.begin(), choices.end(), [](const auto& c) { return c.first == "print-color-mode"; })) {
      choices.emplace_back("print-color-mode", "monochrome");
      SetDriverChoices(FPrinter, choices);
    }
  }
  FJobId = 0;
  // Has to be read before the job starts, as EndDoc tells the new job by an id above this one.
  FNewestBefore = Spooled() ? NewestPrintJob(FPrinter.printerName().toStdString()) : 0;
  if (!FPainter.begin(&FPrinter)) {
    RestoreChoices();
    throw EPrinterError("The printer could not be started");
  }
  FPrinting = true;
  FAborted = false;
  FCanvas.SetPainter(&FPainter);
  FCanvas.ResetClipRect();
}

void TQtPrinter::NewPage() {
  if (!FPrinting) throw EPrinterError("Printer is not currently printing");
  if (!FPrinter.newPage()) throw EPrinterError("The printer could not start a new sheet");
}

void TQtPrinter::EndDoc() {
  if (!FPrinting) throw EPrinterError("Printer is not currently printing");
  // The state is cleared and the canvas detached before anything can throw, so a failed end still
  // leaves the object ready for another BeginDoc.
  FPrinting = false;
  FCanvas.SetPainter(nullptr);
  const bool ended = FPainter.end();
  // Qt hands the job to the print system as the painter ends and keeps its answer to
  // itself; it is still the last one this thread had.
  const std::string refusal = Spooled() && ended ? LastPrintRequestRefusal() : std::string();
  RestoreChoices();
  if (!ended) throw EPrinterError("The print job could not be finished");
  if (!refusal.empty()) throw EPrintRefused(refusal);
  if (Spooled()) {
    const int newest = NewestPrintJob(FPrinter.printerName().toStdString());
    // Only a higher id counts as this job's: 41 before and 42 now gives 42, while 41 again, or 0
    // from a failed query, gives 0.
    FJobId = newest > FNewestBefore ? newest : 0;
  }
}

bool TQtPrinter::Spooled() const {
  // A file has no queue to ask, so each query about jobs or refusals is made only when this holds.
  return FPrinter.outputFormat() == QPrinter::NativeFormat && !FPrinter.printerName().isEmpty() &&
         FPrinter.outputFileName().isEmpty();
}

void TQtPrinter::RestoreChoices() {
  // An empty optional means there is nothing to put back, whereas an empty list inside it is a
  // real value that clears the choices. The reset makes a second call do nothing.
  if (FChoicesBefore) SetDriverChoices(FPrinter, *FChoicesBefore);
  FChoicesBefore.reset();
}

void TQtPrinter::Abort() {
  if (!FPrinting) return;
  FPrinting = false;
  FAborted = true;
  FCanvas.SetPainter(nullptr);
  // The printer is told to abort before the painter ends, because ending the painter is what hands
  // the job over. JobId stays at the 0 BeginDoc gave it.
  FPrinter.abort();
  if (FPainter.isActive()) FPainter.end();
  RestoreChoices();
}

int32_t TQtPrinter::PhysicalWidth() const { return qRound(FPrinter.paperRect(QPrinter::DevicePixel).width()); }
int32_t TQtPrinter::PhysicalHeight() const { return qRound(FPrinter.paperRect(QPrinter::DevicePixel).height()); }
int32_t TQtPrinter::PhysicalOffsetX() const {
  // Taking the difference of the two left edges gives the unprintable margin wherever Qt puts the
  // origin: paper at 0 and page at 50 give 50.
  return qRound(FPrinter.pageRect(QPrinter::DevicePixel).left() - FPrinter.paperRect(QPrinter::DevicePixel).left());
}
int32_t TQtPrinter::PhysicalOffsetY() const {
  return qRound(FPrinter.pageRect(QPrinter::DevicePixel).top() - FPrinter.paperRect(QPrinter::DevicePixel).top());
}
int32_t TQtPrinter::PageWidth() const { return qRound(FPrinter.pageRect(QPrinter::DevicePixel).width()); }
int32_t TQtPrinter::PageHeight() const { return qRound(FPrinter.pageRect(QPrinter::DevicePixel).height()); }
int32_t TQtPrinter::PixelsPerInchX() const { return FPrinter.resolution(); }
int32_t TQtPrinter::PixelsPerInchY() const { return FPrinter.resolution(); }

}  // namespace orv

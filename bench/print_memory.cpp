// What a multi-page output costs in memory: a project of A4 pages, each filled by a
// photo set at a slight slant (so that it draws through its cache), printed as one job
// or exported page by page at 600 dpi onto a device that keeps nothing of what it is
// sent. Run it under `/usr/bin/time -v`: the maximum resident size less that of
// `print_memory 0` (the same project, nothing output) is what the output held at its peak.
// With "effects" each photo carries a shadow, a drawn frame, a vignette and a blur, run
// over its cache at the output's resolution.
//
//   print_memory [pages to output (25)] [dpi (600)] [print | export (export)] [pages in the project (25)]
//                [effects]
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effects/border_effects.h"
#include "effects/effect_values.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/shadow_effect.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/ui/canvas.h"
#include "platform/ui/printer.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"

namespace {

using namespace orv;

constexpr float kPageW = 210, kPageH = 297;

double HeapMB() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// A canvas that takes the tiles and keeps none of them.
class TDiscardingCanvas : public TCanvas {
public:
  void StretchCopy(const TRect&, const TBitmap32&) override { ++Tiles; }
  int Tiles = 0;
};

class TSinkPrinter : public IPrinter, public IDevice {
public:
  explicit TSinkPrinter(int dpi)
      : FDpi(dpi), FWidth(static_cast<int32_t>(kPageW / 25.4f * dpi)), FHeight(static_cast<int32_t>(kPageH / 25.4f * dpi)) {}
  void BeginDoc(const std::string&) override { FPrinting = true; }
  void NewPage() override {}
  void EndDoc() override { FPrinting = false; }
  void Abort() override { FPrinting = false; }
  bool Printing() const override { return FPrinting; }
  bool Aborted() const override { return false; }
  TCanvas& Canvas() override { return FCanvas; }
  IDevice& Device() override { return *this; }
  int32_t PhysicalWidth() const override { return FWidth; }
  int32_t PhysicalHeight() const override { return FHeight; }
  int32_t PhysicalOffsetX() const override { return 0; }
  int32_t PhysicalOffsetY() const override { return 0; }
  int32_t PageWidth() const override { return FWidth; }
  int32_t PageHeight() const override { return FHeight; }
  int32_t PixelsPerInchX() const override { return FDpi; }
  int32_t PixelsPerInchY() const override { return FDpi; }

  TDiscardingCanvas FCanvas;

private:
  int FDpi;
  int32_t FWidth, FHeight;
  bool FPrinting = false;
};

// A photo of smooth colours that differs from page to page.
std::unique_ptr<TBitmap32> Photo(int32_t w, int32_t h, int seed) {
  auto b = std::make_unique<TBitmap32>(w, h);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = b->ScanLine(y);
    for (int32_t x = 0; x < w; ++x)
      row[x] = 0xFF000000u | uint32_t((x * 255 / w + seed * 37) & 255) << 16 | uint32_t((y * 255 / h) & 255) << 8 |
               uint32_t((x + y + seed * 11) & 255);
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const int printed = argc > 1 ? std::atoi(argv[1]) : 25;
  const int dpi = argc > 2 ? std::atoi(argv[2]) : 600;
  const bool print = argc > 3 && std::string(argv[3]) == "print";
  const int pages = argc > 4 ? std::atoi(argv[4]) : TdtpDocument::MaxPageCount;
  const bool effects = argc > 5 && std::string(argv[5]) == "effects";
  RegisterShapeKinds();
  SetDefaultValues();

  TdtpDocument doc;
  doc.SetPageCount(pages);
  for (int i = 0; i < doc.PageCount(); ++i) {
    TdtpPage* page = doc.GetPages(i);
    auto crop = std::make_unique<TdtpCropBitmap>();
    TdtpCropBitmap* raw = crop.get();
    raw->SetDocBounds(10, 10, kPageW - 20, kPageH - 20);
    page->AddShape(std::move(crop));
    const auto picture = Photo(1400, 2000, i);
    raw->Resource().LoadFromBitmap(picture.get(), ".png");
    raw->SetDocAngle(1.5f);
    if (effects) {
      raw->AddEffect(std::make_unique<TdtpShadowEffect>());
      raw->AddEffect(std::make_unique<TdtpFrameEffect>());
      raw->AddEffect(std::make_unique<TdtpVignetteEffect>());
      raw->AddEffect(std::make_unique<TdtpBlurEffect>());
    }
  }
  doc.ClearUndo();
  std::printf("project: %d pages, heap %.1f MB\n", doc.PageCount(), HeapMB());

  TSinkPrinter printer(dpi);
  doc.SetPrinter(&printer);
  doc.SetPrintQuality(pqDevice);  // the printer's own resolution
  int done = 0;
  doc.OnProgress = [&](TdtpDocument*, TdtpProgressType, int count, int, float) {
    if (count > done) {
      done = count;
      std::printf("page %d: heap %.1f MB\n", count, HeapMB());
    }
  };
  const int count = std::max(0, std::min(printed, doc.PageCount()));
  if (print && count > 0) {
    doc.PrintPageRange(0, count);
  } else {
    // Each page on its own, as an export writes one file per page; the current page stays.
    for (int i = 0; i < count; ++i) {
      doc.GetPages(i)->DrawToCanvas(printer.FCanvas, {0, 0, printer.PageWidth(), printer.PageHeight()}, 0, 0, false,
                                    false, true);
      std::printf("page %d: heap %.1f MB\n", i + 1, HeapMB());
    }
  }
  std::printf("%s %d pages in %d tiles; heap after the output %.1f MB\n", print ? "printed" : "exported", count,
              printer.FCanvas.Tiles, HeapMB());
  return 0;
}

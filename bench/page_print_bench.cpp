// An A4 page printed at 600 dpi (4960 x 7016 device pixels) through the tile path:
// time per page and the memory the output needs beyond what was there before. The
// page holds opaque shapes drawn straight into the tiles and rotated or partly
// transparent ones that go through their caches.
//
// Counters: peak_MB is the most heap in use while a tile is handed to the device,
// less the heap before the call (so it holds one tile, and the shape caches on the
// first call); caches_MB is what the first call left behind (the shape caches);
// tile_MP the largest tile; page_MB what one bitmap of the whole page would take.
// With the discarding sink the device costs nothing, so the peak is the page output's own.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "engine/document.h"
#include "engine/page.h"
#include "platform/gfx/rasterizer.h"
#include "platform/ui/printer.h"
#include "tests/support/engine/shapes.h"

namespace {

using namespace orv;

constexpr int32_t kSheetW = 4960, kSheetH = 7016;  // A4 at 600 dpi

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A filled rectangle with a diagonal band.
class TBenchShape : public test::TestFillShape {
public:
  explicit TBenchShape(TColor32 color) : TestFillShape(color) {}
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override {
    TestFillShape::Paint(bitmap, device);
    const float w = DocWidth(), h = DocHeight();
    FillLocal(bitmap, device, {{0, h * 0.7f}, {w * 0.3f, h}, {w, h * 0.3f}, {w * 0.7f, 0}}, 0xFFF0E0A0);
  }
};

// A job that is always running; its own canvas and device are never drawn on here.
class TBenchPrinter : public IPrinter, public IDevice {
public:
  void BeginDoc(const std::string&) override {}
  void NewPage() override {}
  void EndDoc() override {}
  void Abort() override {}
  bool Printing() const override { return true; }
  bool Aborted() const override { return false; }
  TCanvas& Canvas() override { return FCanvas; }
  IDevice& Device() override { return *this; }
  int32_t PhysicalWidth() const override { return kSheetW; }
  int32_t PhysicalHeight() const override { return kSheetH; }
  int32_t PhysicalOffsetX() const override { return 0; }
  int32_t PhysicalOffsetY() const override { return 0; }
  int32_t PageWidth() const override { return kSheetW; }
  int32_t PageHeight() const override { return kSheetH; }
  int32_t PixelsPerInchX() const override { return 600; }
  int32_t PixelsPerInchY() const override { return 600; }

private:
  TBitmap32 FScratch{1, 1};
  orv::TCanvas FCanvas{FScratch};
};

// Notes the heap and the tile size at every transfer; copies the tile unless discarding.
class TMeasuringCanvas : public TCanvas {
public:
  explicit TMeasuringCanvas(TBitmap32* target) : TCanvas(), FTarget(target) {}
  void StretchCopy(const TRect& dest, const TBitmap32& source) override {
    Peak = std::max(Peak, HeapInUse());
    LargestTile = std::max(LargestTile, source.PixelCount());
    if (FTarget) FSink->StretchCopy(dest, source);
  }
  void Attach() {
    if (FTarget) FSink = std::make_unique<TCanvas>(*FTarget);
  }
  size_t Peak = 0;
  int64_t LargestTile = 0;

private:
  TBitmap32* FTarget;
  std::unique_ptr<TCanvas> FSink;
};

void BuildPage(TdtpDocument& doc) {
  TdtpPage* page = doc.CurrentPage();
  struct Spec {
    float L, T, W, H, Angle;
    int Alpha;
    TColor32 Color;
  } specs[] = {
      {15, 15, 180, 90, 0, 255, 0xFF2050C0},    // opaque: straight into the tile
      {25, 120, 80, 60, 15, 255, 0xFF30A050},   // rotated: cached
      {110, 115, 85, 85, 0, 128, 0xFFC04020},   // half transparent: cached
      {30, 215, 120, 50, -30, 200, 0xFF8040C0}, // both
      {150, 230, 45, 55, 0, 255, 0xFF404040},
  };
  for (const Spec& s : specs) {
    auto shape = std::make_unique<TBenchShape>(s.Color);
    shape->SetDocBounds(s.L, s.T, s.W, s.H);
    shape->SetMasterAlpha(s.Alpha);
    TdtpShape* raw = shape.get();
    page->AddShape(std::move(shape));
    if (s.Angle != 0) raw->SetDocAngle(s.Angle);
  }
}

void PrintPage(benchmark::State& state, bool discard) {
  TdtpDocument doc;
  BuildPage(doc);
  TBenchPrinter printer;
  doc.SetPrinter(&printer);
  TBitmap32 sheet;
  if (!discard) sheet.SetSize(kSheetW, kSheetH);
  TMeasuringCanvas canvas(discard ? nullptr : &sheet);
  canvas.Attach();
  TdtpPage* page = doc.CurrentPage();

  const size_t before = HeapInUse();
  page->PrintToCanvas(canvas, {0, 0, kSheetW, kSheetH}, 0, 0, false, false);  // makes the caches
  const size_t afterFirst = HeapInUse();
  const size_t firstPeak = canvas.Peak - before;
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = HeapInUse();
    canvas.Peak = 0;
    page->PrintToCanvas(canvas, {0, 0, kSheetW, kSheetH}, 0, 0, false, false);
    peak = std::max(peak, canvas.Peak - base);
    benchmark::ClobberMemory();
  }
  constexpr double MB = 1024.0 * 1024.0;
  state.counters["peak_MB"] = double(peak) / MB;
  state.counters["first_peak_MB"] = double(firstPeak) / MB;
  state.counters["caches_MB"] = double(afterFirst > before ? afterFirst - before : 0) / MB;
  state.counters["tile_MP"] = double(canvas.LargestTile) / 1e6;
  state.counters["page_MB"] = double(kSheetW) * kSheetH * 4 / MB;
  state.counters["MP/s"] = benchmark::Counter(double(kSheetW) * kSheetH / 1e6 * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

void BM_PrintA4At600Dpi_BitmapSink(benchmark::State& state) { PrintPage(state, false); }
void BM_PrintA4At600Dpi_DiscardingSink(benchmark::State& state) { PrintPage(state, true); }

BENCHMARK(BM_PrintA4At600Dpi_BitmapSink)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintA4At600Dpi_DiscardingSink)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

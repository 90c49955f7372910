// A rotated shape rendered through its cache: the resampling step alone (a 2000 x 1500
// cache, turned 30 degrees, into a 1920 x 1080 target, the cache reused as a repaint
// finds it), and a whole render that builds the cache again first, as after an edit.
// Rates in target megapixels per second.
#include <benchmark/benchmark.h>

#include "engine/shape.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/row_workers.h"

namespace {

using namespace orv;

// A filled rectangle with a diagonal band, drawn through the paint transform.
class BenchShape : public TdtpShape {
public:
  void Paint(TBitmap32& bitmap, TDeviceContext&) override {
    auto quad = [&](TFloatPoint a, TFloatPoint b, TFloatPoint c, TFloatPoint d, TColor32 colour) {
      TArrayOfFloatPoint pts{TransformPoint(a), TransformPoint(b), TransformPoint(c), TransformPoint(d)};
      FillPolygon(bitmap, pts, colour, pfWinding);
    };
    const float w = DocWidth(), h = DocHeight();
    quad({0, 0}, {w, 0}, {w, h}, {0, h}, 0xFF2050C0);
    quad({0, 0}, {w * 0.2f, 0}, {w, h * 0.8f}, {w, h}, 0xC0E0A020);
  }
};

constexpr float kCacheDpm = 10;  // 200 x 150 mm -> 2000 x 1500 pixels
constexpr float kTargetDpm = 8;  // 1920 x 1080 pixels show 240 x 135 mm

struct Scene {
  Scene() : target(1920, 1080) {
    shape.SetDocBounds(20, 120, 200, 150);
    shape.SetDocAngle(30);
    shape.SetMasterAlpha(230);
    target.Clear(clWhite32);
    device.Dpm = kTargetDpm;
    device.OutputDpm = kCacheDpm;
  }
  void Render() { shape.Render(target, rect, device, false); }
  BenchShape shape;
  TBitmap32 target;
  TDeviceContext device;
  TFloatRect rect{24, 70, 24 + 1920 / kTargetDpm, 70 + 1080 / kTargetDpm};
};

void SetRate(benchmark::State& state) {
  state.counters["Mpx/s"] = benchmark::Counter(1920.0 * 1080.0 * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Argument: row workers (0: one per processor).
void BM_ResampleRotatedCache(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  Scene scene;
  scene.Render();  // builds the cache once; every later render only resamples it
  if (!scene.shape.CacheValid() || scene.shape.Cache()->Width() != 2000 || scene.shape.Cache()->Height() != 1500) {
    state.SkipWithError("the cache is not 2000 x 1500");
    return;
  }
  for (auto _ : state) {
    scene.Render();
    benchmark::DoNotOptimize(scene.target.Bits());
  }
  SetRate(state);
}
BENCHMARK(BM_ResampleRotatedCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderRotatedShape(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  Scene scene;
  for (auto _ : state) {
    scene.shape.InvalidateCache();  // keeps the bitmap, paints it again
    scene.Render();
    benchmark::DoNotOptimize(scene.target.Bits());
  }
  SetRate(state);
}
BENCHMARK(BM_RenderRotatedShape)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

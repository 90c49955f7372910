// A whole 1920 x 1080 repaint of the document's view: the desk, the paper and 20 shapes
// drawn from their caches (built once, as the first paint after an edit does; every
// repaint after it only resamples them), some turned, some translucent. Beside it cairo
// painting the same caches with the same transforms and alpha onto the same ground, its
// bilinear filter on one thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/cairo_scene.h"
#include "bench/repaint_scene.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/gfx/row_workers.h"
#include "platform/ui/canvas.h"

namespace {

using namespace orv;

constexpr int kW = bench::kRepaintWidth, kH = bench::kRepaintHeight;
constexpr float kDpm = bench::kRepaintDpm;

struct Scene {
  TdtpDocument doc;
  TBitmap32 target{kW, kH};
  Scene() {
    bench::BuildRepaintScene(doc);
    bench::PlaceRepaintView(doc);
    Repaint();  // the caches
  }
  void Repaint() {
    TCanvas canvas(target);
    doc.PaintBuffered(canvas, {0, 0, kW, kH});
  }
};

void SetRate(benchmark::State& state) {
  state.counters["Mpx/s"] = benchmark::Counter(kW * kH * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Argument: row workers (0: one per processor).
void BM_RepaintOurs(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  Scene scene;
  for (int i = 0; i < scene.doc.ShapeCount(); ++i)
    if (!scene.doc.GetShapes(i)->CacheValid()) {
      state.SkipWithError("a shape has no cache");
      return;
    }
  for (auto _ : state) {
    scene.Repaint();
    benchmark::DoNotOptimize(scene.target.Bits());
  }
  SetRate(state);
}
BENCHMARK(BM_RepaintOurs)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepaintCairo(benchmark::State& state) {
  Scene scene;
  bench::CairoScene cairo(scene.doc);
  for (auto _ : state) {
    cairo.Paint();
    benchmark::DoNotOptimize(cairo.Pixels());
    benchmark::ClobberMemory();
  }
  SetRate(state);
}
BENCHMARK(BM_RepaintCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// One step of dragging 20 cached shapes on a 1920 x 1080 view: the pointer moves a
// pixel with the left button held on one of them (all 20 selected), the shapes follow
// live, and the window repaints what they left and what they cover now, each from its
// cache. Beside it cairo painting the same 20 caches at their new places onto the same
// ground over the whole view, bilinear, on one thread: a step must cost no more than a
// plain repaint of what moved.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/cairo_scene.h"
#include "bench/repaint_scene.h"
#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/fake_host.h"

namespace {

using namespace orv;

constexpr int kW = bench::kRepaintWidth, kH = bench::kRepaintHeight;

struct DragScene {
  TdtpDocument doc;
  test::FakeControlHost host{doc, kW + 4, kH + 4};  // the border takes 2 pixels a side
  TPoint at;
  int step = 0;
  DragScene() {
    host.AutoRunDeferred = false;
    bench::BuildRepaintScene(doc);
    bench::PlaceRepaintView(doc);
    doc.SetHotZoneScrolling(hzsNoScroll);
    host.Focus();
    host.PaintAll();  // the caches
    doc.SelectAll();
    TdtpShape* grabbed = doc.GetShapes(7);
    const TFloatPoint c = grabbed->LocalToScreen({grabbed->DocWidth() / 2, grabbed->DocHeight() / 2});
    at = RoundPoint(c);
    host.Press(at.X, at.Y);
    host.Move(at.X + 3, at.Y);  // the drag starts
    host.PaintPending();
  }
  ~DragScene() { host.Release(at.X, at.Y); }
  // One pixel right, then back, so that the shapes stay where they are over the run.
  void Step() {
    host.Move(at.X + 3 + (++step & 1), at.Y);
    host.PaintPending();
  }
  bool CachesValid() const {
    for (int i = 0; i < doc.ShapeCount(); ++i)
      if (!doc.GetShapes(i)->CacheValid()) return false;
    return true;
  }
};

void SetRate(benchmark::State& state) {
  state.counters["Mpx/s"] = benchmark::Counter(kW * kH * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DragStepOurs(benchmark::State& state) {
  DragScene scene;
  if (scene.doc.MouseState() != 1) {
    state.SkipWithError("the drag did not start");
    return;
  }
  scene.Step();
  if (!scene.CachesValid()) {
    state.SkipWithError("a move dropped a cache");
    return;
  }
  for (auto _ : state) {
    scene.Step();
    benchmark::DoNotOptimize(scene.host.Surface().Bits());
  }
  SetRate(state);
}
BENCHMARK(BM_DragStepOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DragStepCairo(benchmark::State& state) {
  DragScene scene;
  bench::CairoScene cairo(scene.doc);
  int step = 0;
  for (auto _ : state) {
    cairo.Paint((++step & 1) ? 1 : 0);  // the new places, a pixel right or back
    benchmark::DoNotOptimize(cairo.Pixels());
    benchmark::ClobberMemory();
  }
  SetRate(state);
}
BENCHMARK(BM_DragStepCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// One step of dragging 20 cached shapes on a 1920 x 1080 view: the pointer moves a
// pixel with the left button held on one of them (all 20 selected), the shapes follow
// live, and the window repaints what they left and what they cover now, each from its
// cache. Beside it cairo painting the same 20 caches at their new places onto the same
// ground over the same part of the view as our step repaints, with the same samples a
// pixel (2 x 2 on the turned caches, as ours takes them), on one thread: a step must
// cost no more than a plain repaint of what moved. BM_DragStepCairo1x1 is the same
// paint with one bilinear sample a pixel, for the record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/cairo_scene.h"
#include "bench/repaint_scene.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/fake_host.h"

namespace {

using namespace orv;

constexpr int kW = bench::kRepaintWidth, kH = bench::kRepaintHeight;
constexpr int kBorder = 2;  // the document's border, a side

struct DragScene {
  TdtpDocument doc;
  test::FakeControlHost host{doc, kW + 2 * kBorder, kH + 2 * kBorder};
  TPoint at;
  int step = 0;
  bench::CairoPaintArea painted;  // what the last step repainted, in view pixels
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
  // One step of ours, to learn what a step repaints (the same each way).
  void LearnPainted() {
    host.Painted.clear();
    Step();
    Step();
    TRect r = host.Painted.front();
    for (const TRect& p : host.Painted) r = UnionOf(r, p);
    painted = {std::max(0, r.Left - kBorder), std::max(0, r.Top - kBorder), std::min(kW, r.Right - kBorder),
               std::min(kH, r.Bottom - kBorder)};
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

// Argument: row workers (1: cairo's one thread; 0: one per processor).
void BM_DragStepOurs(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(0)));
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
BENCHMARK(BM_DragStepOurs)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: 1, the same samples a pixel as ours; 0, one sample a pixel everywhere.
void BM_DragStepCairo(benchmark::State& state) {
  DragScene scene;
  scene.LearnPainted();
  bench::CairoScene cairo(scene.doc);
  const bool oversampled = state.range(0) != 0;
  int step = 0;
  for (auto _ : state) {
    cairo.Paint((++step & 1) ? 1 : 0, scene.painted, oversampled);  // the new places, a pixel right or back
    benchmark::DoNotOptimize(cairo.Pixels());
    benchmark::ClobberMemory();
  }
  const bench::CairoPaintArea& a = scene.painted;
  state.counters["area_px"] = double(a.right - a.left) * double(a.bottom - a.top);
  SetRate(state);
}
BENCHMARK(BM_DragStepCairo)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

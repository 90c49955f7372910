// The fast blur and the motion blur of the filter effects on a 2000 x 1500 shape
// bitmap; running sums keep the time flat as the radius and the length grow.
#include <benchmark/benchmark.h>

#include "platform/gfx/blur.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

void BM_FastBlur(benchmark::State& state) {
  TBitmap32 b(2000, 1500);
  test::FillRandom(b, 1);
  for (auto _ : state) {
    FastBlur(b, float(state.range(0)));
    benchmark::DoNotOptimize(b.Bits());
  }
  state.counters["Mpx/s"] = benchmark::Counter(b.PixelCount() * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FastBlur)->Arg(3)->Arg(30)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MotionBlur(benchmark::State& state) {
  TBitmap32 b(2000, 1500);
  test::FillRandom(b, 1);
  for (auto _ : state) {
    MotionBlur(b, float(state.range(0)), 30, b.BoundsRect(), true);
    benchmark::DoNotOptimize(b.Bits());
  }
  state.counters["Mpx/s"] = benchmark::Counter(b.PixelCount() * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MotionBlur)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

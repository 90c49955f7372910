// A shape's cached bitmap put onto the page through its rotation: a 2000 x 1500 cache,
// turned and scaled to fill a 1920 x 1080 screen, with the oversampling of cached
// shapes (2) and of crop-bitmap shapes (1). Rate in destination megapixels per second.
#include <benchmark/benchmark.h>

#include "engine/raster/samplers.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

// Arguments: oversampling, row workers (0: one per processor).
void BM_MapSamplerRotated(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(1)));
  TBitmap32 cache, screen(1920, 1080);
  test::MakePhotoLike(cache, 2000, 1500);
  screen.Clear(clWhite32);
  TdtpTransform t;
  t.Rotate(17, 1000, 750);  // about the cache's centre
  t.Scale(0.62, 0.62);
  t.Translate(960 - 1000 * 0.62, 540 - 750 * 0.62);
  TdtpMapSampler sampler;
  sampler.SetOversampling(int(state.range(0)));
  sampler.SetSource(&cache);
  sampler.SetDestination(&screen);
  sampler.SetTransform(&t);
  for (auto _ : state) {
    sampler.Render({0, 0, 2000, 1500});
    benchmark::DoNotOptimize(screen.Bits());
  }
  state.counters["Mpx/s"] = benchmark::Counter(1920.0 * 1080.0 * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MapSamplerRotated)->Args({2, 0})->Args({2, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

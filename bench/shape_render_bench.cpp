// A rotated shape rendered through its cache: the resampling step alone (a 2000 x 1500
// cache, turned 30 degrees, into a 1920 x 1080 target, the cache reused as a repaint
// finds it), and a whole render that builds the cache again first, as after an edit.
// Rates in target megapixels per second. Beside them the resampling alone against cairo
// painting the same picture through the same rotation with its bilinear filter.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "engine/raster/samplers.h"
#include "engine/shape.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

// A filled rectangle with a translucent diagonal band.
class BenchShape : public test::TestFillShape {
public:
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override {
    TestFillShape::Paint(bitmap, device);
    const float w = DocWidth(), h = DocHeight();
    FillLocal(bitmap, device, {{0, 0}, {w * 0.2f, 0}, {w, h * 0.8f}, {w, h}}, 0xC0E0A020);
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

// The peer comparison: a 2000 x 1500 picture turned by 30 degrees about its centre onto
// the middle of a white 1920 x 1080 target, blended over it.
constexpr int kPicW = 2000, kPicH = 1500, kOutW = 1920, kOutH = 1080;
constexpr double kTurn = 30;

// Arguments: oversampling, row workers (0: one per processor).
void BM_RotateOurs(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(1)));
  TBitmap32 pic;
  test::MakePhotoLike(pic, kPicW, kPicH);
  TBitmap32 target(kOutW, kOutH);
  target.Clear(clWhite32);
  TdtpTransform map;
  map.Rotate(kTurn, kPicW / 2.0, kPicH / 2.0);
  map.Translate((kOutW - kPicW) / 2.0, (kOutH - kPicH) / 2.0);
  TdtpMapSampler sampler;
  sampler.SetOversampling(int(state.range(0)));
  sampler.SetSource(&pic);
  sampler.SetDestination(&target);
  sampler.SetTransform(&map);
  for (auto _ : state) {
    sampler.Render({0, 0, float(kPicW), float(kPicH)});
    benchmark::DoNotOptimize(target.Bits());
  }
  SetRate(state);
}
BENCHMARK(BM_RotateOurs)->Args({1, 1})->Args({2, 1})->Args({1, 0})->Args({2, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RotateCairo(benchmark::State& state) {
  TBitmap32 pic;
  test::MakePhotoLike(pic, kPicW, kPicH);
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPicW, kPicH);
  cairo_surface_flush(source);
  unsigned char* data = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  for (int y = 0; y < kPicH; ++y)
    std::copy_n(pic.ScanLine(y), kPicW, reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
  cairo_surface_mark_dirty(source);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kOutW, kOutH);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Ours maps the picture's point p to R (p - c) + c + shift; cairo's user space is the
  // target's, so the same map is built outward from the target.
  cairo_translate(cr, (kOutW - kPicW) / 2.0 + kPicW / 2.0, (kOutH - kPicH) / 2.0 + kPicH / 2.0);
  cairo_rotate(cr, kTurn * M_PI / 180);
  cairo_translate(cr, -kPicW / 2.0, -kPicH / 2.0);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  for (auto _ : state) {
    cairo_paint(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  cairo_surface_destroy(source);
  SetRate(state);
}
BENCHMARK(BM_RotateCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

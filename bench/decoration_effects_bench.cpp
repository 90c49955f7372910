// The decoration and filter effects on a 24-megapixel RGBA photo, on one row worker and
// on all: the shadow at 600 dpi, the blur at radii 8, 30 and 256, a 51 pixel motion blur
// and the vignette at 600 dpi; and an A4 page at 600 dpi whose photo carries four
// effects, on 1 and the most workers (8, or fewer allowed processors).
//   --input=<file>        raw RGBA bytes of 6000 x 4000, the file the comparison hands to
//                         the peer; without it a generated picture
//   --write-input=<file>  writes the generated picture as such a file and exits
#include <benchmark/benchmark.h>

#include <ctime>

#include <string>

#include "bench/most_workers.h"
#include "bench/photo_input_main.h"
#include "effects/border_effects.h"
#include "effects/effect_shape.h"
#include "effects/effect_values.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/shadow_effect.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

constexpr int Width = 6000, Height = 4000;
constexpr float Dpm600 = 23.622f;
std::string gInput;

// Runs the effect over the photo; each run works on the last result, since none of
// these passes takes longer or shorter for other pixels.
template <class Setup>
void RunEffect(benchmark::State& state, TdtpEffect& effect, float dpm, Setup setup) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  TBitmap32 b;
  if (!bench::LoadPhotoInput(state, b, Width, Height, gInput)) return;
  setup();
  TDeviceContext device;
  device.Dpm = device.OutputDpm = dpm;
  for (auto _ : state) {
    effect.Apply(b, device);
    benchmark::DoNotOptimize(b.Bits());
    benchmark::ClobberMemory();
  }
  state.counters["workers"] = RowWorkerCount();
  state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height);
}

// The shadow of 1 mm at 600 dpi: a blur of 24 px windows.
void BM_Shadow(benchmark::State& state) {
  TdtpShadowEffect shadow;
  RunEffect(state, shadow, Dpm600, [&] {
    shadow.SetDeltaS(1);
    shadow.SetBlur(1);
  });
}
BENCHMARK(BM_Shadow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The blur effect at scale 1, so that Blur is the radius in pixels.
void BM_Blur(benchmark::State& state, int32_t radius) {
  TdtpBlurEffect blur;
  RunEffect(state, blur, static_cast<float>(ScreenDpm), [&] { blur.SetBlur(radius); });
}
BENCHMARK_CAPTURE(BM_Blur, r8, 8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Blur, r30, 30)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Blur, r256, 256)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 51 px along 0 degrees: Blur x k x 2 with k = 1/2.
void BM_MotionBlur(benchmark::State& state) {
  TdtpMotionBlurEffect motion;
  RunEffect(state, motion, static_cast<float>(ScreenDpm / 2), [&] {
    motion.SetBlur(51);
    motion.SetAzimuth(0);
  });
}
BENCHMARK(BM_MotionBlur)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The vignette at its start values at 600 dpi: a mask blurred at radius 86.6 px.
void BM_Vignette(benchmark::State& state) {
  SetDefaultValues();
  TdtpVignetteEffect vignette;
  RunEffect(state, vignette, Dpm600, [] {});
}
BENCHMARK(BM_Vignette)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// An A4 page at 600 dpi (4961 x 7016 px) filled by one photo of 190 x 277 mm with a
// 10 mm margin, carrying a shadow, a drawn frame, a vignette and a blur.
void BM_PageEffects(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  SetDefaultValues();
  TdtpEffectShape shape;
  shape.SetDocBounds(0, 0, 190, 277);
  TdtpTransform m;
  m.m00 = m.m11 = Dpm600;
  m.tx = m.ty = 10 * Dpm600;
  shape.AddEffect(std::make_unique<TdtpShadowEffect>());
  shape.AddEffect(std::make_unique<TdtpFrameEffect>());
  shape.AddEffect(std::make_unique<TdtpVignetteEffect>());
  shape.AddEffect(std::make_unique<TdtpBlurEffect>());
  TBitmap32 page;
  test::MakePhotoLike(page, 4961, 7016);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = Dpm600;
  device.DeviceType = dtPrinter;
  device.PaintTransform = m;
  // The processors' time the process got over the wall time the workers had: below 1 a
  // neighbour on the same cores took some of it, which a pass of several workers pays
  // at every join, where the slowest worker holds up the rest.
  timespec cpu0, wall0, cpu1, wall1;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
  clock_gettime(CLOCK_MONOTONIC, &wall0);
  for (auto _ : state) {
    shape.RenderEffects(page, device);
    benchmark::DoNotOptimize(page.Bits());
    benchmark::ClobberMemory();
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  clock_gettime(CLOCK_MONOTONIC, &wall1);
  auto seconds = [](const timespec& a, const timespec& b) { return double(b.tv_sec - a.tv_sec) + 1e-9 * double(b.tv_nsec - a.tv_nsec); };
  state.counters["workers"] = RowWorkerCount();
  state.counters["busy"] = seconds(cpu0, cpu1) / (seconds(wall0, wall1) * RowWorkerCount());
}
BENCHMARK(BM_PageEffects)->Arg(1)->Arg(bench::MostWorkers())->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return orv::bench::RunWithPhotoInput(argc, argv, Width, Height, gInput); }

// The crop photo's hot paths on a 24-megapixel photo: the crop (500, 0, 5500, 4000)
// drawn into a 150 x 120 mm cache at 600 dpi with the Lanczos kernel (printing and
// export), the same crop drawn draft into 600 x 480 (the screen), and the quarter turn
// of the whole picture. Each on one row worker and on all.
//   --input=<file>        raw RGBA bytes of 6000 x 4000, the file the comparison hands
//                         to the peer; without it a generated picture
//   --write-input=<file>  writes the generated picture as such a file and exits
#include <benchmark/benchmark.h>

#include <string>

#include "bench/photo_input_main.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/row_workers.h"
#include "shapes/crop_bitmap.h"

namespace {

using namespace orv;

constexpr int Width = 6000, Height = 4000;
constexpr TRect Crop{500, 0, 5500, 4000};
std::string gInput;

const TBitmap32* Photo(benchmark::State& state) {
  static TBitmap32 photo;
  static bool loaded = false;
  if (!loaded) loaded = bench::LoadPhotoInput(state, photo, Width, Height, gInput);
  return loaded ? &photo : nullptr;
}

void DrawCrop(benchmark::State& state, int32_t w, int32_t h, int quality) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  const TBitmap32* photo = Photo(state);
  if (!photo) return;
  TBitmap32 cache(w, h);
  SetResamplerQuality(cache, quality);
  for (auto _ : state) {
    DrawCropped(*photo, cache, Crop, cache.BoundsRect(), w);
    benchmark::DoNotOptimize(cache.Bits());
  }
  state.counters["workers"] = RowWorkerCount();
}

// 150 x 120 mm at 600 dpi: 3543 x 2835.
void BM_CropPrint(benchmark::State& state) { DrawCrop(state, 3543, 2835, 0); }
BENCHMARK(BM_CropPrint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CropScreen(benchmark::State& state) { DrawCrop(state, 600, 480, 2); }
BENCHMARK(BM_CropScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rotate90(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  const TBitmap32* photo = Photo(state);
  if (!photo) return;
  TBitmap32 b;
  b.Assign(*photo);
  for (auto _ : state) {
    Rotate90CW(b);
    benchmark::DoNotOptimize(b.Bits());
  }
  state.counters["workers"] = RowWorkerCount();
}
BENCHMARK(BM_Rotate90)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return orv::bench::RunWithPhotoInput(argc, argv, Width, Height, gInput); }

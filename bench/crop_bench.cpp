// The crop photo's hot paths on a 24-megapixel photo: the crop (500, 0, 5500, 4000)
// drawn into a 150 x 120 mm cache at 600 dpi with the Lanczos kernel (printing and
// export), the same crop drawn draft into 600 x 480 (the screen), and the quarter turn
// of the whole picture. Each on one row worker and on all. Beside the quarter turn its
// floor: the same pixels turned by a cache-blocked transpose of 4 x 4 blocks into a
// second buffer made and touched once, on one thread and on as many as our workers.
//   --input=<file>        raw RGBA bytes of 6000 x 4000, the file the comparison hands
//                         to the peer; without it a generated picture
//   --write-input=<file>  writes the generated picture as such a file and exits
#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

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

// The floor of a quarter turn: out(x, y) = in(y, h - 1 - x), blocks of 4 x 4 pixels
// turned in SSE2 registers, in tiles of 128 x 128 whose source and destination rows
// stay in the cache, bands of destination rows split over threads of its own; the
// destination is written once before the runs, so no page is first touched in the
// timing. (Both sides of the picture here are multiples of 4.)
void BM_Rotate90Floor(benchmark::State& state) {
  const TBitmap32* photo = Photo(state);
  if (!photo) return;
  const int threads = state.range(0) > 0 ? int(state.range(0)) : ProcessorCount();
  const int32_t w = photo->Width(), h = photo->Height();
  if (w % 4 || h % 4) {
    state.SkipWithError("the floor turns blocks of 4 x 4 pixels");
    return;
  }
  TBitmap32 turned(h, w);
  turned.Clear(0);
  const TColor32* src = photo->Bits();
  TColor32* dst = turned.Bits();
  constexpr int32_t Tile = 128;
  const int32_t bands = (w + Tile - 1) / Tile;
  auto at = [&](int32_t x, int32_t y) { return reinterpret_cast<const __m128i*>(src + int64_t(h - 1 - x) * w + y); };
  auto to = [&](int32_t x, int32_t y) { return reinterpret_cast<__m128i*>(dst + int64_t(y) * h + x); };
  auto turn = [&](int t) {
    for (int32_t band = bands * t / threads; band < bands * (t + 1) / threads; ++band) {
      const int32_t y0 = band * Tile, y1 = std::min(w, y0 + Tile);
      for (int32_t x0 = 0; x0 < h; x0 += Tile) {
        const int32_t x1 = std::min(h, x0 + Tile);
        for (int32_t y = y0; y < y1; y += 4)
          for (int32_t x = x0; x < x1; x += 4) {
            const __m128i r0 = _mm_loadu_si128(at(x, y)), r1 = _mm_loadu_si128(at(x + 1, y));
            const __m128i r2 = _mm_loadu_si128(at(x + 2, y)), r3 = _mm_loadu_si128(at(x + 3, y));
            const __m128i a = _mm_unpacklo_epi32(r0, r1), b = _mm_unpacklo_epi32(r2, r3);
            const __m128i c = _mm_unpackhi_epi32(r0, r1), d = _mm_unpackhi_epi32(r2, r3);
            _mm_storeu_si128(to(x, y), _mm_unpacklo_epi64(a, b));
            _mm_storeu_si128(to(x, y + 1), _mm_unpackhi_epi64(a, b));
            _mm_storeu_si128(to(x, y + 2), _mm_unpacklo_epi64(c, d));
            _mm_storeu_si128(to(x, y + 3), _mm_unpackhi_epi64(c, d));
          }
      }
    }
  };
  for (auto _ : state) {
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(turn, t);
    turn(0);
    for (auto& t : pool) t.join();
    benchmark::DoNotOptimize(turned.Bits());
    benchmark::ClobberMemory();
  }
  // The same work: the floor's picture is ours.
  TBitmap32 ours;
  ours.Assign(*photo);
  Rotate90CW(ours);
  if (!std::equal(ours.Bits(), ours.Bits() + ours.PixelCount(), turned.Bits()))
    state.SkipWithError("the floor turned the picture otherwise than Rotate90CW");
  state.counters["threads"] = threads;
}
BENCHMARK(BM_Rotate90Floor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return orv::bench::RunWithPhotoInput(argc, argv, Width, Height, gInput); }

// Decoding a 24-megapixel JPEG (6000 x 4000, quality 90, made here from a deterministic
// photo-like picture) into a TBitmap32: at full size, and as the engine loads a photo
// for an A4 page at 300 dpi (landscape: 3508 x 2480 target, reduced on the way), both
// through LoadBitmap32FromStream and the way a photo in a document takes it, through
// its bitmap resource. The load cases take the row worker count as their argument
// (0: all of them).
// --write_jpeg=<path> also writes the file, so that bench/compare.d/jpeg.sh can hand
// the same bytes to libjpeg-turbo's tjbench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/bitmap_io.h"
#include "engine/raster/reduce.h"
#include "engine/resources/bitmap_resource.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"

namespace {

using namespace orv;

// Milliseconds of real time, the CPU time of all threads beside it, and the best of
// the repetitions: on a shared machine it says most about the code itself.
void Timed(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// Smooth light, a few hard edges and fine texture, as a photo has; the same bytes on
// every run.
const std::vector<uint8_t>& PhotoJpeg() {
  static const std::vector<uint8_t> bytes = [] {
    const int32_t w = 6000, h = 4000;
    TBitmap32 b(w, h);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < h; ++y) {
      TColor32* row = b.ScanLine(y);
      for (int32_t x = 0; x < w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = int(seed >> 28) - 8;
        const double fx = x / double(w), fy = y / double(h);
        const double light = 0.55 + 0.35 * std::sin(fx * 5.0 + fy * 2.0) * std::cos(fy * 3.0);
        const bool edge = ((x / 400) + (y / 300)) % 4 == 0;
        const int r = int(255 * light * (edge ? 0.6 : 1.0)) + noise;
        const int g = int(255 * (0.3 + 0.5 * fy) * light) + noise;
        const int bl = int(255 * (0.8 - 0.5 * fx)) + noise;
        auto c = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
        row[x] = Color32(c(r), c(g), c(bl));
      }
    }
    TEncodeOptions options;
    options.Quality = 90;
    return EncodeImage(b, ifJpeg, options);
  }();
  return bytes;
}

void BM_JpegDecodeFull(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = PhotoJpeg();
  TBitmap32 bitmap;  // kept between runs (its pages already touched), as the peer keeps its buffer
  DecodeImage(jpeg, bitmap);
  for (auto _ : state) {
    DecodeImage(jpeg, bitmap);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
  state.counters["MPix/s"] = benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JpegDecodeFull)->Apply(Timed);

// The engine's own path: a new (memory-mapped) bitmap each time.
void BM_JpegLoadA4(benchmark::State& state) {
  TRowWorkerCountScope workers(int(state.range(0)));
  const std::vector<uint8_t>& jpeg = PhotoJpeg();
  for (auto _ : state) {
    TMemoryStream stream(jpeg);
    TBitmap32 bitmap;
    LoadBitmap32FromStream(bitmap, stream, 297, 210, 300);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
}
BENCHMARK(BM_JpegLoadA4)->Arg(1)->Arg(0)->Apply(Timed);

// A photo as a document gives it: the file's bytes handed to a bitmap resource (as a
// load from the page XML or an image insert does), which is then asked for its bitmap
// at the page size. Timed from the bytes to the bitmap; the resource goes afterwards.
void BM_PhotoResourceA4(benchmark::State& state) {
  TRowWorkerCountScope workers(int(state.range(0)));
  TMemoryStream file(PhotoJpeg());
  for (auto _ : state) {
    auto resource = std::make_unique<TdtpBitmapResource>();
    resource->LoadFromStream(&file, ".jpg", 0);
    resource->SetBitmapWidth(297);
    resource->SetBitmapHeight(210);
    resource->SetBitmapDpi(300);
    {
      TdtpBitmapAccess bitmap = resource->Bitmap();
      benchmark::DoNotOptimize(bitmap->Bits());
    }
    state.PauseTiming();
    resource.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PhotoResourceA4)->Arg(1)->Arg(0)->Apply(Timed);

// The reduction alone, from a decoded photo into a bitmap kept between runs.
void BM_JpegReduceA4Warm(benchmark::State& state) {
  TRowWorkerCountScope workers(int(state.range(0)));
  const std::vector<uint8_t>& jpeg = PhotoJpeg();
  TBitmap32 full;
  DecodeImage(jpeg, full);
  const TPoint size = ReducedSize(full.Width(), full.Height(), 3508, 2480);
  TBitmap32 target(size.X, size.Y);
  for (auto _ : state) {
    ReduceBitmap32Linear(full, target);
    benchmark::DoNotOptimize(target.Bits());
  }
}
BENCHMARK(BM_JpegReduceA4Warm)->Arg(1)->Arg(0)->Apply(Timed);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--write_jpeg=", 0) == 0) {
      TMemoryStream file(PhotoJpeg());
      file.SaveToFile(arg.substr(13));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Lanczos reduction of a 6000 x 4000 photo to an A4 page at 300 dpi (2480 x 1654): the
// stretch transfer that page previews and exports spend their time in.
//
//   resize_bench                         Google Benchmark run on a generated picture
//   resize_bench --write-input=F.ppm     writes that picture (binary PPM) and stops
//   resize_bench --input=F.ppm           the same run on the picture in F, the file the
//                                        comparison hands to the peer
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/resampler.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/transfer.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

constexpr int kSrcW = 6000, kSrcH = 4000, kDstW = 2480, kDstH = 1654;

bool WritePpm(const TBitmap32& b, const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
  std::vector<char> row(size_t(b.Width()) * 3);
  for (int y = 0; y < b.Height(); ++y) {
    const TColor32* s = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      row[size_t(x) * 3] = char(RedComponent(s[x]));
      row[size_t(x) * 3 + 1] = char(GreenComponent(s[x]));
      row[size_t(x) * 3 + 2] = char(BlueComponent(s[x]));
    }
    f.write(row.data(), std::streamsize(row.size()));
  }
  return bool(f);
}

// Only the binary PPM this program writes: "P6", width, height, 255, then the pixels.
bool ReadPpm(TBitmap32& b, const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  f >> magic >> w >> h >> max;
  if (!f || magic != "P6" || w <= 0 || h <= 0 || max != 255 || int64_t(w) * h > TBitmap32::MaxPixels) return false;
  f.get();
  b.SetSize(w, h);
  std::vector<unsigned char> row(size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    if (!f.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()))) return false;
    TColor32* d = b.ScanLine(y);
    for (int x = 0; x < w; ++x) d[x] = Color32(row[size_t(x) * 3], row[size_t(x) * 3 + 1], row[size_t(x) * 3 + 2]);
  }
  return true;
}

void Resize(const TBitmap32& src, TBitmap32& dst, const TCustomResampler& r) {
  StretchTransferBitmap(dst, dst.BoundsRect(), dst.BoundsRect(), src, src.BoundsRect(), r, dmOpaque);
}

std::string gInput;

// The generated picture, or the one read from --input (empty when it cannot be read).
const TBitmap32& Picture() {
  static TBitmap32 picture;
  static bool made = false;
  if (!made) {
    made = true;
    if (gInput.empty()) test::MakePhotoLike(picture, kSrcW, kSrcH);
    else if (!ReadPpm(picture, gInput)) picture.SetSize(0, 0);
  }
  return picture;
}

// Argument: row workers (0: one per processor).
void BM_ResizeLanczos(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  const TBitmap32& src = Picture();
  TBitmap32 dst(kDstW, kDstH);
  const auto lanczos = CreateResampler(dtpsfLanczos);
  for (auto _ : state) {
    Resize(src, dst, *lanczos);
    benchmark::DoNotOptimize(dst.Bits());
  }
  state.counters["Mpx/s"] = benchmark::Counter(double(src.PixelCount()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["workers"] = RowWorkerCount();
}
BENCHMARK(BM_ResizeLanczos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeEveryFilter(benchmark::State& state) {
  const TBitmap32& src = Picture();
  TBitmap32 dst(kDstW, kDstH);
  const auto r = CreateResampler(TdtpStretchFilter(state.range(0)));
  state.SetLabel(r->ClassName());
  for (auto _ : state) {
    Resize(src, dst, *r);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_ResizeEveryFilter)->DenseRange(dtpsfNeARest, dtpsfMitchell)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnlargeLanczos(benchmark::State& state) {
  TBitmap32 src(800, 600);
  const TBitmap32& big = Picture();
  StretchTransferBitmap(src, src.BoundsRect(), src.BoundsRect(), big, big.BoundsRect(), TDraftResampler(), dmOpaque);
  TBitmap32 dst(2480, 1860);
  const auto lanczos = CreateResampler(dtpsfLanczos);
  for (auto _ : state) {
    Resize(src, dst, *lanczos);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_EnlargeLanczos)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--input=", 8) == 0) gInput = argv[i] + 8;
    else if (std::strncmp(argv[i], "--write-input=", 14) == 0) output = argv[i] + 14;
    else rest.push_back(argv[i]);
  }
  if (!output.empty()) return WritePpm(Picture(), output) ? 0 : 1;
  if (!gInput.empty() && Picture().Empty()) {
    std::fprintf(stderr, "resize_bench: cannot read %s\n", gInput.c_str());
    return 1;
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

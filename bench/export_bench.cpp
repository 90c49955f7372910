// The export's hot paths: an A4 page at 600 dpi encoded as JPEG at quality 100 (full
// colour resolution), an A4 page at 300 dpi with transparency around its shapes as PNG,
// and one update of the web export's preview (the 300 dpi rendering scaled to half with
// the linear filter, encoded as JPEG at quality 95 and decoded back). One thread each.
//
//   export_bench                        Google Benchmark run on generated pages
//   export_bench --write-input=DIR      writes the pages (DIR/a4_600.ppm, DIR/a4_300.ppm,
//                                       DIR/a4_300_alpha.png) for the peer and stops
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/io/web_preview.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/resampler.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/transfer.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

// A page: white with a photo over most of it, as an exported card is.
void MakePage(TBitmap32& page, int32_t w, int32_t h, bool transparent) {
  page.SetSize(w, h);
  page.Clear(transparent ? 0 : Color32(255, 255, 255));
  TBitmap32 photo;
  test::MakePhotoLike(photo, 1200, 900, 5);
  const TRect where{w / 10, h / 10, w - w / 10, h * 6 / 10};
  StretchTransferBitmap(page, where, where, photo, {0, 0, photo.Width(), photo.Height()}, TLinearResampler(),
                        dmOpaque);
}

const TBitmap32& Page600() {
  static TBitmap32 page;
  if (page.Empty()) MakePage(page, 4961, 7016, false);
  return page;
}
const TBitmap32& Page300(bool transparent) {
  static TBitmap32 pages[2];
  TBitmap32& page = pages[transparent];
  if (page.Empty()) MakePage(page, 2480, 3508, transparent);
  return page;
}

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

void BM_ExportJpegA4At600(benchmark::State& state) {
  const TBitmap32& page = Page600();
  TEncodeOptions options;
  options.Quality = 100;
  options.Dpi = 600;
  size_t bytes = 0;
  for (auto _ : state) bytes = EncodeImage(page, ifJpeg, options).size();
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportJpegA4At600)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportPngA4At300(benchmark::State& state) {
  const TBitmap32& page = Page300(true);
  TEncodeOptions options;
  options.Dpi = 300;
  options.PngCompression = 6;
  size_t bytes = 0;
  for (auto _ : state) bytes = EncodeImage(page, ifPng, options).size();
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportPngA4At300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WebPreview(benchmark::State& state) {
  const TBitmap32& page = Page300(false);
  const TRowWorkerCountScope oneThread(1);
  TBitmap32 preview;
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = EncodeWebPreview(page, 1240, 1754, 95);
    DecodeImage(bytes, preview);
    benchmark::DoNotOptimize(preview.Bits());
  }
}
BENCHMARK(BM_WebPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write-input=", 14) == 0) output = argv[i] + 14;
    else rest.push_back(argv[i]);
  }
  if (!output.empty()) {
    TEncodeOptions raw;
    raw.PngCompression = 0;
    try {
      EncodeImageFile(Page300(true), ifPng, output + "/a4_300_alpha.png", raw);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "export_bench: %s\n", e.what());
      return 1;
    }
    return WritePpm(Page600(), output + "/a4_600.ppm") && WritePpm(Page300(false), output + "/a4_300.ppm") ? 0 : 1;
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

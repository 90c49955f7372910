// The photo browser's preview of a 24-megapixel JPEG (6000 x 4000, EXIF orientation 6)
// in a 1600 x 1000 view: the file read, its orientation read, the picture decoded at
// the DCT scale the turned target needs (1/4), reduced, turned and fitted to 667 x 1000.
// On one row worker and on all of them.
// --write-input=<path> writes the file, so that bench/compare.d/library.sh hands the
// same bytes to `vips thumbnail`, and --input=<path> reads that file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/io/browser_preview.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

void Timed(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// An APP1 segment of EXIF with one tag, Orientation = value, right after the SOI marker.
std::vector<uint8_t> WithOrientation(const std::vector<uint8_t>& jpeg, uint16_t value) {
  const uint8_t tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0,                          // header, IFD at 8
                          1, 0,                                                  // one entry
                          0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(value), uint8_t(value >> 8), 0, 0,
                          0, 0, 0, 0};                                           // no next IFD
  std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), std::begin(tiff), std::end(tiff));
  const size_t length = payload.size() + 2;
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)});
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

const std::vector<uint8_t>& TurnedPhoto() {
  static const std::vector<uint8_t> bytes = [] {
    TBitmap32 photo;
    test::MakePhotoLike(photo, 6000, 4000);
    TEncodeOptions options;
    options.Quality = 90;
    return WithOrientation(EncodeImage(photo, ifJpeg, options), 6);
  }();
  return bytes;
}

std::string gInput;  // --input=<path>: a file written before by --write-input

std::string InputPath() {
  static const std::string path = [] {
    if (!gInput.empty()) return gInput;
    const std::string p = "/tmp/orvelle-browser-preview-" + std::to_string(::getpid()) + ".jpg";
    TMemoryStream file(TurnedPhoto());
    file.SaveToFile(p);
    return p;
  }();
  return path;
}

void BM_BrowserPreview24mp(benchmark::State& state) {
  TRowWorkerCountScope workers(int(state.range(0)));
  const std::string path = InputPath();
  TBitmap32 preview;
  for (auto _ : state) {
    DecodeUprightPreviewFile(path, 1600, 1000, preview);
    benchmark::DoNotOptimize(preview.Bits());
  }
  if (preview.Width() != 667 || preview.Height() != 1000) state.SkipWithError("the preview is not 667 x 1000");
  state.counters["workers"] = RowWorkerCount();
}
BENCHMARK(BM_BrowserPreview24mp)->Arg(1)->Arg(0)->Apply(Timed);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--write-input=", 0) == 0) {
      TMemoryStream file(TurnedPhoto());
      file.SaveToFile(arg.substr(14));
      return 0;
    }
    if (arg.rfind("--input=", 0) == 0) {
      gInput = arg.substr(8);
      continue;
    }
    rest.push_back(argv[i]);
  }
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gInput.empty()) std::remove(InputPath().c_str());
  return 0;
}

// Saving a project of 20 pages, each with one embedded 6000 x 4000 JPEG (about 100 MB
// of photos), as the program saves it: page 1's preview (its photo decoded small and
// drawn), the document written into the spill stream, the container built and written
// beside the target, then renamed. Its comparison script hands the same 20 files to
// the peer.
//   --photos=<folder>        the folder the 20 JPEG files are kept in (required)
//   --write-photos=<folder>  write the 20 files there and exit
//   --target=<folder>        where the project is saved (default: the photos' folder)
// Every other argument goes to Google Benchmark.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/io/project_file.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/work_usage.h"

namespace orv {
namespace {

constexpr int kPages = 20;
constexpr int32_t kWidth = 6000, kHeight = 4000;

std::string gPhotos, gTarget;

std::string PhotoName(const std::string& folder, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "/photo%02d.jpg", i + 1);
  return folder + name;
}

// Photo-like pictures of fine grain, at quality 75: about 5 MB each. Each
// file has a picture of its own seed, so no two pages share bytes.
bool WritePhotos(const std::string& folder) {
  std::filesystem::create_directories(folder);
  TBitmap32 b;
  TEncodeOptions o;
  o.Quality = 75;
  for (int i = 0; i < kPages; ++i) {
    test::MakePhotoLike(b, kWidth, kHeight, uint32_t(i + 1));
    EncodeImageFile(b, ifJpeg, PhotoName(folder, i), o);
  }
  return true;
}

// The document: one photo filling most of each A4 landscape page, its bytes embedded.
std::unique_ptr<TdtpDocument> MakeDocument() {
  RegisterShapeKinds();
  auto doc = std::make_unique<TdtpDocument>();
  doc->SetPageCount(kPages);
  for (int i = 0; i < kPages; ++i) {
    doc->SetCurrentPageIndex(i);
    doc->SetPageWidth(297);
    doc->SetPageHeight(210);
    auto crop = std::make_unique<TdtpCropBitmap>();
    crop->SetDocBounds(10, 10, 277, 185);
    TdtpCropBitmap* photo = crop.get();
    doc->ShapeAdd(std::move(crop));
    TMemoryStream bytes(test::ReadFile(PhotoName(gPhotos, i)));
    photo->Resource().LoadFromStream(&bytes, ".jpg", 0);
    photo->SetCropRect(photo->FitCropRect());
  }
  doc->SetCurrentPageIndex(0);
  doc->ClearUndo();
  return doc;
}

void Save(TdtpDocument& doc, const std::string& file) {
  SaveProjectFile(doc, file);
}

void BM_ProjectSave(benchmark::State& state) {
  auto doc = MakeDocument();
  const std::string file = gTarget + "/bench.ort";
  for (auto _ : state) {
    // Each save a first one: every page written again, as after loading a project and
    // changing every page.
    state.PauseTiming();
    doc->MarkAllPagesModified();
    state.ResumeTiming();
    Save(*doc, file);
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
  std::filesystem::remove(file);
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One save measured for its peak resident memory above what the document holds.
void BM_ProjectSavePeak(benchmark::State& state) {
  auto doc = MakeDocument();
  const std::string file = gTarget + "/bench-peak.ort";
  double peak = 0;
  for (auto _ : state) {
    doc->MarkAllPagesModified();
    const TWorkUsage usage = MeasureWork([&] { Save(*doc, file); });
    if (!usage.Finished) state.SkipWithError(usage.Failure.c_str());
    peak = usage.PeakMegabytes;
  }
  state.counters["peak_mb"] = peak;
  std::filesystem::remove(file);
}
BENCHMARK(BM_ProjectSavePeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--photos=", 9) == 0) {
      orv::gPhotos = argv[i] + 9;
    } else if (std::strncmp(argv[i], "--target=", 9) == 0) {
      orv::gTarget = argv[i] + 9;
    } else if (std::strncmp(argv[i], "--write-photos=", 15) == 0) {
      return orv::WritePhotos(argv[i] + 15) ? 0 : 1;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (orv::gPhotos.empty()) {
    std::fprintf(stderr, "project_bench: --photos=<folder> is required (--write-photos=<folder> makes them)\n");
    return 2;
  }
  if (orv::gTarget.empty()) orv::gTarget = orv::gPhotos;
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

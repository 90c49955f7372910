// A project of the size people make: 25 A4 landscape pages, each holding the same 20
// photo-like pictures (5 each of 6, 12, 16.7 and 24 megapixels, JPEG quality 60 through
// the program's encoder, libjpeg-turbo), every one embedded: about 1.33 GiB as a file.
// Each case runs beside its floor, in the same program so that they interleave:
//   open        LoadProjectFile, the window's preparation and page 1 painted at
//               1920 x 1080 (fitted to the width, as the window opens a project), and
//               the document's working copy of the file started, as the window does;
//               floor: page 1's stream read from the file (pread) and its 20 photos
//               decoded by libjpeg-turbo at the smallest scale that still covers their
//               size on that screen, one thread
//   open peak   the peak resident memory of a fresh process that opens to page 1
//               painted, its working copy then made whole (reported, against 400 MB);
//               with it the copy's time and bytes
//   resave      one shape moved on page 3 (opened and viewed beforehand, the page's
//               thumbnail drawn as the page list draws it and the working copy made
//               whole, untimed), saved over the file; floor: `cp` of the file and
//               `sync` of the copy
//   view all    the peak resident memory of a fresh process that opens to page 1
//               painted, then shows every other page one after the other, its working
//               copy made whole (reported, against 400 MB); then the same after the
//               project is saved to a new file
//   first save  the document built from the photos, every page's thumbnail drawn (as
//               the window's page list has them), saved to a new file; floor: `base64
//               -w 0` of the 25 x 20 photos' bytes into one file, synced
// The project and its photos are made once into the cache folder and kept there for the
// next run: making them takes a few minutes.
//   --cache=<folder>  where the photos and the project are kept (default:
//                     $TMPDIR/orvelle-project-scale-v1)
//   --make            make the cache when missing, then exit
//   --open-once       (internal) open to page 1 painted and print the peak memory
//   --view-all-once   (internal) open, show every page, save; print the peaks
// Every other argument goes to Google Benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/io/project_file.h"
#include "engine/document.h"
#include "engine/io/raster_formats.h"
#include "engine/io/storage.h"
#include "engine/page.h"
#include "engine/resources/resource_thread.h"
#include "platform/imaging/image_codec.h"
#include "platform/ui/canvas.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr int kPages = 25, kPhotos = 20, kColumns = 5, kRows = 4;
constexpr float kPageWidth = 297, kPageHeight = 210, kMargin = 10;
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int kQuality = 60;
constexpr float kRenderDpi = 300;  // the window's
// The stamp names what the cache holds: a cache made by another layout is made again.
constexpr const char* kStamp = "25 pages x 20 photos of 6/12/16.7/24 MP, quality 60, v1";

struct TSize {
  int W, H;
};
constexpr TSize kPhotoSizes[4] = {{3000, 2000}, {4240, 2832}, {5004, 3336}, {6000, 4000}};

std::string gCache;

std::string PhotoName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "/photo%02d.jpg", i + 1);
  return gCache + name;
}
std::string ProjectName() { return gCache + "/project.ort"; }

const std::vector<std::vector<uint8_t>>& PhotoBytes() {
  static const std::vector<std::vector<uint8_t>> bytes = [] {
    std::vector<std::vector<uint8_t>> all;
    for (int i = 0; i < kPhotos; ++i) all.push_back(test::ReadFile(PhotoName(i)));
    return all;
  }();
  return bytes;
}

// The photo's place on a page: a grid of 5 x 4 inside the margins.
void PhotoBounds(int i, float& left, float& top, float& width, float& height) {
  const float cw = (kPageWidth - 2 * kMargin) / kColumns, ch = (kPageHeight - 2 * kMargin) / kRows;
  left = kMargin + cw * float(i % kColumns) + 1;
  top = kMargin + ch * float(i / kColumns) + 1;
  width = cw - 2;
  height = ch - 2;
}

// The document as it stands before its first save: every photo's bytes embedded, each
// read for the size of its frame at the render resolution (a photo dropped on the page
// is read for the page's size, which at these sizes keeps it near its full size).
std::unique_ptr<TdtpDocument> BuildDocument() {
  auto doc = std::make_unique<TdtpDocument>();
  doc->SetRenderDPI(kRenderDpi);
  doc->SetStoreThumbnails(true);
  doc->SetThumbnailWidth(160);
  doc->SetThumbnailHeight(110);
  doc->SetDefaultPageWidth(kPageWidth);
  doc->SetDefaultPageHeight(kPageHeight);
  doc->SetPageCount(kPages);
  for (int p = 0; p < kPages; ++p) {
    doc->SetCurrentPageIndex(p);
    doc->SetPageWidth(kPageWidth);
    doc->SetPageHeight(kPageHeight);
    for (int i = 0; i < kPhotos; ++i) {
      auto crop = std::make_unique<TdtpCropBitmap>();
      float l, t, w, h;
      PhotoBounds(i, l, t, w, h);
      crop->SetDocBounds(l, t, w, h);
      TdtpCropBitmap* photo = crop.get();
      doc->ShapeAdd(std::move(crop));
      if (!photo->LoadImageFile(PhotoName(i), w, h, kRenderDpi)) throw EReadError("cannot read " + PhotoName(i));
      photo->SetCropRect(photo->FitCropRect());
    }
  }
  doc->SetCurrentPageIndex(0);
  doc->ClearUndo();
  return doc;
}

bool MakeCache() {
  const std::string stamp = gCache + "/stamp";
  if (fs::exists(stamp) && test::ReadFileText(stamp) == kStamp && fs::exists(ProjectName())) return true;
  fs::create_directories(gCache);
  fs::remove(stamp);
  std::fprintf(stderr, "project_scale_bench: making the photos and the project in %s\n", gCache.c_str());
  TBitmap32 b;
  TEncodeOptions o;
  o.Quality = kQuality;
  for (int i = 0; i < kPhotos; ++i) {
    const TSize size = kPhotoSizes[i % 4];
    test::MakePhotoLike(b, size.W, size.H, uint32_t(101 + i));
    EncodeImageFile(b, ifJpeg, PhotoName(i), o);
  }
  {
    auto doc = BuildDocument();
    SaveProjectFile(*doc, ProjectName());
  }
  std::ofstream(stamp) << kStamp;
  std::fprintf(stderr, "project_scale_bench: %s is %.2f GB\n", ProjectName().c_str(),
               double(fs::file_size(ProjectName())) / 1e9);
  return true;
}

// ---- open ------------------------------------------------------------------------------

// As the window opens a project: read, prepared, page 1 painted on a 1920 x 1080 view,
// then the document's own copy of the file started in the program's cache folder.
void OpenToPageOne(TdtpDocument& doc, TBitmap32& screen) {
  doc.SetBounds(0, 0, kScreenWidth, kScreenHeight);
  LoadProjectFile(doc, ProjectName());
  PrepareLoadedDocument(doc, {false, u"Place image here", {}});
  TCanvas canvas(screen);
  doc.PaintBuffered(canvas, {0, 0, kScreenWidth, kScreenHeight});
  StartProjectWorkingCopy(doc);
}

// How many of page 1's photos hold their decoded picture.
int DecodedPhotos(TdtpDocument& doc) {
  int decoded = 0;
  TdtpPage* page = doc.GetPages(0);
  for (int i = 0; i < page->GetShapeCount(); ++i)
    if (auto* crop = dynamic_cast<TdtpCropBitmap*>(page->GetShapes(i)))
      decoded += crop->Resource().GetLoadState() == lsDecoded;
  return decoded;
}

void BM_ProjectOpen(benchmark::State& state) {
  TBitmap32 screen(kScreenWidth, kScreenHeight);
  int decoded = 0;
  float dpm = 0;
  for (auto _ : state) {
    auto doc = std::make_unique<TdtpDocument>();
    OpenToPageOne(*doc, screen);
    state.PauseTiming();
    decoded = DecodedPhotos(*doc);
    dpm = doc->ScreenDpm();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["decoded"] = decoded;
  state.counters["screen_dpm"] = dpm;
  state.counters["bytes"] = double(fs::file_size(ProjectName()));
}
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Page 1's stream in the file: the outer container's document container, its page.
TsdStreamPlace PageOnePlace() {
  const TProjectLayout document = ProjectLayoutOf(ProjectName());
  if (document.Form != TProjectForm::pfContained) throw EReadError("no document container");
  TsdStorage inner;
  inner.OpenFile(ProjectName(), document.Place.Offset, document.Place.Size);
  const auto page = inner.SourcePlace(TdtpDocument::PageStreamName(1));
  if (!page) throw EReadError("no page 1");
  return *page;
}

void BM_ProjectOpenFloor(benchmark::State& state) {
  const TsdStreamPlace place = PageOnePlace();
  const auto& photos = PhotoBytes();
  // The width page 1 is fitted to on the screen, as the open's view has it.
  const double dpm = (kScreenWidth - 2.0) / kPageWidth;
  int n = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&n);
  std::vector<std::pair<int, int>> sizes;  // each photo's decoded size
  size_t most = 0;
  for (int i = 0; i < kPhotos; ++i) {
    float l, t, w, h;
    PhotoBounds(i, l, t, w, h);
    const int needW = int(w * dpm + 0.5), needH = int(h * dpm + 0.5);
    const TSize size = kPhotoSizes[i % 4];
    std::pair<int, int> best{size.W, size.H};
    for (int f = 0; f < n; ++f) {
      const int sw = TJSCALED(size.W, factors[f]), sh = TJSCALED(size.H, factors[f]);
      if (sw >= needW && sh >= needH && int64_t(sw) * sh < int64_t(best.first) * best.second) best = {sw, sh};
    }
    sizes.push_back(best);
    most = std::max(most, size_t(best.first) * size_t(best.second) * 4);
  }
  std::vector<uint8_t> page(size_t(place.Size)), pixels(most);
  const int fd = ::open(ProjectName().c_str(), O_RDONLY | O_CLOEXEC);
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    if (::pread(fd, page.data(), page.size(), place.Offset) != ssize_t(page.size())) state.SkipWithError("short read");
    for (int i = 0; i < kPhotos; ++i) {
      const auto& jpeg = photos[size_t(i)];
      if (tjDecompress2(tj, jpeg.data(), jpeg.size(), pixels.data(), sizes[size_t(i)].first, 0,
                        sizes[size_t(i)].second, TJPF_BGRA, 0) != 0)
        state.SkipWithError(tjGetErrorStr2(tj));
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  tjDestroy(tj);
  ::close(fd);
  state.counters["page_bytes"] = double(place.Size);
}
BENCHMARK(BM_ProjectOpenFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The open in a process of its own, so that its peak is the open's and nothing else's.
double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

// The peak once the working copy is complete, which it is then timed to, and the bytes
// it holds.
int OpenOnce() {
  TBitmap32 screen(kScreenWidth, kScreenHeight);
  TdtpDocument doc;
  OpenToPageOne(doc, screen);
  const auto start = std::chrono::steady_clock::now();
  doc.Storage()->WaitForWorkingCopy();
  const double copySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool complete = doc.Storage()->WorkingCopyState() == TWorkingCopyState::wcComplete;
  std::printf("%d %.1f %.3f %lld\n", DecodedPhotos(doc), PeakMegabytes(), complete ? copySeconds : -1.0,
              static_cast<long long>(doc.Storage()->WorkingCopyBytes()));
  std::fflush(stdout);
  _exit(0);
}

// Every page shown one after the other, as a user paging through the project: the peak
// then, and the peak once the project was saved to a new file.
int ViewAllOnce() {
  TBitmap32 screen(kScreenWidth, kScreenHeight);
  TdtpDocument doc;
  OpenToPageOne(doc, screen);
  doc.Storage()->WaitForWorkingCopy();
  for (int p = 1; p < doc.PageCount(); ++p) {
    doc.SetCurrentPageIndex(p);
    TCanvas canvas(screen);
    doc.PaintBuffered(canvas, {0, 0, kScreenWidth, kScreenHeight});
  }
  const double viewed = PeakMegabytes();
  const std::string saved = gCache + "/viewed.ort";
  SaveProjectFile(doc, saved);
  const double afterSave = PeakMegabytes();
  fs::remove(saved);
  std::printf("%.1f %.1f\n", viewed, afterSave);
  std::fflush(stdout);
  _exit(0);
}

void BM_ProjectViewAllPeak(benchmark::State& state) {
  double viewed = 0, afterSave = 0;
  for (auto _ : state) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --view-all-once --cache='" + gCache + "'";
    FILE* child = ::popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%lf %lf", &viewed, &afterSave) != 2) state.SkipWithError("the viewing process failed");
    if (child) ::pclose(child);
  }
  state.counters["peak_mb"] = viewed;
  state.counters["saved_peak_mb"] = afterSave;
}
BENCHMARK(BM_ProjectViewAllPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ProjectOpenPeak(benchmark::State& state) {
  double peak = 0, copySeconds = 0;
  long long copyBytes = 0;
  int decoded = 0;
  for (auto _ : state) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --open-once --cache='" + gCache + "'";
    FILE* child = ::popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%d %lf %lf %lld", &decoded, &peak, &copySeconds, &copyBytes) != 4)
      state.SkipWithError("the opening process failed");
    if (child) ::pclose(child);
  }
  state.counters["peak_mb"] = peak;
  state.counters["decoded"] = decoded;
  // The working copy, made after the open: how long it took (-1: it did not complete)
  // and what it holds.
  state.counters["copy_s"] = copySeconds;
  state.counters["copy_bytes"] = double(copyBytes);
}
BENCHMARK(BM_ProjectOpenPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---- resave ----------------------------------------------------------------------------

void BM_ProjectResave(benchmark::State& state) {
  TBitmap32 screen(kScreenWidth, kScreenHeight);
  static int moves = 0;
  int64_t previews = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<TdtpDocument>();
    OpenToPageOne(*doc, screen);
    doc->SetCurrentPageIndex(2);
    {
      TCanvas canvas(screen);
      doc->PaintBuffered(canvas, {0, 0, kScreenWidth, kScreenHeight});
    }
    TdtpShape* shape = doc->CurrentPage()->GetShapes(0);
    float l, t, w, h;
    PhotoBounds(0, l, t, w, h);
    shape->MoveTo(l + float(++moves % 2), t);
    // The page list draws the changed page's thumbnail as soon as it changes.
    doc->CurrentPage()->GetThumbnail();
    // A save some time after the open, the working copy complete: the unchanged pages
    // are copied out of it.
    doc->Storage()->WaitForWorkingCopy();
    const int64_t drawn = ProjectPreviewsRendered();
    state.ResumeTiming();
    SaveProjectFile(*doc, ProjectName());
    state.PauseTiming();
    previews += ProjectPreviewsRendered() - drawn;
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["bytes"] = double(fs::file_size(ProjectName()));
  // Page 1 is as stored: its preview is copied, not drawn.
  state.counters["previews_drawn"] = double(previews);
}
BENCHMARK(BM_ProjectResave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Runs a shell command, timed by the benchmark; setup and cleanup go untimed.
void RunTimed(benchmark::State& state, const std::string& command, const std::string& cleanup) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    state.PauseTiming();
    (void)std::system(cleanup.c_str());
    state.ResumeTiming();
  }
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

void BM_ProjectResaveFloor(benchmark::State& state) {
  const std::string copy = gCache + "/copy.ort";
  RunTimed(state, "cp " + Quoted(ProjectName()) + " " + Quoted(copy) + " && sync " + Quoted(copy),
           "rm -f " + Quoted(copy));
}
BENCHMARK(BM_ProjectResaveFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---- first save ------------------------------------------------------------------------

// Built once for the process: the document, and each page's thumbnail as the page list
// drew it, handed back before every save so that the save draws none.
struct TFirstSave {
  std::unique_ptr<TdtpDocument> Doc = BuildDocument();
  std::vector<std::unique_ptr<TBitmap32>> Thumbnails;
  TFirstSave() {
    for (int p = 0; p < kPages; ++p) {
      Thumbnails.push_back(std::make_unique<TBitmap32>());
      if (TBitmap32* thumb = Doc->GetPages(p)->GetThumbnail()) Thumbnails.back()->Assign(*thumb);
    }
  }
  void Ready() {
    Doc->MarkAllPagesModified();
    for (int p = 0; p < kPages; ++p) Doc->GetPages(p)->SetThumbnail(Thumbnails[size_t(p)].get());
  }
};

// The bytes this process handed to write calls so far (every thread's).
int64_t BytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string line;
  while (std::getline(io, line))
    if (line.rfind("wchar:", 0) == 0) return std::strtoll(line.c_str() + 6, nullptr, 10);
  return 0;
}

void BM_ProjectFirstSave(benchmark::State& state) {
  static TFirstSave first;
  const std::string file = gCache + "/first.ort";
  int64_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(file);
    first.Ready();
    const int64_t before = BytesWritten();
    state.ResumeTiming();
    SaveProjectFile(*first.Doc, file);
    state.PauseTiming();
    written = BytesWritten() - before;
    state.ResumeTiming();
  }
  state.counters["bytes"] = double(fs::file_size(file));
  state.counters["written"] = double(written);
  fs::remove(file);
}
BENCHMARK(BM_ProjectFirstSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ProjectFirstSaveFloor(benchmark::State& state) {
  std::string photos;
  for (int i = 0; i < kPhotos; ++i) photos += " " + Quoted(PhotoName(i));
  const std::string out = gCache + "/floor.b64";
  RunTimed(state,
           "for p in $(seq " + std::to_string(kPages) + "); do cat" + photos + "; done | base64 -w 0 >" + Quoted(out) +
               " && sync " + Quoted(out),
           "rm -f " + Quoted(out));
}
BENCHMARK(BM_ProjectFirstSaveFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  std::vector<char*> rest;
  bool make = false, openOnce = false, viewAllOnce = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cache=", 8) == 0) {
      orv::gCache = argv[i] + 8;
    } else if (std::strcmp(argv[i], "--make") == 0) {
      make = true;
    } else if (std::strcmp(argv[i], "--open-once") == 0) {
      openOnce = true;
    } else if (std::strcmp(argv[i], "--view-all-once") == 0) {
      viewAllOnce = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (orv::gCache.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    orv::gCache = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvelle-project-scale-v1";
  }
  // As the program starts: the formats, the shapes, and the thread that lets pictures
  // not used lately go (without it every decoded photo of the project stays).
  orv::RegisterStandardFormats();
  orv::RegisterShapeKinds();
  orv::StartResourceThread();
  if (openOnce) return orv::OpenOnce();
  if (viewAllOnce) return orv::ViewAllOnce();
  // A run that hangs ends rather than hold the comparison up.
  alarm(3600);
  if (!orv::MakeCache()) return 1;
  if (make) return 0;
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  orv::StopResourceThread();
  return 0;
}

// The page that costs the drawing most for its size: a tree of turned, page-sized groups
// ten wide and five deep (11,111 groups, a rectangle in each of the 10,000 of the last
// level, an A4 page; about 60 MB as a project file), each group drawing through a cache
// of the whole page unless its level is past the draw's budget of cache pixels. Each case runs in a fresh
// process, so that its peak resident memory is its own, and is held against a bound:
//   open   LoadProjectFile, the window's preparation, the page painted on a 1920 x 1080
//          view (fitted to the width, as the window opens a project) and its thumbnail
//          drawn for the page list
//   body   the page-render fuzz body over the file's bytes: the page drawn every way a
//          user can ask for (tiles on a device canvas upright and turned, the screen
//          through the back buffer, each top-level shape as a thumbnail, hit tests)
// The counters give the peak resident MB (VmHWM), the millions of pixels of the caches
// the case made and, of the open, the milliseconds of the file's read and preparation.
//   --cache=<folder>       where the project is kept (default:
//                          $TMPDIR/orvelle-turned-tree-v2); made when missing
//   --write-tree=<file>    write the project to file and exit (for a walk in the window)
//   --run-once=<case>      (internal) run a case once and print its time and peak
// Every other argument goes to Google Benchmark.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/io/project_file.h"
#include "engine/document.h"
#include "engine/io/raster_formats.h"
#include "engine/page.h"
#include "platform/rtl/stream.h"
#include "engine/resources/resource_thread.h"
#include "platform/ui/canvas.h"
#include "shapes/group_shape.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/fuzz/fuzz.h"
#include "tests/support/engine/group_tree.h"
#include "tests/support/files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr const char* kStamp = "turned tree 10 x 5, A4, a rectangle a last group, project and stream, v2";

std::string gCache;
std::string TreeName() { return gCache + "/tree.ort"; }
std::string StreamName() { return gCache + "/tree.stor"; }  // the document's own stream

// The tree with the program's own classes: groups, and rectangles of ten colours.
void BuildTree(TdtpDocument& doc) {
  test::AddGroupTree(
      doc, test::TGroupTree{}, [] { return std::make_unique<TdtpGroupShape>(); },
      [](float l, float t, float w, float h, int i) {
        auto r = std::make_unique<TdtpRectangleShape>();
        r->SetDocBounds(l, t, w, h);
        r->SetFillColor(TColorFromBits(uint32_t(0x203080 + 0x0C1008 * i)));
        return r;
      });
}

void WriteTree(const std::string& fileName) {
  TdtpDocument doc;
  BuildTree(doc);
  SaveProjectFile(doc, fileName);
}

bool MakeCache() {
  const std::string stamp = gCache + "/stamp";
  if (fs::exists(stamp) && test::ReadFileText(stamp) == kStamp && fs::exists(TreeName())) return true;
  fs::create_directories(gCache);
  fs::remove(stamp);
  TdtpDocument doc;
  BuildTree(doc);
  SaveProjectFile(doc, TreeName());
  TFileStream stream(StreamName(), fmCreate);
  doc.SaveToStream(stream);
  std::ofstream(stamp) << kStamp;
  return true;
}

double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double gReadMs = 0;  // of the open, the file read and prepared

// As the window opens a project: read, prepared, the page painted and its thumbnail.
void OpenAndDraw() {
  const auto start = std::chrono::steady_clock::now();
  TBitmap32 screen(kViewWidth, kViewHeight);
  TdtpDocument doc;
  doc.SetBounds(0, 0, kViewWidth, kViewHeight);
  LoadProjectFile(doc, TreeName());
  PrepareLoadedDocument(doc, {false, u"Place image here", {}});
  gReadMs = Milliseconds(start);
  TCanvas canvas(screen);
  doc.PaintBuffered(canvas, {0, 0, kViewWidth, kViewHeight});
  if (!doc.CurrentPage()->GetThumbnail()) throw Exception("no thumbnail");
}

// The body reads a document's own stream, as the clipboard and the fuzzers hand it over.
void (*PageRenderBody())(const uint8_t*, size_t) {
  for (const fuzz::TFuzzTarget& target : fuzz::FuzzTargets())
    if (std::strcmp(target.Name, "page_render_fuzz") == 0) return target.Body;
  throw Exception("no page-render body");
}

int RunOnce(const std::string& which) {
  if (which != "open" && which != "body") return 2;
  std::chrono::steady_clock::time_point start;
  try {
    std::vector<uint8_t> bytes;
    if (which == "body") bytes = test::ReadFile(StreamName());  // in memory before the clock starts
    start = std::chrono::steady_clock::now();
    if (which == "open") OpenAndDraw();
    else PageRenderBody()(bytes.data(), bytes.size());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
  const double ms = Milliseconds(start);
  std::printf("%.3f %.1f %lld %.3f\n", ms, PeakMegabytes(), static_cast<long long>(TdtpShape::CachePixelsMade()),
              gReadMs);
  std::fflush(stdout);
  _exit(0);
}

// Argument: the case, run in a process of its own; the time is the case's own, from the
// open of the file (or the body's start) to the page drawn.
void RunCase(benchmark::State& state, const char* which) {
  double ms = 0, peak = 0, read = 0;
  long long pixels = 0;
  for (auto _ : state) {
    const std::string command =
        "/proc/" + std::to_string(getpid()) + "/exe --run-once=" + which + " --cache='" + gCache + "'";
    FILE* child = ::popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%lf %lf %lld %lf", &ms, &peak, &pixels, &read) != 4)
      state.SkipWithError("the case failed");
    if (child) ::pclose(child);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["peak_mb"] = peak;
  state.counters["cache_mpx"] = double(pixels) / 1e6;
  state.counters["read_ms"] = read;
  state.counters["bytes"] = double(fs::file_size(std::strcmp(which, "body") == 0 ? StreamName() : TreeName()));
}

void BM_TurnedTreeOpen(benchmark::State& state) { RunCase(state, "open"); }
BENCHMARK(BM_TurnedTreeOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_TurnedTreeBody(benchmark::State& state) { RunCase(state, "body"); }
BENCHMARK(BM_TurnedTreeBody)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  std::vector<char*> rest;
  std::string writeTree, runOnce;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cache=", 8) == 0) orv::gCache = argv[i] + 8;
    else if (std::strncmp(argv[i], "--write-tree=", 13) == 0) writeTree = argv[i] + 13;
    else if (std::strncmp(argv[i], "--run-once=", 11) == 0) runOnce = argv[i] + 11;
    else rest.push_back(argv[i]);
  }
  if (orv::gCache.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    orv::gCache = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvelle-turned-tree-v2";
  }
  // As the program starts: the formats, the shapes, and the thread that lets pictures
  // not used lately go.
  orv::RegisterStandardFormats();
  orv::RegisterShapeKinds();
  orv::StartResourceThread();
  try {
    if (!writeTree.empty()) {
      orv::WriteTree(writeTree);
      return 0;
    }
    if (!runOnce.empty()) return orv::RunOnce(runOnce);
    orv::MakeCache();
  } catch (const orv::Exception& e) {
    std::fprintf(stderr, "page_render_bench: %s\n", e.Message().c_str());
    return 1;
  }
  // A run that hangs ends rather than hold the comparison up.
  alarm(1800);
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// A 6000 x 4000 JPEG (24 megapixels) dropped from a library strip's record onto the empty
// A4 page of a 1920 x 1080 document zoomed to fit, at the second-best resample method
// (at most 300 dpi): from the drop, which decodes and reduces the picture into the
// photo's resource, to the end of the repaint that shows it, on one row worker.
//   --write-photo=<file>  write the JPEG and exit
//   --photo=<file>        drop that file (else one written beside the program's temp)
//   --sizes               print the decoded resource's size and the size the photo
//                         covers on screen, for the peer's two steps, and exit
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/image_shape.h"
#include "engine/page.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_record.h"
#include "shapes/shape_kinds.h"
#include "tests/support/fake_host.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

constexpr int kW = 1920, kH = 1080, kPhotoW = 6000, kPhotoH = 4000;
constexpr int kDivisor = 2;  // the resample method "High": RenderDPI x 2 / 2
std::string gPhoto;

void WritePhoto(const std::string& file) {
  TBitmap32 b(kPhotoW, kPhotoH);
  test::MakePhotoLike(b, kPhotoW, kPhotoH);
  EncodeImageFile(b, ifJpeg, file);
}

struct TDropScene {
  TdtpDocument doc;
  test::FakeControlHost host{doc, kW, kH};
  TBitmap32 target{kW, kH};
  TDropScene() {
    doc.SetDefaultPageWidth(210);
    doc.SetDefaultPageHeight(297);
    doc.SetRenderDPI(300);
    doc.ZoomToFit();
    Paint();
  }
  void Paint() {
    TCanvas canvas(target);
    doc.PaintBuffered(canvas, {0, 0, kW, kH});
  }
  // The strip's record as it arrives, then the drop at the page's centre.
  bool Drop() {
    TDragRecord record;
    record.Source = "ImageEnMView1";
    record.Kind = dikThumbnail;
    record.Index = 0;
    record.File = gPhoto;
    const std::optional<TDragRecord> read = ParseDragRecord(SerializeDragRecord(record));
    if (!read) return false;
    const TFloatPoint centre = doc.CurrentPage()->LocalToScreen({105, 148});
    const TPoint at{int(centre.X), int(centre.Y)};
    return doc.InsertImageOfKind(read->File, doc.ClientToScreen(at), "Photo", false, kDivisor);
  }
};

void BM_DropPhoto(benchmark::State& state) {
  const TRowWorkerCountScope workers(1);
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<TDropScene>();
    state.ResumeTiming();
    if (!scene->Drop()) {
      state.SkipWithError("the photo was not placed");
      return;
    }
    scene->Paint();
    benchmark::DoNotOptimize(scene->target.Bits());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DropPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int PrintSizes() {
  TDropScene scene;
  if (!scene.Drop() || scene.doc.ShapeCount() != 1) return 1;
  TdtpShape* photo = scene.doc.GetShapes(0);
  IImageShape* image = AsImageShape(photo);
  const TRect screen = photo->GetScreenRect();
  std::printf("decoded %dx%d\nscreen %dx%d\n", image->ImageWidth(), image->ImageHeight(), screen.Right - screen.Left,
              screen.Bottom - screen.Top);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterShapeKinds();
  std::vector<char*> rest;
  bool sizes = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write-photo=", 14) == 0) {
      WritePhoto(argv[i] + 14);
      return 0;
    }
    if (std::strncmp(argv[i], "--photo=", 8) == 0) gPhoto = argv[i] + 8;
    else if (std::strcmp(argv[i], "--sizes") == 0) sizes = true;
    else rest.push_back(argv[i]);
  }
  std::string temp;
  if (gPhoto.empty()) {
    temp = (std::filesystem::temp_directory_path() / "orvelle-drop-photo.jpg").string();
    WritePhoto(temp);
    gPhoto = temp;
  }
  int rc = 0;
  if (sizes) {
    rc = PrintSizes();
  } else {
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  if (!temp.empty()) std::filesystem::remove(temp);
  return rc;
}

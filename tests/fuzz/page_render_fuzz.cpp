// Any bytes as a document container, then every page drawn the ways a user can ask
// for: onto a small device canvas in tiles (upright and turned), painted on screen
// through the back buffer with the grid and guides, each top-level shape as a
// thumbnail, and hit tests and handle lookups over the screen. Geometry from the file
// (sizes, angles, margins, grid steps, guides) must never crash, hang or allocate
// without bound.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/shape_registry.h"
#include "platform/ui/canvas.h"
#include "tests/fuzz/fuzz.h"
#include "tests/support/engine/shapes.h"

namespace orv::fuzz {
namespace {

// A shape that paints its rectangle, so that caches and the sampler see real pixels.
// It takes the class name of the photo shapes in the seed documents.
class FuzzFillShape : public test::TestFillShape {
public:
  FuzzFillShape() : TestFillShape(0xC02050C0) {}
  std::string ClassName() const override { return "TestPhotoShape"; }
};

}  // namespace

void FuzzPageRender(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    test::RegisterTestGroup();
    RegisterShapeClass<FuzzFillShape>();
    return true;
  }();
  (void)registered;

  TdtpDocument doc;
  TMemoryStream in(std::vector<uint8_t>(data, data + size));
  Try([&] { doc.LoadFromStream(in); });
  doc.SetHelperMethod(static_cast<TdtpHelperMethodType>(size % 4));
  doc.SetGuidesToFront(size % 2 == 0);
  doc.OnPaintForeground = [](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) {};

  TBitmap32 sink(48, 64);
  TCanvas canvas(sink);
  for (int i = 0; i < doc.PageCount(); ++i) {
    Try([&] { doc.SetCurrentPageIndex(i); });
    TdtpPage* page = doc.CurrentPage();
    if (!page) continue;
    Try([&] { page->DrawToCanvas(canvas, {0, 0, 48, 64}, 0, i % 4, i % 2 == 1, false, true); });
    Try([&] { page->DrawToCanvasWithProgress(canvas, {2, 3, 40, 60}, 0.5f, 1, false, true); });
    Try([&] {
      doc.SetScreenDpm(0.25f);
      doc.PaintBuffered(canvas, {0, 0, 48, 64});
    });
    for (int k = 0; k < page->GetShapeCount() && k < 16; ++k) {
      TdtpShape* shape = page->GetShapes(k);
      Try([&] { (void)shape->RenderToBitmap(24, 16, 2, dtScreen); });
      Try([&] {
        shape->SetSelected(true);
        (void)shape->GetHandleAt({10, 10});
        (void)shape->GetHandlesRect();
      });
    }
    Try([&] {
      TdtpShape* hit = nullptr;
      for (int32_t y = 0; y < 64; y += 16)
        for (int32_t x = 0; x < 48; x += 16) (void)page->FindShapeAt({x, y}, hit);
    });
  }
}

}  // namespace orv::fuzz

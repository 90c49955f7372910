// The scene of the repaint benchmarks: an A3 page at 5 pixels a millimetre with 20
// photo-like shapes drawn from their caches, 5 of them turned and 7 translucent, the
// view placed so that 1920 x 1080 pixels show the page's top and some desk.
#pragma once

#include <memory>

#include "engine/document.h"
#include "platform/ui/canvas.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/pictures.h"

namespace orv::bench {

constexpr int kRepaintWidth = 1920, kRepaintHeight = 1080;
constexpr float kRepaintDpm = 5;

// A photo-like picture stretched over the shape, as the photo shapes show theirs.
class PhotoShape : public test::TestFillShape {
public:
  explicit PhotoShape(uint32_t seed) { test::MakePhotoLike(FPicture, 320, 240, seed); }
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override {
    const TPoint a = device.MapToPaint({0, 0}), b = device.MapToPaint({DocWidth(), DocHeight()});
    TCanvas canvas(bitmap);
    canvas.StretchDraw({a.X, a.Y, b.X, b.Y}, FPicture);
  }

private:
  TBitmap32 FPicture;
};

inline void BuildRepaintScene(TdtpDocument& doc) {
  doc.SetViewStyle(vsNormal);
  doc.SetDefaultPageWidth(297);
  doc.SetDefaultPageHeight(420);
  doc.SetColor(clAppWorkSpace);
  for (int i = 0; i < 20; ++i) {
    auto s = std::make_unique<PhotoShape>(static_cast<uint32_t>(i));
    s->SetDocBounds(10 + 55.0f * (i % 5), 10 + 52.0f * (i / 5), 50, 40);
    s->SetAlwaysCache(true);
    if (i % 4 == 1) s->SetDocAngle(12.0f * (i / 4 + 1));
    if (i % 3 == 2) s->SetMasterAlpha(200);
    doc.ShapeAdd(std::move(s));
  }
}

// The view: once the document has its window (which fits the page to it), so again.
inline void PlaceRepaintView(TdtpDocument& doc) {
  doc.SetScreenDpm(kRepaintDpm);
  doc.SetWindowLeft(-40);
  doc.SetWindowTop(-10);
}

}  // namespace orv::bench

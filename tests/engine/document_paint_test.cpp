// The document's screen painting: the current page through a back buffer the size of
// the area being painted, the desk colour without a page, nothing while pages are
// hidden, and the repaint requests of shapes with their handles.
#include <climits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/page.h"
#include "platform/ui/canvas.h"
#include "platform/ui/cursors.h"
#include "tests/support/compare.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::FakeControlHost;
using test::TestFillShape;

constexpr TColor32 kFill = 0xFF2050C0;
constexpr TColor32 kSentinel = 0xFF123456;
constexpr TColor kDesk = 0x00A0B0C0;  // blue in the high byte

using PaintDocument = TdtpDocument;

// Remembers the bitmap and device it was painted with.
class RecordingShape : public TestFillShape {
public:
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override {
    TargetWidth = bitmap.Width();
    TargetHeight = bitmap.Height();
    SeenDevice = device;
    TestFillShape::Paint(bitmap, device);
  }
  int32_t TargetWidth = 0, TargetHeight = 0;
  TDeviceContext SeenDevice;
};

// One client pixel per page millimetre, the page's origin at client (0, 0).
struct DocumentPaint : ::testing::Test {
  PaintDocument doc;
  FakeControlHost host{doc, 120, 90};
  void SetUp() override {
    doc.SetColor(kDesk);
    doc.SetScreenDpm(1);
    const TFloatPoint o = doc.CurrentPage()->LocalToDoc({0, 0});
    doc.SetWindowLeft(o.X);
    doc.SetWindowTop(o.Y);
    host.Surface().Clear(kSentinel);
    host.ClearRecords();
  }
  RecordingShape* AddShape(float l, float t, float w, float h) {
    auto s = std::make_unique<RecordingShape>();
    s->SetDocBounds(l, t, w, h);
    return static_cast<RecordingShape*>(doc.GetShapes(doc.ShapeAdd(std::move(s))));
  }
  void PaintArea(const TRect& r) {
    host.Invalidate(r);
    host.PaintPending();
  }
};

TEST_F(DocumentPaint, APageThroughABackBufferOfTheClip) {
  RecordingShape* s = AddShape(10, 10, 20, 20);
  host.PaintPending();  // what adding the shape asked for
  host.Surface().Clear(kSentinel);
  PaintArea({5, 5, 50, 40});
  EXPECT_EQ(host.Surface().Pixel(15, 15), kFill);
  EXPECT_EQ(host.Surface().Pixel(40, 35), ColorToColor32(doc.CurrentPage()->PageColor()));
  EXPECT_EQ(host.Surface().Pixel(60, 20), kSentinel);  // outside the clip
  EXPECT_EQ(host.Surface().Pixel(20, 45), kSentinel);

  EXPECT_EQ(s->TargetWidth, 45);
  EXPECT_EQ(s->TargetHeight, 35);
  EXPECT_TRUE(doc.Buffer().Empty());  // nothing full-size stays between paints

  const TDeviceContext& d = s->SeenDevice;
  EXPECT_EQ(d.DeviceType, dtScreen);
  EXPECT_EQ(d.BackColor, ColorToColor32(doc.CurrentPage()->PageColor()));
  EXPECT_EQ(d.Dpm, doc.ScreenDpm());
  EXPECT_EQ(d.OutputDpm, doc.ScreenDpm());
  EXPECT_TRUE(d.ExactResolution);
  EXPECT_FALSE(d.FreeCacheAfter);
}

TEST_F(DocumentPaint, AWholeWindowIsPaintedInPlaceWithTheSamePixels) {
  AddShape(10, 10, 20, 20)->SetDocAngle(30);  // a cached shape, resampled
  AddShape(50, 30, 40, 25)->SetMasterAlpha(120);
  TBitmap32 whole(120, 90), part(120, 90);
  whole.SetOuterColor(kSentinel);
  {
    TCanvas canvas(whole);
    doc.PaintBuffered(canvas, whole.BoundsRect());  // the clip is the whole bitmap
  }
  EXPECT_EQ(whole.OuterColor(), kSentinel);  // its state as it was
  EXPECT_TRUE(doc.Buffer().Empty());
  // The same window painted as two parts through the back buffer.
  TCanvas canvas(part);
  canvas.SetClipRect({0, 0, 120, 41});
  doc.PaintBuffered(canvas, {0, 0, 120, 41});
  canvas.SetClipRect({0, 41, 120, 90});
  doc.PaintBuffered(canvas, {0, 41, 120, 90});
  EXPECT_TRUE(test::SamePixels(whole, part));
}

// With a foreground handler the page shades the desk around itself: a part of the
// window that misses the page (as a frame's margins above it ask for) is the same
// shaded desk as in a whole paint, not the bare desk colour.
TEST_F(DocumentPaint, TheDeskIsShadedAlsoInAPartBesideThePage) {
  doc.OnPaintForeground = [](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) {};
  const TFloatPoint o = doc.CurrentPage()->LocalToDoc({0, 0});
  doc.SetWindowLeft(o.X - 20);
  doc.SetWindowTop(o.Y - 20);
  AddShape(10, 10, 20, 20);
  TBitmap32 whole(120, 90), part(120, 90);
  {
    TCanvas canvas(whole);
    doc.PaintBuffered(canvas, whole.BoundsRect());
  }
  EXPECT_NE(whole.Pixel(5, 5), ColorToColor32(kDesk));
  TCanvas canvas(part);
  for (const TRect& r : {TRect{0, 0, 120, 12}, TRect{0, 12, 15, 90}, TRect{15, 12, 120, 90}}) {
    canvas.SetClipRect(r);
    doc.PaintBuffered(canvas, r);
  }
  EXPECT_TRUE(test::SamePixels(whole, part));
}

TEST_F(DocumentPaint, WithoutAPageTheDeskColourFillsTheClip) {
  doc.SetPageCount(0);
  ASSERT_EQ(doc.CurrentPage(), nullptr);
  TBitmap32 target(40, 30);
  target.Clear(kSentinel);
  TCanvas canvas(target);
  canvas.Brush().SetStyle(bsClear);  // as the handle painters leave it; the colour makes it solid
  doc.PaintBuffered(canvas, {10, 5, 30, 25});
  EXPECT_EQ(target.Pixel(10, 5), ColorToColor32(kDesk));
  EXPECT_EQ(target.Pixel(29, 24), ColorToColor32(kDesk));
  EXPECT_EQ(target.Pixel(9, 5), kSentinel);
  EXPECT_EQ(target.Pixel(30, 24), kSentinel);
}

TEST_F(DocumentPaint, HiddenPagesDrawNothingAtAll) {
  AddShape(10, 10, 20, 20);
  doc.SetPagesVisible(false);
  host.Surface().Clear(kSentinel);
  host.PaintedPixels().Clear(kSentinel);
  host.PaintAll();
  ASSERT_FALSE(host.Painted.empty());
  for (int32_t y = 0; y < host.Surface().Height(); ++y)
    for (int32_t x = 0; x < host.Surface().Width(); ++x)
      ASSERT_EQ(host.Surface().Pixel(x, y), kSentinel) << x << "," << y;
}

TEST_F(DocumentPaint, TheLoadingCursorGivesWayAfterAPaint) {
  doc.SetCursor(crCross);
  host.ShownCursor = crAppStart;
  host.PaintAll();
  EXPECT_EQ(host.ShownCursor, crCross);
  host.ShownCursor = crIBeam;  // any other cursor is left alone
  host.PaintAll();
  EXPECT_EQ(host.ShownCursor, crIBeam);
}

TEST_F(DocumentPaint, InvalidateShapeCoversTheHandles) {
  doc.SetHandlePainter(hpStippleHandle);  // its rotation mark lies right of the shape
  RecordingShape* s = AddShape(10, 20, 60, 20);
  host.ClearRecords();
  doc.InvalidateShape(s);
  ASSERT_EQ(host.Invalidated.size(), 1u);
  const TRect r = host.Invalidated.back();
  EXPECT_EQ(r, s->GetHandlesRect());
  // The corner handles reach 4 pixels out, the rotation mark 1.8 mm past the right edge.
  EXPECT_EQ(r, (TRect{6, 16, 77, 45}));

  host.ClearRecords();
  doc.InvalidateShape(nullptr);
  doc.SetSilentUpdate(true);
  doc.InvalidateShape(s);
  s->SetDocLeft(30);  // a change repaints nothing either
  EXPECT_TRUE(host.Invalidated.empty());
}

TEST(DocumentCoords, DocRectToScreenRoundsHalvesToEvenAndStaysInRange) {
  TdtpDocument doc;
  doc.SetScreenDpm(1);
  doc.SetWindowLeft(0);
  doc.SetWindowTop(0);
  EXPECT_EQ(doc.DocRectToScreen({0.5f, 1.5f}, {2, 2}), (TRect{0, 2, 2, 4}));
  EXPECT_EQ(doc.DocRectToScreen({1e12f, -1e12f}, {1, 1}), (TRect{INT_MAX, INT_MIN, INT_MAX, INT_MIN}));
}

}  // namespace
}  // namespace orv

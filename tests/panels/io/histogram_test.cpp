#include "panels/io/histogram.h"

#include <gtest/gtest.h>

#include <memory>

#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/filter_effects.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/gfx/bitmap32.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"

namespace orv {
namespace {

class Histogram : public ::testing::Test {
protected:
  void SetUp() override { RegisterShapeKinds(); }

  // A pure red rectangle without outline.
  TdtpRectangleShape* RedSquare(float w, float h) {
    auto shape = std::make_unique<TdtpRectangleShape>();
    shape->SetDocBounds(10, 10, w, h);
    shape->SetFillColor(TColorFromBits(0x0000FF));
    shape->SetUseOutline(false);
    TdtpRectangleShape* s = shape.get();
    Doc.CurrentPage()->AddShape(std::move(shape));
    Doc.ClearUndo();
    return s;
  }

  TdtpDocument Doc;
};

void ExpectGreyMix(const THistogram& h) {
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(h.Gray[i], (21ull * h.Blue[i] + 174ull * h.Green[i] + 61ull * h.Red[i]) / 256) << i;
}

// 10 x 10 mm at one pixel a millimetre: 100 red pixels, and grey as the weighted mix of
// the channel series, bin by bin.
TEST_F(Histogram, ARedSquareCountsAtOnePixelAMillimetre) {
  std::unique_ptr<TBitmap32> picture = RenderHistogramBitmap(*RedSquare(10, 10));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 10);
  EXPECT_EQ(picture->Height(), 10);
  const THistogram h = CountHistogram(*picture);
  EXPECT_EQ(h.Red[255], 100u);
  EXPECT_EQ(h.Green[0], 100u);
  EXPECT_EQ(h.Blue[0], 100u);
  EXPECT_EQ(h.Gray[255], 23u);
  EXPECT_EQ(h.Gray[0], 76u);
  ExpectGreyMix(h);
}

TEST_F(Histogram, OneRedPixelLeavesGreyEmptyAndTransparentPixelsCount) {
  TBitmap32 one(1, 1);
  one.Clear(Color32(255, 0, 0));
  const THistogram h = CountHistogram(one);
  EXPECT_EQ(h.Red[255], 1u);
  EXPECT_EQ(h.Gray[255], 0u);  // 61 / 256
  EXPECT_EQ(h.Gray[0], 0u);    // 195 / 256

  TBitmap32 clear(4, 5);
  clear.Clear(0x00FFFFFF);  // alpha 0: counted all the same
  EXPECT_EQ(CountHistogram(clear).Blue[255], 20u);
}

// A red ellipse leaves the corners of its box in the matte colour, here white: the 255
// bins of green and blue grow, which a red square never fills.
TEST_F(Histogram, TheCornersOfARoundShapeCountInTheMatteColour) {
  auto owned = std::make_unique<TdtpEllipseShape>();
  TdtpEllipseShape* ellipse = owned.get();
  owned->SetDocBounds(10, 10, 20, 20);
  owned->SetFillColor(TColorFromBits(0x0000FF));
  owned->SetUseOutline(false);
  owned->SetBHandleEdgeColor(clWhite);
  Doc.CurrentPage()->AddShape(std::move(owned));
  std::unique_ptr<TBitmap32> picture = RenderHistogramBitmap(*ellipse);
  ASSERT_TRUE(picture);
  const THistogram h = CountHistogram(*picture);
  EXPECT_GT(h.Green[255], 50u);
  EXPECT_GT(h.Blue[255], 50u);
  ExpectGreyMix(h);
}

TEST_F(Histogram, AShapeUnderHalfAMillimetreRendersToNothing) {
  EXPECT_FALSE(RenderHistogramBitmap(*RedSquare(0.3f, 0.3f)));
  EXPECT_TRUE(RenderHistogramBitmap(*RedSquare(0.6f, 0.6f)));
}

// The levels effect goes before a final CMYK proof, leaves the other effects alone,
// takes the levels of the grey series and is one undo step.
TEST_F(Histogram, TheLevelsEffectGoesBeforeAFinalCmykProof) {
  std::array<uint32_t, 256> gray{};
  for (int i = 40; i < 200; ++i) gray[i] = 10;
  float brightness = 0, contrast = 1;
  LevelsFromHistogram(gray, brightness, contrast);

  for (bool cmykLast : {false, true}) {
    SCOPED_TRACE(cmykLast);
    TdtpRectangleShape* shape = RedSquare(10, 10);
    TdtpEffect* blur = shape->AddEffectOfClass(EffectClassOf<TdtpBlurEffect>(), true);
    if (cmykLast) shape->AddEffectOfClass(EffectClassOf<TdtpCMYKEffect>(), true);
    Doc.ClearUndo();
    TdtpBrightContrEffect* levels = AddLevelsEffect(*shape, gray);
    ASSERT_TRUE(levels);
    EXPECT_EQ(shape->IndexOfEffect(levels), 1);
    EXPECT_EQ(shape->GetEffects(0), blur);
    EXPECT_EQ(shape->EffectCount(), cmykLast ? 3 : 2);
    if (cmykLast) {
      EXPECT_EQ(shape->GetEffects(2)->ClassName(), "TdtpCMYKEffect");
    }
    EXPECT_FLOAT_EQ(levels->Brightness(), brightness);
    EXPECT_FLOAT_EQ(levels->Contrast(), contrast);
    EXPECT_EQ(Doc.UndoCount(), 1);
    Doc.Undo();
    EXPECT_EQ(shape->EffectCount(), cmykLast ? 2 : 1);
  }
}

}  // namespace
}  // namespace orv

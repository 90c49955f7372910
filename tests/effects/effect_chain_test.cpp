// The chain pass over a shape's bitmap: which bitmap each effect works on, when the
// layer is blended, what a Source reads, that nothing of a pass outlives it, and the
// fast pass against the plain one.
#include "effects/effect_chain.h"

#include <gtest/gtest.h>

#include "effects/effect_shape.h"
#include "engine/raster/bitmap_utils.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/rtl/exception.h"
#include "tests/support/compare.h"
#include "tests/support/effects/effects.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

constexpr TColor32 Base = 0xFF204060;

TDeviceContext Device() {
  TDeviceContext d;
  d.Dpm = d.OutputDpm = 2;
  return d;
}

std::unique_ptr<TBitmap32> Picture(int w, int h, TColor32 c = Base) {
  auto b = std::make_unique<TBitmap32>(w, h);
  b->Clear(c);
  return b;
}

// Calls RenderEffects directly, on a bitmap the caller has already filled, with a new device each
// time so that nothing in it carries over between passes.
void RunChain(TdtpEffectShape& shape, TBitmap32& bitmap) {
  TDeviceContext device = Device();
  shape.RenderEffects(bitmap, device);
}

// Nothing of a pass stays: no original, no kept outputs, no keep flags.
void ExpectPassGone(const TdtpEffectShape& shape) {
  EXPECT_EQ(shape.OriginalBitmap(), nullptr);
  for (int i = 0; i < shape.EffectCount(); ++i) {
    EXPECT_FALSE(shape.GetEffects(i)->KeepOutput()) << i;
    EXPECT_EQ(shape.GetEffects(i)->KeptOutput(), nullptr) << i;
  }
}

// An effect shape that paints itself in one colour.
class PaintedShape : public TdtpEffectShape {
public:
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override {
    const TPoint a = device.MapToPaint({0, 0}), b = device.MapToPaint({DocWidth(), DocHeight()});
    bitmap.FillRect({a.X, a.Y, b.X, b.Y}, 0xFF3070A0);
  }
};

TEST(EffectChain, OnlyDisabledEffectsRenderAsNoneButKeepTheirMargins) {
  test::RegisterTestEffects();
  PaintedShape plain, disabled;
  for (PaintedShape* s : {&plain, &disabled}) s->SetDocBounds(0, 0, 20, 10);
  auto paint = std::make_unique<test::TestPaintEffect>();
  paint->SetEnabled(false);
  paint->SetBlur(3);
  disabled.AddEffect(std::move(paint));
  disabled.AddEffect(std::make_unique<test::TestFrameEffect>());
  disabled.GetEffects(1)->SetEnabled(false);
  EXPECT_FALSE(disabled.NeedsCache());
  EXPECT_EQ(disabled.CurbLeft(), 3);
  EXPECT_EQ(plain.CurbLeft(), 0);
  const auto a = test::RenderShape(plain), b = test::RenderShape(disabled);
  EXPECT_TRUE(test::SamePixels(*a, *b));
  EXPECT_EQ(static_cast<test::TestPaintEffect*>(disabled.GetEffects(1))->ApplyCount, 0);
  // StartBlur belongs to the class, not to one effect, so a value left here would reach the tests
  // that follow.
  test::TestPaintEffect::StartBlur = 0;
}

// The frame is the first effect here to draw on a separate layer, and the later paint effect
// shares it. The layer is blended into the bitmap after each of them, not once at the end, so what
// the frame left in it is blended again.
TEST(EffectChain, EffectsFromAPictureFrameOnDrawOnALayerBlendedAfterEach) {
  test::TEffectDocument d;
  auto* before = d.Add<test::TestPaintEffect>();
  before->SetColor(0xFF0000FF);
  before->SetRect(0, 0, 1, 0.5f);  // top half
  auto* frame = d.Add<test::TestFrameEffect>();
  frame->SetColor(0x80FF0000);     // half transparent: a second blend shows
  frame->Width = 1;
  auto* after = d.Add<test::TestPaintEffect>();
  after->SetColor(0x80FFFF00);
  after->SetRect(0.5f, 0.5f, 1, 1);  // bottom-right quarter

  auto bitmapOwner = Picture(8, 6);
  TBitmap32& bitmap = *bitmapOwner;
  RunChain(*d.Shape, bitmap);
  EXPECT_EQ(before->LastTarget, &bitmap);
  ASSERT_NE(frame->LastTarget, nullptr);
  EXPECT_NE(frame->LastTarget, &bitmap);
  EXPECT_EQ(after->LastTarget, frame->LastTarget);  // one layer, not cleared between

  auto merge = [](TColor32 f, TColor32 b) { return MergeColorWithAlpha(f, b, 255); };
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const TColor32 ground = y < 3 ? 0xFF0000FF : Base;
      const bool border = x == 0 || y == 0 || x == 7 || y == 5;
      const bool quarter = x >= 4 && y >= 3;
      // Pixel (0, 0) starts blue and takes the red twice, once per blend. Pixel (7, 5) starts as
      // Base, takes the red once and then only the yellow, because the paint effect has replaced
      // the red in the layer by then. Pixel (5, 4) takes the yellow once, the layer being empty
      // there at the first blend.
      TColor32 want = ground;
      if (border) want = merge(0x80FF0000, want);              // after the frame
      if (quarter) want = merge(0x80FFFF00, want);             // after the last, the layer
      else if (border) want = merge(0x80FF0000, want);         // holding the frame still
      EXPECT_EQ(bitmap.Pixel(x, y), want) << x << "," << y;
    }
  ExpectPassGone(*d.Shape);
}

TEST(EffectChain, AMaskAfterTheFrameMasksTheBitmapAndAnyDisabledFrameStartsNoLayer) {
  test::TEffectDocument d;
  auto* frame = d.Add<test::TestFrameEffect>();
  frame->SetColor(0xFFFF0000);
  auto* mask = d.Add<test::TestMaskEffect>();
  auto bitmapOwner = Picture(8, 6);
  TBitmap32& bitmap = *bitmapOwner;
  RunChain(*d.Shape, bitmap);
  EXPECT_EQ(mask->LastTarget, &bitmap);
  // The mask clears alpha on the left and keeps the colour bits, which is why these expect
  // 0x00FF0000 and 0x00204060. Had the frame still been waiting in a layer, its opaque red would
  // have come through at (0, 0).
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x00FF0000u);  // the frame, blended, then masked away
  EXPECT_EQ(bitmap.Pixel(3, 3), Base & 0x00FFFFFF);
  EXPECT_EQ(bitmap.Pixel(7, 0), 0xFFFF0000u);
  EXPECT_EQ(bitmap.Pixel(5, 3), Base);

  frame->SetEnabled(false);
  auto* paint = d.Add<test::TestPaintEffect>();
  auto againOwner = Picture(8, 6);
  TBitmap32& again = *againOwner;
  RunChain(*d.Shape, again);
  EXPECT_EQ(paint->LastTarget, &again);
  frame->SetEnabled(true);
  frame->FillMethod = 0;  // a drawn frame is no picture frame
  RunChain(*d.Shape, again);
  EXPECT_EQ(paint->LastTarget, &again);
}

TEST(EffectChain, SourceReadsTheKeptOutputOfAnEarlierEffectOnly) {
  // The reader sits at position 2. When its source is found it puts those pixels in the bitmap;
  // otherwise the green of effect 1 stays. A miss and a read of source 1 therefore give the same
  // colour, and only Found tells them apart.
  struct Case { int32_t source; bool found; TColor32 result; } cases[] = {
    {0, true, Base},               // after effect 0, which is disabled: the input
    {1, true, 0xFF00FF00},         // after effect 1
    {srcOriginal, true, Base},     // the input
    {srcRunning, true, 0xFF00FF00},
    {2, false, 0xFF00FF00},        // itself
    {3, false, 0xFF00FF00},        // a later effect
    {7, false, 0xFF00FF00},        // no position of the chain
    {-5, false, 0xFF00FF00},
  };
  for (const auto& c : cases) {
    test::TEffectDocument d;
    auto* off = d.Add<test::TestPaintEffect>();
    off->SetColor(0xFFFF0000);
    off->SetEnabled(false);
    d.Add<test::TestPaintEffect>()->SetColor(0xFF00FF00);
    auto* reader = d.Add<test::TestSourceEffect>();
    reader->SetSource(c.source);
    // Fills position 3, so that source 3 names an effect that exists but runs later, unlike 7,
    // which names none.
    d.Add<TdtpEffect>();
    auto bitmapOwner = Picture(4, 3);
  TBitmap32& bitmap = *bitmapOwner;
    RunChain(*d.Shape, bitmap);
    EXPECT_EQ(reader->Found, c.found) << "Source " << c.source;
    EXPECT_EQ(bitmap.Pixel(2, 1), c.result) << "Source " << c.source;
    ExpectPassGone(*d.Shape);
  }
}

TEST(EffectChain, ARaisingApplyLeavesNothingOfThePassBehind) {
  test::TEffectDocument d;
  d.Add<test::TestPaintEffect>();
  // The two readers make the pass hold the original and the output of effect 0, and the frame
  // brings in a layer, so all of these are in use when the last effect raises.
  d.Add<test::TestSourceEffect>()->SetSource(srcOriginal);
  d.Add<test::TestSourceEffect>()->SetSource(0);
  d.Add<test::TestFrameEffect>();
  d.Add<test::TestThrowingEffect>();
  auto bitmapOwner = Picture(6, 4);
  TBitmap32& bitmap = *bitmapOwner;
  EXPECT_THROW(RunChain(*d.Shape, bitmap), EInvalidOperation);
  ExpectPassGone(*d.Shape);
  // Through the cache: the failure reaches the caller and no half-made cache is kept.
  auto targetOwner = Picture(100, 80);
  TBitmap32& target = *targetOwner;
  TDeviceContext device = Device();
  EXPECT_THROW(d.Shape->Render(target, d.Shape->GetCurbRect(), device, true), EInvalidOperation);
  EXPECT_FALSE(d.Shape->CacheValid());
  ExpectPassGone(*d.Shape);
}

TEST(EffectChain, MirroringFollowsTheEffects) {
  test::TEffectDocument d;
  auto* paint = d.Add<test::TestPaintEffect>();
  paint->SetRect(0, 0, 0.5f, 1);  // the left half
  d.Shape->SetMirrored(true);
  auto bitmapOwner = Picture(4, 2);
  TBitmap32& bitmap = *bitmapOwner;
  RunChain(*d.Shape, bitmap);
  // The rectangle covers columns 0 and 1 of 4; mirrored, it lands on 2 and 3.
  EXPECT_EQ(bitmap.Pixel(0, 0), Base);
  EXPECT_EQ(bitmap.Pixel(3, 1), paint->Color());
}

TEST(EffectLayerBlend, SameBytesAsThePlainBlend) {
  // Widths 1, 15 and 17 leave pixels over for a loop that steps by four or eight, and heights 1
  // and 3 give eight workers fewer rows than there are workers.
  for (auto [w, h] : {std::pair{1, 1}, {17, 3}, {15, 9}, {300, 200}}) {
    for (int workers : {1, 2, 8}) {
      TRowWorkerCountScope scope(workers);
      TBitmap32 layer(w, h), fast(w, h), plain(w, h);
      // The random fill comes first because the runs overwrite parts of it. In row 0, x 0 to 19
      // becomes opaque and x 60 to 79 gets zero alpha with colour bits still set, which must not
      // leak into the result. Widths below 20 get only the opaque kind.
      test::FillRandomMixed(layer, uint32_t(w * 31 + h));
      // Long empty and opaque runs as a frame layer has them, beside random pixels.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if ((x / 20 + y) % 3 == 0) layer.SetPixel(x, y, (x / 20) % 2 ? 0x00FF00FF : 0xFF123456);
      test::FillRandomMixed(fast, uint32_t(w + 7 * h));
      plain.Assign(fast);
      BlendEffectLayer(layer, fast);
      BlendBitmapAt(layer, plain, 0, 0, 255);
      EXPECT_TRUE(test::SamePixels(fast, plain)) << w << "x" << h << " on " << workers;
    }
  }
  TBitmap32 a(2, 2), b(3, 2);
  EXPECT_THROW(BlendEffectLayer(a, b), EInvalidArgument);
}

TEST(EffectChain, FastPassGivesThePlainPassesBytes) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    test::TEffectDocument d;
    auto* first = d.Add<test::TestPaintEffect>();
    first->SetColor(0x7F10FF40);
    first->SetRect(0.1f, 0.2f, 0.6f, 0.9f);
    if (seed != 3) {  // the third chain has no frame and so no layer
      auto* frame = d.Add<test::TestFrameEffect>();
      // Seed 1 has a translucent frame and seed 2 an opaque one, so partial and full cover both go
      // through the layer.
      frame->SetColor(seed == 1 ? 0xC0FF2000 : 0xFF2000FF);
      frame->Width = 9;
    }
    auto* over = d.Add<test::TestPaintEffect>();
    over->SetColor(0x40FFFFFF);
    over->SetRect(0.3f, 0, 1, 0.4f);
    // A mask works on the bitmap even after a frame, so with a layer in play the pass has to
    // change targets here and go back to the layer for the last paint.
    d.Add<test::TestMaskEffect>();
    d.Add<test::TestSourceEffect>()->SetSource(0);
    auto* last = d.Add<test::TestPaintEffect>();
    last->SetColor(0x00000000);
    TBitmap32 plain(301, 203), fast(301, 203);
    test::FillRandomMixed(plain, seed);
    fast.Assign(plain);
    {
      // The scope closes before the second run, so only the first pass has the fast path switched
      // off. Both runs use the same effect objects, so state left behind by the first could show
      // as a difference too.
      const TFastPathScope off(fpEffectLayer, false);
      RunChain(*d.Shape, plain);
    }
    RunChain(*d.Shape, fast);
    EXPECT_TRUE(test::SamePixels(fast, plain)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace orv

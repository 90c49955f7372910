// The mask effect: the byte-map combinations, each mask kind's map, the effect on a
// shape's alpha, and the mask XML.
#include "effects/mask_effect.h"

#include <gtest/gtest.h>

#include "effects/effect_registry.h"
#include "engine/io/xml_factory.h"
#include "engine/resources/bitmap_resource.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/effects/effects.h"

namespace orv {
namespace {

// Gives every byte the same value, so reading one place is enough to judge an operation that works
// byte by byte.
TByteMap Filled(int w, int h, uint8_t v) {
  TByteMap m(w, h);
  m.Clear(v);
  return m;
}

TEST(CombineByteMaps, EveryOperation) {
  // Multiply gives 128 x 128 / 255 = 64.25, so 64. Screen multiplies the inverses: 255 - 127 x 127
  // / 255 = 191.75, so 192.
  struct Case { uint8_t a, b, op, out; } cases[] = {
    {128, 128, 0, 64},    // multiply
    {128, 128, 7, 192},   // screen
    {10, 250, 6, 240},    // difference
    {200, 100, 1, 255},   // add, limited
    {10, 250, 2, 0},      // subtract, limited
    {10, 250, 3, 250},    // replace
    {10, 250, 4, 250},    // max
    {10, 250, 5, 10},     // min
    {10, 250, 9, 10},     // unknown: Out stays as it was (here A itself)
  };
  for (const auto& c : cases) {
    TByteMap a = Filled(3, 2, c.a), b = Filled(3, 2, c.b);
    // A is both input and output, so this also checks that an operation may write over its own
    // source.
    CombineByteMaps(&a, &b, &a, c.op);
    // The last byte of the 3 by 2 map, which a loop ending too early would miss.
    EXPECT_EQ(a.Value(2, 1), c.out) << int(c.op);
  }
  TByteMap a = Filled(3, 2, 1), b = Filled(3, 3, 1), out;
  EXPECT_THROW(CombineByteMaps(&a, nullptr, &out, 0), Exception);
  try {
    CombineByteMaps(&a, &a, nullptr, 0);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Maps must be assigned");
  }
  try {
    // Widths agree and heights do not, 2 against 3, so a check of the width alone would let this
    // through.
    CombineByteMaps(&a, &b, &out, 0);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Maps must be equal size");
  }
  // Out starts without a size here, unlike in the cases above, where it already had that of A.
  CombineByteMaps(&a, &a, &out, 3);
  EXPECT_EQ(out.Width(), 3);  // Out takes A's size
  EXPECT_EQ(out.Value(0, 1), 1);
}

TEST(FeatherMask, StretchTableAtFeatherZeroAndFlip) {
  TdtpFeatherMask m;
  // Operation 3 replaces: the feathered map is made from the alpha itself and takes its place.
  EXPECT_EQ(m.Operation(), 3);
  m.Feather = 0;
  TByteMap alpha(4, 1), map(4, 1);
  const uint8_t in[4] = {100, 127, 128, 255};
  for (int x = 0; x < 4; ++x) alpha.SetValue(x, 0, in[x]);
  m.Render(map, alpha, TRect{0, 0, 4, 1});
  // The upper half of the range is stretched over the whole: values up to 127 become 0, 128
  // becomes 1 and 255 stays 255.
  const uint8_t want[4] = {0, 0, 1, 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(map.Value(x, 0), want[x]) << x;
  // The flip acts on the finished map: 100 stretches to 0 and turns into 255. Flipping the alpha
  // first would give 155, which stretches to about 55.
  m.SetFlipAlphaChannel(true);
  map.Clear(0);
  m.Render(map, alpha, TRect{0, 0, 4, 1});
  EXPECT_EQ(map.Value(0, 0), 255);
  EXPECT_EQ(map.Value(3, 0), 0);
}

TEST(FeatherMask, SoftensAHardEdge) {
  TdtpFeatherMask m;
  m.Feather = 0.05f;
  TByteMap alpha(100, 20), map(100, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) alpha.SetValue(x, y, x < 50 ? 255 : 0);
  m.Render(map, alpha, TRect{0, 0, 100, 20});
  EXPECT_EQ(map.Value(10, 10), 255);
  EXPECT_EQ(map.Value(90, 10), 0);
  // The edge lies between columns 49 and 50, and 0.05 x 100 gives the five pixels. A centred
  // window at 46 sees only opaque pixels, while at 48 it takes in one clear one.
  EXPECT_EQ(map.Value(46, 10), 255);  // a window of 5 pixels
  EXPECT_GT(map.Value(48, 10), 0);
  EXPECT_LT(map.Value(48, 10), 255);
  // A plain mean would leave 255 / 5 = 51 here. That is below 128, so the stretch turns it into 0
  // and the softening stays inside the old edge.
  EXPECT_EQ(map.Value(51, 10), 0);
}

TEST(FeatherMask, StreamedBlurMatchesTheBlurBuffersByteForByte) {
  // The cases include radii larger than the map, such as 9 on 5 by 3, where the window hangs over
  // both ends, and 1.4 and 1.6 on either side of a half.
  struct Case { int w, h; float radius; } cases[] = {
    {300, 200, 31}, {301, 7, 30}, {64, 64, 1.4f}, {64, 64, 1.6f}, {9, 40, 25}, {5, 3, 9}, {3, 3, 11}, {1000, 2, 5},
    {523, 61, 257}, {700, 30, 300},  // the widest window of the vector lanes, and one past them
  };
  // The plain streamed loops, the baseline lanes and the AVX2 lanes (where there are).
  struct Lanes { bool vector, wide; } lanes[] = {{false, false}, {true, false}, {true, true}};
  // A fixed start makes each run repeat the same bytes, and carrying the seed on gives each case
  // its own noise. The unsigned product wraps at 32 bits by the rules of the language.
  uint32_t seed = 1;
  for (const auto& c : cases) {
    TByteMap alpha(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // Mostly opaque or clear with ragged edges, as a cut-out shape has them.
        const uint8_t r = uint8_t(seed >> 24);
        // Stripes 25 wide in a period of 50: the opaque ones hold 224 to 255, the clear ones 0 to
        // 15. The top byte of the seed is used because the low bits of such a generator repeat
        // quickly.
        alpha.SetValue(x, y, (x * 7 + y * 3) % 50 < 25 ? uint8_t(255 - r / 8) : uint8_t(r / 16));
      }
    TByteMap plain, fast;
    {
      // The reference is made with the row paths off. The block ends this setting before the other
      // paths are tried.
      TFastPathScope pass(fpEffectRows, false);
      FeatherAlphaMap(alpha, plain, c.radius);
    }
    for (const Lanes& l : lanes)
      for (int workers : {1, 8}) {
        TRowWorkerCountScope scope(workers);
        TFastPathScope vector(fpVectorLoops, l.vector), wide(fpWideVectors, l.wide);
        // The same output map serves all six combinations of lanes and workers, so it must also
        // come out right when it already holds a result.
        FeatherAlphaMap(alpha, fast, c.radius);
        ASSERT_EQ(fast.Width(), plain.Width());
        ASSERT_EQ(fast.Height(), plain.Height());
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x)
            ASSERT_EQ(fast.Value(x, y), plain.Value(x, y))
                << c.w << "x" << c.h << " r" << c.radius << " at " << x << "," << y << " lanes " << l.vector << l.wide;
      }
  }
}

TEST(BitmapMask, PlacedPictureAndOutside) {
  TBitmap32 white(8, 8);
  white.Clear(0xFFFFFFFF);
  for (bool outsideTransparent : {false, true}) {
    TdtpBitmapMask m;
    m.Image().SetBitmap(&white);
    m.Left = 0.25f;
    // The right side is measured from the left of the rectangle, not from Left: the picture covers
    // columns 25 to 74 of 100, not 25 to 99.
    m.Width = 0.75f;
    m.OutsideIsTransparent = outsideTransparent;
    TByteMap alpha = Filled(100, 10, 255), map(100, 10);
    m.Render(map, alpha, TRect{0, 0, 100, 10});
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 25 && x < 75;
      // The white picture gives 255 inside either way. Outside it the flag decides: 255 when set,
      // 0 when not.
      ASSERT_EQ(map.Value(x, 5), inside || outsideTransparent ? 255 : 0) << x;
    }
  }
  TdtpBitmapMask empty;  // no picture: a map of zeros, 255 flipped
  TByteMap alpha = Filled(5, 5, 255), map(5, 5);
  empty.Render(map, alpha, TRect{0, 0, 5, 5});
  EXPECT_EQ(map.Value(2, 2), 0);
}

TEST(BitmapMask, RotationTurnsThePictureFirst) {
  // Left half white, right half black: a quarter turn counter-clockwise puts the white
  // at the bottom.
  TBitmap32 half(100, 50);
  half.Clear(0xFF000000);
  half.FillRect(TRect{0, 0, 50, 50}, 0xFFFFFFFF);
  TdtpBitmapMask m;
  m.Image().SetBitmap(&half);
  // The turned picture is 50 by 100, exactly the size of the map, so it is not squeezed.
  m.Rotation = 1;
  TByteMap alpha = Filled(50, 100, 255), map(50, 100);
  m.Render(map, alpha, TRect{0, 0, 50, 100});
  EXPECT_EQ(map.Value(25, 10), 0);
  // Unturned, column 25 would be black from top to bottom, and a clockwise turn would put the
  // white at the top, so only the right direction passes.
  EXPECT_EQ(map.Value(25, 90), 255);
}

TEST(PolygonMask, EllipseCoverageWithMultiplyKeepsTheEllipse) {
  test::TEffectDocument d;
  d.Add<test::TestPaintEffect>()->SetColor(0xFF336699);  // an opaque picture to mask
  auto effect = std::make_unique<TdtpMaskEffect>();
  // Taken before the move, since the unique_ptr is empty afterwards. The shape owns the effect
  // from then on.
  TdtpMaskEffect* mask = effect.get();
  d.Shape->AddEffect(std::move(effect));
  auto* poly = static_cast<TdtpPolygonMask*>(mask->AddMaskOfClass("TdtpPolygonMask", true));
  ASSERT_EQ(poly->ClassName(), "TdtpPolygonMask");
  EXPECT_EQ(poly->Operation(), 0);
  auto bitmap = test::RenderShape(*d.Shape);
  ASSERT_TRUE(bitmap);
  const int w = bitmap->Width(), h = bitmap->Height();
  EXPECT_EQ(AlphaComponent(bitmap->Pixel(w / 2, h / 2)), 255);
  // The ellipse touches the middles of the sides and leaves the corners out, so both corner pixels
  // are multiplied by 0.
  EXPECT_EQ(AlphaComponent(bitmap->Pixel(1, 1)), 0);
  EXPECT_EQ(AlphaComponent(bitmap->Pixel(w - 2, h - 2)), 0);
  const uint8_t rim = AlphaComponent(bitmap->Pixel(0, h / 2));  // anti-aliased edge
  EXPECT_LT(rim, 255);
  EXPECT_EQ(bitmap->Pixel(w / 2, h / 2) & 0xFFFFFF, 0x336699u);  // colour stays
}

TEST(PolygonMask, BuiltShapesFillTheUnitSquare) {
  for (uint8_t shape : {0, 1, 2}) {
    TdtpPolygonMask m;
    m.Shape = shape;
    m.BuildShape();
    ASSERT_EQ(m.Contours().size(), 1u);
    // The starting values lie outside 0 to 1 on the wrong side, so the first point replaces them
    // all.
    float minX = 2, maxX = -1, minY = 2, maxY = -1;
    for (auto p : m.Contours()[0]) {
      minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    EXPECT_NEAR(minX, 0, 1e-5) << int(shape);
    EXPECT_NEAR(maxX, 1, 1e-5) << int(shape);
    EXPECT_NEAR(minY, 0, 1e-5) << int(shape);
    EXPECT_NEAR(maxY, 1, 1e-5) << int(shape);
  }
  TdtpPolygonMask star;
  star.Shape = 2;
  star.BuildShape();
  EXPECT_NEAR(star.Contours()[0][0].X, 0.5f, 1e-5);  // the top tip first
  EXPECT_NEAR(star.Contours()[0][0].Y, 0, 1e-5);
  TdtpPolygonMask kept;
  // With style 0 the points added by hand are the shape and BuildShape leaves them. With style 1
  // it drops them, and here nothing takes their place.
  kept.Style = 0;
  kept.AddPoint(0, 0);
  kept.AddPoint(1, 0);
  kept.AddPoint(0, 1);
  kept.BuildShape();
  EXPECT_EQ(kept.Contours()[0].size(), 3u);
  kept.Style = 1;
  kept.BuildShape();
  EXPECT_TRUE(kept.Contours().empty());
}

TEST(MaskEffect, XmlRoundTripAndUnknownClasses) {
  TdtpMaskEffect e;
  auto* f = static_cast<TdtpFeatherMask*>(e.AddMaskOfClass("TdtpFeatherMask", true));
  f->Feather = 0.125f;
  auto* p = static_cast<TdtpPolygonMask*>(e.AddMaskOfClass("TdtpPolygonMask", false));
  // The fields get values of their own so that one lost on the way through the XML shows up.
  p->Shape = 2;
  p->Left = 0.5f;
  p->GlyphFontStyle = 1 | 8;
  p->GlyphText = u"Żółw";
  p->SetFlipAlphaChannel(true);
  auto* b = static_cast<TdtpBitmapMask*>(e.AddMaskOfClass("TdtpBitmapMask", true));
  b->OutsideIsTransparent = true;
  b->Rotation = 3;
  EXPECT_EQ(e.MaskCount(), 3);
  // Three masks have indices 0 to 2, so 3 gives null. Adding null answers -1 and leaves the list
  // as it is.
  EXPECT_EQ(e.GetMasks(3), nullptr);
  EXPECT_EQ(e.AddMask(nullptr), -1);

  auto xml = CreateXmlDocument("effect");
  e.WriteEffectXml(xml->Root());
  const auto masks = xml->Root().NodesByName("Mask");
  ASSERT_EQ(masks.size(), 3u);
  // Index counts from 1 in the XML, while GetMasks counts from 0.
  EXPECT_EQ(masks[2].AttributeByName("Index"), "3");
  EXPECT_TRUE(masks[1].NodeByName("GlyphFontStyle"));
  EXPECT_FALSE(masks[0].NodeByName("GlyphFontStyle"));
  auto copy = CreateEffectOfClass("TdtpMaskEffect");
  copy->ReadEffectXml(xml->Root());
  auto again = CreateXmlDocument("effect");
  copy->WriteEffectXml(again->Root());
  // Comparing the two texts shows that what is written is also read. A field that was never
  // written would go unnoticed, so two values are read directly below.
  EXPECT_EQ(again->WriteToString(), xml->WriteToString());
  auto* read = static_cast<TdtpMaskEffect*>(copy.get());
  EXPECT_EQ(static_cast<TdtpPolygonMask*>(read->GetMasks(1))->GlyphText, u"Żółw");
  EXPECT_FALSE(read->GetMasks(1)->Enabled());

  // An unregistered name or the position base reads as a plain mask whose map stays 0.
  for (const char* name : {"TdtpPositionMask", "TdtpNoSuchMask"}) {
    auto doc = CreateXmlDocument("effect");
    TXmlNode m = doc->Root().NodeNew("Mask");
    m.WriteString("ClassName", name);
    m.WriteBool("Enabled", true);
    TdtpMaskEffect r;
    r.ReadEffectXml(doc->Root());
    ASSERT_EQ(r.MaskCount(), 1);
    // The mask is kept rather than dropped, but under the plain class name, so the name it was
    // read with is gone.
    EXPECT_EQ(r.GetMasks(0)->ClassName(), "TdtpMask") << name;
  }
}

TEST(MaskEffect, DisabledMasksAreSkippedAndMasksActInTurn) {
  TdtpMaskEffect e;
  auto* off = e.AddMaskOfClass("TdtpMask", false);
  // Were this mask applied, the 200 would become 0 and the multiplication after it could not bring
  // it back.
  off->SetOperationValue(3);  // replace by zeros, were it enabled
  auto* half = e.AddMaskOfClass("TdtpMask", true);
  half->SetFlipAlphaChannel(true);  // a map of 255
  half->SetOperationValue(0);
  TByteMap alpha = Filled(4, 4, 200);
  e.CombineMasks(alpha, TRect{0, 0, 4, 4});
  // 200 x 255 / 255 = 200: the enabled mask changes nothing, so any other value would come from
  // the disabled one.
  EXPECT_EQ(alpha.Value(1, 1), 200);
  // Not flipped, so its map is 0. CombineMasks works on the alpha in place and runs the whole list
  // again: 200 stays 200 at the second mask and becomes 0 at this one.
  auto* zero = e.AddMaskOfClass("TdtpMask", true);
  zero->SetOperationValue(0);
  e.CombineMasks(alpha, TRect{0, 0, 4, 4});
  EXPECT_EQ(alpha.Value(1, 1), 0);
}

}  // namespace
}  // namespace orv

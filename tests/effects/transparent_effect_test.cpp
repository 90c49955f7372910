/*
 * Checks the effect that turns pixels near a key colour into transparent white, first on single
 * pixels at the edge of the tolerance, then on random pictures. The result with the fast row path
 * switched off is the reference for the runs with one and eight workers. The settings are then
 * followed through undo and an XML round trip.
 */
#include "effects/transparent_effect.h"

#include <gtest/gtest.h>

#include "effects/effect_registry.h"
#include "engine/io/xml_factory.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/compare.h"
#include "tests/support/effects/effects.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

// The limit is inclusive and holds per channel: against white with tolerance 50, red 205 is 50
// away and goes, while 204 is 51 away and stays. A negative tolerance matches nothing, not even
// the key itself.
TEST(TransparentEffect, KeysOutColoursWithinTheTolerance) {
  struct Case { TColor key; int tolerance; TColor32 pixel; bool removed; } cases[] = {
    {0xFFFFFF, 50, Color32(205, 255, 230), true},
    {0xFFFFFF, 50, Color32(204, 255, 255), false},
    {0x000000, 0, Color32(0, 0, 0), true},
    {0x000000, 0, Color32(0, 0, 1), false},
    {0x0000FF, 10, Color32(250, 5, 10), true},   // the key is a window colour: red low
    {0x0000FF, 10, Color32(10, 5, 250), false},
    {0x000000, 255, Color32(255, 255, 255), true},
    {0x000000, -5, Color32(0, 0, 0), false},
  };
  for (const auto& c : cases) {
    TdtpTransparentEffect e;
    e.SetTransColor(c.key);
    e.SetTolerance(c.tolerance);
    TBitmap32 b(1, 1);
    b.SetPixel(0, 0, c.pixel);
    TDeviceContext d;
    e.Apply(b, d);
    EXPECT_EQ(b.Pixel(0, 0), c.removed ? 0x00FFFFFFu : c.pixel) << c.key << " " << c.tolerance;
  }
}

// With tolerance 255 no channel can be too far from the key, so alpha alone decides: pixels that
// are already transparent keep their hidden colour.
TEST(TransparentEffect, ToleranceFullRemovesEveryVisiblePixelAndWorkersMatchThePlainLoop) {
  TBitmap32 b(300, 200), copy;
  test::FillRandomMixed(b, 4);
  copy.Assign(b);
  TdtpTransparentEffect e;
  e.SetTolerance(255);
  TDeviceContext d;
  e.Apply(b, d);
  for (int64_t i = 0; i < b.PixelCount(); ++i)
    ASSERT_EQ(b.Bits()[i], AlphaComponent(copy.Bits()[i]) ? 0x00FFFFFFu : copy.Bits()[i]);

  e.SetTolerance(60);
  // Red is the low byte, 0xA0 = 160, so with tolerance 60 red passes from 100 to 220. Green passes
  // from 84 to 204 and blue from 68 to 188, which leaves random pixels on both sides of the limit.
  e.SetTransColor(0x8090A0);
  TBitmap32 source(2000, 2000), plain;
  test::FillRandom(source, 7);
  plain.Assign(source);
  {
    // Lasts to the end of the block only, so the runs below use the fast path again.
    TFastPathScope pass(fpEffectRows, false);
    e.Apply(plain, d);
  }
  for (int workers : {1, 8}) {
    TRowWorkerCountScope scope(workers);
    TBitmap32 fast;
    fast.Assign(source);
    e.Apply(fast, d);
    EXPECT_TRUE(test::SamePixels(fast, plain)) << workers;
  }
}

TEST(TransparentEffect, UndoRestoresToleranceAndXmlRoundTrip) {
  test::TEffectDocument d;
  auto* e = d.Add<TdtpTransparentEffect>();
  EXPECT_EQ(e->Tolerance(), 50);
  d.Doc.ClearUndo();
  e->SetTolerance(80);
  e->SetTransColor(0x123456);
  // Two steps, one per setter: the first takes back the colour, the second the tolerance.
  d.Doc.Undo();
  d.Doc.Undo();
  EXPECT_EQ(e->Tolerance(), 50);
  EXPECT_EQ(e->TransColor(), 0);

  e->SetTolerance(12);
  // A system colour must come back as its own code, not as the RGB value it stands for on this
  // machine.
  e->SetTransColor(clBtnFace);
  auto xml = CreateXmlDocument("effect");
  e->WriteEffectXml(xml->Root());
  auto copy = CreateEffectOfClass("TdtpTransparentEffect");
  copy->ReadEffectXml(xml->Root());
  auto* t = dynamic_cast<TdtpTransparentEffect*>(copy.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Tolerance(), 12);
  EXPECT_EQ(t->TransColor(), clBtnFace);
  EXPECT_EQ(t->Category(), "Hidden");
}

}  // namespace
}  // namespace orv

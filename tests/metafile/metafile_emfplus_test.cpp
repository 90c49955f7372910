// EMF+ records drawn in place of their GDI fallback, and the enhanced original a Windows
// metafile carries in its comment escapes.
#include <gtest/gtest.h>

#include <functional>

#include "platform/metafile/metafile_player.h"
#include "tests/metafile/scene.h"
#include "tests/support/metafile_writer.h"

namespace orv {
namespace {

using namespace test;
namespace ep = emfplus;

// The GDI fallback of a translucent fill: the same square, opaque black.
void Fallback(TEmfWriter& w, const TRect& r) {
  w.SelectObject(mf::NULL_PEN);
  w.SelectObject(mf::BLACK_BRUSH);
  w.Polygon({{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}});
}

// A dual file as one producer writes it: header and GetDC; a red GDI bar that draws; a
// black square at alpha 30 as an EMF+ record followed by its opaque fallback; GetDC.
std::vector<uint8_t> Alpha30Beside(bool withEmfPlus, TFloatPoint shift = {0, 0}) {
  TEmfWriter w(PixelFrame(60, 40));
  if (withEmfPlus) w.EmfPlus({ep::Header(true), ep::GetDC()});
  w.SelectObject(mf::NULL_PEN);
  w.CreateBrush(1, mf::BS_SOLID, ColorRef(255, 0, 0));
  w.SelectObject(1);
  w.Rectangle({40, 0, 60, 40});
  const float l = 10 + shift.X, t = 10 + shift.Y;
  if (withEmfPlus) w.EmfPlus({ep::FillPolygon(0x1E000000, {{l, t}, {l + 20, t}, {l + 20, t + 20}, {l, t + 20}})});
  Fallback(w, {10, 10, 30, 30});
  if (withEmfPlus) w.EmfPlus({ep::GetDC()});
  w.SelectObject(1);
  w.Rectangle({0, 35, 60, 40});
  if (withEmfPlus) w.EmfPlus({ep::EndOfFile()});
  return w.Finish();
}

TEST(MetafileEmfPlus, TranslucentFillInPlaceOfItsFallback) {
  const auto plus = Played(Alpha30Beside(true), 60, 40);
  EXPECT_NEAR(int(plus->Pixel(20, 20) >> 24), 30, 1);  // the shadow: black at 12 %
  EXPECT_EQ(Rgb(plus->Pixel(20, 20)), 0u);
  EXPECT_EQ(plus->Pixel(50, 20), 0xFFFF0000u);  // GDI records after GetDC draw
  EXPECT_EQ(plus->Pixel(20, 37), 0xFFFF0000u);
  EXPECT_EQ(plus->Pixel(5, 5), 0u);
  // The caller's brush recolours the fill and keeps its opacity.
  const TMetafileBrush green{TMetafileBrushStyle::Solid, 0xFF00FF00};
  const auto over = Played(Alpha30Beside(true), 60, 40, nullptr, &green);
  EXPECT_NEAR(int(over->Pixel(20, 20) >> 24), 30, 1);
  EXPECT_EQ(Rgb(over->Pixel(20, 20)), 0x00FF00u);
  // Without EMF+ the file plays as ever: the fallback, opaque.
  const auto plain = Played(Alpha30Beside(false), 60, 40);
  EXPECT_EQ(plain->Pixel(20, 20), 0xFF000000u);
  EXPECT_EQ(plain->Pixel(50, 20), 0xFFFF0000u);
  // A producer that leaves its EMF+ figures in its page's coordinates, 4 px off its
  // frame: the fill lands where its fallback was.
  const auto shifted = Played(Alpha30Beside(true, {4, 4}), 60, 40);
  EXPECT_NEAR(int(shifted->Pixel(11, 11) >> 24), 30, 1);
  EXPECT_EQ(shifted->Pixel(32, 32), 0u);
}

// Each fill record with a colour of half alpha, one at a time, its fallback opaque.
TEST(MetafileEmfPlus, FillRecords) {
  const uint32_t blue = 0x800000FF;
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> records;
    TPoint inside, outside;
  } cases[] = {
      {"FillRects", {ep::FillRects(blue, {{10, 10, 30, 30}, {40, 10, 50, 30}})}, {45, 20}, {35, 20}},
      {"FillPolygon", {ep::FillPolygon(blue, {{10, 10}, {50, 10}, {10, 30}})}, {15, 15}, {45, 28}},
      {"FillEllipse", {ep::FillEllipse(blue, {10, 10, 50, 30})}, {30, 20}, {11, 11}},
      {"FillPath", {ep::PathObject(3, {{10, 10}, {50, 10}, {50, 30}}), ep::FillPath(3, blue)}, {45, 15}, {15, 28}},
      // The world transform moves the square 20 px right.
      {"world", {ep::SetWorldTransform({1, 0, 0, 1, 20, 0}), ep::FillRects(blue, {{10, 10, 30, 30}})}, {45, 20}, {15, 20}},
      {"brush object",
       {ep::SolidBrushObject(5, blue), ep::Record(0x400A, 0, {5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 32, 65, 0, 0, 32, 65, 0, 0, 160, 65,
                                                           0, 0, 160, 65})},
       {20, 20},
       {35, 35}},
  };
  for (const Case& c : cases) {
    TEmfWriter w(PixelFrame(60, 40));
    w.EmfPlus({ep::Header(true), ep::GetDC()});
    w.EmfPlus(c.records);
    Fallback(w, {0, 0, 60, 40});  // no figure: measuring it finds no match, nothing moves
    w.EmfPlus({ep::GetDC()});
    const auto b = Played(w.Finish(), 60, 40);
    EXPECT_NEAR(int(b->Pixel(c.inside.X, c.inside.Y) >> 24), 128, 2) << c.name;
    EXPECT_EQ(Rgb(b->Pixel(c.inside.X, c.inside.Y)), 0x0000FFu) << c.name;
    EXPECT_EQ(b->Pixel(c.outside.X, c.outside.Y), 0u) << c.name;  // the fallback stays unseen
  }
}

// What this player cannot draw in EMF+ (here an image) leaves its fallback to draw; a
// damaged EMF+ stream hands the rest of the file to the GDI records.
TEST(MetafileEmfPlus, UndrawableRecordsFallBack) {
  for (bool damaged : {false, true}) {
    TEmfWriter w(PixelFrame(40, 40));
    w.EmfPlus({ep::Header(true), ep::GetDC()});
    std::vector<uint8_t> bad = ep::Record(0x401A, 0, std::vector<uint8_t>(28, 0));
    if (damaged) bad[4] = 0xF0;  // a size past the comment
    w.EmfPlus({bad});
    Fallback(w, {10, 10, 30, 30});
    const auto b = Played(w.Finish(), 40, 40);
    EXPECT_EQ(b->Pixel(20, 20), 0xFF000000u) << damaged;
  }
}

// The WMF's own records draw blue; the EMF inside it draws red.
std::vector<uint8_t> WithEmbedded(const std::function<void(std::vector<std::vector<uint8_t>>&)>& damage) {
  TEmfWriter e(PixelFrame(40, 40));
  e.SelectObject(mf::NULL_PEN);
  e.CreateBrush(1, mf::BS_SOLID, ColorRef(255, 0, 0));
  e.SelectObject(1);
  e.Rectangle({0, 0, 40, 40});
  auto chunks = EmbeddedEmfChunks(e.Finish(), 64);
  damage(chunks);
  TWmfWriter w({0, 0, 40, 40}, 96);
  for (const auto& c : chunks) w.Escape(0x000F, c);
  const uint16_t brush = w.CreateBrush(mf::BS_SOLID, ColorRef(0, 0, 255));
  w.SelectObject(brush);
  w.Rectangle({0, 0, 40, 40});
  return w.Finish();
}

TEST(MetafileEmfPlus, EmbeddedEnhancedMetafile) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::vector<uint8_t>>&)> damage;
    bool embedded;
  } cases[] = {
      {"complete", [](auto&) {}, true},
      {"truncated", [](auto& c) { c.pop_back(); }, false},
      {"wrong checksum", [](auto& c) { c[0][12] ^= 1; }, false},
      {"a chunk's bytes changed", [](auto& c) { c[1].back() ^= 0x40; }, false},
      {"chunks out of order", [](auto& c) { std::swap(c[1], c[2]); }, false},
      {"a wrong whole size", [](auto& c) { for (auto& x : c) x[30] ^= 1; }, false},
  };
  for (const Case& c : cases) {
    const auto bytes = WithEmbedded(c.damage);
    const TMetafile mf = TMetafile::Decode(bytes);
    EXPECT_EQ(mf.Embedded() != nullptr, c.embedded) << c.name;
    bool ok = false;
    const auto b = Played(bytes, 40, 40, nullptr, nullptr, &ok);
    EXPECT_TRUE(ok) << c.name;
    EXPECT_EQ(b->Pixel(20, 20), c.embedded ? 0xFFFF0000u : 0xFF0000FFu) << c.name;
  }
}

}  // namespace
}  // namespace orv

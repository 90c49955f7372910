/*
 * Tests how TdtpFontManager shares fonts by reference, how it writes them to a cache stream and
 * reads them back, and how TdtpFontRenderer measures glyphs and turns them into polygons. The
 * cache tests save one manager and load the bytes into another, or feed it damaged or hand-built
 * bytes. What a manager holds depends on reference counts: loaded fonts start with none, so a
 * plain save or a purge drops them. The rendering tests take a font from a manager, which must
 * outlive the renderer that uses it.
 */
#include "engine/text/font_manager.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/raster/polygon32ex.h"
#include "engine/text/font_renderer.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/rtl/stream.h"
#include "tests/support/files.h"
#include "tests/support/test_fonts.h"
#include "tests/support/work_usage.h"

namespace orv {
namespace {

// A stream that moves one byte per call, as a slow source may.
class TByteByByteStream : public TStream {
public:
  // Gives one byte whatever count asks for, and 0 at the end, so a reader has to loop until it has
  // all it needs.
  int64_t Read(void* buffer, int64_t count) override {
    if (count <= 0 || FPos >= FData.size()) return 0;
    *static_cast<uint8_t*>(buffer) = FData[FPos++];
    return 1;
  }
  // Appends to the end of the data and leaves FPos alone, so writing and reading do not share a
  // position.
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    FData.push_back(*static_cast<const uint8_t*>(buffer));
    return 1;
  }
  // The target is clamped to 0 and the data size, so a seek past either end stops there instead of
  // failing.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? int64_t(FPos) : int64_t(FData.size());
    FPos = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, int64_t(FData.size())));
    return int64_t(FPos);
  }
  std::vector<uint8_t> FData;
  size_t FPos = 0;
};

// Not a pure query: a plain save also drops fonts without references from m, so callers that want
// to keep a font must hold it.
std::string Bytes(TdtpFontManager& m) {
  TMemoryStream s;
  m.SaveFontCache(s);
  s.SetPosition(0);
  const auto b = s.ReadAll();
  return std::string(b.begin(), b.end());
}

class FontCache : public ::testing::Test {
protected:
  void SetUp() override { test::UseTestFonts(); }

  // Two fonts with a few glyphs, one underlined; every font held once.
  void Fill(TdtpFontManager& m) {
    TdtpFont* a = m.AcquireFont("Arial", 0, nullptr);
    TdtpFont* d = m.AcquireFont("DejaVu Sans", fsUnderlineBit, nullptr);
    for (char16_t c : u"Ab lO") a->GetGlyph(c);
    for (char16_t c : u"xyz") d->GetGlyph(c);
  }
};

TEST_F(FontCache, SaveThenLoadGivesTheSameGlyphsWithNoReferences) {
  TdtpFontManager source;
  Fill(source);
  TByteByByteStream stream;
  source.SaveFontCache(stream);
  stream.FPos = 0;
  // Kept for a look, and as a seed of the cache fuzzer.
  test::WriteFile((std::filesystem::path(ORVELLE_TEST_OUTPUT) / "font_cache" / "two_fonts.fnt").string(), stream.FData);
  TdtpFontManager copy;
  copy.LoadFontCache(stream);
  ASSERT_EQ(copy.FontCount(), source.FontCount());
  for (int i = 0; i < copy.FontCount(); ++i) {
    // Fonts and glyphs are compared by index, so the loaded manager must also keep the order of
    // the saved one.
    const TdtpFont* a = source.Fonts(i);
    const TdtpFont* b = copy.Fonts(i);
    EXPECT_EQ(b->Name, a->Name);
    EXPECT_EQ(b->Style, a->Style);
    EXPECT_EQ(b->Ascent, a->Ascent);
    EXPECT_EQ(b->Descent, a->Descent);
    // The font stands on the cached data alone: loading counts as no use of it and opens no system
    // handle.
    EXPECT_EQ(b->RefCount, 0);
    EXPECT_FALSE(b->HasHandle());
    ASSERT_EQ(b->Glyphs.Count(), a->Glyphs.Count());
    for (int j = 0; j < a->Glyphs.Count(); ++j) {
      const TdtpGlyph* ga = a->Glyphs[j];
      const TdtpGlyph* gb = b->Glyphs[j];
      EXPECT_EQ(gb->Character, ga->Character);
      EXPECT_EQ(gb->AdvanceX, ga->AdvanceX);
      EXPECT_EQ(gb->OriginX, ga->OriginX);
      EXPECT_EQ(gb->BlackBoxY, ga->BlackBoxY);
      EXPECT_EQ(gb->Outline, ga->Outline);
    }
  }
  // Nobody holds the fonts read: a second save drops them.
  EXPECT_EQ(Bytes(copy).size(), 9u);
  // The nine bytes are the three letters FNT, two for the version and four for a font count of 0.
  // Saving took the unreferenced fonts out of the manager as well as leaving them out of the
  // stream.
  EXPECT_EQ(copy.FontCount(), 0);
}

TEST_F(FontCache, DamagedStreamsRaiseAndChangeNothing) {
  TdtpFontManager source;
  source.AcquireFont("Arial", 0, nullptr)->GetGlyph(u'o');
  const std::string good = Bytes(source);
  TdtpFontManager target;
  target.AcquireFont("DejaVu Sans", 0, nullptr);
  const std::string before = Bytes(target);  // the held font stays
  // Hands back the text of an EFontError, the one exception caught here; an exception of another
  // type would fail the test.
  auto load = [&](const std::string& bytes) -> std::string {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(0);
    try {
      target.LoadFontCache(s);
    } catch (const EFontError& e) {
      return e.what();
    }
    return "";
  };
  // Tries each proper prefix, from no bytes at all to one byte short. The count must stay at 1, so
  // fonts read before the cut may not be left behind in target.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_EQ(load(good.substr(0, n)), "Font file is corrupt or incorrect") << n;
    ASSERT_EQ(target.FontCount(), 1) << n;
  }
  // Bytes 3 and 4 hold the version with the low byte first, so this turns 256 into 255.
  std::string version = good;
  version[3] = char(255);
  version[4] = 0;
  EXPECT_EQ(load(version), "Font file has unknown version");
  std::string huge = good;
  // Bytes 5 to 8 hold the font count, low byte first, which becomes 0x7FFFFFFF. It is positive, so
  // a test for negative counts would let it through.
  huge[5] = huge[6] = huge[7] = char(0xFF);
  huge[8] = 0x7F;  // two thousand million fonts in a few hundred bytes
  EXPECT_EQ(load(huge), "Font file is corrupt or incorrect");
  // Comparing the saved bytes shows that the held font itself is unchanged, which the count alone
  // would not.
  EXPECT_EQ(Bytes(target), before);
  EXPECT_EQ(load(good), "");
  EXPECT_EQ(target.FontCount(), 2);
}

TEST_F(FontCache, FontsAreSharedAndPurgedByReference) {
  TdtpFontManager m;
  TdtpFont* a = m.AcquireFont("Arial", 0, nullptr);
  EXPECT_EQ(m.AcquireFont("Arial", 0, nullptr), a);
  EXPECT_EQ(a->RefCount, 2);
  EXPECT_EQ(m.AcquireFont("Arial", 0, a), a);  // already that font: no new reference
  EXPECT_EQ(a->RefCount, 2);
  // Passing the old font trades it in: the caller's reference moves to the bold one, and a goes
  // from 2 to 1.
  TdtpFont* b = m.AcquireFont("Arial", fsBoldBit, a);
  EXPECT_NE(b, a);
  EXPECT_EQ(a->RefCount, 1);
  EXPECT_EQ(m.AcquireFont("", 0, b), nullptr);
  // Takes the last reference of the plain Arial, so the purge removes it, while the bold one is
  // still held from its own AcquireFont.
  m.ReleaseFont("Arial", 0);
  m.PurgeUnused();
  ASSERT_EQ(m.FontCount(), 1);
  EXPECT_EQ(m.Fonts(0), b);
}

TEST_F(FontCache, FontsWithoutGlyphsReadBackToTheLastByte) {
  TdtpFontManager source;  // short names: each font smaller than a glyph would be
  // A font with a one-letter name and no glyphs takes 4 + 1 + 1 + 12 + 4 = 22 bytes, less than the
  // 27 of a glyph without outline. A check of counts against the bytes left must not ask for more
  // than that.
  for (const char* name : {"A", "B", "C"}) source.AcquireFont(name, 0, nullptr);
  const std::string bytes = Bytes(source);
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
  TdtpFontManager copy;
  copy.LoadFontCache(s);
  EXPECT_EQ(copy.FontCount(), 3);
}

TEST_F(FontCache, KeptCachedFontsSurviveAPurgeUntilReleased) {
  TdtpFontManager source;
  source.AcquireFont("Arial", 0, nullptr)->GetGlyph(u'A');
  TMemoryStream s;
  source.SaveFontCache(s);
  s.SetPosition(0);
  TdtpFontManager m;
  m.LoadFontCache(s);
  TMemoryStream again;
  // The loaded font has no references, so a plain save would drop it and write the nine header
  // bytes alone. Passing true keeps it in the manager and in the stream.
  m.SaveFontCache(again, true);
  EXPECT_EQ(m.FontCount(), 1);
  EXPECT_GT(again.Size(), 9);
}

// Takes over the fixture for its SetUp, so these tests run with the same test fonts.
class GlyphRendering : public FontCache {};

TEST_F(GlyphRendering, InkExtentsMeasureFromInkToInk) {
  TdtpFontManager m;
  TdtpFont* font = m.AcquireFont("DejaVu Sans", 0, nullptr);
  TdtpFontRenderer r(font);
  r.Size = 1000;  // one output unit per font unit
  double w, h;
  const TdtpGlyph* l = font->GetGlyph(u'l');
  r.MeasureString(u"l", w, h);
  EXPECT_EQ(w, l->AdvanceX);
  r.InkExtents = true;
  r.MeasureString(u"l", w, h);
  // With InkExtents the last character counts up to the right edge of its ink instead of its full
  // advance; the height still comes from the font.
  EXPECT_EQ(w, l->OriginX + l->BlackBoxX);
  EXPECT_EQ(h, font->Ascent + font->Descent);
  // The spacing is a fraction of Size: 0.1 of 1000 adds 100 units after the first l, while the
  // second still ends at its ink.
  r.CharacterSpacing = 0.1;
  r.MeasureString(u"ll", w, h);
  EXPECT_EQ(w, l->AdvanceX + 100 + l->OriginX + l->BlackBoxX);
  std::vector<double> pos;
  // Two characters give three positions, the last being the end of the text. It has the full
  // advance and spacing, whatever InkExtents says.
  r.GetCharPositions(u"ll", pos);
  EXPECT_EQ(pos, (std::vector<double>{0, l->AdvanceX + 100.0, 2 * (l->AdvanceX + 100.0)}));
}

TEST_F(GlyphRendering, UnderlineAndStrikeOutAddABarPerCharacter) {
  TdtpFontManager m;
  struct Case { uint8_t style; int extra; } cases[] = {{0, 0}, {fsUnderlineBit, 1}, {fsUnderlineBit | fsStrikeOutBit, 2}};
  for (const auto& c : cases) {
    TdtpFont* font = m.AcquireFont("Arial", c.style, nullptr);
    TdtpFontRenderer r(font);
    r.Size = 10;
    TdtpGlyphPlacementList placements;
    r.Placements = &placements;
    TArrayOfArrayOfFixedPoint polygon;
    r.RenderTextToPolygon(u"oi ", polygon, 0, 10, 1);
    // o 2, i 2 (stem and dot), space none.
    EXPECT_EQ(polygon.size(), size_t(4 + 3 * c.extra)) << int(c.style);
    ASSERT_EQ(placements.size(), 3u);
    // The i follows the two contours of the o and its bars, so it starts at 2, 3 or 4. The space
    // has no ink and owns just its bars. In all there are 4, 7 or 10 contours.
    EXPECT_EQ(placements[1].FirstContour, 2 + c.extra);
    EXPECT_EQ(placements[2].ContourCount, c.extra);
  }
}

TEST_F(GlyphRendering, SubdivisionBoundsSegmentLengthAndWildValuesSaturate) {
  TdtpFontManager m;
  TdtpFont* font = m.AcquireFont("Arial", 0, nullptr);
  TdtpFontRenderer r(font);
  r.Size = 100;
  r.MaxSegment = 1;
  TArrayOfArrayOfFixedPoint polygon;
  r.RenderTextToPolygon(u"I", polygon, 0, 100, 1);
  ASSERT_EQ(polygon.size(), 1u);
  // Coordinates are 16.16 fixed point, so 65536 is one unit and the limit leaves half a unit of
  // slack over MaxSegment. The closing edge from the last point to the first is not measured.
  for (size_t i = 0; i + 1 < polygon[0].size(); ++i) {
    const double dx = polygon[0][i + 1].X - polygon[0][i].X, dy = polygon[0][i + 1].Y - polygon[0][i].Y;
    EXPECT_LE(std::hypot(dx, dy), 1.5 * 65536);
  }
  // Converting a double outside the range of int32_t by a plain cast is undefined in C++, so the
  // limits and NaN need their own results.
  EXPECT_EQ(FixedFromDouble(1e30), INT32_MAX);
  EXPECT_EQ(FixedFromDouble(-1e30), INT32_MIN);
  EXPECT_EQ(FixedFromDouble(std::nan("")), 0);
  // Rendering appends to the polygon, so without this the loop at the end would look at the
  // contour of the first call.
  polygon.clear();
  r.MaxSegment = 1e-30;  // no subdivision at all rather than billions of points
  r.RenderTextToPolygon(u"I", polygon, 1e30, 0, 1);
  for (const auto& p : polygon[0]) EXPECT_EQ(p.X, INT32_MAX);
}

// Outlined text as a text shape draws it, the glyphs filled over their mitred outline:
// the filler's bins (twin edges of the outline left out, rows shared out to the row
// workers) against its plain sweep, byte for byte, whole and clipped through glyphs.
TEST_F(GlyphRendering, OutlinedTextFillsInBinsAsInThePlainSweep) {
  TdtpFontManager m;
  TdtpFont* font = m.AcquireFont("DejaVu Sans", 0, nullptr);
  TdtpFontRenderer r(font);
  r.Size = 4;
  const double dpm = 600 / 25.4;
  TArrayOfArrayOfFixedPoint polygon;
  // The lines add up in one polygon, since each call appends its contours to those already there.
  for (int line = 0; line < 12; ++line)
    r.RenderTextToPolygon(u"The quick brown fox, 0123 & Q@%!", polygon, 3, 8 + line * 4.8, dpm);
  TPolygon32Ex draw;
  draw.SetFillMode(pfWinding);
  for (size_t i = 0; i < polygon.size(); ++i) {
    // Separates the contours; without it the points of one glyph would run on into the next.
    if (i) draw.NewLine();
    draw.AddPoints(polygon[i].data(), int32_t(polygon[i].size()));
  }
  for (bool clipped : {false, true}) {
    // The two scope objects hold the path and the worker count while this one picture is drawn.
    // Each call starts from a fresh white bitmap, so the results can be compared whole.
    auto paint = [&](bool bins, int workers) {
      const TFastPathScope path(fpFillBins, bins);
      const TRowWorkerCountScope scope(workers);
      TBitmap32 b(1300, 1400);
      b.Clear(clWhite32);
      if (clipped) b.SetClipRect({217, 301, 1111, 1290});
      // One colour has alpha 0xC0 and blends with what lies below, so a pixel covered twice or in
      // another order would show. The pen is 0.15 mm, about 3.5 pixels.
      draw.Draw(b, 0xFF0000FF, 0xC0202020, float(0.15 * dpm), true, true, true);
      return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
    };
    const std::vector<TColor32> plain = paint(false, 1);
    EXPECT_EQ(paint(true, 1), plain) << clipped;
    EXPECT_EQ(paint(true, 4), plain) << clipped;
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A cache of one "Arial" font whose glyphs are given as (character, points in one contour).
std::vector<uint8_t> CacheOf(const std::vector<std::pair<char16_t, int>>& glyphs) {
  std::vector<uint8_t> out{'F', 'N', 'T', 0, 1};  // version 256, little-endian
  // Writes the low byte first. The cast to unsigned keeps the shift well defined for negative
  // values too.
  auto i32 = [&](int32_t v) { for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(v) >> (8 * k))); };
  i32(1);
  i32(5);
  for (char c : std::string("Arial")) out.push_back(uint8_t(c));
  out.push_back(0);
  for (int32_t v : {905, 212, 0}) i32(v);
  i32(int32_t(glyphs.size()));
  for (const auto& [character, points] : glyphs) {
    out.push_back(uint8_t(character));
    out.push_back(uint8_t(character >> 8));
    for (int32_t v : {500, 0, 10, 700, 480, 700}) i32(v);
    // This byte tells whether an outline follows. Without one the glyph ends here, after 2 + 24 +
    // 1 = 27 bytes.
    out.push_back(points > 0 ? 1 : 0);
    if (points == 0) continue;
    i32(1);
    i32(points);
    for (int p = 0; p < points; ++p) {
      // Points run in rows of 500, so point 1234 lies at (234, 2). Laid out in a single row,
      // 250000 points times 65536 would overflow an int.
      i32(p % 500 * 65536);
      i32(p / 500 * 65536);
    }
  }
  return out;
}

TEST_F(FontCache, AStoredGlyphOfTooManyPointsIsDroppedAndMadeAgain) {
  TdtpFontManager m;
  TMemoryStream s(CacheOf({{u'A', 250000}, {u'B', 12}}));
  m.LoadFontCache(s);
  ASSERT_EQ(m.FontCount(), 1);
  TdtpFont* font = m.Fonts(0);
  EXPECT_EQ(font->Glyphs.FindCharacter(u'A'), nullptr);
  ASSERT_NE(font->Glyphs.FindCharacter(u'B'), nullptr);
  EXPECT_EQ(font->Glyphs.FindCharacter(u'B')->Outline[0].size(), 12u);
  // Asked for, the dropped one comes from the system's face, as a missing one does.
  const TdtpGlyph* a = font->GetGlyph(u'A');
  // The stored contour had 250000 points, so fewer than 1000 shows that the glyph was really made
  // anew.
  EXPECT_GT(a->Outline.size(), 0u);
  EXPECT_LT(a->Outline[0].size(), 1000u);
}

TEST_F(FontCache, ACacheInDescendingOrderReadsInLinearTime) {
  std::vector<std::pair<char16_t, int>> glyphs;
  // Descending order is the worst case for a sorted array filled one by one: each glyph goes in at
  // the front, some two thousand million moves for 65536 glyphs.
  for (int c = 65535; c >= 0; --c) glyphs.emplace_back(char16_t(c), 0);
  glyphs.emplace_back(u'x', 3);  // a repeated character: the later one stands
  const std::vector<uint8_t> bytes = CacheOf(glyphs);
  const TWorkUsage usage = MeasureWork([&] {
    TdtpFontManager m;
    TMemoryStream s(bytes);
    m.LoadFontCache(s);
    const TdtpGlyphList& list = m.Fonts(0)->Glyphs;
    // There are 65537 records but 65536 distinct characters, so the repeated x must replace the
    // earlier one. Failures in here are raised as exceptions and reach the test through usage.
    if (list.Count() != 65536) throw Exception("glyphs " + std::to_string(list.Count()));
    for (int i = 1; i < list.Count(); ++i)
      if (list[i - 1]->Character >= list[i]->Character) throw Exception("not in order");
    if (list.FindCharacter(u'x')->Outline.size() != 1) throw Exception("the earlier x stood");
  });
  ASSERT_TRUE(usage.Finished) << usage.Failure;
  // Sanitizers slow the code down, so the time limit holds for plain builds alone.
  if (!UnderSanitizer()) {
    EXPECT_LT(usage.Seconds, 2.0) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace orv

#include "engine/text/font_manager.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/text/font_renderer.h"
#include "platform/rtl/stream.h"
#include "tests/support/files.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

// A stream that moves one byte per call, as a slow source may.
class TByteByByteStream : public TStream {
public:
  int64_t Read(void* buffer, int64_t count) override {
    if (count <= 0 || FPos >= FData.size()) return 0;
    *static_cast<uint8_t*>(buffer) = FData[FPos++];
    return 1;
  }
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    FData.push_back(*static_cast<const uint8_t*>(buffer));
    return 1;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? int64_t(FPos) : int64_t(FData.size());
    FPos = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, int64_t(FData.size())));
    return int64_t(FPos);
  }
  std::vector<uint8_t> FData;
  size_t FPos = 0;
};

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
    const TdtpFont* a = source.Fonts(i);
    const TdtpFont* b = copy.Fonts(i);
    EXPECT_EQ(b->Name, a->Name);
    EXPECT_EQ(b->Style, a->Style);
    EXPECT_EQ(b->Ascent, a->Ascent);
    EXPECT_EQ(b->Descent, a->Descent);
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
  EXPECT_EQ(copy.FontCount(), 0);
}

TEST_F(FontCache, DamagedStreamsRaiseAndChangeNothing) {
  TdtpFontManager source;
  source.AcquireFont("Arial", 0, nullptr)->GetGlyph(u'o');
  const std::string good = Bytes(source);
  TdtpFontManager target;
  target.AcquireFont("DejaVu Sans", 0, nullptr);
  const std::string before = Bytes(target);  // the held font stays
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
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_EQ(load(good.substr(0, n)), "Font file is corrupt or incorrect") << n;
    ASSERT_EQ(target.FontCount(), 1) << n;
  }
  std::string version = good;
  version[3] = char(255);
  version[4] = 0;
  EXPECT_EQ(load(version), "Font file has unknown version");
  std::string huge = good;
  huge[5] = huge[6] = huge[7] = char(0xFF);
  huge[8] = 0x7F;  // two thousand million fonts in a few hundred bytes
  EXPECT_EQ(load(huge), "Font file is corrupt or incorrect");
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
  TdtpFont* b = m.AcquireFont("Arial", fsBoldBit, a);
  EXPECT_NE(b, a);
  EXPECT_EQ(a->RefCount, 1);
  EXPECT_EQ(m.AcquireFont("", 0, b), nullptr);
  m.ReleaseFont("Arial", 0);
  m.PurgeUnused();
  ASSERT_EQ(m.FontCount(), 1);
  EXPECT_EQ(m.Fonts(0), b);
}

TEST_F(FontCache, FontsWithoutGlyphsReadBackToTheLastByte) {
  TdtpFontManager source;  // short names: each font smaller than a glyph would be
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
  m.SaveFontCache(again, true);
  EXPECT_EQ(m.FontCount(), 1);
  EXPECT_GT(again.Size(), 9);
}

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
  EXPECT_EQ(w, l->OriginX + l->BlackBoxX);
  EXPECT_EQ(h, font->Ascent + font->Descent);
  r.CharacterSpacing = 0.1;
  r.MeasureString(u"ll", w, h);
  EXPECT_EQ(w, l->AdvanceX + 100 + l->OriginX + l->BlackBoxX);
  std::vector<double> pos;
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
  for (size_t i = 0; i + 1 < polygon[0].size(); ++i) {
    const double dx = polygon[0][i + 1].X - polygon[0][i].X, dy = polygon[0][i + 1].Y - polygon[0][i].Y;
    EXPECT_LE(std::hypot(dx, dy), 1.5 * 65536);
  }
  EXPECT_EQ(FixedFromDouble(1e30), INT32_MAX);
  EXPECT_EQ(FixedFromDouble(-1e30), INT32_MIN);
  EXPECT_EQ(FixedFromDouble(std::nan("")), 0);
  polygon.clear();
  r.MaxSegment = 1e-30;  // no subdivision at all rather than billions of points
  r.RenderTextToPolygon(u"I", polygon, 1e30, 0, 1);
  for (const auto& p : polygon[0]) EXPECT_EQ(p.X, INT32_MAX);
}

}  // namespace
}  // namespace orv

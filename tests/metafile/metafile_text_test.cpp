// Text: strings held to their clip rectangle, underlined and struck out by their font,
// the short text record and text by glyph numbers; written by our writers and again
// through libuemf.
#include <gtest/gtest.h>

#include <functional>

#include "platform/metafile/metafile_player.h"
#include "platform/text/glyph_outline.h"
#include "tests/metafile/scene.h"
#include "tests/support/compare.h"
#include "tests/support/golden.h"
#include "tests/support/metafile_writer.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

using namespace test;

// Whether any pixel of the column x between rows top and bottom (excluded) has ink.
bool InkInColumn(const TBitmap32& b, int x, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    if (b.Pixel(x, y) >> 24) return true;
  return false;
}
bool InkInColumns(const TBitmap32& b, int left, int right, int top, int bottom) {
  for (int x = left; x < right; ++x)
    if (InkInColumn(b, x, top, bottom)) return true;
  return false;
}

// Draws text in a font of the given height and flags by any of the four writers, its
// characters 30 units apart; the enhanced format's fonts go in slot 1.
template <class W>
std::vector<uint8_t> TextScene(W&& w, TPoint ref, const std::string& text, uint32_t align, uint32_t options,
                               const TRect& clip, bool underline, bool strikeOut) {
  if constexpr (kWmfWriter<W>) {
    w.SelectObject(w.CreateFont(-40, "Liberation Sans", int16_t(mf::FW_NORMAL), false, 0, underline, strikeOut));
    w.SetTextAlign(uint16_t(align));
    w.ExtTextOut(ref, text, uint16_t(options), clip, std::vector<int16_t>(text.size(), 30));
  } else {
    w.CreateFont(1, -40, u"Liberation Sans", mf::FW_NORMAL, false, 0, 0, underline, strikeOut);
    w.SelectObject(1);
    w.SetTextAlign(align);
    w.ExtTextOutW(ref, std::u16string(text.begin(), text.end()), options, clip, std::vector<int32_t>(text.size(), 30));
  }
  return w.Finish();
}

// The scene built by each writer (build takes the writer), played, and checked.
template <class TBuild, class TCheck>
void ForEachWriter(int w, int h, TBuild&& build, TCheck&& check, int writers = 4) {
  const char* names[] = {"EMF", "EMF, libuemf", "WMF", "WMF, libuemf"};
  for (int writer = 0; writer < writers; ++writer) {
    SCOPED_TRACE(names[writer]);
    std::vector<uint8_t> bytes;
    switch (writer) {
      case 0: bytes = build(TEmfWriter(PixelFrame(w, h))); break;
      case 1: bytes = build(TUemfEmfWriter(PixelFrame(w, h))); break;
      case 2: bytes = build(TWmfWriter({0, 0, w, h}, 96)); break;
      default: bytes = build(TUemfWmfWriter({0, 0, w, h}, 96)); break;
    }
    bool ok = false;
    const auto b = Played(bytes, w, h, nullptr, nullptr, &ok);
    EXPECT_TRUE(ok);
    check(*b);
  }
}

// ETO_CLIPPED holds the glyphs to the record's rectangle; without it they run past.
// ETO_OPAQUE fills the rectangle with the background colour, clipped or not. (libuemf
// writes the older format's rectangle last value first, which no other writer does: it
// is left out here.)
TEST(MetafileText, ClippedToItsRectangle) {
  UseTestFonts();
  struct Case {
    const char* name;
    uint32_t options;
    bool inkPastClip, filled;
  } cases[] = {
      {"clipped", mf::ETO_CLIPPED, false, false},
      {"not clipped", 0, true, false},
      {"clipped and opaque", mf::ETO_CLIPPED | mf::ETO_OPAQUE, false, true},
  };
  const TRect clip{40, 10, 100, 60};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForEachWriter(
        140, 70,
        [&](auto&& w) { return TextScene(w, {10, 50}, "HHHH", mf::TA_BASELINE, c.options, clip, false, false); },
        [&](const TBitmap32& b) {
          EXPECT_TRUE(InkInColumns(b, 45, 95, 20, 50));                 // the glyphs within the rectangle
          EXPECT_EQ(InkInColumns(b, 10, 38, 20, 50), c.inkPastClip);    // the first H, left of it
          EXPECT_EQ(InkInColumns(b, 101, 130, 20, 50), c.inkPastClip);  // the fourth, right of it
          // Above the glyphs inside the rectangle: the background colour or nothing.
          EXPECT_EQ(b.Pixel(70, 15), c.filled ? 0xFFFFFFFFu : 0u);
        },
        3);
  }
}

// A font's underline runs below the baseline and its strike-out above it, across the
// whole advance of the string, the gap of a space included.
TEST(MetafileText, UnderlineAndStrikeOut) {
  UseTestFonts();
  struct Case {
    const char* name;
    bool underline, strikeOut;
  } cases[] = {
      {"plain", false, false},
      {"underlined", true, false},
      {"struck out", false, true},
      {"both", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForEachWriter(
        110, 70,
        [&](auto&& w) {
          return TextScene(w, {10, 50}, "H H", mf::TA_BASELINE, 0, {0, 0, -1, -1}, c.underline, c.strikeOut);
        },
        [&](const TBitmap32& b) {
          // The space's column, 45 units past the reference point: the bars alone.
          EXPECT_EQ(InkInColumn(b, 55, 51, 62), c.underline);
          EXPECT_EQ(InkInColumn(b, 55, 30, 50), c.strikeOut);
          EXPECT_FALSE(InkInColumn(b, 55, 0, 28));
        });
  }
}

// The short text record, and text given as the face's glyph numbers, draw as the
// characters of the long one do (numbers read as characters would draw other letters).
TEST(MetafileText, ShortRecordAndGlyphNumbersAsCharacters) {
  UseTestFonts();
  const auto face = TOutlineFace::Open("Liberation Sans", false, false);
  ASSERT_TRUE(face);
  const std::u16string numbers{char16_t(face->GlyphNumber(u'A')), char16_t(face->GlyphNumber(u'b'))};
  ASSERT_NE(numbers, u"Ab");
  const std::function<void(TEmfWriter&)> ways[] = {
      [](TEmfWriter& w) { w.ExtTextOutW({10, 10}, u"Ab"); },
      [](TEmfWriter& w) { w.SmallTextOut({10, 10}, "Ab"); },
      [&](TEmfWriter& w) { w.ExtTextOutW({10, 10}, numbers, mf::ETO_GLYPH_INDEX); },
  };
  std::unique_ptr<TBitmap32> played[3];
  for (int i = 0; i < 3; ++i) {
    TEmfWriter w(PixelFrame(100, 60));
    w.CreateFont(1, -40, u"Liberation Sans");
    w.SelectObject(1);
    ways[i](w);
    played[i] = Played(w.Finish(), 100, 60);
  }
  EXPECT_TRUE(InkInColumns(*played[0], 10, 80, 10, 50));
  for (int i = 1; i < 3; ++i)
    EXPECT_TRUE(SamePixels(*played[i], *played[0])) << "way " << i << "\n" << PixelDifference(*played[i], *played[0]);
}

// The text records at a size a person can look at: a line clipped on an opaque box, an
// underlined and a struck-out line.
TEST(MetafileTextGoldens, ClippedUnderlinedStruckOut) {
  UseTestFonts();
  TEmfWriter w(PixelFrame(200, 120));
  w.SetTextAlign(mf::TA_BASELINE);
  w.SetBkColor(RefOf(0xF0E0A0));
  w.SetTextColor(RefOf(0x203060));
  w.CreateFont(1, -28, u"Liberation Sans", mf::FW_BOLD);
  w.SelectObject(1);
  w.ExtTextOutW({8, 34}, u"Clipped text", mf::ETO_CLIPPED | mf::ETO_OPAQUE, {20, 8, 130, 42});
  w.CreateFont(2, -24, u"Liberation Serif", mf::FW_NORMAL, false, 0, 0, true, false);
  w.SelectObject(2);
  w.ExtTextOutW({8, 72}, u"Underlined words");
  w.CreateFont(3, -24, u"Liberation Sans", mf::FW_NORMAL, true, 0, 0, false, true);
  w.SelectObject(3);
  w.ExtTextOutW({8, 106}, u"Struck out, italic");
  const auto b = Played(w.Finish(), 400, 240);
  const TGoldenResult r = CompareWithGolden(*b, "metafile/text_lines", 8);
  EXPECT_TRUE(r.Matches) << r.Message;
}

}  // namespace
}  // namespace orv

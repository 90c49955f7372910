// The raster text kinds in the test fonts: the font colour with coverage as alpha, the
// "W" that narrow texts measure as, the memo's lines, the fitting of each line to its
// box at the paint resolution, the offset of centred text, the polygon memo's line
// distance, and golden pictures of memos and an Arabic line.
#include "shapes/text_shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/document.h"
#include "engine/io/xml_factory.h"
#include "engine/raster/graphics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/system_text.h"
#include "platform/xml/xml.h"
#include "shapes/outline_text.h"
#include "shapes/shape_kinds.h"
#include "tests/support/golden.h"
#include "tests/support/test_fonts.h"
#include "tests/support/work_usage.h"

namespace orv {
namespace {

template <class T> T* AddText(TdtpDocument& doc, const std::u16string& text, const std::string& face = "Arial", float height = 5) {
  auto created = std::make_unique<T>();
  T* shape = created.get();
  doc.ShapeAdd(std::move(created));
  shape->SetFontName(face);
  shape->SetFontHeight(height);
  shape->SetText(text);
  return shape;
}

// The shape's own drawing into a bitmap of its box at dpm.
void PaintAt(TdtpTextShape& shape, double dpm, TBitmap32& bitmap) {
  bitmap.SetSize(int32_t(std::lround(shape.DocWidth() * dpm)), int32_t(std::lround(shape.DocHeight() * dpm)));
  TdtpTransform m;
  m.Scale(dpm, dpm);
  TDeviceContext device;
  device.PaintTransform = m;
  device.Dpm = device.OutputDpm = static_cast<float>(dpm);
  shape.Paint(bitmap, device);
}

// The first column holding a pixel of some coverage; -1 for none.
int32_t FirstInkedColumn(const TBitmap32& b) {
  for (int32_t x = 0; x < b.Width(); ++x)
    for (int32_t y = 0; y < b.Height(); ++y)
      if (AlphaComponent(b.Pixel(x, y)) > 0) return x;
  return -1;
}

class RasterText : public ::testing::Test {
protected:
  void SetUp() override {
    test::UseTestFonts();
    if (!InstallSystemTextRenderer()) GTEST_SKIP() << "no font";
    RegisterShapeKinds();
  }
  void TearDown() override { SetTextRenderer(nullptr); }
  TdtpDocument doc;
};

TEST_F(RasterText, HiIsTheFontColourWithCoverageAsAlpha) {
  auto* text = AddText<TdtpTextShape>(doc, u"Hi", "Arial", 8);
  text->SetFontColor(0x2080F0);
  TBitmap32 b;
  PaintAt(*text, 11.81, b);
  const TColor32 rgb = WinColorToColor32(0x2080F0) & 0x00FFFFFF;
  int clear = 0, partial = 0, full = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TColor32 p = b.Pixel(x, y);
      ASSERT_EQ(p & 0x00FFFFFF, rgb) << x << "," << y;
      const uint8_t a = AlphaComponent(p);
      (a == 0 ? clear : a == 255 ? full : partial)++;
    }
  EXPECT_GT(full, 50);   // the stems of H and i
  EXPECT_GT(partial, 5);  // anti-aliased edges
  EXPECT_GT(clear, full);
}

TEST_F(RasterText, EmptyAndNarrowTextsMeasureAsW) {
  auto* text = AddText<TdtpTextShape>(doc, u"iWWi");
  text->PrepareFont();
  float h[4], w[4];
  text->MeasureText(1, 0, h[0], w[0]);  // nothing
  text->MeasureText(1, 1, h[1], w[1]);  // "i"
  text->MeasureText(2, 1, h[2], w[2]);  // "W"
  text->MeasureText(2, 2, h[3], w[3]);  // "WW"
  EXPECT_GT(w[2], 0);
  for (int i : {0, 1}) {
    EXPECT_EQ(w[i], w[2]) << i;
    EXPECT_EQ(h[i], h[2]) << i;
  }
  EXPECT_GT(w[3], w[2] * 1.5f);
  // An empty single-line text keeps a box of one "W".
  text->SetText(u"");
  EXPECT_FLOAT_EQ(text->DocWidth(), w[2]);
}

TEST_F(RasterText, TheMemosLinesMirrorItsText) {
  auto* memo = AddText<TdtpMemoShape>(doc, u"");
  memo->Lines().Add(u"one");
  memo->Lines().Add(u"two");
  EXPECT_EQ(memo->Text(), u"one\r\ntwo\r\n");
  ASSERT_EQ(memo->SpanCount(), 3);  // a text set through the lines ends with a break
  EXPECT_EQ(memo->GetSpans(2)->CharCount, 0);
  EXPECT_EQ(memo->GetSpans(2)->CharPos, 11);

  memo->SetText(u"a\rb\nc\r\nd");
  ASSERT_EQ(memo->Lines().Count(), 4);
  EXPECT_EQ(memo->Lines()[3], u"d");
  EXPECT_EQ(memo->SpanCount(), 4);

  auto xml = CreateXmlDocument("Shape");
  memo->WriteShapeXml(xml->Root());
  TdtpMemoShape read;
  read.ReadShapeXml(xml->Root());
  EXPECT_EQ(read.Text(), memo->Text());
  EXPECT_EQ(read.Lines().Count(), 4);
  // Undoing the change made through the lines gives the lines back too.
  memo->Lines().SetStrings(0, u"A");
  EXPECT_EQ(memo->Text(), u"A\r\nb\r\nc\r\nd\r\n");
  doc.Undo();
  EXPECT_EQ(memo->Text(), u"a\rb\nc\r\nd");
  EXPECT_EQ(memo->Lines()[0], u"a");
}

TEST_F(RasterText, ALineKeepsAFontThatFillsItsBoxAndShrinksOneTooSmall) {
  auto* text = AddText<TdtpTextShape>(doc, u"Fitting a line into its box", "Arial", 4);
  const TdtpTextSpan& span = *text->GetSpans(0);
  TBitmap32 eight(8, 8);
  TCanvas canvas(eight);
  const std::u16string line = span.Text();
  // The walk of one pixel at a time, the reference the fitting must land on.
  auto walk = [&](TdtpTextSpan box, float s, int32_t start) {
    canvas.Font().SetHeight(start);
    const double bw = double(std::llround(double(box.Width) * s)), bh = double(std::llround(double(box.Height) * s));
    TSize e = canvas.TextExtent(line);
    int32_t h = std::abs(start);
    const int32_t sign = start < 0 ? -1 : 1;
    if (e.cx > bw || e.cy > bh) {
      while (h > 1 && (e.cx > bw || e.cy > bh)) {
        canvas.Font().SetHeight(sign * --h);
        e = canvas.TextExtent(line);
      }
    } else if (e.cx < bw && e.cy < bh) {
      while (bw > e.cx && bh > e.cy) {
        canvas.Font().SetHeight(sign * ++h);
        e = canvas.TextExtent(line);
      }
      --h;
    }
    return sign * h;
  };
  canvas.Font().SetName("Arial");
  const float s = static_cast<float>(TdtpTextShape::MeasureDpm);
  const int32_t measured = -int32_t(std::nearbyint(4 * s));
  struct Case { float WidthFactor, HeightFactor, Dpm; int32_t Start; } cases[] = {
    {1, 1, s, measured},          // measured at this scale: it fills its box and stays
    {0.97f, 1, s, measured},      // a little too narrow: a pixel or two smaller
    {0.4f, 1, s, measured},       // far too narrow: many pixels smaller
    {0.001f, 1, s, measured},     // no room at all: down to one pixel
    {1, 0.5f, s, measured},       // too low
    {2.5f, 2.5f, s, measured},    // room on both sides: larger until it fills, then one back
    {1, 1, 23.62f, 47},           // a cell height at twice the resolution, growing
  };
  for (const auto& c : cases) {
    TdtpTextSpan box = span;
    box.Width *= c.WidthFactor;
    box.Height *= c.HeightFactor;
    const int32_t expected = walk(box, c.Dpm, c.Start);
    canvas.Font().SetHeight(c.Start);
    text->FitFontToBox(canvas, line, c.Dpm, box);
    EXPECT_EQ(canvas.Font().Height(), expected) << c.WidthFactor << " x " << c.HeightFactor << " at " << c.Dpm;
    if (c.WidthFactor == 1 && c.HeightFactor == 1 && c.Dpm == s) {
      EXPECT_EQ(canvas.Font().Height(), measured);
    }
  }
}

TEST_F(RasterText, CentredTextMovesCaretsAndGlyphsByHalfTheSlack) {
  // An "i" gets the box of a "W": the slack is the difference.
  auto* left = AddText<TdtpTextShape>(doc, u"i", "Arial", 6);
  auto* centred = AddText<TdtpTextShape>(doc, u"i", "Arial", 6);
  centred->SetAlignment(2);
  const float s = static_cast<float>(TdtpTextShape::MeasureDpm);
  TBitmap32 eight(8, 8);
  TCanvas canvas(eight);
  canvas.Font().SetName("Arial");
  canvas.Font().SetHeight(-int32_t(std::nearbyint(6 * s)));
  const double slack = (canvas.TextExtent(u"W").cx - canvas.TextExtent(u"i").cx) / s;
  ASSERT_GT(slack, 1);

  left->PrepareFontAtScale(s);
  const std::vector<float> l = left->MeasureSpanChars(*left->GetSpans(0), s);
  centred->PrepareFontAtScale(s);
  const std::vector<float> c = centred->MeasureSpanChars(*centred->GetSpans(0), s);
  ASSERT_EQ(l.size(), 2u);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_FLOAT_EQ(l[0], 0);
  EXPECT_NEAR(c[0], slack / 2, 1e-4);
  EXPECT_NEAR(c[1] - c[0], l[1] - l[0], 1e-4);

  TBitmap32 a, b;
  PaintAt(*left, 11.81, a);
  PaintAt(*centred, 11.81, b);
  ASSERT_GE(FirstInkedColumn(a), 0);
  EXPECT_NEAR(FirstInkedColumn(b) - FirstInkedColumn(a), slack / 2 * 11.81, 1.5);
}

TEST_F(RasterText, APolygonMemoAppliesItsLineHeightFromTheSecondLine) {
  auto* memo = AddText<TdtpPolygonMemo>(doc, u"one", "Arial", 10);
  memo->SetLineHeight(2);
  ASSERT_NE(memo->Font(), nullptr);
  const float line = static_cast<float>(memo->Font()->GetLineHeight(10));
  EXPECT_FLOAT_EQ(memo->GetLineHeight(), line);
  memo->SetText(u"one\r\ntwo");
  EXPECT_FLOAT_EQ(memo->GetLineHeight(), 2 * line);
  EXPECT_FLOAT_EQ(memo->GetSpans(1)->Top - memo->GetSpans(0)->Top, 2 * line);
  // Its carets come from the glyph outlines, in mm, rising along the line.
  const std::vector<float> x = memo->MeasureSpanChars(*memo->GetSpans(1), 3.78f);
  ASSERT_EQ(x.size(), 4u);
  EXPECT_LT(x[0], x[1]);
  EXPECT_LT(x[2], x[3]);
  EXPECT_NEAR(x[3] - x[0], memo->GetSpans(1)->Width, 1.0);
}

TEST_F(RasterText, AnUnbrokenLineWrapsInANarrowBoxInBoundedTime) {
  // Characters with no space or hyphen in a box a few of them wide: each line's cut is
  // found without measuring the rest of the line once per character.
  for (size_t length : {1500u, 3000u}) {
    const TWorkUsage usage = MeasureWork([&] {
      auto* memo = AddText<TdtpMemoShape>(doc, u"", "Arial", 3);
      memo->SetDocBounds(0, 0, 6, 10);
      memo->SetWordWrap(true);
      memo->SetText(std::u16string(length, u'm'));
      if (memo->SpanCount() < int(length) / 10) throw Exception("lines " + std::to_string(memo->SpanCount()));
    });
    ASSERT_TRUE(usage.Finished) << usage.Failure;
    if (!UnderSanitizer()) {
      EXPECT_LT(usage.Seconds, 2.0) << length << " characters";
      EXPECT_LT(usage.PeakMegabytes, 256.0) << length << " characters";
    }
  }
}

TEST_F(RasterText, GoldenPictures) {
  const std::u16string lines = u"A memo in\r\nthree lines,\r\naligned";
  TdtpMemoShape* memos[3];
  for (uint8_t align = 0; align < 3; ++align) {
    memos[align] = AddText<TdtpMemoShape>(doc, lines, "Liberation Sans", 2.5f);
    memos[align]->SetAlignment(align == 0 ? 0 : align == 1 ? 2 : 1);  // left, centred, right
    memos[align]->SetFontColor(align == 1 ? 0x804000 : 0x000000);
  }
  auto* arabic = AddText<TdtpTextShape>(doc, u"\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 123", "DejaVu Sans", 4);
  arabic->SetFontColor(0x2040C0);
  for (float dpm : {11.81f, 23.62f}) {
    const std::string suffix = dpm < 20 ? "_300dpi" : "_600dpi";
    // The three memos one below the other, on white.
    const int32_t w = int32_t(std::lround(memos[0]->DocWidth() * dpm)), h = int32_t(std::lround(memos[0]->DocHeight() * dpm));
    TBitmap32 sheet(w + 8, 3 * (h + 8));
    sheet.Clear(0xFFFFFFFF);
    for (int i = 0; i < 3; ++i) {
      auto bitmap = memos[i]->RenderToBitmap(w, h, 4, dtScreen);
      ASSERT_NE(bitmap, nullptr);
      bitmap->SetDrawMode(dmBlend);
      sheet.Draw(0, i * (h + 8), *bitmap);
    }
    auto result = test::CompareWithGolden(sheet, "shapes/text_memo" + suffix, 2);
    EXPECT_TRUE(result.Matches) << result.Message;
    auto line = arabic->RenderToBitmap(int32_t(std::lround(arabic->DocWidth() * dpm)),
                                       int32_t(std::lround(arabic->DocHeight() * dpm)), 4, dtScreen);
    ASSERT_NE(line, nullptr);
    result = test::CompareWithGolden(*line, "shapes/text_raster_arabic" + suffix, 2);
    EXPECT_TRUE(result.Matches) << result.Message;
  }
}

}  // namespace
}  // namespace orv

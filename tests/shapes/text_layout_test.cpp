#include "shapes/text_base_shape.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/document.h"
#include "engine/io/xml_factory.h"
#include "platform/xml/xml.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

// Every character 1 mm wide and FontHeight high; nothing measures as one "W" of 1 mm.
class StubText : public TdtpTextBaseShape {
public:
  explicit StubText(bool multiLine) {
    SetMultiLine(multiLine);
    SetScaleFontOnResize(false);
  }
  void MeasureText(int, int count, float& height, float& width) override {
    height = GetFontHeight();
    width = count > 0 ? float(count) : 1.0f;
  }
  void WrapAt(float width) {
    SetDocBounds(0, 0, width, 10);
    SetWordWrap(true);
  }
};

std::vector<std::u16string> Lines(const TdtpTextBaseShape& t) {
  std::vector<std::u16string> out;
  for (int i = 0; i < t.SpanCount(); ++i) out.push_back(t.GetSpans(i)->Text());
  return out;
}

TEST(TextLayout, LinesEndAtEveryKindOfBreak) {
  struct Case { std::u16string text; std::vector<int> pos, count; } cases[] = {
    {u"ab\r\n", {1, 5}, {2, 0}},  // the empty last line after the final break
    {u"a\rb\nc\r\nd", {1, 3, 5, 8}, {1, 1, 1, 1}},
    {u"\n\n", {1, 2, 3}, {0, 0, 0}},
    {u"", {}, {}},
  };
  for (const auto& c : cases) {
    StubText t(true);
    t.SetText(c.text);
    if (c.text.empty()) t.Relayout();
    std::vector<int> pos, count;
    for (int i = 0; i < t.SpanCount(); ++i) {
      pos.push_back(t.GetSpans(i)->CharPos);
      count.push_back(t.GetSpans(i)->CharCount);
    }
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(count, c.count);
  }
  StubText single(false);
  single.Relayout();
  EXPECT_EQ(single.SpanCount(), 1);  // an empty single line still has its line
  EXPECT_FLOAT_EQ(single.DocWidth(), 1);  // and the size of one "W"
}

TEST(TextLayout, WordWrapBreaksAtSpacesAndBeforeHyphens) {
  StubText t(true);
  t.WrapAt(8);  // room for "-known" (6), not for "well-known" (10)
  t.SetText(u"well-known words");
  EXPECT_EQ(Lines(t), (std::vector<std::u16string>{u"well", u"-known", u"words"}));
  EXPECT_FLOAT_EQ(t.DocWidth(), 8);  // a wrapped text keeps its width
  t.SetText(u"abcdefghij");
  EXPECT_EQ(Lines(t), (std::vector<std::u16string>{u"abcdefg", u"hij"}));  // cut a character at a time
}

TEST(TextLayout, EveryWrappedLineTakesACharacter) {
  StubText t(true);
  t.WrapAt(0.5f);  // narrower than any character
  t.SetText(u"\t x\t\t y");
  EXPECT_GT(t.SpanCount(), 0);
  EXPECT_LE(t.SpanCount(), 7);
  for (int i = 0; i < t.SpanCount(); ++i) EXPECT_GE(t.GetSpans(i)->CharCount, 1);
}

// Characters of several widths, the way a proportional face measures them, and a count
// of the characters measured, which is the work of breaking the lines.
class ProportionalText : public TdtpTextBaseShape {
public:
  ProportionalText() {
    SetMultiLine(true);
    SetScaleFontOnResize(false);
  }
  static float CharWidth(char16_t c) { return c == u'W' ? 2.0f : c == u'i' ? 0.5f : c == u' ' ? 0.6f : c < u' ' ? 0.0f : 1.0f; }
  void MeasureText(int from, int count, float& height, float& width) override {
    height = GetFontHeight();
    width = 0;
    for (int i = 0; i < count && size_t(from - 1 + i) < Text().size(); ++i) width += CharWidth(Text()[size_t(from - 1 + i)]);
    if (width < 2.0f) width = 2.0f;  // as narrow as one "W"
    Measured += count;
  }
  int64_t Measured = 0;
};

// The rule as first written: each candidate tried in turn from the whole rest of the line.
std::vector<std::pair<int, int>> WrapOneByOne(const std::u16string& text, float boxWidth) {
  auto width = [&](int from, int len) {
    float w = 0;
    for (int i = 0; i < len; ++i) w += ProportionalText::CharWidth(text[size_t(from - 1 + i)]);
    return std::max(w, 2.0f);
  };
  auto trimmed = [](char16_t c) { return c <= u' '; };
  std::vector<std::pair<int, int>> lines;
  int from = 1;
  const int end = int(text.size()) + 1;
  while (from < end) {
    int len = end - from;
    for (;;) {
      if (len <= 1 || width(from, len) < boxWidth) break;
      int k = 0;
      for (int j = len; j >= 1; --j)
        if (text[size_t(from - 2 + j)] == u' ' || text[size_t(from - 2 + j)] == u'-') {
          k = j - 1;
          break;
        }
      len = k == 0 ? len - 1 : k;
      while (len > 0 && trimmed(text[size_t(from - 2 + len)])) --len;
      if (len == 0) {
        len = 1;
        break;
      }
    }
    lines.emplace_back(from, len);
    from += len;
    while (from < end && text[size_t(from - 1)] == u' ') ++from;
  }
  return lines;
}

TEST(TextLayout, WordWrapCutsWhereTryingEveryCandidateCuts) {
  std::mt19937 random(7);
  const char16_t alphabet[] = u"aaaWWii  --\t";
  for (int round = 0; round < 400; ++round) {
    std::u16string text(size_t(1 + random() % 60), u'a');
    for (auto& c : text) c = alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)];
    const float box = 0.5f + float(random() % 40) * 0.5f;
    ProportionalText t;
    t.SetDocBounds(0, 0, box, 10);
    t.SetWordWrap(true);
    t.SetText(text);
    std::vector<std::pair<int, int>> lines;
    for (int i = 0; i < t.SpanCount(); ++i) lines.emplace_back(t.GetSpans(i)->CharPos, t.GetSpans(i)->CharCount);
    ASSERT_EQ(lines, WrapOneByOne(text, box)) << "box " << box << " text \"" << std::string(text.begin(), text.end()) << '"';
  }
}

TEST(TextLayout, AnUnbrokenLineInANarrowBoxIsMeasuredALittleAtATime) {
  // 3,000 characters with no space, three to a line: trying every candidate measures
  // millions of characters for each line.
  ProportionalText t;
  t.SetDocBounds(0, 0, 3.5f, 10);
  t.SetWordWrap(true);
  t.Measured = 0;
  t.SetText(std::u16string(3000, u'a'));
  EXPECT_EQ(t.SpanCount(), 1000);
  EXPECT_LT(t.Measured, 3000 * 40);
}

TEST(TextLayout, LineDistanceAndTextHeight) {
  StubText t(true);
  t.SetFontHeight(10);
  t.SetLineHeight(0.8f);
  t.SetText(u"a\nb\nc");
  float w, h;
  t.GetTextExtent(w, h);
  EXPECT_FLOAT_EQ(t.GetLineHeight(), 8);
  EXPECT_FLOAT_EQ(h, 24.2f);
  EXPECT_FLOAT_EQ(t.GetSpans(2)->Top, 16);
}

TEST(TextLayout, AutoSizeGrowsAwayFromItsAlignmentEdge) {
  StubText right(false);
  right.SetAlignment(1);
  right.SetText(u"ab");
  right.SetDocLeft(50);
  right.SetText(u"abcd");
  EXPECT_FLOAT_EQ(right.DocRight(), 52);
  EXPECT_FLOAT_EQ(right.DocWidth(), 4);
}

TEST(TextLayout, ReadingUsesTheReadersDefaults) {
  StubText written(false);
  written.SetText(u"x");
  auto xml = CreateXmlDocument("Shape");
  written.WriteShapeXml(xml->Root());
  TXmlNode root = xml->Root();
  root.NodeRemove(root.NodeByName("AutoSize"));
  root.NodeRemove(root.NodeByName("Font"));
  root.WriteFloat("LineHeight", 0);
  StubText read(false);
  read.ReadShapeXml(root);
  EXPECT_FALSE(read.AutoSize());  // although a new text sizes itself
  EXPECT_EQ(read.GetFontName(), "Arial");
  EXPECT_FLOAT_EQ(read.LineHeight(), 1);
  EXPECT_EQ(read.Text(), u"x");
}

TEST(TextLayout, WordWrapRefusesAutoSizeOffAndPreserveAspectOn) {
  StubText t(true);
  t.WrapAt(20);
  t.SetAutoSize(false);
  t.SetPreserveAspect(true);
  EXPECT_TRUE(t.AutoSize());
  EXPECT_FALSE(t.PreserveAspect());
}

TEST(TextLayout, AnEmptyTextLeavesWhenDeselected) {
  TdtpDocument doc;
  test::FakeControlHost host{doc, 400, 300};
  host.AutoRunDeferred = false;
  auto created = std::make_unique<StubText>(false);
  StubText* text = created.get();
  text->SetText(u"x");
  doc.ShapeAdd(std::move(created));
  text->SetSelected(true);
  text->SetText(u"");
  text->SetSelected(false);
  EXPECT_EQ(doc.ShapeCount(), 1);  // only once the event is over, and by id
  host.RunDeferred();
  EXPECT_EQ(doc.ShapeCount(), 0);
}

}  // namespace
}  // namespace orv

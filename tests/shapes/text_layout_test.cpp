#include "shapes/text_base_shape.h"

#include <gtest/gtest.h>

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

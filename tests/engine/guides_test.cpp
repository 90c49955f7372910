/*
 * Checks the ruler guides of a page, both as a bare list without a page and inside a document. A
 * guide starts as a marker from Add, gets its line from SetGuide, and DropGuide decides whether it
 * stays. Guides are addressed by list index, which shifts when an earlier one is deleted. The
 * later tests cover resizing with the page and the XML form, including files whose count is wrong.
 */
#include "engine/guides.h"

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/engine/xml_text.h"
#include "platform/xml/xml.h"

namespace orv {
namespace {

// Until there is a line, the orientation lives in a tiny negative end coordinate, X for a
// horizontal guide and Y for a vertical one. SetGuide overwrites it, and IsUnplaced then turns
// false.
TEST(Guides, AddMarksTheOrientationUntilTheGuideIsPlaced) {
  TdtpPageGuides guides(nullptr);
  EXPECT_EQ(guides.Add(true), 0);
  EXPECT_EQ(guides.Add(false), 1);
  const TdtpGuide* h = guides.Items(0);
  const TdtpGuide* v = guides.Items(1);
  EXPECT_TRUE(h->IsHorizontal());
  EXPECT_EQ(h->EndPoint, (TFloatPoint{-0.001f, 0}));
  EXPECT_FALSE(v->IsHorizontal());
  EXPECT_EQ(v->EndPoint, (TFloatPoint{0, -0.001f}));
  EXPECT_TRUE(guides.IsUnplaced(0));

  // Out-of-range indexes are ignored everywhere.
  EXPECT_EQ(guides.Items(2), nullptr);
  EXPECT_EQ(guides.Items(-1), nullptr);
  guides.SetGuide(5, {1, 1}, {2, 2});
  guides.Delete(-1);
  guides.Delete(2);
  EXPECT_EQ(guides.Count(), 2);
  guides.SetGuide(0, {0, 50}, {210, 50});
  EXPECT_FALSE(guides.IsUnplaced(0));
  // The vertical guide moves from index 1 to 0, so an index kept across a delete has to be looked
  // up again.
  guides.Delete(0);
  EXPECT_EQ(guides.Count(), 1);
  EXPECT_FALSE(guides.Items(0)->IsHorizontal());
}

// The reach is a box around the line, not a radius: {29.8, 297.2} is 0.2 off on both axes, about
// 0.28 from the end point, and still hits. Exactly 0.25 misses; quarters are exact in a float, so
// rounding does not blur that limit.
TEST(Guides, HitTestIsStrictAtAQuarterMillimetre) {
  TdtpPageGuides guides(nullptr);
  guides.SetGuide(guides.Add(true), {0, 50}, {210, 50});
  guides.SetGuide(guides.Add(false), {30, 0}, {30, 297});
  struct Case {
    TFloatPoint p;
    int index;
  } cases[] = {
      {{100, 50}, 0},     {{100, 50.2f}, 0}, {{100, 49.8f}, 0}, {{100, 50.25f}, -1}, {{100, 49.75f}, -1},
      {{-0.2f, 50}, 0},   {{210.2f, 50}, 0}, {{210.25f, 50}, -1}, {{30, 100}, 1},    {{30.25f, 100}, -1},
      {{29.8f, 297.2f}, 1}, {{30, 297.25f}, -1}, {{30, 50}, 0},  // the first in list order wins
      {{5, 5}, -1},
  };
  for (const Case& c : cases) {
    auto [g, i] = guides.HitTest(c.p);
    EXPECT_EQ(i, c.index) << c.p.X << "," << c.p.Y;
    // On a miss the index is -1 and Items(-1) is null, so this also checks that no guide is
    // returned.
    EXPECT_EQ(g, guides.Items(c.index));
  }
}

// The expected pens follow each colour byte: up to 0x80 it becomes FF, above that 00, so 0xFF0000
// gives 0x00FFFF. Plain inversion would turn 0x808080 into 0x7F7F7F, which hardly shows against
// it.
TEST(Guides, PenContrastsWithTheGuideColour) {
  TdtpPageGuides guides(nullptr);
  EXPECT_EQ(guides.PenColor(), 0xFFFF00);
  struct {
    TColor in, out;
  } cases[] = {{0x404040, 0xFFFFFF}, {0xC0C0C0, 0x000000}, {0x808080, 0xFFFFFF},
               {0x818181, 0x000000}, {0xFF0000, 0x00FFFF}};
  for (auto c : cases) {
    guides.SetColor(c.in);
    EXPECT_EQ(guides.PenColor(), c.out) << std::hex << c.in;
  }
}

// Only the coordinate across the guide counts, Y against the height 297 or X against the width
// 210. Both page edges belong to the page, so 0 and 297 stay while -0.5 and 297.5 go.
TEST(Guides, DroppingOutsideThePageOrWithoutAMoveDeletesTheGuide) {
  TdtpPageGuides guides(nullptr);
  struct {
    bool horizontal;
    TFloatPoint start, end;
    bool deleted;
  } cases[] = {
      {true, {0, -0.5f}, {210, -0.5f}, true}, {true, {0, 0}, {210, 0}, false},
      {true, {0, 297}, {210, 297}, false},    {true, {0, 297.5f}, {210, 297.5f}, true},
      {false, {-1, 0}, {-1, 297}, true},      {false, {210, 0}, {210, 297}, false},
      {false, {211, 0}, {211, 297}, true},
  };
  for (auto c : cases) {
    const int i = guides.Add(c.horizontal);
    guides.SetGuide(i, c.start, c.end);
    EXPECT_EQ(guides.DropGuide(i, 210, 297), c.deleted) << c.start.X << "," << c.start.Y;
    // Removes a guide that was kept, so the next row starts from an empty list.
    guides.Clear();
  }
  // Pressed on a ruler and released without a move: the marker is still there.
  guides.DropGuide(guides.Add(true), 210, 297);
  guides.DropGuide(guides.Add(false), 210, 297);
  EXPECT_EQ(guides.Count(), 0);
}

TEST(Guides, FollowThePageSize) {
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  TdtpPageGuides* guides = page->Guides();
  guides->SetGuide(guides->Add(true), {0, 40}, {210, 40});
  guides->SetGuide(guides->Add(false), {60, 0}, {60, 297});
  page->SetIsDefaultPage(false);
  // Only the far end of the vertical guide follows the height, from 297 to 200; the horizontal one
  // waits for the width.
  page->SetPageHeight(200);
  EXPECT_EQ(guides->Items(0)->EndPoint, (TFloatPoint{210, 40}));
  EXPECT_EQ(guides->Items(1)->EndPoint, (TFloatPoint{60, 200}));
  page->SetPageWidth(100);
  EXPECT_EQ(guides->Items(0)->EndPoint, (TFloatPoint{100, 40}));
  EXPECT_EQ(guides->Items(1)->EndPoint, (TFloatPoint{60, 200}));
}

TEST(Guides, PageXmlRoundTripsIdentically) {
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  // A page without guides writes no element at all.
  EXPECT_EQ(test::ShapeXml(*page).find("PageGuides"), std::string::npos);

  TdtpPageGuides* guides = page->Guides();
  guides->SetGuide(guides->Add(true), {0, 12.5f}, {210, 12.5f});
  guides->SetGuide(guides->Add(false), {0, 0}, {0, 297});
  guides->SetGuide(guides->Add(false), {105.25f, 0}, {105.25f, 297});
  const std::string xml = test::ShapeXml(*page);

  TNativeXml parsed;
  parsed.ReadFromString(xml);
  TXmlNode node = parsed.Root().NodeByName("PageGuides");
  ASSERT_TRUE(node);
  EXPECT_EQ(node.ReadInteger("Cnt"), 3);
  // Cnt is a child as well, so three guides make four nodes and G0 sits at index 1.
  ASSERT_EQ(node.NodeCount(), 4);
  EXPECT_EQ(node.Nodes(1).Name(), "G0");
  EXPECT_EQ(node.Nodes(3).Name(), "G2");
  EXPECT_EQ(node.Nodes(2).ReadString("SPY"), "0");  // zeros are written too

  // The colour comes from the document, not from the page XML: the copy has the black pen for
  // 0xC0C0C0 although the XML was written before this call.
  doc.SetGuideColor(0xC0C0C0);
  doc.PageAdd(nullptr);
  TdtpPage* copy = doc.GetPages(1);
  copy->ReadShapeXml(parsed.Root());
  EXPECT_EQ(test::ShapeXml(*copy), xml);
  EXPECT_EQ(copy->Guides()->PenColor(), 0x000000);
  copy->ReadShapeXml(parsed.Root());  // read again: replaced, not doubled
  EXPECT_EQ(copy->Guides()->Count(), 3);
}

// The guides are counted from the G children; Cnt is not relied on, so a huge or negative number
// neither adds nor loses any. An empty G0 still counts, and an element of another name is skipped.
TEST(Guides, ReadingTakesTheChildrenThatExistWhateverCntClaims) {
  struct {
    const char* xml;
    int count;
  } cases[] = {
      {"<PageGuides><Cnt>2000000000</Cnt><G0><SPY>5</SPY><EPX>9</EPX><EPY>5</EPY></G0></PageGuides>", 1},
      {"<PageGuides><Cnt>1</Cnt><G0/><G1/><G2/></PageGuides>", 3},
      {"<PageGuides><Cnt>-4</Cnt><X/><G0/></PageGuides>", 1},
      {"<PageGuides><Cnt>3</Cnt></PageGuides>", 0},
  };
  for (auto c : cases) {
    TNativeXml xml;
    xml.ReadFromString(std::string("<p>") + c.xml + "</p>");
    TdtpPageGuides guides(nullptr);
    guides.ReadFromXml(xml.Root().NodeByName("PageGuides"));
    EXPECT_EQ(guides.Count(), c.count) << c.xml;
  }
  TNativeXml xml;
  xml.ReadFromString("<PageGuides><Cnt>9</Cnt><G0><SPY>5</SPY><EPX>9</EPX><EPY>5</EPY></G0></PageGuides>");
  TdtpPageGuides guides(nullptr);
  // The element is the root itself this time. SPX is absent and reads as 0, which gives the start
  // point {0, 5}.
  guides.ReadFromXml(xml.Root());
  ASSERT_EQ(guides.Count(), 1);
  EXPECT_EQ(guides.Items(0)->StartPoint, (TFloatPoint{0, 5}));
  EXPECT_EQ(guides.Items(0)->EndPoint, (TFloatPoint{9, 5}));
}

}  // namespace
}  // namespace orv

/*
 * Checks where a page takes its layout from and what it writes to XML. While IsDefaultPage is
 * true, getters such as MarginLeft answer with the document's defaults; once it is false they
 * answer with the page's own values, which the F-prefixed fields expose directly. Changing a
 * layout setting or clearing the flag moves a page from the first state to the second, and setting
 * the flag again moves it back. Grid snapping, fallback names and the thumbnail's dirty flag are
 * covered as well.
 */
#include "engine/page.h"

#include <gtest/gtest.h>

#include "engine/document.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/engine/xml_text.h"
#include "platform/xml/xml.h"

namespace orv {
namespace {

TEST(Page, NewPageHoldsItsOwnFieldsAndReadsTheDocumentsDefaults) {
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  EXPECT_FLOAT_EQ(page->PageWidth(), 210);
  EXPECT_FLOAT_EQ(page->PageHeight(), 297);
  EXPECT_FLOAT_EQ(page->FMarginLeft, 10);
  EXPECT_FLOAT_EQ(page->FGridSize, 5);
  EXPECT_EQ(page->FGridColor, 0xFFFFC0);
  EXPECT_EQ(page->FPageColor, 0xFFFFFF);
  EXPECT_TRUE(page->IsDefaultPage());

  doc.SetDefaultMarginLeft(25);
  doc.SetDefaultGridSize(2);
  doc.SetDefaultPageColor(0x123456);
  EXPECT_FLOAT_EQ(page->MarginLeft(), 25);
  EXPECT_FLOAT_EQ(page->GridSize(), 2);
  EXPECT_EQ(page->PageColor(), 0x123456);

  // Switching to its own settings copies the defaults: the page looks the same.
  page->SetIsDefaultPage(false);
  EXPECT_FLOAT_EQ(page->MarginLeft(), 25);
  EXPECT_FLOAT_EQ(page->GridSize(), 2);
  // The copy was made when the flag was cleared, so a later default of 3 no longer reaches this
  // page and the margin stays 25.
  doc.SetDefaultMarginLeft(3);
  EXPECT_FLOAT_EQ(page->MarginLeft(), 25);
}

TEST(Page, ChangingALayoutSettingMakesItsOwnPage) {
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  page->SetGridSize(5);  // the effective value already: nothing
  EXPECT_TRUE(page->IsDefaultPage());
  page->SetGridSize(8);
  EXPECT_FALSE(page->IsDefaultPage());
  EXPECT_FLOAT_EQ(page->GridSize(), 8);
  // Only the grid size was set; the other settings must arrive as copies of the defaults, here the
  // top margin of 10.
  EXPECT_FLOAT_EQ(page->MarginTop(), 10);
}

TEST(Page, BackToDefaultTakesTheDefaultSizeForThisPage) {
  TdtpDocument doc;
  doc.PageAdd(nullptr);
  TdtpPage* other = doc.GetPages(1);
  other->SetIsDefaultPage(false);
  other->SetPageWidth(100);
  // The page being reset must not be the current one, otherwise a reset that resized the current
  // page instead would go unnoticed.
  ASSERT_EQ(doc.CurrentPageIndex(), 0);
  other->SetIsDefaultPage(true);
  EXPECT_FLOAT_EQ(other->PageWidth(), 210);
  EXPECT_FLOAT_EQ(doc.GetPages(0)->PageWidth(), 210);
  // Setting a width leaves page 0 a default page, so the new default of 150 replaces the 50.
  doc.GetPages(0)->SetPageWidth(50);
  doc.SetDefaultPageWidth(150);  // every default page follows
  EXPECT_FLOAT_EQ(doc.GetPages(0)->PageWidth(), 150);
  EXPECT_FLOAT_EQ(other->PageWidth(), 150);
}

TEST(Page, SnapPoint) {
  TdtpPage page;  // no document: its own grid
  // Each coordinate becomes round(value / grid) * grid: -3 / 5 is -0.6, which rounds to -1 and
  // gives -5. A grid of zero or less returns the point unchanged.
  struct Case { float grid; TFloatPoint in, out; } cases[] = {
    {5, {7.4f, 12.5f}, {5, 10}},   // 2.5 rounds to the even 2
    {5, {7.5f, 17.5f}, {10, 20}},  // 1.5 and 3.5 round up to even
    {5, {-3, 0}, {-5, 0}},
    {0, {7.4f, 12.5f}, {7.4f, 12.5f}},
    {-1, {1, 1}, {1, 1}},
  };
  for (const auto& c : cases) {
    page.FGridSize = c.grid;
    EXPECT_EQ(page.SnapPoint(c.in), c.out) << c.grid << " " << c.in.X;
  }
}

TEST(Page, Names) {
  TdtpPage loose;
  // An unnamed page answers with its one-based position in the document, and with 0 when it
  // belongs to none.
  EXPECT_EQ(loose.GetName(), "0");
  TdtpDocument doc;
  doc.PageAdd(nullptr);
  EXPECT_EQ(doc.GetPages(0)->GetName(), "1");
  EXPECT_EQ(doc.GetPages(1)->GetName(), "2");
  doc.GetPages(1)->SetName("Cover");
  EXPECT_EQ(doc.GetPages(1)->GetName(), "Cover");
}

TEST(Page, ModifiedMarksTheThumbnailDirty) {
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  // Cleared first, so that the flag seen below can only come from SetModified.
  page->SetThumbnailDirty(false);
  page->SetModified(true);
  EXPECT_TRUE(page->ThumbnailDirty());
}

TEST(PageXml, LayoutElementsOnlyForAPageOfItsOwn) {
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  const char* layout[] = {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom", "GridSize",
                          "GridColor", "PageColor", "PageWidth", "PageHeight"};
  {
    TNativeXml xml("PageK");
    page->WriteShapeXml(xml.Root());
    EXPECT_EQ(xml.Root().ReadString("IsDefaultPage"), "true");
    for (const char* name : layout) EXPECT_FALSE(xml.Root().NodeByName(name)) << name;
  }
  page->SetIsDefaultPage(false);
  page->SetGridColor(0x00A0B0C0);
  TNativeXml xml("PageK");
  page->WriteShapeXml(xml.Root());
  EXPECT_EQ(xml.Root().ReadString("IsDefaultPage"), "false");
  for (const char* name : layout) EXPECT_TRUE(xml.Root().NodeByName(name)) << name;
  EXPECT_EQ(xml.Root().ReadString("GridColor"), "$00A0B0C0");
  EXPECT_EQ(xml.Root().Nodes(0).Name(), "IsDefaultPage");  // page elements before the base keys

  // Read without a document, so the values can only come from the XML; comparing the two written
  // forms covers every element at once.
  TdtpPage back;
  back.ReadShapeXml(xml.Root());
  EXPECT_EQ(test::ShapeXml(back), test::ShapeXml(*page));
}

TEST(PageXml, APageOfItsOwnWithoutSizeElementsTakesTheDefaultSize) {
  TdtpDocument doc;
  doc.SetDefaultPageWidth(100);
  TNativeXml xml;
  xml.ReadFromString("<PageK><IsDefaultPage>false</IsDefaultPage><PageHeight>50</PageHeight>"
                     "<ClassName>TdtpPage</ClassName></PageK>");
  TdtpPage* page = doc.CurrentPage();
  page->ReadShapeXml(xml.Root());
  // The missing width comes from the document's default of 100, while the height of 50 is read
  // from the XML.
  EXPECT_FLOAT_EQ(page->PageWidth(), 100);
  EXPECT_FLOAT_EQ(page->PageHeight(), 50);
  EXPECT_FLOAT_EQ(page->FMarginLeft, 0);  // the other layout elements default to 0
  EXPECT_FALSE(page->ThumbnailDirty());
}

}  // namespace
}  // namespace orv

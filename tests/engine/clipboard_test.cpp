/*
 * Runs copy, cut and paste of selected shapes against a fake clipboard that counts how often it is
 * written. A selection travels as XML text with one node per shape, the shape's data being base64
 * inside it. Where a paste lands depends on the page remembered from the last copy: on that page
 * the shapes step aside, elsewhere they keep their positions. Further tests cover undo, the
 * document's internal clipboard, damaged text and a document that is busy working.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/fake_host.h"
#include "tests/support/engine/shapes.h"
#include "platform/ui/clipboard.h"
#include "platform/xml/xml.h"

namespace orv {
namespace {

// Starts with three shapes on one page, the first two selected. Pasted shapes therefore begin at
// index 3, or at index 1 after a cut.
class ClipboardTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetClipboard(&FClip);
    doc.ShapeAdd(test::MakeShape(10, 20, 30, 40, "a"));
    doc.ShapeAdd(test::MakeShape(50, 60, 5, 5, "b"));
    doc.ShapeAdd(test::MakeShape(100, 100, 8, 8, "unselected"));
    doc.GetShapes(0)->SetSelected(true);
    doc.GetShapes(1)->SetSelected(true);
  }
  // The fake is a member and dies with the fixture, so the global pointer to it has to be cleared
  // first.
  void TearDown() override { SetClipboard(nullptr); }

  void ExpectAt(int index, float left, float top, const std::string& name) {
    TdtpShape* s = doc.GetShapes(index);
    ASSERT_NE(s, nullptr) << index;
    EXPECT_FLOAT_EQ(s->DocLeft(), left) << name;
    EXPECT_FLOAT_EQ(s->DocTop(), top) << name;
    EXPECT_EQ(s->Name(), name);
  }

  // Declared before the document, so it is destroyed after it.
  test::FakeClipboard FClip;
  TdtpDocument doc;
};

TEST_F(ClipboardTest, SelectionTextHoldsOneShapePerSelectedShapeInZOrder) {
  const std::string text = doc.SelectionToXml();
  TNativeXml xml;
  xml.ReadFromString(text);
  ASSERT_EQ(xml.Root().Name(), "Selection");
  ASSERT_EQ(xml.Root().NodeCount(), 2);
  TXmlNode first = xml.Root().Nodes(0);
  EXPECT_EQ(first.Name(), "shape");
  EXPECT_EQ(first.ReadString("ClassName"), "TdtpShape");
  const std::string base64 = first.ValueAsString();
  // Measures the longest stretch without a line break. Exactly 76 shows both that the base64 is
  // wrapped there and that the blob fills at least one line.
  size_t longest = 0, run = 0;
  for (char c : base64) {
    run = (c == '\n' || c == '\r') ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(longest, 76u);  // the blob is longer than one line
  EXPECT_NE(text.find('\n'), std::string::npos);

  doc.ClearSelection();
  EXPECT_EQ(doc.SelectionToXml(), "");
  doc.Copy();  // nothing selected: the clipboard is left alone
  EXPECT_EQ(FClip.SetCount, 0);
}

// The step is 3 in both directions: 10, 20 becomes 13, 23. A paste also makes its new shapes the
// copied ones, which is why the second lands at 16, 26 and not on top of the first.
TEST_F(ClipboardTest, PasteOnTheCopyPageStepsByTheOffsetAndAnotherPageKeepsPositions) {
  doc.Copy();
  EXPECT_EQ(doc.LastCopyPage(), doc.CurrentPage());
  EXPECT_TRUE(doc.HasPasteData());
  doc.Paste();
  ASSERT_EQ(doc.ShapeCount(), 5);
  ExpectAt(3, 13, 23, "a");
  ExpectAt(4, 53, 63, "b");
  EXPECT_EQ(doc.SelectedCount(), 2);
  EXPECT_TRUE(doc.GetShapes(3)->Selected());
  EXPECT_FALSE(doc.GetShapes(0)->Selected());
  doc.Paste();
  ASSERT_EQ(doc.ShapeCount(), 7);
  ExpectAt(5, 16, 26, "a");
  ExpectAt(6, 56, 66, "b");

  doc.PageAdd(nullptr);
  doc.SetCurrentPageIndex(1);
  doc.Paste();
  // The count is that of the current page, which was empty before this paste.
  ASSERT_EQ(doc.ShapeCount(), 2);
  ExpectAt(0, 16, 26, "a");  // the last copy: the shapes of the second paste
  ExpectAt(1, 56, 66, "b");
}

// After a cut there are no originals to cover, so the shapes return to 10, 20 and 50, 60. That
// paste sets the copy page again, and the next one steps by 3.
TEST_F(ClipboardTest, CutForgetsTheCopyPageSoPasteRestoresThePositions) {
  doc.Cut();
  EXPECT_EQ(doc.LastCopyPage(), nullptr);
  ASSERT_EQ(doc.ShapeCount(), 1);
  doc.Paste();
  ASSERT_EQ(doc.ShapeCount(), 3);
  ExpectAt(1, 10, 20, "a");
  ExpectAt(2, 50, 60, "b");
  // From now on the page is the copy page again.
  doc.Paste();
  ExpectAt(3, 13, 23, "a");
}

TEST_F(ClipboardTest, OnePasteIsOneUndoStep) {
  doc.Copy();
  doc.Paste();
  ASSERT_EQ(doc.ShapeCount(), 5);
  // One undo removes both pasted shapes together, from 5 back to 3.
  doc.Undo();
  EXPECT_EQ(doc.ShapeCount(), 3);
}

TEST_F(ClipboardTest, InternalClipboardWhenTheSystemOneIsOff) {
  doc.SetUseClipboard(false);
  EXPECT_FALSE(doc.HasPasteData());
  doc.Copy();
  EXPECT_EQ(FClip.SetCount, 0);
  EXPECT_TRUE(doc.HasPasteData());
  doc.Paste();
  EXPECT_EQ(doc.ShapeCount(), 5);
  // The fake was never written, so once the internal text is gone there is nothing left to paste.
  doc.SetUseClipboard(true);  // forgets the internal text
  EXPECT_TRUE(doc.InternalClipboard().empty());
  EXPECT_FALSE(doc.HasPasteData());
}

// Only the start is looked at, so "<?xml garbage" counts as data and Paste itself has to cope with
// text that does not parse.
TEST_F(ClipboardTest, HasPasteDataLooksAtTheFirstFiveCharacters) {
  struct {
    const char* text;
    bool has;
  } cases[] = {{"<?xm", false}, {"<?xml", true}, {"<?xml garbage", true}, {"hello", false}, {"", false}};
  for (auto c : cases) {
    FClip.SetText(c.text);
    EXPECT_EQ(doc.HasPasteData(), c.has) << c.text;
  }
  FClip.Clear();
  EXPECT_FALSE(doc.HasPasteData());
}

TEST_F(ClipboardTest, TextThatIsNoWholeSelectionPastesNothing) {
  doc.Copy();
  const std::string good = doc.SelectionToXml();
  TNativeXml xml;
  xml.ReadFromString(good);
  // The second shape's blob cut short: only the first shape is pasted.
  TXmlNode second = xml.Root().Nodes(1);
  const std::string base64 = second.ValueAsString();
  // The XML stays well formed; only the data inside the second node is incomplete, so the failure
  // appears when that shape is read, after the first has succeeded.
  second.SetValueAsString(base64.substr(0, base64.size() / 2));
  const std::string broken = xml.WriteToString();

  int changes = 0;
  // Counts list events to show that a paste without result is silent as well. The selection must
  // survive too, although a successful paste replaces it.
  doc.OnShapeListChanged = [&](TdtpDocument*) { ++changes; };
  const char* nothing[] = {"<?xml garbage", "<?xml version=\"1.0\"?><Other><shape/></Other>",
                           "<?xml version=\"1.0\"?><Selection></Selection>", "not xml", ""};
  for (const char* text : nothing) {
    FClip.SetText(text);
    EXPECT_NO_THROW(doc.Paste()) << text;
    EXPECT_EQ(doc.ShapeCount(), 3) << text;
    EXPECT_TRUE(doc.GetShapes(0)->Selected()) << text;
  }
  EXPECT_EQ(changes, 0);

  // Valid XML with a known class, but "!!!" is not base64, so no shape comes of it.
  FClip.SetText("<?xml version=\"1.0\"?><Selection><shape><ClassName>TdtpShape</ClassName>!!!</shape></Selection>");
  EXPECT_NO_THROW(doc.Paste());
  EXPECT_EQ(doc.ShapeCount(), 3);

  FClip.SetText(broken);
  EXPECT_NO_THROW(doc.Paste());
  ASSERT_EQ(doc.ShapeCount(), 4);
  EXPECT_EQ(doc.GetShapes(3)->Name(), "a");
}

// Two shapes are selected, so without the refusal Copy and Cut would have written to the
// clipboard; the count of 0 shows that they raise before doing so.
TEST_F(ClipboardTest, WorkingDocumentRefusesClipboardOperations) {
  doc.BeginWorking(crDefault);
  EXPECT_THROW(doc.Copy(), Exception);
  EXPECT_THROW(doc.Cut(), Exception);
  EXPECT_THROW(doc.Paste(), Exception);
  doc.EndWorking();
  EXPECT_EQ(FClip.SetCount, 0);
}

}  // namespace
}  // namespace orv

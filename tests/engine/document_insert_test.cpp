// Placing a shape the caller made: by a click at its own size, by a drag with the
// aspect kept, the frame on the overlay, and every way an insertion is cancelled.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/engine/edit_shapes.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::FakeControlHost;
using test::MakeEditShape;
using test::TestEditShape;

// Each test hands a caller-made shape to the document, plays the mouse or keys on the fake host,
// and checks how the insertion ended. Two callbacks record the outcome: `closed` gets the shape
// when it was placed and nullptr when the insertion was cancelled, while `destroyed` counts freed
// shapes. Pixels are whole numbers, so tests turn millimetres into a pixel with PagePx and take
// the expected place back from that pixel with PageMm. The pointers in `closed` own nothing.
struct Placing : ::testing::Test {
  TdtpDocument doc;
  FakeControlHost host{doc, 600, 400};
  std::vector<TdtpShape*> closed;
  int destroyed = 0;

  // The scale comes first, since PagePx depends on it: at 2 pixels a millimetre a 30 mm width
  // covers 60 pixels.
  void SetUp() override {
    doc.SetScreenDpm(2);
    doc.AdjustScrollRange();
    doc.OnShapeInsertClosed = [this](TdtpDocument*, TdtpShape* s) { closed.push_back(s); };
    doc.OnShapeDestroy = [this](TdtpDocument*, TdtpShape*) { ++destroyed; };
    host.Focus();
  }
  TPoint PagePx(float x, float y) const { return RoundPoint(doc.CurrentPage()->LocalToScreen({x, y})); }
  TFloatPoint PageMm(TPoint p) const { return doc.CurrentPage()->ScreenToLocal({float(p.X), float(p.Y)}); }
};

TEST_F(Placing, AClickPlacesTheShapeAtItsOwnSizeSelected) {
  auto shape = MakeEditShape(0, 0, 30, 20);
  // The raw pointer has to be taken before the move, which leaves `shape` empty.
  TestEditShape* s = shape.get();
  // A nullptr result means the document took the shape over; a refused shape comes back to the
  // caller.
  EXPECT_EQ(doc.InsertShapeAtClick(std::move(shape)), nullptr);
  EXPECT_EQ(doc.MouseState(), msInsertArmed);
  const TPoint p = PagePx(50, 60);
  host.Move(p.X, p.Y);
  EXPECT_EQ(host.ShownCursor, s->InsertCursor);
  host.Click(p.X, p.Y);
  ASSERT_EQ(doc.ShapeCount(), 1);
  EXPECT_EQ(doc.GetShapes(0), s);
  EXPECT_TRUE(s->Selected());
  // The click landed on a rounded pixel, which can lie a fraction of a millimetre away from (50,
  // 60), so the expected corner is computed from the pixel.
  const TFloatPoint at = PageMm(p);
  EXPECT_NEAR(s->DocLeft(), at.X, 1e-3);
  EXPECT_NEAR(s->DocTop(), at.Y, 1e-3);
  EXPECT_FLOAT_EQ(s->DocWidth(), 30);
  EXPECT_FLOAT_EQ(s->DocHeight(), 20);
  EXPECT_EQ(closed, (std::vector<TdtpShape*>{s}));
  EXPECT_EQ(doc.MouseState(), msIdle);
  // The whole placement is one undo step, so a single Undo empties the document again.
  EXPECT_EQ(doc.UndoCount(), 1);
  doc.Undo();
  EXPECT_EQ(doc.ShapeCount(), 0);
}

TEST_F(Placing, ARightToLeftAspectDragKeepsTheOriginCornerAndTheSmallerFactor) {
  auto shape = MakeEditShape(0, 0, 40, 20);
  shape->LockAspectRatio();
  TestEditShape* s = shape.get();
  doc.InsertShapeByDrag(std::move(shape));
  const TPoint from = PagePx(150, 40), to = PagePx(70, 100);  // 80 wide, 60 high
  host.Press(from.X, from.Y);
  // A drag insertion goes to msInsertRect on the press, without waiting for a move.
  EXPECT_EQ(doc.MouseState(), msInsertRect);
  host.Move(to.X, to.Y);
  EXPECT_FALSE(host.MarksEmpty());
  host.Release(to.X, to.Y);
  EXPECT_TRUE(host.MarksEmpty());
  ASSERT_EQ(doc.ShapeCount(), 1);
  // Factor min(80 / 40, 60 / 20) = 2: 80 x 40, from the origin leftwards and down.
  const TFloatPoint o = PageMm(from), e = PageMm(to);
  // The drag ran leftwards, so its origin becomes the right edge. The width factor 2 is the
  // smaller one and the left edge reaches the pointer, but the height stops at 20 * 2 = 40 of the
  // 60 dragged.
  EXPECT_NEAR(s->DocRight(), o.X, 1e-3);
  EXPECT_NEAR(s->DocLeft(), e.X, 1e-3);
  EXPECT_NEAR(s->DocTop(), o.Y, 1e-3);
  EXPECT_NEAR(s->DocWidth() / s->DocHeight(), 2, 1e-4);
  EXPECT_EQ(closed, (std::vector<TdtpShape*>{s}));
}

TEST_F(Placing, AStillClickWhileDraggingOutChangesNothingALaterDragCompletes) {
  doc.InsertShapeByDrag(MakeEditShape(0, 0, 40, 20));
  const TPoint p = PagePx(50, 50);
  // Press and release on one pixel span no rectangle, so the insertion stays open and nothing is
  // reported as closed.
  host.Click(p.X, p.Y);
  EXPECT_EQ(doc.MouseState(), msInsertRect);
  EXPECT_EQ(doc.ShapeCount(), 0);
  EXPECT_TRUE(closed.empty());
  host.Drag(p, {p.X + 30, p.Y + 20});
  EXPECT_EQ(doc.MouseState(), msIdle);
  EXPECT_EQ(doc.ShapeCount(), 1);
  EXPECT_TRUE(host.MarksEmpty());
}

TEST_F(Placing, EveryCancelFreesTheShapeWithANilClose) {
  // Each way of cancelling runs twice, before any press and in the middle of a drag.
  struct Case { const char* name; std::function<void(Placing&)> cancel; } cases[] = {
      {"Esc", [](Placing& t) { t.host.Key(VK_ESCAPE); }},
      {"SetMode", [](Placing& t) { t.doc.SetMode(vmBrowse); }},
      {"SetReadOnly", [](Placing& t) { t.doc.SetReadOnly(true); }},
      {"new insertion", [](Placing& t) { t.doc.InsertShapeAtClick(MakeEditShape(0, 0, 5, 5)); }},
  };
  for (const auto& c : cases) {
    for (bool dragging : {false, true}) {
      // The SetReadOnly and SetMode cases leave the document unable to edit, so each round first
      // restores both. The records are cleared only after that.
      doc.SetReadOnly(false);
      doc.SetMode(vmEdit);
      closed.clear();
      destroyed = 0;
      doc.InsertShapeByDrag(MakeEditShape(0, 0, 40, 20));
      if (dragging) {
        host.Press(PagePx(50, 50).X, PagePx(50, 50).Y);
        host.Move(PagePx(80, 80).X, PagePx(80, 80).Y);
      }
      c.cancel(*this);
      // Exactly one nullptr is expected: a second entry would mean the insertion was closed twice.
      EXPECT_EQ(closed, (std::vector<TdtpShape*>{nullptr})) << c.name << dragging;
      EXPECT_EQ(destroyed, 1) << c.name;
      EXPECT_TRUE(host.MarksEmpty()) << c.name;
      // Cancelling does not lift the scripted button, so it is released here to keep the next
      // round's press a fresh one.
      if (host.Buttons.Contains(ssLeft)) host.Release(PagePx(80, 80).X, PagePx(80, 80).Y);
      // The "new insertion" case still has its own 5 x 5 shape waiting; closing with false drops
      // it, so no shape is left for the next round.
      doc.DoInsertClose(false);
      EXPECT_EQ(doc.ShapeCount(), 0) << c.name;
    }
  }
}

TEST_F(Placing, AShapeThatEditsOncePlacedIsEditedAtOnce) {
  auto shape = MakeEditShape(0, 0, 10, 10);
  shape->EditsAtOnce = true;
  TestEditShape* s = shape.get();
  doc.InsertShapeAtClick(std::move(shape));
  host.Click(PagePx(20, 20).X, PagePx(20, 20).Y);
  EXPECT_EQ(doc.MouseState(), msEditing);
  EXPECT_EQ(doc.EditedShape(), s);
  EXPECT_EQ(s->EditStarts, 1);
  // The press of a drawing stays the shape's, wherever it lands.
  host.Click(PagePx(150, 150).X, PagePx(150, 150).Y);
  // The second click is far outside the 10 x 10 shape and still reaches it. The count of 1 also
  // shows that the placing click was not passed on as a press.
  EXPECT_EQ(s->Presses, 1);
  EXPECT_EQ(doc.MouseState(), msEditing);
}

TEST_F(Placing, UnderSilentUpdateTheShapeStaysWithTheCaller) {
  doc.SetSilentUpdate(true);
  // The returned pointer keeps the shape alive on the caller's side, and the document stays idle.
  auto back = doc.InsertShapeAtClick(MakeEditShape(0, 0, 10, 10));
  EXPECT_NE(back, nullptr);
  EXPECT_EQ(doc.MouseState(), msIdle);
  doc.SetSilentUpdate(false);
  doc.BeginWorking(crHourGlass);
  // While the document is working, an insertion throws instead of handing the shape back.
  // EndWorking must follow to balance BeginWorking.
  EXPECT_THROW(doc.BeginInsertShape(MakeEditShape(0, 0, 10, 10), false), EDocumentError);
  doc.EndWorking();
}

}  // namespace
}  // namespace orv

// Mouse and keyboard editing scripted on the fake host: clicks, drags with their
// threshold, snapping and undo groups, Ctrl copies, the rubber band, in-place editing,
// cursors, drags out of the control, and every early way out of a gesture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/handles.h"
#include "engine/page.h"
#include "tests/support/engine/edit_shapes.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/compare.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::FakeControlHost;
using test::MakeEditShape;
using test::TestEditShape;

// Scripted gestures on a fake host act on two 40 x 30 shapes, `a` and `b`, and are judged by the
// resulting geometry, selection, mouse state and undo history. SetUp stores the document's XML in
// `start`, and tests compare against it after Undo to show that a gesture was fully reverted.
// Tests that change the baseline, by zooming or rotating, take `start` again. ExpectQuiet then
// checks that a finished gesture left nothing open. The scale is 2 pixels a millimetre unless a
// test changes it, so pixel distances halve when read as page distances.
struct MouseEditing : ::testing::Test {
  TdtpDocument doc;
  FakeControlHost host{doc, 600, 400};
  TestEditShape* a = nullptr;
  TestEditShape* b = nullptr;
  std::string start;

  // The shapes sit at uneven places such as 21.3 and 22.7, off the 5 mm grid, so a snapping check
  // cannot pass without a real move. The undo list is cleared after the adds so that counts start
  // at 0, and the XML is taken last.
  void SetUp() override {
    test::RegisterTestEditShape();
    doc.SetScreenDpm(2);
    doc.AdjustScrollRange();
    a = Add(21.3f, 22.7f, 40, 30);
    b = Add(101.1f, 82.9f, 40, 30);
    doc.ClearUndo();
    host.Focus();
    host.PaintAll();
    start = test::DocumentXml(doc);
  }
  // The document owns the shape after ShapeAdd; the returned pointer only observes it and holds as
  // long as the document keeps the shape.
  TestEditShape* Add(float l, float t, float w, float h) {
    auto s = MakeEditShape(l, t, w, h);
    TestEditShape* raw = s.get();
    doc.ShapeAdd(std::move(s));
    return raw;
  }
  // Takes a point in the shape's own coordinates, from its top left corner, so (DocWidth,
  // DocHeight) is the bottom right handle. The shape does the conversion, so callers need not work
  // out zoom or scrolling.
  TPoint At(const TdtpShape* s, float lx, float ly) const { return RoundPoint(s->LocalToScreen({lx, ly})); }
  TPoint Centre(const TdtpShape* s) const { return At(s, s->DocWidth() / 2, s->DocHeight() / 2); }
  // A client pixel of a page point.
  TPoint PagePx(float x, float y) const { return RoundPoint(doc.CurrentPage()->LocalToScreen({x, y})); }
  // An update or undo group left open would swallow later edits, and a leftover mark would stay on
  // the overlay; every count must be back at zero.
  void ExpectQuiet() const {
    EXPECT_EQ(doc.UpdateCount(), 0);
    EXPECT_EQ(doc.UndoGroupCount(), 0);
    EXPECT_FALSE(doc.IsUndoing());
    EXPECT_TRUE(host.MarksEmpty());
  }
};

TEST_F(MouseEditing, ClickSelectsAndFocusesWithoutUndo) {
  host.Click(Centre(b).X, Centre(b).Y);
  EXPECT_TRUE(b->Selected());
  EXPECT_FALSE(a->Selected());
  EXPECT_EQ(doc.FocusedShape(), b);
  // Selecting and focusing are not undo steps.
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_EQ(doc.MouseState(), msIdle);
  ExpectQuiet();
}

TEST_F(MouseEditing, TwoPixelsStartADragOnePixelDoesNotAtAnyZoom) {
  // The threshold counts pixels, not millimetres: 2 pixels are 1 mm at the first scale and 0.25 mm
  // at the last, and both start a drag.
  struct Case { float dpm; int px; bool drags; } cases[] = {
      {2, 1, false}, {2, 2, true}, {5.905512f, 1, false}, {5.905512f, 2, true}, {8, 1, false}, {8, 2, true}};
  for (const auto& c : cases) {
    doc.SetScreenDpm(c.dpm);
    doc.AdjustScrollRange();
    start = test::DocumentXml(doc);  // the page's place follows the zoom
    const TPoint p = Centre(a);
    const float left = a->DocLeft();
    host.Press(p.X, p.Y);
    host.Move(p.X, p.Y + c.px);
    EXPECT_EQ(doc.MouseState(), c.drags ? msDragging : msIdle) << c.dpm << " " << c.px;
    host.Release(p.X, p.Y + c.px);
    // The move is purely vertical, so the left edge must hold whether or not a drag began.
    EXPECT_FLOAT_EQ(a->DocLeft(), left);
    EXPECT_EQ(doc.UndoCount() > 0, c.drags) << c.dpm << " " << c.px;
    ExpectQuiet();
    // In the one-pixel cases there is nothing to undo, and the call must leave the document as it
    // was.
    doc.Undo();  // the whole drag
    EXPECT_EQ(test::DocumentXml(doc), start);
    doc.ClearUndo();
  }
}

TEST_F(MouseEditing, SnappingPutsTheReferenceCornerOnTheGridAltDragsFreely) {
  doc.SetSnapToGrid(true);
  ASSERT_FLOAT_EQ(doc.CurrentPage()->GridSize(), 5);
  // A value is on the grid when v / 5 is within 0.001 of a whole number: 25 gives 5 and passes,
  // 21.3 gives 4.26 and fails.
  auto onGrid = [](float v) { return std::fabs(v / 5 - std::nearbyint(v / 5)) < 1e-3; };
  struct Case { bool body; bool alt; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    host.Click(Centre(a).X, Centre(a).Y);
    // A body drag is judged by the top left corner and a handle drag by the corner being pulled,
    // so the start point and the edges read below depend on the same flag.
    const TPoint from = c.body ? Centre(a) : At(a, a->DocWidth(), a->DocHeight());
    uint8_t kind = 0;
    ASSERT_EQ(doc.HitTest(from, kind), a);
    ASSERT_EQ(kind, c.body ? hkBody : hkBottomRight);
    const TShiftState shift = c.alt ? TShiftState(ssAlt) : TShiftState();
    // 37 x 23 pixels are 18.5 x 11.5 mm. Dragged freely, the body's corner lands at 39.8 and 34.2,
    // the handle's at 79.8 and 64.2, all off the grid, so only snapping can put them on it.
    host.Drag(from, {from.X + 37, from.Y + 23}, 5, shift);
    const TFloatRect r = a->GetBoundsRect(false);
    const float x = c.body ? r.Left : r.Right, y = c.body ? r.Top : r.Bottom;
    EXPECT_EQ(onGrid(x) && onGrid(y), !c.alt) << c.body << c.alt << " " << x << "," << y;
    ExpectQuiet();
    doc.Undo();
    EXPECT_EQ(test::DocumentXml(doc), start);
    doc.ClearUndo();
  }
}

TEST_F(MouseEditing, ShiftKeepsTheMainAxis) {
  const TPoint p = Centre(a);
  const float top = a->DocTop(), left = a->DocLeft();
  // 30 pixels across outweigh 8 down, so the vertical part is dropped and the shape moves 30 / 2 =
  // 15 mm to the right.
  host.Drag(p, {p.X + 30, p.Y + 8}, 6, ssShift);
  EXPECT_FLOAT_EQ(a->DocTop(), top);
  EXPECT_NEAR(a->DocLeft(), left + 15, 0.01);
}

TEST_F(MouseEditing, CtrlDragLeavesTheOriginalsAndSelectsMovedCopies) {
  host.Click(Centre(a).X, Centre(a).Y);
  const TPoint p = Centre(a);
  // 20 x 10 pixels are 10 x 5 mm, which puts the copy at 21.3 + 10 = 31.3 and 22.7 + 5 = 27.7
  // while the original stays put.
  host.Drag(p, {p.X + 20, p.Y + 10}, 4, ssCtrl);
  EXPECT_FLOAT_EQ(a->DocLeft(), 21.3f);
  EXPECT_FALSE(a->Selected());
  ASSERT_EQ(doc.ShapeCount(), 3);
  ASSERT_EQ(doc.SelectedCount(), 1);
  TdtpShape* copy = doc.GetSelection(0);
  EXPECT_EQ(copy->ClassName(), "TestEditShape");
  EXPECT_NEAR(copy->DocLeft(), 31.3f, 0.01);
  EXPECT_NEAR(copy->DocTop(), 27.7f, 0.01);
  ExpectQuiet();
  while (doc.UndoCount() > 0) doc.Undo();
  // Undoing until the list is empty must remove the copy as well as its move.
  EXPECT_EQ(test::DocumentXml(doc), start);
}

TEST_F(MouseEditing, TheBandSelectsWhatItMeetsALineSelectsNothing) {
  // Touching is enough: `a` starts at 21.3, 22.7, so a band ending at 30, 30 covers only its
  // corner and still selects it. A band without height selects nothing even though it crosses `a`.
  struct Case { TPoint from, to; bool a, b; } cases[] = {
      {PagePx(5, 5), PagePx(30, 30), true, false},
      {PagePx(5, 5), PagePx(200, 200), true, true},
      {PagePx(5, 40), PagePx(200, 40), false, false},  // a horizontal line through a
      {PagePx(5, 5), PagePx(5, 5), false, false},      // an empty click
  };
  for (const auto& c : cases) {
    // Every round starts with both shapes selected, so a shape that ends unselected was dropped by
    // the gesture itself.
    doc.SelectAll();
    doc.SetFocusedShape(a);
    host.Drag(c.from, c.to);
    EXPECT_EQ(a->Selected(), c.a);
    EXPECT_EQ(b->Selected(), c.b);
    // Focus stays on `a` while the band selects it, would pass to `b` if only that were selected,
    // and is cleared when nothing is.
    EXPECT_EQ(doc.FocusedShape(), c.a ? a : c.b ? b : nullptr);
    ExpectQuiet();
  }
  EXPECT_EQ(doc.UndoCount(), 0);
}

TEST_F(MouseEditing, EscErasesTheBandAndKeepsTheSelection) {
  host.Click(Centre(a).X, Centre(a).Y);
  // This point is in the gap between the shapes. Moving 60 pixels, or 30 mm, takes the band to
  // about 120, 100, which is inside `b`; without Esc the release would select `b` and drop `a`.
  const TPoint from = PagePx(90, 70);
  host.Press(from.X, from.Y);
  host.Move(from.X + 60, from.Y + 60);
  EXPECT_EQ(doc.MouseState(), msRubberBand);
  EXPECT_FALSE(host.MarksEmpty());
  host.Key(VK_ESCAPE);
  EXPECT_TRUE(host.MarksEmpty());
  EXPECT_EQ(doc.MouseState(), msIdle);
  // The button is still down after Esc, and its release must not finish the erased band.
  host.Release(from.X + 60, from.Y + 60);
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  ExpectQuiet();
}

TEST_F(MouseEditing, CtrlPressStartsABandUnderMsmCtrl) {
  doc.SetMultiSelectMethod(msmCtrl);
  // Under this method Ctrl starts a band even on top of a shape, where otherwise a Ctrl drag would
  // copy it.
  host.Press(Centre(a).X, Centre(a).Y, mbLeft, ssCtrl);
  EXPECT_EQ(doc.MouseState(), msRubberBand);
  host.Release(Centre(a).X, Centre(a).Y, mbLeft, ssCtrl);
  // On empty space without Ctrl the selection goes and no band starts.
  doc.SelectAll();
  host.Press(PagePx(5, 5).X, PagePx(5, 5).Y);
  EXPECT_EQ(doc.MouseState(), msIdle);
  EXPECT_EQ(doc.SelectedCount(), 0);
  host.Release(PagePx(5, 5).X, PagePx(5, 5).Y);
  ExpectQuiet();
}

TEST_F(MouseEditing, DoubleClickEditsOrRaisesTheShapesDoubleClick) {
  int dblClicks = 0, ups = 0;
  a->OnDblClick = [&](TdtpShape*) { ++dblClicks; };
  doc.OnMouseUp = [&](TControl*, TMouseButton, TShiftState, int32_t, int32_t) { ++ups; };
  // With editing refused, the double click falls through to the shape's own handler and no edit
  // starts.
  a->AllowEdit = false;
  host.DoubleClick(Centre(a).X, Centre(a).Y);
  EXPECT_EQ(dblClicks, 1);
  EXPECT_EQ(ups, 1);  // the first click's release only
  EXPECT_EQ(doc.MouseState(), msIdle);
  EXPECT_EQ(a->EditStarts, 0);

  a->AllowEdit = true;
  int keyEvents = 0;
  // This handler must stay silent: during an edit the keys go to the shape before the document's
  // own key event.
  doc.OnKeyDown = [&](TControl*, uint16_t&, TShiftState) { ++keyEvents; };
  host.DoubleClick(Centre(a).X, Centre(a).Y);
  EXPECT_EQ(doc.MouseState(), msEditing);
  EXPECT_EQ(doc.EditedShape(), a);
  EXPECT_EQ(a->EditStarts, 1);
  host.Key(VK_A);
  EXPECT_EQ(a->Keys, (std::vector<uint16_t>{VK_A}));
  EXPECT_EQ(a->Chars.size(), 1u);
  EXPECT_EQ(keyEvents, 0);
  // Return ends the edit as accepted, Esc further down as rejected; the shape records which in
  // LastAccept.
  host.Key(VK_RETURN);
  EXPECT_EQ(doc.MouseState(), msIdle);
  EXPECT_EQ(a->EditEnds, 1);
  EXPECT_TRUE(a->LastAccept);

  // F2 edits the first selected shape.
  doc.SelectAll();
  host.Key(VK_F2);
  EXPECT_EQ(doc.EditedShape(), a);
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(a->LastAccept);
  ExpectQuiet();
}

TEST_F(MouseEditing, ReadOnlyHitsAndDrawsNothing) {
  doc.SetReadOnly(true);
  a->SetSelected(true);
  // Starting from 9 shows that HitTest really writes 0 when it finds nothing.
  uint8_t kind = 9;
  EXPECT_EQ(doc.HitTest(Centre(a), kind), nullptr);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(doc.HitTestForDblClick(Centre(a), kind), nullptr);
  host.PaintAll();
  TBitmap32 selected;
  // The pixels are copied because the next PaintAll draws the view again. Equal pictures with and
  // without the selection mean that no handles were drawn.
  selected.Assign(host.PaintedPixels());
  a->SetSelected(false);
  host.PaintAll();
  EXPECT_TRUE(test::SamePixels(host.PaintedPixels(), selected));
}

TEST_F(MouseEditing, SideAndCornerCursorsTurnWithTheShape) {
  // Each 45 degrees moves the cursor one place on: the top left handle goes from NWSE to WE to
  // NESW, and at -45 the other way to NS. The body keeps the document's own cursor at any angle.
  struct Case { float angle; uint8_t kind; TCursor cursor; } cases[] = {
      {0, hkTopLeft, crSizeNWSE}, {45, hkTopLeft, crSizeWE}, {90, hkTopLeft, crSizeNESW},
      {0, hkTop, crSizeNS},       {90, hkTop, crSizeWE},     {-45, hkTopLeft, crSizeNS},
      {0, hkBody, doc.Cursor()},
  };
  for (const auto& c : cases) {
    a->SetDocAngle(c.angle);
    EXPECT_EQ(doc.HandleCursor(a, c.kind), c.cursor) << c.angle << " " << int(c.kind);
  }
}

TEST_F(MouseEditing, DraggingOutOfTheControlStartsOneDragAndDrop) {
  const TPoint p = Centre(a);
  host.Press(p.X, p.Y);
  // Several of these moves lie left of the control, at negative x, yet only the first exit may
  // start a drag and drop.
  for (int x = p.X; x > -40; x -= 10) host.Move(x, p.Y);
  EXPECT_EQ(host.Drags, 1);
  host.Release(-40, p.Y);
  EXPECT_EQ(host.Drops, 1);
  EXPECT_EQ(doc.MouseState(), msIdle);
  ExpectQuiet();
  // The live moves before the drop are one step.
  doc.Undo();
  EXPECT_EQ(test::DocumentXml(doc), start);
}

TEST_F(MouseEditing, ADragAndDropOfShapesNamesTheDocumentAndTheFocusedShape) {
  // The drag record carries the document's name, so it has to be set before the drag starts.
  doc.SetName("Document");
  const TPoint p = Centre(b);
  host.Press(p.X, p.Y);
  // The moves run down past the 400 pixel height of the control, so the drag leaves through the
  // bottom edge.
  for (int y = p.Y; y < 460; y += 15) host.Move(p.X, y);
  host.Release(p.X, 460);
  ASSERT_EQ(host.Drags, 1);
  EXPECT_EQ(host.DragRecord, (TDragRecord{"Document", dikShape, 1, ""}));
}

// Whatever is dragged over the view arrives with its place on the page, as the page
// itself converts the client point; without a page there is none.
TEST_F(MouseEditing, DragsOverTheViewCarryThePointInPageMillimetres) {
  std::vector<TDragInfo> seen;
  doc.OnDragOver = [&](TControl*, const TDragInfo& info, TDragState, bool& accept) {
    seen.push_back(info);
    accept = true;
  };
  doc.OnDragDrop = [&](TControl*, const TDragInfo& info) { seen.push_back(info); };
  // The second point is given straight in client pixels, near the view's corner, so the conversion
  // is not tested only on points that came from page coordinates.
  for (const TPoint p : {PagePx(30, 40), TPoint{3, 5}}) {
    seen.clear();
    TDragInfo info;
    info.Files = {"/tmp/x.jpg"};
    info.Point = p;
    EXPECT_TRUE(doc.DispatchDragOver(info, dsDragMove));
    doc.DispatchDragDrop(info);
    // One record comes from the drag over and one from the drop; both must carry the page point.
    ASSERT_EQ(seen.size(), 2u);
    const TFloatPoint expected = doc.CurrentPage()->ScreenToLocal({float(p.X), float(p.Y)});
    for (const TDragInfo& i : seen) {
      EXPECT_TRUE(i.HasPagePoint);
      EXPECT_FLOAT_EQ(i.PagePoint.X, expected.X);
      EXPECT_FLOAT_EQ(i.PagePoint.Y, expected.Y);
    }
  }
  // Rounding to a whole pixel can shift the point by half a pixel, 0.25 mm at this scale, so 0.5
  // is wide enough.
  EXPECT_NEAR(doc.CurrentPage()->ScreenToLocal({float(PagePx(30, 40).X), float(PagePx(30, 40).Y)}).X, 30, 0.5f);
  doc.SetPageCount(0);
  seen.clear();
  TDragInfo info;
  info.Point = {50, 50};
  info.HasPagePoint = true;  // whatever the host left there is not taken for a page point
  info.PagePoint = {9, 9};
  doc.DispatchDragOver(info, dsDragEnter);
  ASSERT_EQ(seen.size(), 1u);
  // The document overwrites both fields: the flag goes to false and the stale 9, 9 becomes 0, 0.
  EXPECT_FALSE(seen[0].HasPagePoint);
  EXPECT_EQ(seen[0].PagePoint, (TFloatPoint{0, 0}));
}

TEST_F(MouseEditing, ARightClickOnTheViewShowsItsPopupMenu) {
  test::FakePopupMenu menu;
  doc.SetPopupMenu(&menu);
  int ups = 0;
  doc.OnMouseUp = [&](TControl*, TMouseButton b, TShiftState, int32_t, int32_t) { ups += b == mbRight; };
  host.Click(Centre(a).X, Centre(a).Y, mbRight);
  EXPECT_EQ(ups, 1);
  ASSERT_EQ(menu.Shown.size(), 1u);
  // The menu is placed in screen coordinates, so the clicked client point has to be converted
  // first.
  EXPECT_EQ(menu.Shown[0], host.ClientToScreen(Centre(a)));
  host.Click(Centre(a).X, Centre(a).Y);
  EXPECT_EQ(menu.Shown.size(), 1u);
  // The menu is a local of this test and the document outlives it, so it is detached before it
  // goes out of scope.
  doc.SetPopupMenu(nullptr);
}

TEST_F(MouseEditing, HotZoneScrollingDuringACtrlDragLeavesNoTrail) {
  // The larger scale makes the page wider than the view, which gives the view room to scroll.
  doc.SetScreenDpm(8);
  doc.AdjustScrollRange();
  doc.SetHotZoneScrolling(hzsAlways);
  host.Click(Centre(a).X, Centre(a).Y);
  const TPoint p = Centre(a);
  host.Press(p.X, p.Y, mbLeft, ssCtrl);
  host.Move(p.X + 20, p.Y + 20, ssCtrl);
  // Three pixels inside the right edge is still within the control, so the pointer triggers
  // scrolling and not a drag out of it.
  const int32_t edge = doc.ClientWidth() - 3;
  host.Move(edge, 200, ssCtrl);
  host.Advance(300);
  // A one-pixel move between the two waits redraws the frame after the view has scrolled; a frame
  // erased at the wrong place would leave marks behind.
  host.Move(edge, 201, ssCtrl);
  host.Advance(300);
  EXPECT_GT(doc.ScrollX(), 0);
  EXPECT_FALSE(host.MarksEmpty());
  host.Release(edge, 201, mbLeft, ssCtrl);
  EXPECT_TRUE(host.MarksEmpty());
  // The originals and one copy: scrolling in mid-drag must not copy the shape again.
  EXPECT_EQ(doc.ShapeCount(), 3);
  ExpectQuiet();
}

// Every early way out of a drag closes its group once: a later edit is a step of its
// own, and one more Undo reverts the drag's live changes.
TEST_F(MouseEditing, AGestureCutShortClosesItsUndoGroup) {
  struct Case { const char* name; std::function<void(MouseEditing&)> cut; } cases[] = {
      {"capture lost", [](MouseEditing& t) { t.host.LoseCapture(); }},
      {"focus lost", [](MouseEditing& t) { t.host.Blur(); }},
      {"SetMode", [](MouseEditing& t) { t.doc.SetMode(vmBrowse); }},
      {"SetReadOnly", [](MouseEditing& t) { t.doc.SetReadOnly(true); }},
      {"SetState", [](MouseEditing& t) { t.doc.SetState(msIdle); }},
  };
  for (const auto& c : cases) {
    // The previous round may have left the document read-only or browsing, or the host without
    // focus, so all three are restored before the next drag.
    doc.SetReadOnly(false);
    doc.SetMode(vmEdit);
    host.Focus();
    const TPoint p = At(a, a->DocWidth(), a->DocHeight());
    // The click selects the shape first, so that the press at its corner takes hold of the resize
    // handle.
    host.Click(Centre(a).X, Centre(a).Y);
    host.Press(p.X, p.Y);
    host.Move(p.X + 10, p.Y + 6);
    host.Move(p.X + 20, p.Y + 12);
    ASSERT_EQ(doc.MouseState(), msDragging) << c.name;
    // The group must be open at this point, or the check that the cut closes it would prove
    // nothing.
    ASSERT_TRUE(doc.IsUndoing());
    c.cut(*this);
    EXPECT_EQ(doc.MouseState(), msIdle) << c.name;
    ExpectQuiet();
    if (host.Buttons.Contains(ssLeft)) host.Release(p.X + 20, p.Y + 12);
    const std::string cut = test::DocumentXml(doc);
    // Cutting the gesture short keeps the size reached so far; it does not roll the drag back.
    EXPECT_NE(cut, start);
    // An unrelated edit tests whether the group was closed. Had it stayed open, this edit would
    // join the drag and the first Undo would not stop at `cut`.
    b->SetDocLeft(b->DocLeft() + 1);
    doc.Undo();
    EXPECT_EQ(test::DocumentXml(doc), cut) << c.name;
    doc.Undo();
    EXPECT_EQ(test::DocumentXml(doc), start) << c.name;
    doc.ClearUndo();
  }
}

TEST_F(MouseEditing, AMiddlePressRaisesOnMouseDownWithTheMiddleButton) {
  TShiftState seen;
  TMouseButton button = mbLeft;
  doc.OnMouseDown = [&](TControl*, TMouseButton b, TShiftState s, int32_t, int32_t) {
    button = b;
    seen = s;
  };
  host.Press(Centre(a).X, Centre(a).Y, mbMiddle, ssShift);
  EXPECT_EQ(button, mbMiddle);
  // The pressed button is part of the shift state, next to the Shift key that the test passes in.
  EXPECT_TRUE(seen.Contains(ssMiddle));
  EXPECT_TRUE(seen.Contains(ssShift));
  EXPECT_FALSE(a->Selected());
  host.Release(Centre(a).X, Centre(a).Y, mbMiddle);
}

TEST_F(MouseEditing, AlignsWorkOnRotatedBoundsAndStartAtThePageEdges) {
  // Turned by 30 degrees, a 40 x 30 shape has bounds about 49.6 wide and 46 high, so aligning by
  // its unrotated frame would miss the expected edges.
  a->SetDocAngle(30);
  const TFloatRect ra = a->GetBoundsRect(false), rb = b->GetBoundsRect(false);
  // The rotation is itself an edit, so the history and the baseline are taken afresh after it.
  doc.ClearUndo();
  start = test::DocumentXml(doc);
  // Each row pairs an align method with the edge it moves and the outermost value of that edge
  // over both shapes: `a` lies further left and up, `b` further right and down.
  struct Case { void (TdtpDocument::*align)(); float TFloatRect::*edge; float want; } cases[] = {
      {&TdtpDocument::AlignLeft, &TFloatRect::Left, ra.Left},
      {&TdtpDocument::AlignRight, &TFloatRect::Right, rb.Right},
      {&TdtpDocument::AlignTop, &TFloatRect::Top, ra.Top},
      {&TdtpDocument::AlignBottom, &TFloatRect::Bottom, rb.Bottom},
  };
  for (const auto& c : cases) {
    doc.SelectAll();
    (doc.*c.align)();
    EXPECT_NEAR(a->GetBoundsRect(false).*c.edge, c.want, 1e-3);
    EXPECT_NEAR(b->GetBoundsRect(false).*c.edge, c.want, 1e-3);
    // Both shapes move in one step, so a single Undo puts them both back.
    doc.Undo();
    EXPECT_EQ(test::DocumentXml(doc), start);
    doc.ClearUndo();
  }
  doc.SelectAll();
  doc.AlignCenter();
  // The common centre is that of the bounds around both shapes, from the left edge of `a` to the
  // right edge of `b`.
  const float mid = (ra.Left + rb.Right) / 2;
  EXPECT_NEAR((a->GetBoundsLeft() + a->GetBoundsRight()) / 2, mid, 1e-3);
  EXPECT_NEAR((b->GetBoundsLeft() + b->GetBoundsRight()) / 2, mid, 1e-3);

  // Wholly right of the page: the left edges go to the page width; wholly negative:
  // the right edges go to 0.
  a->SetDocAngle(0);
  // Both shapes are still selected from the SelectAll above, so the aligns below act on the pair.
  a->MoveTo(300, 10);
  b->MoveTo(400, 10);
  doc.AlignLeft();
  EXPECT_FLOAT_EQ(a->GetBoundsLeft(), doc.PageWidth());
  EXPECT_FLOAT_EQ(b->GetBoundsLeft(), doc.PageWidth());
  // The right edges are now at -60 and -260; the outermost, -60, is still off the page, so 0 is
  // used instead.
  a->MoveTo(-100, 10);
  b->MoveTo(-300, 10);
  doc.AlignRight();
  EXPECT_FLOAT_EQ(a->GetBoundsRight(), 0);
  EXPECT_FLOAT_EQ(b->GetBoundsRight(), 0);

  doc.BeginWorking(crHourGlass);
  // Aligning is refused while the document is working, and the throw must leave no update or undo
  // group open for the final check.
  EXPECT_THROW(doc.AlignTop(), EDocumentError);
  doc.EndWorking();
  ExpectQuiet();
}

}  // namespace
}  // namespace orv

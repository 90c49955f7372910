// The arrow keys as the shell installs them: steps, turns and mirrors by the exact
// modifier state, the focused background stopping them, a fixed shape staying put, and
// a held key being one undo step.
#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/edit/key_nudge.h"
#include "tests/support/engine/edit_shapes.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::FakeControlHost;
using test::MakeEditShape;

TEST(KeyNudge, StepsTurnsAndMirrors) {
  struct Case {
    uint16_t key; TShiftState shift; bool snap; bool allowMove, allowRotate;
    float dx, dy, angle; bool mirrored, flipped, moves;
  } cases[] = {
      {VK_RIGHT, {}, false, true, true, 1, 0, 0, false, false, true},
      {VK_UP, ssShift, false, true, true, 0, -5, 0, false, false, true},
      {VK_LEFT, ssShift, false, true, true, -5, 0, 0, false, false, true},
      {VK_LEFT, ssShift, true, true, true, -2.5f, 0, 0, false, false, true},  // the grid step wins over Shift
      {VK_DOWN, {}, true, true, true, 0, 2.5f, 0, false, false, true},
      {VK_LEFT, ssCtrl, false, true, true, 0, 0, 1, false, false, true},
      {VK_RIGHT, ssCtrl, false, true, true, 0, 0, 359, false, false, true},
      {VK_UP, ssCtrl, false, true, true, 0, 0, 0, true, false, true},
      {VK_DOWN, ssCtrl, false, true, true, 0, 0, 0, false, true, true},
      // Ctrl with anything else is a plain move, never a turn or the Shift step.
      {VK_LEFT, ssCtrl | ssShift, false, true, true, -1, 0, 0, false, false, true},
      {VK_UP, ssCtrl | ssShift, false, true, true, 0, -1, 0, false, false, true},
      {VK_RIGHT, ssCtrl | ssAlt, false, true, true, 1, 0, 0, false, false, true},
      {VK_DOWN, ssShift | ssAlt, false, true, true, 0, 1, 0, false, false, true},
      {VK_LEFT, ssCtrl | ssShift, true, true, true, -2.5f, 0, 0, false, false, true},
      // A mouse button held meanwhile changes nothing.
      {VK_LEFT, ssCtrl | ssLeft, false, true, true, 0, 0, 1, false, false, true},
      {VK_LEFT, ssShift | ssLeft, false, true, true, -5, 0, 0, false, false, true},
      {VK_RIGHT, {}, false, false, true, 0, 0, 0, false, false, false},  // no OnKeyDown at all
      {VK_LEFT, ssCtrl, false, true, false, 0, 0, 0, false, false, false},
      {VK_LEFT, ssCtrl | ssShift, false, true, false, -1, 0, 0, false, false, true},  // a move needs no turn
  };
  for (const auto& c : cases) {
    TdtpDocument doc;
    FakeControlHost host{doc};
    InstallKeyNudge(doc);
    doc.SetSnapToGrid(c.snap);
    doc.SetDefaultGridSize(2.5f);
    auto shape = MakeEditShape(50, 60, 40, 20);
    TdtpShape* s = shape.get();
    s->AllowMove = c.allowMove;
    s->AllowRotate = c.allowRotate;
    doc.ShapeAdd(std::move(shape));
    s->SetSelected(true);
    doc.ClearUndo();
    const std::string start = test::DocumentXml(doc);
    // The centre stays put through a turn.
    const TFloatRect before = s->GetBoundsRect(false);
    host.Key(c.key, c.shift);
    const std::string what = std::to_string(c.key) + " " + std::to_string(c.shift.Bits());
    if (c.angle != 0) {
      const TFloatRect after = s->GetBoundsRect(false);
      EXPECT_NEAR((after.Left + after.Right) / 2, (before.Left + before.Right) / 2, 1e-3) << what;
      EXPECT_NEAR((after.Top + after.Bottom) / 2, (before.Top + before.Bottom) / 2, 1e-3) << what;
    } else {
      EXPECT_FLOAT_EQ(s->DocLeft(), 50 + c.dx) << what;
      EXPECT_FLOAT_EQ(s->DocTop(), 60 + c.dy) << what;
    }
    EXPECT_FLOAT_EQ(s->DocAngle(), c.angle) << what;
    EXPECT_EQ(s->Mirrored(), c.mirrored) << what;
    EXPECT_EQ(s->Flipped(), c.flipped) << what;
    EXPECT_FALSE(doc.IsUndoing());
    EXPECT_TRUE(doc.AllowKeyInput());
    EXPECT_EQ(doc.UndoGroupCount(), 0);
    EXPECT_EQ(doc.UpdateCount(), 0);
    EXPECT_EQ(test::DocumentXml(doc) != start, c.moves) << what;
    doc.Undo();
    EXPECT_EQ(test::DocumentXml(doc), start) << what;
  }
}

// The background holds the page still while it has the focus; merely selected under
// another focused shape it goes with the rest when it may move.
TEST(KeyNudge, TheFocusedBackgroundStopsTheArrows) {
  struct Case {
    const char* what; bool backSelected, otherSelected; bool focusBack; bool backMoves;
    float backLeft, otherLeft;
  } cases[] = {
      {"focused background, other selected", false, true, true, true, 0, 50},
      {"focused and selected background", true, true, true, true, 0, 50},
      {"selected background under a focused shape", true, true, false, true, 1, 51},
      // The document itself keeps the arrows while any selected shape is fixed.
      {"fixed background under a focused shape", true, true, false, false, 0, 50},
      {"nothing selected", false, false, false, true, 0, 50},
  };
  for (const auto& c : cases) {
    TdtpDocument doc;
    FakeControlHost host{doc};
    InstallKeyNudge(doc);
    auto back = MakeEditShape(0, 0, 200, 150);
    auto other = MakeEditShape(50, 60, 40, 20);
    TdtpShape* b = back.get();
    TdtpShape* o = other.get();
    b->SetName("BackGr");
    b->AllowMove = c.backMoves;
    doc.ShapeAdd(std::move(back));
    doc.ShapeAdd(std::move(other));
    b->SetSelected(c.backSelected);
    o->SetSelected(c.otherSelected);
    doc.SetFocusedShape(c.focusBack ? b : c.otherSelected ? o : nullptr);
    doc.ClearUndo();
    host.Key(VK_RIGHT);
    EXPECT_FLOAT_EQ(b->DocLeft(), c.backLeft) << c.what;
    EXPECT_FLOAT_EQ(o->DocLeft(), c.otherLeft) << c.what;
    // A refused key leaves no step behind and keeps the keys with the document.
    EXPECT_EQ(doc.UndoCount() > 0, c.otherLeft != 50) << c.what;
    EXPECT_FALSE(doc.IsUndoing()) << c.what;
    EXPECT_TRUE(doc.AllowKeyInput()) << c.what;
  }
}

TEST(KeyNudge, AHeldKeyIsOneUndoStepAndDeleteRemovesTheSelection) {
  TdtpDocument doc;
  FakeControlHost host{doc};
  int refreshed = 0;
  InstallKeyNudge(doc, [&] { ++refreshed; });
  auto shape = MakeEditShape(50, 60, 40, 20);
  TdtpShape* s = shape.get();
  doc.ShapeAdd(std::move(shape));
  s->SetSelected(true);
  doc.ClearUndo();
  for (int i = 0; i < 10; ++i) host.KeyDown(VK_RIGHT);
  EXPECT_TRUE(doc.IsUndoing());
  EXPECT_FALSE(doc.AllowKeyInput());
  host.KeyUp(VK_RIGHT);
  EXPECT_FLOAT_EQ(s->DocLeft(), 60);
  EXPECT_EQ(refreshed, 1);
  doc.Undo();
  EXPECT_FLOAT_EQ(s->DocLeft(), 50);
  EXPECT_EQ(doc.UndoCount(), 0);

  // A press while the key is held closes its step instead of leaving it open.
  host.KeyDown(VK_DOWN);
  host.Click(5, 5);
  EXPECT_EQ(doc.UndoGroupCount(), 0);
  EXPECT_FALSE(doc.IsUndoing());
  host.KeyUp(VK_DOWN);

  s->SetSelected(true);
  host.Key(VK_DELETE);
  EXPECT_EQ(doc.ShapeCount(), 0);
}

}  // namespace
}  // namespace orv

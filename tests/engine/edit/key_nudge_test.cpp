// The arrow keys as the shell installs them: steps, turns and mirrors, the background
// left alone, a fixed shape stopping the keys, and a held key being one undo step.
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
    uint16_t key; TShiftState shift; bool snap; const char* name; bool allowMove;
    float dx, dy, angle; bool mirrored, flipped, moves;
  } cases[] = {
      {VK_RIGHT, {}, false, "", true, 1, 0, 0, false, false, true},
      {VK_UP, ssShift, false, "", true, 0, -5, 0, false, false, true},
      {VK_LEFT, ssShift, true, "", true, -2.5f, 0, 0, false, false, true},  // the grid step wins over Shift
      {VK_DOWN, {}, true, "", true, 0, 2.5f, 0, false, false, true},
      {VK_LEFT, ssCtrl, false, "", true, 0, 0, 1, false, false, true},
      {VK_RIGHT, ssCtrl, false, "", true, 0, 0, 359, false, false, true},
      {VK_UP, ssCtrl, false, "", true, 0, 0, 0, true, false, true},
      {VK_DOWN, ssCtrl, false, "", true, 0, 0, 0, false, true, true},
      {VK_RIGHT, {}, false, "BackGr", true, 0, 0, 0, false, false, true},
      {VK_RIGHT, {}, false, "", false, 0, 0, 0, false, false, false},  // no OnKeyDown at all
  };
  for (const auto& c : cases) {
    TdtpDocument doc;
    FakeControlHost host{doc};
    InstallKeyNudge(doc);
    doc.SetSnapToGrid(c.snap);
    doc.SetDefaultGridSize(2.5f);
    auto shape = MakeEditShape(50, 60, 40, 20);
    TdtpShape* s = shape.get();
    s->SetName(c.name);
    s->AllowMove = c.allowMove;
    doc.ShapeAdd(std::move(shape));
    s->SetSelected(true);
    doc.ClearUndo();
    const std::string start = test::DocumentXml(doc);
    // The centre stays put through a turn.
    const TFloatRect before = s->GetBoundsRect(false);
    host.Key(c.key, c.shift);
    if (c.angle != 0) {
      const TFloatRect after = s->GetBoundsRect(false);
      EXPECT_NEAR((after.Left + after.Right) / 2, (before.Left + before.Right) / 2, 1e-3) << c.key;
      EXPECT_NEAR((after.Top + after.Bottom) / 2, (before.Top + before.Bottom) / 2, 1e-3) << c.key;
    } else {
      EXPECT_FLOAT_EQ(s->DocLeft(), 50 + c.dx) << c.key << " " << c.shift.Bits();
      EXPECT_FLOAT_EQ(s->DocTop(), 60 + c.dy) << c.key << " " << c.shift.Bits();
    }
    EXPECT_FLOAT_EQ(s->DocAngle(), c.angle);
    EXPECT_EQ(s->Mirrored(), c.mirrored);
    EXPECT_EQ(s->Flipped(), c.flipped);
    EXPECT_FALSE(doc.IsUndoing());
    EXPECT_TRUE(doc.AllowKeyInput());
    EXPECT_EQ(doc.UndoGroupCount(), 0);
    EXPECT_EQ(doc.UpdateCount(), 0);
    doc.Undo();
    EXPECT_EQ(test::DocumentXml(doc), start) << c.key;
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

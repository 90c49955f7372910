// The z-order rules: what the selection allows, where To Bkgnd and To Fgnd put the
// selected shapes, that a background never leaves the bottom, and one undo step each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/edit/z_order.h"
#include "tests/support/engine/edit_shapes.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

// The page's shapes by name, bottom first, the ones at selected chosen.
void Fill(TdtpDocument& doc, const std::vector<std::string>& names, const std::vector<int>& selected) {
  for (size_t i = 0; i < names.size(); ++i) {
    auto shape = test::MakeEditShape(10.0f * float(i), 10, 20, 20);
    shape->SetName(names[i]);
    doc.ShapeAdd(std::move(shape));
  }
  for (int i : selected) doc.GetShapes(i)->SetSelected(true);
  doc.ClearUndo();
}

std::vector<std::string> Order(const TdtpDocument& doc) {
  std::vector<std::string> names;
  for (int i = 0; i < doc.ShapeCount(); ++i) names.push_back(doc.GetShapes(i)->Name());
  return names;
}

TEST(ZOrder, MovesTheSelectionAllows) {
  struct Case {
    std::vector<std::string> names;
    std::vector<int> selected;
    bool back, front;
  } cases[] = {
      {{"A", "B", "C"}, {}, false, false},
      {{"A", "B", "C"}, {0, 1, 2}, false, false},  // all of the page: nowhere to go
      {{"A", "B", "C"}, {1}, true, true},
      {{"A", "B", "C"}, {0}, false, true},
      {{"A", "B", "C"}, {2}, true, false},
      {{"A", "B", "C"}, {0, 2}, true, true},  // C can go down, A up
      {{"A", "B", "C"}, {0, 1}, false, true},
      {{"BackGr", "A", "B"}, {1}, false, true},  // right above the background is the bottom
      {{"BackGr", "A", "B"}, {2}, true, false},
      {{"BackGr", "A", "B"}, {0}, false, false},  // the background itself moves nowhere
      {{"BackGr", "A", "B"}, {0, 1}, false, true},
      {{"BackGr", "A", "B"}, {1, 2}, false, false},  // all but the background: nowhere to go
      {{"BackGr", "A", "B", "C"}, {1, 3}, true, true},
  };
  for (const Case& c : cases) {
    TdtpDocument doc;
    test::FakeControlHost host{doc};
    Fill(doc, c.names, c.selected);
    const TZOrderMoves moves = ZOrderMoves(doc);
    EXPECT_EQ(moves.Back, c.back) << c.names.size() << " shapes, " << c.selected.size() << " selected";
    EXPECT_EQ(moves.Front, c.front) << c.names.size() << " shapes, " << c.selected.size() << " selected";
  }
}

// Move Back and Move Fwd: one step each, past one unselected neighbour; a background
// neither moves nor is passed, wherever it stands.
TEST(ZOrder, MoveBackAndForwardNeverPassABackground) {
  struct Case {
    std::vector<std::string> names;
    std::vector<int> selected;
    bool back;
    std::vector<std::string> after;
  } cases[] = {
      {{"BackGr", "Photo", "Text"}, {1, 2}, true, {"BackGr", "Photo", "Text"}},
      {{"BackGr", "A", "B", "C"}, {1, 3}, true, {"BackGr", "A", "C", "B"}},
      {{"BackGr", "A", "B"}, {0, 2}, true, {"BackGr", "B", "A"}},
      {{"BackGr", "A", "B"}, {0, 1}, false, {"BackGr", "B", "A"}},
      {{"A", "BackGr", "B"}, {0, 2}, true, {"A", "BackGr", "B"}},  // not at the bottom, still passed by none
      {{"A", "BackGr", "B"}, {0, 2}, false, {"A", "BackGr", "B"}},
      {{"A", "B", "C"}, {1, 2}, true, {"B", "C", "A"}},
      {{"A", "B", "C"}, {0, 1}, false, {"C", "A", "B"}},
  };
  for (const Case& c : cases) {
    TdtpDocument doc;
    test::FakeControlHost host{doc};
    Fill(doc, c.names, c.selected);
    const std::vector<std::string> before = Order(doc);
    const bool offered = c.back ? ZOrderMoves(doc).Back : ZOrderMoves(doc).Front;
    if (c.back) MoveSelectionBackward(doc);
    else MoveSelectionForward(doc);
    EXPECT_EQ(Order(doc), c.after);
    // Offered exactly when it changes the page; one Undo gives the page back.
    EXPECT_EQ(offered, Order(doc) != before);
    if (offered) doc.Undo();
    EXPECT_EQ(Order(doc), before);
    EXPECT_EQ(doc.UndoCount(), 0);
  }
}

TEST(ZOrder, ToBackgroundAndForegroundKeepTheBackgroundDownInOneStep) {
  struct Case {
    std::vector<std::string> names;
    std::vector<int> selected;
    bool toBack;
    std::vector<std::string> after;
  } cases[] = {
      {{"BackGr", "A", "B"}, {2}, true, {"BackGr", "B", "A"}},
      {{"A", "B", "C", "D"}, {1, 3}, true, {"B", "D", "A", "C"}},  // their own order kept
      {{"A", "B", "C", "D"}, {0, 2}, false, {"B", "D", "A", "C"}},
      {{"BackGr", "A", "B", "C"}, {0, 1}, false, {"BackGr", "B", "C", "A"}},  // the background stays
      {{"BackGr", "A", "B"}, {0, 2}, true, {"BackGr", "B", "A"}},
  };
  for (const Case& c : cases) {
    TdtpDocument doc;
    test::FakeControlHost host{doc};
    Fill(doc, c.names, c.selected);
    const std::vector<std::string> before = Order(doc);
    if (c.toBack) MoveSelectionToBackground(doc);
    else MoveSelectionToForeground(doc);
    EXPECT_EQ(Order(doc), c.after);
    // The moved shapes stay chosen.
    for (int i = 0; i < doc.ShapeCount(); ++i) {
      const std::string& name = doc.GetShapes(i)->Name();
      bool chosen = false;
      for (int k : c.selected) chosen = chosen || c.names[size_t(k)] == name;
      EXPECT_EQ(doc.GetShapes(i)->Selected(), chosen) << name;
    }
    // One step: a single Undo gives the page back, with nothing left to undo.
    doc.Undo();
    EXPECT_EQ(Order(doc), before);
    EXPECT_EQ(doc.UndoCount(), 0);
  }
}

TEST(ZOrder, NothingToMoveRecordsNothing) {
  TdtpDocument doc;
  test::FakeControlHost host{doc};
  Fill(doc, {"BackGr", "A"}, {0});
  MoveSelectionToBackground(doc);
  MoveSelectionToForeground(doc);
  EXPECT_EQ(Order(doc), (std::vector<std::string>{"BackGr", "A"}));
  EXPECT_EQ(doc.UndoCount(), 0);
}

}  // namespace
}  // namespace orv

#include "engine/edit/z_order.h"

#include <memory>
#include <vector>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/shape_roles.h"

namespace orv {

namespace {

// The selected shapes of the current page in page order, bottom first; a background
// never moves from the bottom.
std::vector<TdtpShape*> SelectedInOrder(const TdtpDocument& document) {
  std::vector<TdtpShape*> shapes;
  for (int i = 0; i < document.ShapeCount(); ++i) {
    TdtpShape* s = document.GetShapes(i);
    if (s->Selected() && !IsBackground(*s)) shapes.push_back(s);
  }
  return shapes;
}

}  // namespace

bool IsBackground(const TdtpShape& shape) { return shape.Name() == kBackgroundName; }

TZOrderMoves ZOrderMoves(const TdtpDocument& doc) {
  TZOrderMoves moves;
  // Neighbours i - 1 and i: the upper one can go down past the lower one, or the lower
  // one up past the upper one, when just one of them is selected and neither is pinned.
  for (int i = 1; i < doc.ShapeCount(); ++i) {
    const TdtpShape &below = *doc.GetShapes(i - 1), &above = *doc.GetShapes(i);
    if (IsBackground(below) || IsBackground(above)) continue;
    moves.Back = moves.Back || (above.Selected() && !below.Selected());
    moves.Front = moves.Front || (below.Selected() && !above.Selected());
  }
  return moves;
}

void MoveSelectionBackward(TdtpDocument& doc) { doc.MoveBackward(&IsBackground); }

void MoveSelectionForward(TdtpDocument& doc) { doc.MoveForward(&IsBackground); }

void MoveSelectionToBackground(TdtpDocument& doc) {
  const std::vector<TdtpShape*> shapes = SelectedInOrder(doc);
  if (shapes.empty()) return;
  TUndoGroup undo(doc);
  int target = doc.ShapeCount() > 0 && IsBackground(*doc.GetShapes(0)) ? 1 : 0;
  for (TdtpShape* s : shapes) {
    std::unique_ptr<TdtpShape> taken = doc.ShapeExtract(s);
    if (!taken) continue;
    doc.ShapeInsert(target++, std::move(taken));
    s->SetSelected(true);
  }
  undo.Close();
}

void MoveSelectionToForeground(TdtpDocument& doc) {
  std::vector<TdtpShape*> shapes = SelectedInOrder(doc);
  if (shapes.empty()) return;
  TUndoGroup undo(doc);
  int target = doc.ShapeCount() - 1;
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
    std::unique_ptr<TdtpShape> taken = doc.ShapeExtract(*it);
    if (!taken) continue;
    doc.ShapeInsert(target--, std::move(taken));
    (*it)->SetSelected(true);
  }
  undo.Close();
}

}  // namespace orv

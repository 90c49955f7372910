#include "engine/edit/z_order.h"

#include <memory>
#include <vector>

#include "engine/brackets.h"
#include "engine/document.h"

namespace orv {

namespace {

constexpr const char* kBackground = "BackGr";

// The selected shapes of the current page in page order, bottom first; a background
// never moves from the bottom.
std::vector<TdtpShape*> SelectedInOrder(const TdtpDocument& document) {
  std::vector<TdtpShape*> shapes;
  for (int i = 0; i < document.ShapeCount(); ++i) {
    TdtpShape* s = document.GetShapes(i);
    if (s->Selected() && s->Name() != kBackground) shapes.push_back(s);
  }
  return shapes;
}

}  // namespace

TZOrderMoves ZOrderMoves(const TdtpDocument& doc) {
  const int s = doc.SelectedCount(), n = doc.ShapeCount();
  TZOrderMoves moves;
  if (s <= 0 || n <= 0 || s >= n) return moves;
  int r = -1;
  for (int i = n - 1; i >= 0 && r < 0; --i)
    if (doc.GetShapes(i)->Selected()) r = i;
  bool hasBackground = false;
  for (int i = 0; i < n; ++i) hasBackground = hasBackground || doc.GetShapes(i)->Name() == kBackground;
  const int b = hasBackground ? 1 : 0;
  if (r >= 0 && doc.GetShapes(r)->Name() != kBackground) {
    moves.Back = r > b;
    moves.Front = r < n - 1;
  }
  return moves;
}

void MoveSelectionToBackground(TdtpDocument& doc) {
  const std::vector<TdtpShape*> shapes = SelectedInOrder(doc);
  if (shapes.empty()) return;
  TUndoGroup undo(doc);
  int target = doc.ShapeCount() > 0 && doc.GetShapes(0)->Name() == kBackground ? 1 : 0;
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

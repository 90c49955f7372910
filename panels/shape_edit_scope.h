// The bracket around every edit a property frame makes: one undo step, and the
// document's change events held back until the edit ends, so that the frames are bound
// again once, after all bound shapes have changed.
#pragma once

#include <optional>

#include "engine/brackets.h"
#include "engine/document.h"

namespace orv {

// Opens BeginUndo, then BeginUpdate, on the document only when the frame is not filling
// its controls, has shapes and has a document: a handler of an unbound frame changes
// nothing. Close() ends them in the order EndUndo, EndUpdate and lets what they raise
// pass; on an exception, or when Close() is never called, the destructor ends exactly
// what was opened, so a setter that throws leaves no group open and no events held.
class ShapeEditScope {
public:
  ShapeEditScope(TdtpDocument* document, bool updating, int shapeCount) {
    if (updating || shapeCount <= 0 || !document) return;
    FUndo.emplace(*document);
    FUpdate.emplace(*document);
  }
  ShapeEditScope(const ShapeEditScope&) = delete;
  ShapeEditScope& operator=(const ShapeEditScope&) = delete;
  // The update bracket goes last: members end in reverse order, the undo group first.
  ~ShapeEditScope() = default;

  bool Open() const { return FUndo.has_value(); }
  void Close() {
    if (FUndo) FUndo->Close();
    if (FUpdate) FUpdate->Close();
  }

private:
  std::optional<TUpdateBracket<TdtpDocument>> FUpdate;
  std::optional<TUndoGroup<TdtpDocument>> FUndo;
};

}  // namespace orv

/*
 * Files undo and redo commands and hands them back newest first. Undoing, Redoing and Paused are
 * only read here; whoever runs a replay has to set them, so that AddRedo accepts commands during
 * an undo and AddUndo keeps the remaining redo entries during a redo. FUndoSize follows FUndo
 * alone.
 */
#include "engine/undo.h"

namespace orv {

namespace {

// Characters as UTF-16 units: a four-byte UTF-8 sequence is two of them.
int64_t CharCount(const std::string& s) {
  int64_t n = 0;
  // Continuation bytes are skipped and a four-byte lead counts twice: F0 9F 98 80 gives 2.
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
    if (c >= 0xF0) ++n;
  }
  return n;
}

}  // namespace

TdtpCommand::TdtpCommand(uint8_t kind, int32_t shapeId, std::string propName, std::string propValue)
    : Kind(kind), ShapeId(shapeId), PropName(std::move(propName)), PropValue(std::move(propValue)) {}

TdtpCommand::TdtpCommand(uint8_t kind, int32_t shapeId, std::string propName, std::string propValue,
                         std::unique_ptr<TMemoryStream> stream)
    : TdtpCommand(kind, shapeId, std::move(propName), std::move(propValue)) {
  Stream = std::move(stream);
  if (Stream) Stream->SetPosition(0);
}

// Added on filing and computed again on removal, so a filed command's texts and stream must keep
// their length, or FUndoSize drifts.
int64_t TdtpCommand::GetSize() const {
  int64_t size = CharCount(PropName) + CharCount(PropValue) + 4;
  if (Stream) size += Stream->Size();
  return size;
}

void TdtpUndoLists::MarkGrouped(TdtpCommand& command) {
  if (FGroupCount > 0) {
    if (FGroupStarted) command.Grouped = true;
    FGroupStarted = true;
  }
}

void TdtpUndoLists::AddUndo(TdtpCommandPtr command, bool undoEnabled) {
  if (!undoEnabled || !command || Paused > 0) return;
  MarkGrouped(*command);
  // With redo entries waiting nothing is folded, since the early return would leave them in place.
  const TdtpCommand* previous = FRedo.empty() && !FUndo.empty() ? FUndo.back().get() : nullptr;
  // The earlier command already holds the oldest value: for 10, 20, 30 under MergeNext, undo goes
  // straight back to 10. FMergeNext stays set through such drops.
  if (previous && command->Kind == ckPropertyValue && previous->Kind == command->Kind &&
      previous->ShapeId == command->ShapeId && previous->PropName == command->PropName &&
      (previous->PropValue == command->PropValue || FMergeNext))
    return;
  FMergeNext = false;
  if (!Redoing) FRedo.clear();
  FUndoSize += command->GetSize();
  FUndo.push_back(std::move(command));
  // A command larger than the limit by itself goes too, leaving FUndo empty.
  while (FUndoSize > MaxUndoSize && !FUndo.empty()) {
    FUndoSize -= FUndo.front()->GetSize();
    FUndo.pop_front();
  }
}

void TdtpUndoLists::AddRedo(TdtpCommandPtr command) {
  if (!Undoing || !command || Paused > 0) return;
  MarkGrouped(*command);
  FRedo.push_back(std::move(command));
}

TdtpCommandPtr TdtpUndoLists::TakeLastUndo() {
  if (FUndo.empty()) return nullptr;
  TdtpCommandPtr c = std::move(FUndo.back());
  FUndo.pop_back();
  FUndoSize -= c->GetSize();
  return c;
}

TdtpCommandPtr TdtpUndoLists::TakeLastRedo() {
  if (FRedo.empty()) return nullptr;
  TdtpCommandPtr c = std::move(FRedo.back());
  FRedo.pop_back();
  return c;
}

void TdtpUndoLists::Clear() {
  FUndo.clear();
  FRedo.clear();
  FUndoSize = 0;
}

bool TdtpUndoLists::EndGroup() {
  // Only the outermost bracket ends the group; commands of nested ones belong to it.
  if (FGroupCount == 1) FGroupStarted = false;
  if (FGroupCount <= 0) {
    FGroupCount = 0;
    return false;
  }
  --FGroupCount;
  return true;
}

TdtpCommand* TdtpUndoLists::GetUndos(int index) const {
  return index >= 0 && index < UndoCount() ? FUndo[index].get() : nullptr;
}
TdtpCommand* TdtpUndoLists::GetRedos(int index) const {
  return index >= 0 && index < RedoCount() ? FRedo[index].get() : nullptr;
}

}  // namespace orv

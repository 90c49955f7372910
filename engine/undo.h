// Undo entries and the two lists that hold them. A shape records what it needs to
// go back as a command; the lists group commands by the document's undo brackets,
// fold repeated changes of one property and cap the memory they may hold.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <deque>
#include <vector>

#include "platform/rtl/stream.h"

namespace orv {

// The kinds of command. 3 to 5 and 7 belong to the effect chain of a shape.
enum : uint8_t {
  ckPropertyValue = 0,    // PropName, old value as text
  ckChildInserted = 1,    // PropValue: the index of the child to delete again
  ckShapeState = 2,       // Stream: a removed child, PropValue its class name
  ckEffectInserted = 3,     // PropValue: the index of the effect to delete again
  ckEffectDeleted = 4,      // PropName its index, PropValue its class, Stream its blob
  ckEffectChanged = 5,      // PropName "index.property", PropValue the old value
  ckChildrenExchanged = 6,  // PropValue "I,J": two children swapped in z-order
  ckEffectsExchanged = 7,   // PropValue "I,J": two effects swapped in the chain
  ckPictureTurned = 8,      // PropValue "1" or "-1": a photo's pixels were turned a quarter
                            // clockwise or back; replayed as the opposite turn
  ckShapeReplaced = 9,      // Stream: the shape's whole former state as its blob, for a
                            // shape overwritten in place (Assign); replayed as Clear and
                            // ShapeFromBlob on the shape of that id
};

class TdtpCommand {
public:
  TdtpCommand() = default;
  TdtpCommand(uint8_t kind, int32_t shapeId, std::string propName, std::string propValue);
  // Takes the stream and rewinds it.
  TdtpCommand(uint8_t kind, int32_t shapeId, std::string propName, std::string propValue,
              std::unique_ptr<TMemoryStream> stream);

  // Texts count in characters (UTF-16 units, as the rest of the program counts them).
  int64_t GetSize() const;

  uint8_t Kind = 0;
  int32_t ShapeId = 0;  // 0: no shape
  bool Grouped = false;  // every command of a group after its first
  std::string PropName;
  std::unique_ptr<TMemoryStream> Stream;
  std::string PropValue;
};

using TdtpCommandPtr = std::unique_ptr<TdtpCommand>;

// The undo and redo lists with their bookkeeping. The document decides when undo is
// enabled and runs the replays; this holds the lists, the group counter and the
// rules by which a new command is filed.
class TdtpUndoLists {
public:
  static constexpr int64_t MaxUndoSize = 104857600;  // 100 MiB of estimated command size

  // Files a command. Dropped when undo is not enabled, or when it repeats the last
  // undo command (kind 0, same shape, name and value, or any value after MergeNext).
  void AddUndo(TdtpCommandPtr command, bool undoEnabled);
  // Files an inverse command made while an undo runs; dropped at any other time.
  void AddRedo(TdtpCommandPtr command);

  TdtpCommandPtr TakeLastUndo();
  TdtpCommandPtr TakeLastRedo();
  void Clear();

  // Undo groups. EndGroup returns false, with the count left at 0, for an unmatched call.
  void BeginGroup() { ++FGroupCount; }
  bool EndGroup();
  int GroupCount() const { return FGroupCount; }

  int UndoCount() const { return static_cast<int>(FUndo.size()); }
  int RedoCount() const { return static_cast<int>(FRedo.size()); }
  TdtpCommand* GetUndos(int index) const;
  TdtpCommand* GetRedos(int index) const;
  int64_t UndoSize() const { return FUndoSize; }

  void MergeNext() { FMergeNext = true; }
  bool MergeNextPending() const { return FMergeNext; }
  bool Undoing = false;
  bool Redoing = false;
  // While above 0 nothing is filed in either list: a shape rebuilt from one record
  // replays its own setters, whose records would only repeat it.
  int Paused = 0;

private:
  void MarkGrouped(TdtpCommand& command);

  std::deque<TdtpCommandPtr> FUndo;  // oldest first
  std::deque<TdtpCommandPtr> FRedo;
  int64_t FUndoSize = 0;
  int FGroupCount = 0;
  bool FGroupStarted = false;
  bool FMergeNext = false;
};

}  // namespace orv

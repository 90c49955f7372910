// The workshop's undo and redo: each step keeps only the rectangle an action changed,
// deflated, so that fifty steps on a large photo fit where fifty whole copies would
// not. The history holds at most a number of steps and a number of bytes; past either,
// the oldest undo steps go first.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"

namespace orv {

class TRetouchHistory {
public:
  static constexpr int DefaultLimit = 50;
  static constexpr int64_t DefaultByteCap = int64_t(1) << 30;

  void SetLimit(int steps);          // at least 1
  int Limit() const { return FLimit; }
  void SetByteCap(int64_t bytes);
  int64_t ByteCap() const { return FByteCap; }

  // Before an action: keeps a copy of the picture to compare against afterwards.
  void Begin(const TBitmap32& picture);
  // After it: records the pixels that differ from the copy as one undo step (an action
  // that changed nothing still records a step, with nothing in it) and clears the redo
  // steps. Without a Begin, nothing.
  void Commit(const TBitmap32& picture);
  bool Pending() const { return FPending; }

  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  int UndoCount() const { return static_cast<int>(FUndo.size()); }
  int RedoCount() const { return static_cast<int>(FRedo.size()); }
  // Puts back the picture as it was before the last step, keeping what it replaces as
  // a redo step; Redo is the mirror. Nothing when the list is empty.
  void Undo(TBitmap32& picture);
  void Redo(TBitmap32& picture);
  void Clear();

  // The deflated bytes of every step kept.
  int64_t Bytes() const { return FBytes; }

  // The smallest rectangle where a and b (of one size) differ; empty when they match.
  static TRect Difference(const TBitmap32& a, const TBitmap32& b);

private:
  struct TStep {
    TRect Rect;
    std::vector<uint8_t> Deflated;  // the rectangle's pixels, rows top first
  };
  TStep Capture(const TBitmap32& picture, const TRect& rect) const;
  void Put(TBitmap32& picture, const TStep& step) const;
  void Trim();

  std::deque<TStep> FUndo;
  std::deque<TStep> FRedo;
  TBitmap32 FBefore;
  bool FPending = false;
  int FLimit = DefaultLimit;
  int64_t FByteCap = DefaultByteCap;
  int64_t FBytes = 0;
};

}  // namespace orv

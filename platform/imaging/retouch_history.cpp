/*
 * Keeps undo and redo as two lists of deflated rectangles. Begin copies the picture, and Commit
 * compares the edited picture with that copy and stores the old pixels of the changed rectangle.
 * Undo and Redo swap pixels: the step taken from one list is written into the picture, and what it
 * covers goes to the other list. FBytes counts the deflated bytes of both lists together, so code
 * that adds or drops steps must adjust it before Trim applies the limits. Steps carry no picture
 * size, so the picture must keep its size between them.
 */
#include "platform/imaging/retouch_history.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/exception.h"
#include "platform/rtl/zlib_stream.h"

namespace orv {

namespace {
// Speed over size: a whole-picture step of a large photo is deflated while the user waits.
constexpr int HistoryLevel = 1;
}  // namespace

void TRetouchHistory::SetLimit(int steps) {
  FLimit = std::max(1, steps);
  Trim();
}

void TRetouchHistory::SetByteCap(int64_t bytes) {
  // A negative cap becomes 0, under which only steps with no deflated data can stay.
  FByteCap = std::max<int64_t>(0, bytes);
  Trim();
}

void TRetouchHistory::Begin(const TBitmap32& picture) {
  FBefore.SetSize(picture.Width(), picture.Height());
  if (!picture.Empty()) std::memcpy(FBefore.Bits(), picture.Bits(), size_t(picture.PixelCount()) * sizeof(TColor32));
  FPending = true;
}

TRect TRetouchHistory::Difference(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return UnionOf(a.BoundsRect(), b.BoundsRect());
  const int32_t w = a.Width(), h = a.Height();
  const size_t rowBytes = size_t(w) * sizeof(TColor32);
  int32_t top = 0, bottom = h;
  while (top < h && std::memcmp(a.ScanLine(top), b.ScanLine(top), rowBytes) == 0) ++top;
  // Equal pictures leave here, so the scan from the bottom always stops at a differing row.
  if (top == h) return {};
  while (bottom > top && std::memcmp(a.ScanLine(bottom - 1), b.ScanLine(bottom - 1), rowBytes) == 0) --bottom;
  // Right and bottom are exclusive. Each row is scanned only as far as it could widen the span:
  // with w = 10, a row differing in columns 3 to 6 gives left 3 and right 7, and a later row
  // differing only in column 5 changes neither.
  int32_t left = w, right = 0;
  for (int32_t y = top; y < bottom; ++y) {
    const TColor32* ra = a.ScanLine(y);
    const TColor32* rb = b.ScanLine(y);
    int32_t l = 0;
    while (l < left && ra[l] == rb[l]) ++l;
    left = std::min(left, l);
    int32_t r = w;
    while (r > right && ra[r - 1] == rb[r - 1]) --r;
    right = std::max(right, r);
  }
  return {left, top, right, bottom};
}

TRetouchHistory::TStep TRetouchHistory::Capture(const TBitmap32& picture, const TRect& rect) const {
  TStep step{rect, {}};
  if (rect.IsEmpty()) return step;
  std::vector<uint8_t> raw(size_t(rect.Width()) * rect.Height() * sizeof(TColor32));
  uint8_t* out = raw.data();
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    std::memcpy(out, picture.ScanLine(y) + rect.Left, size_t(rect.Width()) * sizeof(TColor32));
    out += size_t(rect.Width()) * sizeof(TColor32);
  }
  step.Deflated = ZlibCompress(raw.data(), raw.size(), HistoryLevel);
  return step;
}

void TRetouchHistory::Put(TBitmap32& picture, const TStep& step) const {
  if (step.Rect.IsEmpty()) return;
  const int64_t size = int64_t(step.Rect.Width()) * step.Rect.Height() * int64_t(sizeof(TColor32));
  auto inflated = ZlibInflate(step.Deflated.data(), step.Deflated.size(), size);
  // Checked before the first row is written, so a wrong length throws with the picture still
  // untouched.
  if (inflated->Size() != size) throw EZlibError("Damaged compressed data");
  inflated->Seek(0, soBeginning);
  const size_t rowBytes = size_t(step.Rect.Width()) * sizeof(TColor32);
  for (int32_t y = step.Rect.Top; y < step.Rect.Bottom; ++y)
    inflated->ReadBuffer(picture.ScanLine(y) + step.Rect.Left, int64_t(rowBytes));
}

void TRetouchHistory::Commit(const TBitmap32& picture) {
  if (!FPending) return;
  FPending = false;
  TStep step = Capture(FBefore, Difference(FBefore, picture));
  FBefore.Delete();
  // The redo steps were taken from a picture the new action has replaced; their bytes must leave
  // the total before the list is cleared.
  for (const TStep& s : FRedo) FBytes -= int64_t(s.Deflated.size());
  FRedo.clear();
  FBytes += int64_t(step.Deflated.size());
  FUndo.push_back(std::move(step));
  Trim();
}

void TRetouchHistory::Undo(TBitmap32& picture) {
  if (FUndo.empty()) return;
  TStep step = std::move(FUndo.back());
  FUndo.pop_back();
  // Must come before Put, which overwrites the very pixels the redo step has to keep.
  TStep redo = Capture(picture, step.Rect);
  Put(picture, step);
  // The two captures can deflate differently: 400 bytes out and 650 in raise the total by 250, so
  // even an undo can pass the cap and needs Trim.
  FBytes += int64_t(redo.Deflated.size()) - int64_t(step.Deflated.size());
  FRedo.push_back(std::move(redo));
  Trim();
}

void TRetouchHistory::Redo(TBitmap32& picture) {
  if (FRedo.empty()) return;
  TStep step = std::move(FRedo.back());
  FRedo.pop_back();
  TStep undo = Capture(picture, step.Rect);
  Put(picture, step);
  FBytes += int64_t(undo.Deflated.size()) - int64_t(step.Deflated.size());
  FUndo.push_back(std::move(undo));
  Trim();
}

void TRetouchHistory::Clear() {
  FUndo.clear();
  FRedo.clear();
  FBytes = 0;
  FPending = false;
  FBefore.Delete();
}

void TRetouchHistory::Trim() {
  // The oldest undo steps go first; redo steps only once no undo step is left, oldest
  // (the far end of the redo list) first.
  while (!FUndo.empty() && (int(FUndo.size()) > FLimit || FBytes > FByteCap)) {
    FBytes -= int64_t(FUndo.front().Deflated.size());
    FUndo.pop_front();
  }
  while (!FRedo.empty() && (int(FRedo.size()) > FLimit || FBytes > FByteCap)) {
    FBytes -= int64_t(FRedo.front().Deflated.size());
    FRedo.pop_front();
  }
}

}  // namespace orv

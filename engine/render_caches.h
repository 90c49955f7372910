// The cached bitmaps one output of a page makes of its shapes. They live for the output
// (the tiles of a page at print resolution share them) and apart from the shapes' own
// caches, which belong to the screen: an output neither throws the screen's caches away
// nor leaves pictures at print resolution on the shapes, and it can run on a thread of
// its own while the screen repaints. The output frees them when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/gfx/bitmap32.h"

namespace orv {

class TdtpShape;

class TRenderCaches {
public:
  struct TEntry {
    std::unique_ptr<TBitmap32> Bitmap;
    float Dpm = 0;      // 0: not valid
    uint64_t Used = 0;  // when last drawn or composited, for the budget of kept caches
  };

  // The shape's entry, made empty when it has none; it stays where it is until Forget
  // or Clear, whatever other entries are made meanwhile.
  TEntry& Entry(const TdtpShape* shape) { return FEntries[shape]; }
  // A shape whose picture changes during the output (a mark shown or hidden) loses its
  // entry, so that the next region draws it anew.
  void Forget(const TdtpShape* shape) { FEntries.erase(shape); }
  void Clear() { FEntries.clear(); }
  size_t Count() const { return FEntries.size(); }
  template <class F> void ForEach(F f) {
    for (auto& [shape, e] : FEntries) f(e);
  }
  int64_t Bytes() const {
    int64_t n = 0;
    for (const auto& [shape, e] : FEntries)
      if (e.Bitmap) n += e.Bitmap->PixelCount() * 4;
    return n;
  }

private:
  std::unordered_map<const TdtpShape*, TEntry> FEntries;
};

}  // namespace orv

// The caches that shapes keep after a draw, for the next paint, under one budget. A
// turned or translucent shape keeps its cache (its whole extent at the draw's
// resolution), so a file of thousands of turned, page-sized groups would keep thousands
// of pages. A draw keeps its caches within a few times its own extent at its resolution
// (at least 64 MiB), letting go of the least recently used first: the caches a card
// needs all stay, and of a deep tree the outermost groups, finished last, do.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gfx/bitmap32.h"

namespace orv {

class TdtpShape;
struct TDeviceContext;

class TKeptCaches {
public:
  // The draws of this thread share one: the outermost opens it (TKeptScope).
  static TKeptCaches& OfThisThread();

  bool Active() const { return FActive; }
  // The same without reaching the keeper, which a shape destroyed as the thread ends
  // may outlive.
  static bool ActiveOnThisThread();
  // Which caches it keeps: the shapes' own (the screen's) or an output's store.
  bool Screen() const { return FScreen; }

  // The budget of the draw of root, and the caches of its kind that earlier draws
  // kept, in the order they were last used; the oldest go at once past the budget.
  void Begin(TdtpShape& root, const TDeviceContext& device);
  void End();
  // The cache is drawn into or read now, or goes: it cannot be let go until kept again.
  void Take(const std::unique_ptr<TBitmap32>* slot);
  // Done with it: kept as the most recently used, the oldest let go past the budget
  // (this one too, when it alone is over it: it is drawn for this once).
  void Keep(std::unique_ptr<TBitmap32>* slot, float* dpm, uint64_t* used);
  // The bytes kept when the last draw ended.
  int64_t KeptAfter() const { return FKeptAfter; }

private:
  struct TKept {
    std::unique_ptr<TBitmap32>* Slot;
    float* Dpm;
    uint64_t* Used;
    int64_t Bytes;
    bool Live;
  };

  void Add(const TKept& k);
  void Trim();

  bool FActive = false, FScreen = true;
  double FBudget = 0;
  std::vector<TKept> FOrder;  // least recently used first, from FHead on
  size_t FHead = 0;
  std::unordered_map<const std::unique_ptr<TBitmap32>*, size_t> FWhere;
  int64_t FBytes = 0, FKeptAfter = 0;
};

// The outermost draw of this thread (a repaint of the page, a tile of an output, a shape
// drawn alone) runs its caches under one budget, and its levels of caches under another
// (TCacheLevels); the draws inside it share them.
class TKeptScope {
public:
  TKeptScope(TdtpShape& root, const TDeviceContext& device);
  ~TKeptScope();
  TKeptScope(const TKeptScope&) = delete;
  TKeptScope& operator=(const TKeptScope&) = delete;

private:
  bool FOuter;
};

}  // namespace orv

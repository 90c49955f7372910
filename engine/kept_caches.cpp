#include "engine/kept_caches.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/cache_levels.h"
#include "engine/device_context.h"
#include "engine/render_caches.h"
#include "engine/shape.h"

namespace orv {

namespace {

// The budget: this many times the drawn shape (the page, as a rule) at the draw's
// resolution, and at least the floor. A card whose cached shapes cover its page a few
// times over keeps them all, and so does a screen of them at any zoom.
constexpr double kKeptExtents = 4;
constexpr double kKeptFloor = double(int64_t(64) << 20);

int64_t CacheBytes(const std::unique_ptr<TBitmap32>& cache) { return cache ? cache->PixelCount() * 4 : 0; }

// When a cache was last used, across threads and stores.
std::atomic<uint64_t> gCacheUse{0};

thread_local bool tDrawing = false;  // trivially destroyed: readable to the thread's end

}  // namespace

bool TKeptCaches::ActiveOnThisThread() { return tDrawing; }

TKeptCaches& TKeptCaches::OfThisThread() {
  static thread_local TKeptCaches keeper;
  return keeper;
}

void TKeptCaches::Begin(TdtpShape& root, const TDeviceContext& device) {
  FActive = tDrawing = true;
  FScreen = device.Caches == nullptr;
  const double d = device.OutputDpm;
  const double extent = std::isfinite(d) && d > 0 ? double(root.GetCurbWidth()) * d *
                                                        (double(root.FCurbTop) + root.FDocHeight + root.FCurbBottom) * d * 4
                                                  : 0;
  FBudget = std::max(kKeptFloor, std::isfinite(extent) ? std::min(kKeptExtents * extent, 1e18) : 0.0);
  std::vector<TKept> found;
  if (device.Caches) {
    device.Caches->ForEach([&](TRenderCaches::TEntry& e) {
      if (e.Bitmap) found.push_back({&e.Bitmap, &e.Dpm, &e.Used, CacheBytes(e.Bitmap), true});
    });
  } else {
    std::vector<TdtpShape*> stack{&root};  // no recursion: the nesting may be deep
    while (!stack.empty()) {
      TdtpShape* s = stack.back();
      stack.pop_back();
      if (s->FCache) found.push_back({&s->FCache, &s->FCacheDPM, &s->FCacheUsed, CacheBytes(s->FCache), true});
      for (const auto& child : s->FShapes) stack.push_back(child.get());
    }
  }
  std::sort(found.begin(), found.end(), [](const TKept& a, const TKept& b) { return *a.Used < *b.Used; });
  for (const TKept& k : found) Add(k);
  Trim();
}

void TKeptCaches::End() {
  FKeptAfter = FBytes;
  FActive = tDrawing = false;
  FOrder.clear();
  FWhere.clear();
  FHead = 0;
  FBytes = 0;
}

void TKeptCaches::Take(const std::unique_ptr<TBitmap32>* slot) {
  if (!FActive) return;
  const auto at = FWhere.find(slot);
  if (at == FWhere.end()) return;
  FOrder[at->second].Live = false;
  FBytes -= FOrder[at->second].Bytes;
  FWhere.erase(at);
}

void TKeptCaches::Keep(std::unique_ptr<TBitmap32>* slot, float* dpm, uint64_t* used) {
  Take(slot);
  *used = ++gCacheUse;
  Add({slot, dpm, used, CacheBytes(*slot), true});
  Trim();
}

void TKeptCaches::Add(const TKept& k) {
  FWhere[k.Slot] = FOrder.size();
  FOrder.push_back(k);
  FBytes += k.Bytes;
}

void TKeptCaches::Trim() {
  while (double(FBytes) > FBudget && FHead < FOrder.size()) {
    TKept& k = FOrder[FHead++];
    if (!k.Live) continue;
    k.Slot->reset();
    *k.Dpm = 0;
    FBytes -= k.Bytes;
    FWhere.erase(k.Slot);
  }
}

TKeptScope::TKeptScope(TdtpShape& root, const TDeviceContext& device) : FOuter(!TKeptCaches::OfThisThread().Active()) {
  if (!FOuter) return;
  TKeptCaches::OfThisThread().Begin(root, device);
  TCacheLevels::OfThisThread().Begin(root, device);
}

TKeptScope::~TKeptScope() {
  if (!FOuter) return;
  TCacheLevels::OfThisThread().End();
  TKeptCaches::OfThisThread().End();
}

}  // namespace orv

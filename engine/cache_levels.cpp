#include "engine/cache_levels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/device_context.h"
#include "engine/shape.h"

namespace orv {

namespace {

// The budgets, in times the drawn shape (the page, as a rule) at the draw's resolution
// and at least the floor. The outermost level is drawn through its caches unless they
// alone take the larger: those caches are the ones kept for the next paint, and a card's
// turned and translucent shapes cover the page a few times over. The levels inside it
// are drawn through theirs while all the levels so far take at most the smaller: a
// card's group of turned shapes inside another takes a page or two.
constexpr double kOuterExtents = 32;
constexpr double kLevelExtents = 8;
constexpr double kLevelFloor = double(16 << 20);  // pixels

std::atomic<int64_t> gPixelsMade{0};

}  // namespace

void TCacheLevels::Enter(int64_t pixels) {
  ++FDepth;
  gPixelsMade += pixels;
}

int64_t TCacheLevels::PixelsMade() { return gPixelsMade.load(); }

TCacheLevels& TCacheLevels::OfThisThread() {
  static thread_local TCacheLevels levels;
  return levels;
}

double TCacheLevels::CachePixels(const TdtpShape& shape, double dpm) {
  if (!(dpm > 0) || !std::isfinite(dpm)) return 0;
  const TFloatRect r = shape.GetCurbRect();
  const double w = std::ceil(-double(r.Left) * dpm) + std::ceil(double(r.Right) * dpm);
  const double h = std::ceil(-double(r.Top) * dpm) + std::ceil(double(r.Bottom) * dpm);
  const double n = std::max(w, 0.0) * std::max(h, 0.0);
  return std::isfinite(n) ? n : 1e30;
}

void TCacheLevels::Begin(const TdtpShape& root, const TDeviceContext& device) {
  FDeepest = kEvery;
  FDepth = 0;
  const double dpm = device.OutputDpm;
  // The pixels of each level's caches, as far as the levels go (no recursion: the
  // nesting may be deep).
  std::vector<double> levels;
  std::vector<std::pair<const TdtpShape*, int>> stack{{&root, 0}};
  while (!stack.empty()) {
    const auto [shape, above] = stack.back();
    stack.pop_back();
    int level = above;
    if (shape->NeedsCache()) {
      level = above + 1;
      if (levels.size() < size_t(level)) levels.resize(size_t(level), 0.0);
      levels[size_t(level - 1)] += CachePixels(*shape, dpm);
    }
    for (int i = 0; i < shape->GetShapeCount(); ++i)
      if (const TdtpShape* child = shape->GetShapes(i); child->DrawnAsChild(device)) stack.emplace_back(child, level);
  }
  const double extent = std::min(CachePixels(root, dpm), 1e28);
  const double outer = std::max(kLevelFloor, kOuterExtents * extent), inner = std::max(kLevelFloor, kLevelExtents * extent);
  if (levels.empty()) return;
  if (levels[0] > outer) {
    FDeepest = 0;
    return;
  }
  double sum = levels[0];
  for (size_t i = 1; i < levels.size(); ++i) {
    sum += levels[i];
    if (sum > inner) {
      FDeepest = int(i);
      return;
    }
  }
}

void TCacheLevels::End() {
  FDeepest = kEvery;
  FDepth = 0;
}

}  // namespace orv

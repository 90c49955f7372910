#include "engine/cache_levels.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/device_context.h"
#include "engine/shape.h"

namespace orv {

namespace {

// The budget: this many times the drawn shape (the page, as a rule) at the draw's
// resolution, and at least the floor. A card's turned and translucent shapes, a group of
// them inside another, cover the page a few times over.
constexpr double kLevelExtents = 32;
constexpr double kLevelFloor = double(16 << 20);  // pixels

}  // namespace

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
  FPixels = 0;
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
  const double budget = std::max(kLevelFloor, std::min(kLevelExtents * CachePixels(root, dpm), 1e30));
  double sum = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    sum += levels[i];
    if (sum > budget) {
      FDeepest = int(i);
      break;
    }
  }
}

void TCacheLevels::End() {
  FPixelsAfter = FPixels;
  FDeepest = kEvery;
  FDepth = 0;
  FPixels = 0;
}

}  // namespace orv

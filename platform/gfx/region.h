// A polygon region over whole pixels, as window systems build them for hit tests: a
// pixel belongs to it when its centre lies inside the polygon by the even-odd rule
// (alternate fill). An empty point list is the empty region.
#pragma once

#include <vector>

#include "platform/gfx/geometry.h"

namespace orv {

class TPolygonRegion {
public:
  TPolygonRegion() = default;
  explicit TPolygonRegion(std::vector<TPoint> points) : FPoints(std::move(points)) {}

  const std::vector<TPoint>& Points() const { return FPoints; }
  // No polygon, or one that covers no pixel.
  bool IsEmpty() const;
  bool Contains(TPoint p) const { return Contains(p.X, p.Y); }
  bool Contains(int32_t x, int32_t y) const;
  // Whether some pixel of r belongs to the region.
  bool Intersects(const TRect& r) const;
  // The smallest rectangle around every pixel of the region; empty for the empty region.
  TRect Bounds() const;

private:
  std::vector<TPoint> FPoints;
};

}  // namespace orv

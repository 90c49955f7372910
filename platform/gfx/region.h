// A region of one or more polygons over whole pixels, as window systems build them for
// hit tests: a pixel belongs to it when its centre lies inside by the even-odd rule
// (alternate fill) taken across every polygon, so a contour inside another is a hole.
// No polygon (or none with a point) is the empty region.
#pragma once

#include <vector>

#include "platform/gfx/geometry.h"

namespace orv {

class TPolygonRegion {
public:
  TPolygonRegion() = default;
  explicit TPolygonRegion(std::vector<TPoint> points) { FPolygons.push_back(std::move(points)); }
  explicit TPolygonRegion(std::vector<std::vector<TPoint>> polygons) : FPolygons(std::move(polygons)) {}

  const std::vector<std::vector<TPoint>>& Polygons() const { return FPolygons; }
  // No polygon, or one that covers no pixel.
  bool IsEmpty() const;
  bool Contains(TPoint p) const { return Contains(p.X, p.Y); }
  bool Contains(int32_t x, int32_t y) const;
  // Whether some pixel of r belongs to the region.
  bool Intersects(const TRect& r) const;
  // The smallest rectangle around every pixel of the region; empty for the empty region.
  TRect Bounds() const;

private:
  std::vector<std::vector<TPoint>> FPolygons;
};

}  // namespace orv

/*
 * Builds figure outlines as float points and converts them for rendering. The Add functions append
 * to the last contour, so a caller that wants a separate figure must begin a new contour first.
 * Rounded corners scale and mirror the unit arc of GetQuarterArc, and PointsToPolygon32 maps the
 * finished contours through a matrix into fixed point.
 */
#include "engine/raster/contours.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

namespace {

// The reference is good only until another contour is added to the outer vector.
TArrayOfFloatPoint& LastContour(TArrayOfArrayOfFloatPoint& contours) {
  if (contours.empty()) contours.emplace_back();
  return contours.back();
}

int32_t SegmentCount(float size) {
  const float l = static_cast<float>(size * (M_PI / 2));
  if (!(l > 0.5f)) return 1;  // NaN too
  if (l < 3) return 2;
  if (l < 7) return 3;
  // A size of 20 has an arc length of 31.4 and gets 7 segments; a size of 100 has 157 and gets 16.
  // The limit is applied while n is still a double, so an infinite size does not reach the integer
  // cast.
  const double n = l < 100 ? std::ceil(l / 5.0) : std::ceil(l / 10.0);
  return static_cast<int32_t>(std::min<double>(n, MaxQuarterArcSegments));
}

// A pixel coordinate in 16.16, saturated; not a number gives 0.
TFixed ToFixed(float v) {
  const double f = std::nearbyint(double(v) * 65536.0);
  if (!(f == f)) return 0;
  // Clamped as a double because converting an out-of-range value to an integer is undefined; 1.5
  // becomes 98304.
  return static_cast<TFixed>(std::clamp<double>(f, std::numeric_limits<TFixed>::min(),
                                                std::numeric_limits<TFixed>::max()));
}

}  // namespace

void AddRectPoints(TArrayOfArrayOfFloatPoint& contours, float x, float y, float w, float h) {
  TArrayOfFloatPoint& c = LastContour(contours);
  c.push_back({x, y});
  c.push_back({x + w, y});
  c.push_back({x + w, y + h});
  c.push_back({x, y + h});
}

void AddRoundRectPoints(TArrayOfArrayOfFloatPoint& contours, float x, float y, float w, float h, float rx,
                        float ry, float scale) {
  // The larger radius sets the segment count for both axes; scale affects only this count, never
  // the coordinates.
  const TArrayOfFloatPoint arc = GetQuarterArc(scale * std::max(rx, ry));
  const size_t n = arc.size() - 1;
  TArrayOfFloatPoint corner(arc.size());
  // Offsets from the rectangle's corner inwards, running from (0, ry) on the vertical edge to (rx,
  // 0) on the horizontal one.
  for (size_t i = 0; i <= n; ++i) corner[i] = {rx * (1 - arc[i].X), ry * (1 - arc[i].Y)};
  TArrayOfFloatPoint& c = LastContour(contours);
  c.reserve(c.size() + 4 * (n + 1));
  for (size_t i = 0; i <= n; ++i) c.push_back({x + corner[i].X, y + corner[i].Y});
  // Mirroring one axis reverses the direction of travel, so this corner and the bottom-left one
  // are walked backwards to keep the outline going one way round. The loop form lets an unsigned
  // index reach 0 and stop.
  for (size_t i = n + 1; i-- > 0;) c.push_back({x + w - corner[i].X, y + corner[i].Y});
  for (size_t i = 0; i <= n; ++i) c.push_back({x + w - corner[i].X, y + h - corner[i].Y});
  for (size_t i = n + 1; i-- > 0;) c.push_back({x + corner[i].X, y + h - corner[i].Y});
}

TArrayOfFloatPoint GetQuarterArc(float size) {
  const int32_t n = SegmentCount(size);
  TArrayOfFloatPoint points(static_cast<size_t>(n) + 1);
  points[0] = {1, 0};
  for (int32_t i = 1; i < n; ++i) {
    const float theta = static_cast<float>(double(i) / n * (M_PI / 2));
    points[static_cast<size_t>(i)] = {static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta))};
  }
  // The end points are written outright because the computed cosine of a rounded pi / 2 is not
  // exactly 0; with exact ends the corners meet the straight edges.
  points[static_cast<size_t>(n)] = {0, 1};
  return points;
}

std::unique_ptr<TPolygon32Ex> PointsToPolygon32(const TArrayOfArrayOfFloatPoint& contours,
                                                const TdtpTransform& matrix, bool isClosed) {
  auto polygon = std::make_unique<TPolygon32Ex>();
  // With the alternate rule, a contour lying inside another cuts a hole, whichever way either one
  // runs.
  polygon->SetFillMode(pfAlternate);
  polygon->SetClosed(isClosed);
  // Each contour written in place into a vector of its size: a figure at print size
  // is thousands of points, and a point at a time cost more than mapping them.
  TArrayOfArrayOfFixedPoint points;
  points.reserve(contours.size() + 1);
  for (const TArrayOfFloatPoint& contour : contours) {
    TArrayOfFixedPoint& out = points.emplace_back(contour.size());
    for (size_t i = 0; i < contour.size(); ++i) {
      double qx, qy;
      matrix.Transform(contour[i].X, contour[i].Y, qx, qy);
      out[i] = {ToFixed(static_cast<float>(qx)), ToFixed(static_cast<float>(qy))};
    }
  }
  points.emplace_back();  // the empty contour a new line after the last leaves open
  polygon->SetPoints(std::move(points));
  return polygon;
}

}  // namespace orv

#include "platform/gfx/region.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// Crossings of the polygon with the horizontal line through y (a pixel-centre row),
// sorted; pairs of them bound the inside by the even-odd rule.
void RowCrossings(const std::vector<TPoint>& pts, double y, std::vector<double>& xs) {
  xs.clear();
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const TPoint& a = pts[i];
    const TPoint& b = pts[(i + 1) % n];
    if ((a.Y <= y) == (b.Y <= y)) continue;  // the edge does not cross this row
    xs.push_back(a.X + (y - a.Y) * (b.X - a.X) / static_cast<double>(b.Y - a.Y));
  }
  std::sort(xs.begin(), xs.end());
}

// The pixel columns [first, last) whose centres lie in (x0, x1).
void CentreColumns(double x0, double x1, int32_t& first, int32_t& last) {
  first = static_cast<int32_t>(std::floor(x0 - 0.5)) + 1;
  last = static_cast<int32_t>(std::ceil(x1 - 0.5));
}

TRect PointBounds(const std::vector<TPoint>& pts) {
  TRect r{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
  for (const TPoint& p : pts) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

}  // namespace

bool TPolygonRegion::Contains(int32_t x, int32_t y) const {
  if (FPoints.size() < 3) return false;
  const double cx = x + 0.5, cy = y + 0.5;
  bool inside = false;
  const size_t n = FPoints.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const TPoint& a = FPoints[i];
    const TPoint& b = FPoints[j];
    if ((a.Y <= cy) == (b.Y <= cy)) continue;
    const double xc = a.X + (cy - a.Y) * (b.X - a.X) / static_cast<double>(b.Y - a.Y);
    if (cx < xc) inside = !inside;
  }
  return inside;
}

bool TPolygonRegion::Intersects(const TRect& r) const {
  if (FPoints.size() < 3 || r.IsEmpty()) return false;
  const TRect b = PointBounds(FPoints);
  const int32_t top = std::max(r.Top, b.Top), bottom = std::min(r.Bottom, b.Bottom);
  std::vector<double> xs;
  for (int32_t y = top; y < bottom; ++y) {
    RowCrossings(FPoints, y + 0.5, xs);
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      int32_t first, last;
      CentreColumns(xs[k], xs[k + 1], first, last);
      if (std::max(first, r.Left) < std::min(last, r.Right)) return true;
    }
  }
  return false;
}

TRect TPolygonRegion::Bounds() const {
  if (FPoints.size() < 3) return {};
  const TRect b = PointBounds(FPoints);
  TRect out{b.Right, b.Bottom, b.Left, b.Top};
  std::vector<double> xs;
  for (int32_t y = b.Top; y < b.Bottom; ++y) {
    RowCrossings(FPoints, y + 0.5, xs);
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      int32_t first, last;
      CentreColumns(xs[k], xs[k + 1], first, last);
      if (first >= last) continue;
      out.Left = std::min(out.Left, first);
      out.Right = std::max(out.Right, last);
      out.Top = std::min(out.Top, y);
      out.Bottom = std::max(out.Bottom, y + 1);
    }
  }
  return out.IsEmpty() ? TRect{} : out;
}

bool TPolygonRegion::IsEmpty() const { return Bounds().IsEmpty(); }

}  // namespace orv

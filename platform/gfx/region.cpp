#include "platform/gfx/region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

namespace {

struct TCrossing {
  double X;
  size_t Edge;
  bool operator<(const TCrossing& o) const { return X < o.X || (X == o.X && Edge < o.Edge); }
};

using TPolygons = std::vector<std::vector<TPoint>>;

// Crossings of every polygon with the horizontal line through y (a pixel-centre row),
// sorted; pairs of them bound the inside by the even-odd rule. Edges are numbered
// across all polygons. Differences are taken in doubles: corners far out at the ends
// of the integer range must not overflow.
void RowCrossings(const TPolygons& polys, double y, std::vector<TCrossing>& xs) {
  xs.clear();
  size_t edge = 0;
  for (const std::vector<TPoint>& pts : polys) {
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i, ++edge) {
      const TPoint& a = pts[i];
      const TPoint& b = pts[(i + 1) % n];
      if ((a.Y <= y) == (b.Y <= y)) continue;  // the edge does not cross this row
      xs.push_back({a.X + (y - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y), edge});
    }
  }
  std::sort(xs.begin(), xs.end());
}

// Fewer than three corners in every polygon: nothing can be inside.
bool NoArea(const TPolygons& polys) {
  return std::none_of(polys.begin(), polys.end(), [](const std::vector<TPoint>& p) { return p.size() >= 3; });
}

// The pixel columns [first, last) whose centres lie in [x0, x1): the same tie rule as
// Contains, which counts a centre on a left edge in and on a right edge out.
void CentreColumns(double x0, double x1, int64_t& first, int64_t& last) {
  first = static_cast<int64_t>(std::ceil(x0 - 0.5));
  last = static_cast<int64_t>(std::ceil(x1 - 0.5));
}

// Grows out by the pixels of row y; false when the row has none.
bool AddRow(const TPolygons& pts, int64_t y, std::vector<TCrossing>& xs, int64_t out[4]) {
  RowCrossings(pts, double(y) + 0.5, xs);
  bool any = false;
  for (size_t k = 0; k + 1 < xs.size(); k += 2) {
    int64_t first, last;
    CentreColumns(xs[k].X, xs[k + 1].X, first, last);
    if (first >= last) continue;
    any = true;
    out[0] = std::min(out[0], first);
    out[2] = std::max(out[2], last);
  }
  if (any) {
    out[1] = std::min(out[1], y);
    out[3] = std::max(out[3], y + 1);
  }
  return any;
}

// The work of one Bounds in edges visited. A region that needs more (thousands of
// corners over a billion rows, or a sliver thinner than a pixel that far) is given the
// rows it has left whole, as wide as its corners reach: a little too large, never too small.
constexpr int64_t kBoundsBudget = 4'000'000;

struct TRowScan {
  TRowScan(const TPolygons& pts, const TRect& corners) : Pts(pts), Corners(corners) {
    for (const std::vector<TPoint>& poly : pts) Edges += static_cast<int64_t>(poly.size());
  }
  const TPolygons& Pts;
  TRect Corners;  // the corners' bounds
  int64_t Edges = 0;
  int64_t Budget = kBoundsBudget;
  std::vector<TCrossing> A, B;
  int64_t Out[4] = {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
                    std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()};

  bool Spend(int64_t rows) {
    Budget -= rows * std::max<int64_t>(Edges, 1);
    return Budget >= 0;
  }
  void TakeWhole(int64_t y0, int64_t y1) {
    Out[0] = std::min<int64_t>(Out[0], Corners.Left);
    Out[2] = std::max<int64_t>(Out[2], Corners.Right);
    Out[1] = std::min(Out[1], y0);
    Out[3] = std::max(Out[3], y1 + 1);
  }
};

// Rows [y0, y1] into the scan's out (left, top, right, bottom). Where no corner lies
// between the end rows, the same edges cross both in the same order and every span is
// at least a pixel wide at both, the spans are that wide on every row between (their
// sides are straight) and the extremes of their ends lie on the end rows: tall regions
// cost a few rows each.
void AddRows(TRowScan& scan, int64_t y0, int64_t y1) {
  const TPolygons& pts = scan.Pts;
  if (y1 - y0 < 16) {
    if (!scan.Spend(y1 - y0 + 1)) {
      scan.TakeWhole(y0, y1);
      return;
    }
    for (int64_t y = y0; y <= y1; ++y) AddRow(pts, y, scan.A, scan.Out);
    return;
  }
  if (!scan.Spend(3)) {
    scan.TakeWhole(y0, y1);
    return;
  }
  // A corner between the rows could start and end edges that neither row crosses.
  bool uniform = std::none_of(pts.begin(), pts.end(), [&](const std::vector<TPoint>& poly) {
    return std::any_of(poly.begin(), poly.end(), [&](const TPoint& p) { return p.Y > y0 && p.Y <= y1; });
  });
  std::vector<TCrossing>& a = scan.A;
  std::vector<TCrossing>& b = scan.B;
  RowCrossings(pts, double(y0) + 0.5, a);
  RowCrossings(pts, double(y1) + 0.5, b);
  uniform = uniform && a.size() == b.size();
  for (size_t k = 0; uniform && k < a.size(); ++k) uniform = a[k].Edge == b[k].Edge;
  for (size_t k = 0; uniform && k + 1 < a.size(); k += 2)
    uniform = a[k + 1].X - a[k].X >= 1 && b[k + 1].X - b[k].X >= 1;
  if (!uniform) {
    const int64_t mid = y0 + (y1 - y0) / 2;
    AddRows(scan, y0, mid);
    AddRows(scan, mid + 1, y1);
    return;
  }
  if (a.size() < 2) return;
  AddRow(pts, y0, a, scan.Out);
  AddRow(pts, y1, a, scan.Out);
}

// Around every corner of every polygon; only called when some polygon has corners.
TRect PointBounds(const TPolygons& polys) {
  bool first = true;
  TRect r{};
  for (const std::vector<TPoint>& pts : polys)
    for (const TPoint& p : pts) {
      const TRect q{p.X, p.Y, p.X, p.Y};
      r = first ? q : UnionOf(r, q);
      first = false;
    }
  return r;
}

}  // namespace

bool TPolygonRegion::Contains(int32_t x, int32_t y) const {
  if (NoArea(FPolygons)) return false;
  const double cx = x + 0.5, cy = y + 0.5;
  bool inside = false;
  for (const std::vector<TPoint>& pts : FPolygons) {
    const size_t n = pts.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const TPoint& a = pts[i];
      const TPoint& b = pts[j];
      if ((a.Y <= cy) == (b.Y <= cy)) continue;
      const double xc = a.X + (cy - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y);
      if (cx < xc) inside = !inside;
    }
  }
  return inside;
}

bool TPolygonRegion::Intersects(const TRect& r) const {
  if (NoArea(FPolygons) || r.IsEmpty()) return false;
  const TRect b = PointBounds(FPolygons);
  const int32_t top = std::max(r.Top, b.Top), bottom = std::min(r.Bottom, b.Bottom);
  std::vector<TCrossing> xs;
  for (int32_t y = top; y < bottom; ++y) {
    RowCrossings(FPolygons, y + 0.5, xs);
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      int64_t first, last;
      CentreColumns(xs[k].X, xs[k + 1].X, first, last);
      if (std::max<int64_t>(first, r.Left) < std::min<int64_t>(last, r.Right)) return true;
    }
  }
  return false;
}

TRect TPolygonRegion::Bounds() const {
  if (NoArea(FPolygons)) return {};
  const TRect b = PointBounds(FPolygons);
  if (b.Bottom <= b.Top) return {};
  TRowScan scan(FPolygons, b);
  AddRows(scan, b.Top, int64_t(b.Bottom) - 1);
  const int64_t* out = scan.Out;
  if (out[2] <= out[0] || out[3] <= out[1]) return {};
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  };
  return {clamp(out[0]), clamp(out[1]), clamp(out[2]), clamp(out[3])};
}

bool TPolygonRegion::IsEmpty() const { return Bounds().IsEmpty(); }

}  // namespace orv

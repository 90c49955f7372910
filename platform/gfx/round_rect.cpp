/*
 * Works out which pixels of a row a rounded rectangle covers, and fills them row by row in one
 * colour. RoundRectRowSpan knows only the figure; FillRoundRectAliased cuts its spans to the
 * bitmap, then reports the change once at the end.
 */
#include "platform/gfx/round_rect.h"

#include <algorithm>
#include <cmath>

namespace orv {

void RoundRectRowSpan(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight, int32_t y, int64_t& left,
                      int64_t& right) {
  left = 0, right = 0;
  const double l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
  if (r <= l || b <= t || y < rect.Top || y >= rect.Bottom) return;
  const double a = std::clamp<double>(ellipseWidth, 0, r - l) / 2;  // the corner's semi-axes
  const double e = std::clamp<double>(ellipseHeight, 0, b - t) / 2;
  const double cy = y + 0.5;
  double inset = 0;  // how far the figure's edge lies inside the rectangle on this row
  if (a > 0 && e > 0) {
    double dy = 0;
    // The distance from the row's centre to the level of the nearer corner centres; it stays 0 on
    // the straight rows between.
    if (cy < t + e) dy = t + e - cy;
    else if (cy > b - e) dy = cy - (b - e);
    const double q = dy / e;
    // With a = e = 4 the top row has dy = 3.5 and q = 0.875, so inset is about 2.06; a rectangle
    // from 0 to 10 then covers pixels 2 to 7.
    inset = a - a * std::sqrt(std::max(0.0, 1 - q * q));
  }
  // Pixel x is inside when its centre x + 0.5 lies in [l + inset, r - inset].
  left = static_cast<int64_t>(std::ceil(l + inset - 0.5));
  // The + 1 turns the last pixel inside into an exclusive end; with no inset this gives rect.Right
  // itself.
  right = static_cast<int64_t>(std::floor(r - inset - 0.5)) + 1;
  left = std::max<int64_t>(left, rect.Left);
  right = std::min<int64_t>(right, rect.Right);
}

void FillRoundRectAliased(TBitmap32& bitmap, const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight,
                          TColor32 color) {
  const int32_t top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, bitmap.Height());
  for (int32_t y = top; y < bottom; ++y) {
    int64_t x0, x1;
    RoundRectRowSpan(rect, ellipseWidth, ellipseHeight, y, x0, x1);
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, bitmap.Width());
    if (x1 > x0) std::fill_n(bitmap.ScanLine(y) + x0, x1 - x0, color);
  }
  bitmap.Changed();
}

}  // namespace orv

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/document.h"
#include "engine/shape.h"

namespace orv {

namespace {

// Round to nearest, halves to even, held inside the integer range so that a shape far
// off screen (or a NaN from a broken scale) cannot overflow the conversion.
int32_t RoundPixel(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), lo, hi));
}

// The document's screen scale can be undone only when it is a finite non-zero factor.
bool ScreenInvertible(const TdtpDocument& doc) {
  const float dpm = doc.ScreenDpm();
  return dpm != 0 && std::isfinite(dpm) && std::isfinite(1.0f / dpm);
}

TPolygonRegion RoundedRegion(const std::array<TFloatPoint, 4>& c) {
  std::vector<TPoint> pts;
  pts.reserve(4);
  for (const TFloatPoint& p : c) pts.push_back({RoundPixel(p.X), RoundPixel(p.Y)});
  return TPolygonRegion(std::move(pts));
}

}  // namespace

TFloatPoint TdtpShape::ParentToLocal(TFloatPoint p) const {
  const float x = p.X - FDocLeft, y = p.Y - FDocTop;
  return {FCos * x - FSin * y, FSin * x + FCos * y};
}

TFloatPoint TdtpShape::LocalToDoc(TFloatPoint p) const {
  for (const TdtpShape* s = this; s; s = s->FParent) p = s->LocalToParent(p);
  return p;
}

TFloatPoint TdtpShape::DocToLocal(TFloatPoint p) const {
  if (FParent) p = FParent->DocToLocal(p);
  return ParentToLocal(p);
}

TFloatPoint TdtpShape::DocToLocalDelta(TFloatPoint d) const {
  if (FParent) d = FParent->DocToLocalDelta(d);
  return {FCos * d.X - FSin * d.Y, FSin * d.X + FCos * d.Y};
}

TFloatPoint TdtpShape::LocalToScreen(TFloatPoint p) const {
  if (!FDocument) return p;
  return FDocument->DocToScreen(LocalToDoc(p));
}

TFloatPoint TdtpShape::ScreenToLocal(TFloatPoint p) const {
  if (!FDocument || !ScreenInvertible(*FDocument)) return p;
  return DocToLocal(FDocument->ScreenToDoc(p));
}

std::array<TFloatPoint, 4> TdtpShape::GetScreenCorners() const {
  const TFloatRect r = GetCurbRect();
  return {LocalToScreen({r.Left, r.Top}), LocalToScreen({r.Left, r.Bottom}), LocalToScreen({r.Right, r.Bottom}),
          LocalToScreen({r.Right, r.Top})};
}

TRect TdtpShape::GetScreenRect() const {
  const auto c = GetScreenCorners();
  double x0 = c[0].X, x1 = c[0].X, y0 = c[0].Y, y1 = c[0].Y;
  for (const TFloatPoint& p : c) {
    x0 = std::min<double>(x0, p.X);
    x1 = std::max<double>(x1, p.X);
    y0 = std::min<double>(y0, p.Y);
    y1 = std::max<double>(y1, p.Y);
  }
  return {RoundPixel(x0 - 0.5), RoundPixel(y0 - 0.5), RoundPixel(x1 + 0.5), RoundPixel(y1 + 0.5)};
}

TPolygonRegion TdtpShape::CreateScreenRegion() const {
  if (!FDocument) return {};
  return RoundedRegion(GetScreenCorners());
}

TPolygonRegion TdtpShape::CreateShapeRegion() const {
  if (!FDocument) return {};
  return RoundedRegion({LocalToScreen({0, 0}), LocalToScreen({0, FDocHeight}), LocalToScreen({FDocWidth, FDocHeight}),
                        LocalToScreen({FDocWidth, 0})});
}

bool TdtpShape::IntersectsScreenRect(const TRect& r) const { return CreateScreenRegion().Intersects(r); }

bool TdtpShape::HitTest(TPoint p) const { (void)p; return false; }
bool TdtpShape::HitTestCache(TPoint p) const { (void)p; return false; }
bool TdtpShape::FindShapeAt(TPoint, TdtpShape*& shape) { shape = nullptr; return false; }

}  // namespace orv

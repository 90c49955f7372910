/*
 * Carries points between a shape's own coordinates, its parent's, the document's and the screen's,
 * and rests the hit tests on those conversions. Going out, a point passes through LocalToParent of
 * the shape and its parents, then the document's scale; coming back, the steps run in reverse, and
 * only when that scale can be undone. Hit tests first try the screen polygon with the margins,
 * then look closer: at the alpha of cached pixels or, without a cache, at the plain outline.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/document.h"
#include "engine/shape.h"

namespace orv {

namespace {

// The document's screen scale can be undone only when it is a finite non-zero factor.
bool ScreenInvertible(const TdtpDocument& doc) {
  const float dpm = doc.ScreenDpm();
  // The reciprocal is tested too: a scale of 1e-40 is finite and non-zero, yet 1 / 1e-40 overflows
  // a float.
  return dpm != 0 && std::isfinite(dpm) && std::isfinite(1.0f / dpm);
}

TPolygonRegion RoundedRegion(const std::array<TFloatPoint, 4>& c) {
  std::vector<TPoint> pts;
  pts.reserve(4);
  for (const TFloatPoint& p : c) pts.push_back({RoundPixel(p.X), RoundPixel(p.Y)});
  return TPolygonRegion(std::move(pts));
}

}  // namespace

// Inverse of LocalToParent: the offset comes off first, then the transposed rotation applies; the
// other order would turn the offset as well.
TFloatPoint TdtpShape::ParentToLocal(TFloatPoint p) const {
  const float x = p.X - FDocLeft, y = p.Y - FDocTop;
  return {FCos * x - FSin * y, FSin * x + FCos * y};
}

TFloatPoint TdtpShape::LocalToDoc(TFloatPoint p) const {
  for (const TdtpShape* s = this; s; s = s->FParent) p = s->LocalToParent(p);
  return p;
}

TFloatPoint TdtpShape::DocToLocal(TFloatPoint p) const {
  // The outermost parent is undone first, the reverse of LocalToDoc's walk.
  if (FParent) p = FParent->DocToLocal(p);
  return ParentToLocal(p);
}

// A distance has no origin, so the offsets are left out and only the rotations count.
TFloatPoint TdtpShape::DocToLocalDelta(TFloatPoint d) const {
  if (FParent) d = FParent->DocToLocalDelta(d);
  return {FCos * d.X - FSin * d.Y, FSin * d.X + FCos * d.Y};
}

TFloatPoint TdtpShape::LocalToScreen(TFloatPoint p) const {
  if (!FDocument) return p;
  return FDocument->DocToScreen(LocalToDoc(p));
}

TFloatPoint TdtpShape::ScreenToLocal(TFloatPoint p) const {
  TFloatPoint q;
  return TryScreenToLocal(p, q) ? q : p;
}

bool TdtpShape::TryScreenToLocal(TFloatPoint p, TFloatPoint& local) const {
  if (!FDocument || !ScreenInvertible(*FDocument)) return false;
  local = DocToLocal(FDocument->ScreenToDoc(p));
  return true;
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

bool TdtpShape::HitTest(TPoint p) const {
  if (!CreateScreenRegion().Contains(p)) return false;
  if (HasCache()) return HitTestCache(p);
  if (!FDocument) return false;
  const TPolygonRegion outline = CreateShapeRegion();
  if (outline.IsEmpty()) return false;
  for (const TPoint& d : FDocument->SmartHitPoints())
    if (outline.Contains(p.X + d.X, p.Y + d.Y)) return true;
  return false;
}

bool TdtpShape::HitTestCache(TPoint p) const {
  if (!FCache) return true;
  // Without a document, or at a screen scale that cannot be undone, the point has no
  // place in the cache.
  TFloatPoint local;
  if (!TryScreenToLocal({float(p.X), float(p.Y)}, local)) return false;
  const TFloatPoint c = LocalToCache(local);
  const TPoint at{RoundPixel(c.X), RoundPixel(c.Y)};
  const TRect& clip = FCache->ClipRect();
  auto inside = [&clip](int64_t x, int64_t y) {
    return x >= clip.Left && y >= clip.Top && x < clip.Right && y < clip.Bottom;
  };
  // Within the screen polygon but off the cached area counts as a hit, as there is no pixel to
  // ask.
  if (!inside(at.X, at.Y)) return true;
  // Follows the shape's opacity: master alpha 255 gives 50, 128 gives 25, and 0 gives 0, where a
  // pixel still needs some alpha to hit.
  const int threshold = std::clamp(FMasterAlpha, 0, 255) * 50 / 255;
  for (const TPoint& d : FDocument->SmartHitPoints()) {
    const int64_t x = int64_t(at.X) + d.X, y = int64_t(at.Y) + d.Y;
    if (!inside(x, y)) continue;  // reads as the outer colour: alpha 0
    if (AlphaComponent(FCache->Pixel(int32_t(x), int32_t(y))) > threshold) return true;
  }
  return false;
}

bool TdtpShape::FindShapeAt(TPoint p, TdtpShape*& shape) {
  shape = nullptr;
  if (!CreateScreenRegion().Contains(p)) return false;
  // Later children are asked first, and a child is found only where this shape's polygon holds the
  // point too.
  for (int i = GetShapeCount() - 1; i >= 0; --i) {
    TdtpShape* child = GetShapes(i);
    TdtpShape* found = nullptr;
    if (child && child->FindShapeAt(p, found)) {
      shape = found;
      return true;
    }
  }
  // Asked after the children, so a child over transparent pixels of this cache is still found.
  if (HasCache() && !HitTestCache(p)) return false;
  shape = this;
  return true;
}

}  // namespace orv

/*
 * Affine mapping of points, held as a 2 x 2 matrix plus an offset. The building calls change the
 * mapping in place and act after what is already there, so their order matters: Scale(2, 2) then
 * Translate(3, 0) takes x = 1 to 5, the reverse order to 8. Coefficients are doubles; points are
 * rounded to float on output.
 */
#include "engine/raster/transform.h"

#include <cmath>
#include <numbers>

namespace orv {

void TdtpGenericTransform::Assign(const TdtpGenericTransform&) {}

void TdtpGenericTransform::TransformPoints(TFloatPoint* points, int count) const {
  for (int i = 0; i < count; ++i) Transform(points[i], points[i]);
}

// A source of another type fails the cast and leaves the matrix as it was.
void TdtpTransform::Assign(const TdtpGenericTransform& source) {
  TdtpGenericTransform::Assign(source);
  if (const auto* t = dynamic_cast<const TdtpTransform*>(&source)) {
    m00 = t->m00, m10 = t->m10, m01 = t->m01, m11 = t->m11, tx = t->tx, ty = t->ty;
  }
}

void TdtpTransform::Transform(const TFloatPoint& p, TFloatPoint& q) const {
  const double x = p.X, y = p.Y;  // p and q may be the same point
  q.X = static_cast<float>(m00 * x + m01 * y + tx);
  q.Y = static_cast<float>(m10 * x + m11 * y + ty);
}

void TdtpTransform::Clear() { m00 = 1, m10 = 0, m01 = 0, m11 = 1, tx = 0, ty = 0; }

void TdtpTransform::Translate(double dx, double dy) {
  tx += dx;
  ty += dy;
}

// The offset is scaled too, because scaling comes after the earlier translation.
void TdtpTransform::Scale(double sx, double sy) {
  m00 *= sx, m01 *= sx, tx *= sx;
  m10 *= sy, m11 *= sy, ty *= sy;
}

void TdtpTransform::Rotate(double alpha, double cx, double cy) {
  // Quarter turns are exact, so that a shape turned by 90 degrees keeps whole pixels.
  double c, s;
  // fmod keeps the sign of alpha, hence the paired tests below: 450 gives 90, -450 gives -90.
  const double turns = std::fmod(alpha, 360.0);
  if (turns == 0) c = 1, s = 0;
  else if (turns == 90 || turns == -270) c = 0, s = 1;
  else if (turns == 180 || turns == -180) c = -1, s = 0;
  else if (turns == 270 || turns == -90) c = 0, s = -1;
  else {
    const double rad = alpha * std::numbers::pi / 180.0;
    c = std::cos(rad), s = std::sin(rad);
  }
  const bool centred = cx != 0 || cy != 0;
  // Moves the centre to the origin and back after turning: 90 degrees about (10, 0) takes (12, 0)
  // through (2, 0) and (0, 2) to (10, 2).
  if (centred) Translate(-cx, -cy);
  const double n00 = c * m00 - s * m10, n10 = s * m00 + c * m10;
  const double n01 = c * m01 - s * m11, n11 = s * m01 + c * m11;
  const double ntx = c * tx - s * ty, nty = s * tx + c * ty;
  m00 = n00, m10 = n10, m01 = n01, m11 = n11, tx = ntx, ty = nty;
  if (centred) Translate(cx, cy);
}

void TdtpTransform::Append(const TdtpTransform& next) {
  const TdtpTransform& n = next;
  // All six results are worked out before any is stored, so next may be this object itself.
  const double a00 = n.m00 * m00 + n.m01 * m10, a01 = n.m00 * m01 + n.m01 * m11;
  const double a10 = n.m10 * m00 + n.m11 * m10, a11 = n.m10 * m01 + n.m11 * m11;
  const double atx = n.m00 * tx + n.m01 * ty + n.tx, aty = n.m10 * tx + n.m11 * ty + n.ty;
  m00 = a00, m01 = a01, m10 = a10, m11 = a11, tx = atx, ty = aty;
}

bool TdtpTransform::IsInvertible() const {
  const double det = m00 * m11 - m10 * m01;
  // A tiny nonzero determinant can still have an infinite reciprocal.
  return det != 0 && std::isfinite(det) && std::isfinite(1.0 / det) && std::isfinite(tx) && std::isfinite(ty);
}

bool TdtpTransform::Invert() {
  if (!IsInvertible()) return false;
  const double d = 1.0 / (m00 * m11 - m10 * m01);
  const double a = d * m11, b = -d * m10, e = -d * m01, f = d * m00;
  const double ntx = -(tx * a + ty * e), nty = -(tx * b + ty * f);
  // Products can overflow even when the reciprocal is finite; returning here leaves the matrix
  // unchanged.
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(e) || !std::isfinite(f) || !std::isfinite(ntx) ||
      !std::isfinite(nty))
    return false;
  m00 = a, m10 = b, m01 = e, m11 = f, tx = ntx, ty = nty;
  return true;
}

}  // namespace orv

// The point transforms of painting, caching and tracking: an abstract point mapping
// and the affine 2 x 3 matrix that shapes build up step by step (translate, scale,
// rotate, each applied after the steps already in it).
#pragma once

#include <memory>

#include "platform/gfx/geometry.h"

namespace orv {

class TdtpGenericTransform {
public:
  virtual ~TdtpGenericTransform() = default;
  // The virtual constructor: a new transform of the same class in its start state.
  virtual std::unique_ptr<TdtpGenericTransform> Create() const = 0;
  virtual bool HasTransform() const { return false; }
  // Replaces the mapping by its inverse. False when there is none (a singular matrix):
  // the transform is left as it was then, and callers skip what they would have drawn.
  virtual bool Invert() = 0;
  virtual void Transform(const TFloatPoint& p, TFloatPoint& q) const = 0;
  // Copies what both classes hold; nothing at this level.
  virtual void Assign(const TdtpGenericTransform& source);

  // Every point through Transform, in place.
  void TransformPoints(TFloatPoint* points, int count) const;
};

// (x, y) -> (m00 x + m01 y + tx, m10 x + m11 y + ty). Starts as the identity.
class TdtpTransform : public TdtpGenericTransform {
public:
  std::unique_ptr<TdtpGenericTransform> Create() const override { return std::make_unique<TdtpTransform>(); }
  bool HasTransform() const override { return true; }
  bool Invert() override;
  void Transform(const TFloatPoint& p, TFloatPoint& q) const override;
  void Assign(const TdtpGenericTransform& source) override;

  // The same mapping in double precision, for callers that step along rows.
  void Transform(double x, double y, double& qx, double& qy) const {
    qx = m00 * x + m01 * y + tx;
    qy = m10 * x + m11 * y + ty;
  }
  double TransformX(double x) const { return m00 * x + tx; }  // the x of M (x, 0)
  double TransformY(double y) const { return m11 * y + ty; }  // the y of M (0, y)

  void Clear();  // back to the identity
  void Translate(double dx, double dy);
  void Scale(double sx, double sy);
  // Alpha in degrees, counter-clockwise in a y-up frame (m10 = sin), about (cx, cy).
  void Rotate(double alpha, double cx = 0, double cy = 0);
  // The whole of next as one more step, applied after the steps already in it.
  void Append(const TdtpTransform& next);
  // Whether Invert would succeed: the determinant is not zero and its inverse finite.
  bool IsInvertible() const;

  // The six values in their stored order.
  double m00 = 1, m10 = 0, m01 = 0, m11 = 1, tx = 0, ty = 0;
};

}  // namespace orv

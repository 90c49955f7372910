/*
 * Checks the 2D transform by mapping points through it and comparing the results with values
 * worked out by hand. Rotate, Scale and Translate add steps to the matrix, so a point goes through
 * them in the order of the calls, and Append adds a whole composite in the same way. Invert
 * changes the object in place, so a test that still needs the forward mapping inverts a copy made
 * with Assign. A singular matrix must be refused and left untouched.
 */
#include "engine/raster/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace orv {
namespace {

TFloatPoint Map(const TdtpTransform& t, float x, float y) {
  TFloatPoint q;
  t.Transform({x, y}, q);
  return q;
}

TEST(Transform, WorkedExamples) {
  TdtpTransform r;
  r.Rotate(90, 0, 0);
  // EXPECT_EQ allows no tolerance: a cosine of 90 degrees left at about 6e-17 would fail here.
  EXPECT_EQ(Map(r, 1, 0), (TFloatPoint{0, 1}));  // quarter turns are exact

  TdtpTransform t;
  t.Translate(5, 0);
  t.Scale(2, 2);
  // (1 + 5) * 2 = 12. Invert() then overwrites t, so the same object takes 12 back to 12 / 2 - 5 =
  // 1.
  EXPECT_EQ(Map(t, 1, 0), (TFloatPoint{12, 0}));  // the later step applies last
  ASSERT_TRUE(t.Invert());
  EXPECT_EQ(Map(t, 12, 0), (TFloatPoint{1, 0}));
}

TEST(Transform, StepsAndCentres) {
  struct Case { const char* what; void (*build)(TdtpTransform&); TFloatPoint in, out; } cases[] = {
    {"identity", [](TdtpTransform&) {}, {3, -4}, {3, -4}},
    {"half turn about (5,5)", [](TdtpTransform& t) { t.Rotate(180, 5, 5); }, {0, 0}, {10, 10}},
    {"quarter turn about (1,1)", [](TdtpTransform& t) { t.Rotate(90, 1, 1); }, {2, 1}, {1, 2}},
    {"-90 is 270", [](TdtpTransform& t) { t.Rotate(-90); }, {1, 0}, {0, -1}},
    {"scale then translate", [](TdtpTransform& t) { t.Scale(3, -1); t.Translate(1, 1); }, {2, 2}, {7, -1}},
    {"rotate then scale", [](TdtpTransform& t) { t.Rotate(90); t.Scale(2, 3); }, {1, 0}, {0, 3}},
    {"a composite appended whole", [](TdtpTransform& t) {
       // (0,0) moves to (1,0), turns to (0,1), scales to (0,3) and ends at (-1,3).
       TdtpTransform n;
       n.Rotate(90);
       n.Scale(2, 3);
       n.Translate(-1, 0);
       t.Translate(1, 0);
       t.Append(n);
     }, {0, 0}, {-1, 3}},
  };
  for (const auto& c : cases) {
    TdtpTransform t;
    c.build(t);
    const TFloatPoint q = Map(t, c.in.X, c.in.Y);
    EXPECT_NEAR(q.X, c.out.X, 1e-6) << c.what;
    EXPECT_NEAR(q.Y, c.out.Y, 1e-6) << c.what;
  }
  TdtpTransform t;
  t.Rotate(30);
  EXPECT_NEAR(Map(t, 1, 0).X, std::sqrt(3.0) / 2, 1e-6);
  EXPECT_NEAR(Map(t, 1, 0).Y, 0.5, 1e-6);
  t.Clear();
  t.Scale(2, 4);
  t.Translate(1, -1);
  EXPECT_DOUBLE_EQ(t.TransformX(3), 7);
  EXPECT_DOUBLE_EQ(t.TransformY(3), 11);
}

TEST(Transform, InverseUndoesAnyComposite) {
  TdtpTransform t;
  t.Translate(-12.5, 3);
  t.Rotate(37, 4, -2);
  t.Scale(1.7, 0.3);
  t.Rotate(-101);
  TdtpTransform inv;
  inv.Assign(t);
  ASSERT_TRUE(inv.Invert());
  for (TFloatPoint p : {TFloatPoint{0, 0}, TFloatPoint{100, -7}, TFloatPoint{-3.5f, 44}}) {
    TFloatPoint q;
    t.Transform(p, q);
    // Source and result are the same point, so Transform must not read a coordinate it has already
    // overwritten.
    inv.Transform(q, q);
    EXPECT_NEAR(q.X, p.X, 1e-3);
    EXPECT_NEAR(q.Y, p.Y, 1e-3);
  }
}

TEST(Transform, SingularMatrixIsNotInverted) {
  // The second case has the determinant 1 * 4 - 2 * 2 = 0; the last one's 1e-400 underflows to 0
  // in a double. A NaN determinant is not equal to 0, so a plain comparison with 0 would let it
  // through.
  struct Case { const char* what; void (*build)(TdtpTransform&); } cases[] = {
    {"zero width", [](TdtpTransform& t) { t.Scale(0, 2); }},
    {"collapsed to a line", [](TdtpTransform& t) { t.m00 = 1, t.m01 = 2, t.m10 = 2, t.m11 = 4; }},
    {"not a number", [](TdtpTransform& t) { t.Scale(std::numeric_limits<double>::quiet_NaN(), 1); }},
    {"vanishing determinant", [](TdtpTransform& t) { t.Scale(1e-200, 1e-200); }},
  };
  for (const auto& c : cases) {
    TdtpTransform t;
    t.Translate(3, 4);
    c.build(t);
    TdtpTransform before;
    before.Assign(t);
    EXPECT_FALSE(t.IsInvertible()) << c.what;
    EXPECT_FALSE(t.Invert()) << c.what;
    // Left exactly as it was (NaN compares unequal, so compare the bits).
    EXPECT_EQ(std::memcmp(&t.m00, &before.m00, 6 * sizeof(double)), 0) << c.what;
  }
}

TEST(Transform, CopiesPointsAndClass) {
  TdtpTransform t;
  t.Translate(1, 2);
  TFloatPoint pts[3] = {{0, 0}, {1, 1}, {-1, 5}};
  t.TransformPoints(pts, 3);
  EXPECT_EQ(pts[0], (TFloatPoint{1, 2}));
  EXPECT_EQ(pts[2], (TFloatPoint{0, 7}));

  const TdtpGenericTransform& generic = t;
  std::unique_ptr<TdtpGenericTransform> made = generic.Create();
  ASSERT_NE(dynamic_cast<TdtpTransform*>(made.get()), nullptr);
  // True although the matrix is still the identity.
  EXPECT_TRUE(made->HasTransform());
  TFloatPoint q;
  made->Transform({4, 5}, q);
  EXPECT_EQ(q, (TFloatPoint{4, 5}));  // a new one is the identity
  made->Assign(t);
  made->Transform({4, 5}, q);
  EXPECT_EQ(q, (TFloatPoint{5, 7}));
}

}  // namespace
}  // namespace orv

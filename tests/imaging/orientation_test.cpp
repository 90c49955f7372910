#include "platform/imaging/orientation.h"

#include <gtest/gtest.h>

namespace orv {

// The EXIF meaning of each value on a 3 x 2 picture with four distinct corners: which
// stored corner shows at the upright top left and top right (0 top left, 1 top right,
// 2 bottom right, 3 bottom left), and whether the sides are exchanged.
TEST(OrientBitmap, OrientationsByTheirCorners) {
  struct Case { int orientation; int topLeft, topRight; bool turned; } cases[] = {
      {1, 0, 1, false}, {2, 1, 0, false}, {3, 2, 3, false}, {4, 3, 2, false},
      {5, 0, 3, true},  {6, 3, 0, true},  {7, 2, 1, true},  {8, 1, 2, true},
      {0, 0, 1, false}, {9, 0, 1, false},
  };
  const TColor32 corners[4] = {Color32(1, 0, 0), Color32(2, 0, 0), Color32(3, 0, 0), Color32(4, 0, 0)};
  for (const auto& c : cases) {
    TBitmap32 b(3, 2);
    b.ScanLine(0)[0] = corners[0];
    b.ScanLine(0)[2] = corners[1];
    b.ScanLine(1)[2] = corners[2];
    b.ScanLine(1)[0] = corners[3];
    int changes = 0;
    b.OnChange = [&changes](TBitmap32&) { ++changes; };
    OrientBitmap(b, c.orientation);
    EXPECT_EQ(b.Width(), c.turned ? 2 : 3) << c.orientation;
    EXPECT_EQ(OrientationSwapsSides(c.orientation), c.turned) << c.orientation;
    EXPECT_EQ(b.ScanLine(0)[0], corners[c.topLeft]) << c.orientation;
    EXPECT_EQ(b.ScanLine(0)[b.Width() - 1], corners[c.topRight]) << c.orientation;
    // The bottom corners follow from the top ones: opposite corners stay opposite.
    EXPECT_EQ(b.ScanLine(b.Height() - 1)[b.Width() - 1], corners[(c.topLeft + 2) % 4]) << c.orientation;
    EXPECT_EQ(changes, c.orientation >= 2 && c.orientation <= 8 ? 1 : 0) << c.orientation;
  }
}

}  // namespace orv

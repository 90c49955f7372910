/*
 * Checks transposition on a hand-written 3 x 2 picture, on refused arguments and on a large random
 * picture.
 */
#include "platform/gfx/transpose.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"
#include "tests/gfx/pixel_pass_kit.h"
#include "tests/support/pictures.h"

namespace orv {

TEST(Transpose, WritesColumnsAsRowsAndChecksSizes) {
  TBitmap32 src, dst(2, 3);
  MakeBitmap(src, 3, 2, {1, 2, 3, 4, 5, 6});
  Transpose(src, dst, 3, 2);
  EXPECT_EQ(PixelsOf(dst), (std::vector<TColor32>{1, 4, 2, 5, 3, 6}));
  TBitmap32 small(2, 2);
  EXPECT_THROW(Transpose(src, small, 3, 2), EInvalidArgument);
  EXPECT_THROW(Transpose(small, dst, 3, 2), EInvalidArgument);
  // The source may not be its own target.
  EXPECT_THROW(Transpose(src, src, 3, 2), EInvalidArgument);

  TBitmap32 big(BigW, BigH), out(BigH, BigW);
  FillRandomMixed(big, 8);
  Transpose(big, out, BigW, BigH);
  // Rows of out are BigH wide, so source pixel (x, y) lands in row x, column y.
  for (int y = 0; y < BigH; ++y)
    for (int x = 0; x < BigW; ++x) ASSERT_EQ(out.Bits()[y + size_t(x) * BigH], big.Pixel(x, y));
}

}  // namespace orv

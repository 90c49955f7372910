/*
 * Checks that values past a bound land on it, even doubles too large for an integer, and that
 * RoundClamp takes halves to even.
 */
#include "platform/gfx/clamp.h"

#include <gtest/gtest.h>

namespace orv {

TEST(Clamps, Values) {
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_EQ(Clamp(-5, 0, 3), 0);
  EXPECT_EQ(ClampByte(300), 255);
  EXPECT_EQ(ClampToByte(-1), 0);
  EXPECT_EQ(RoundClamp(0, 255, 2.5), 2);  // halves to even
  EXPECT_EQ(RoundClamp(0, 255, 3.5), 4);
  EXPECT_EQ(RoundClamp(0, 255, 1e300), 255);
  EXPECT_EQ(RoundClamp(-10, 10, -1e300), -10);
}

}  // namespace orv

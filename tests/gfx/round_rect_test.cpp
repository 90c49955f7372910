// The aliased rounded rectangle as maps of the pixels it sets: right and bottom edges
// exclusive, the corners quarter ellipses, nothing outside the bitmap.
#include "platform/gfx/round_rect.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

std::string Map(const TBitmap32& b) {
  std::string out;
  for (int32_t y = 0; y < b.Height(); ++y) {
    for (int32_t x = 0; x < b.Width(); ++x) out += b.Pixel(x, y) == 0xFF000000 ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(RoundRectAliased, Maps) {
  struct Case {
    int32_t w, h;
    TRect rect;
    int32_t ew, eh;
    const char* map;
  } cases[] = {
      {6, 4, {1, 1, 5, 3}, 0, 0,  // square corners: right and bottom exclusive
       "......\n"
       ".####.\n"
       ".####.\n"
       "......\n"},
      {10, 8, {1, 1, 9, 7}, 4, 4,
       "..........\n"
       "..######..\n"
       ".########.\n"
       ".########.\n"
       ".########.\n"
       ".########.\n"
       "..######..\n"
       "..........\n"},
      {7, 5, {0, 0, 7, 5}, 7, 5,  // the whole rectangle's size: an ellipse
       ".#####.\n"
       "#######\n"
       "#######\n"
       "#######\n"
       ".#####.\n"},
      {7, 5, {0, 0, 7, 5}, 70, 50,  // corners held to the rectangle
       ".#####.\n"
       "#######\n"
       "#######\n"
       "#######\n"
       ".#####.\n"},
      {5, 3, {-2, -1, 3, 5}, 0, 0,  // clipped to the bitmap
       "###..\n"
       "###..\n"
       "###..\n"},
      {4, 3, {3, 1, 1, 2}, 2, 2,  // an inverted rectangle sets nothing
       "....\n"
       "....\n"
       "....\n"},
  };
  for (const Case& c : cases) {
    TBitmap32 b(c.w, c.h);
    FillRoundRectAliased(b, c.rect, c.ew, c.eh, 0xFF000000);
    EXPECT_EQ(Map(b), c.map) << c.rect.Left << "," << c.rect.Top << " " << c.ew << "x" << c.eh;
  }
}

}  // namespace
}  // namespace orv

// The flood's row scans in vector lanes (AVX2 where the processor has it, and SSE2
// forced) against the plain loops, and whole fills and wands against a flood made one
// pixel at a time.
#include "platform/imaging/flood_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/imaging/retouch.h"
#include "tests/imaging/vector_loops.h"

namespace orv {
namespace {

using test::kVectorLoops;
using test::lpPlain;
using test::TLoops;
using test::TLoopsScope;

// A row whose pixels lie around the seed on every channel, some at the level exactly
// and some one past it, alpha anything, and a visited byte that is set here and there
// (any value but 0 counts as visited): every start and end over 45 pixels, which leaves
// tails after the four- and eight-pixel steps, for levels 0, 1, 51, 254 and 255.
TEST(FloodRows, FindAndRunStartMatchThePlainLoops) {
  constexpr int32_t n = 45;
  const TColor32 seed = Color32(120, 7, 250, 40);
  for (const int level : {0, 1, 51, 254, 255}) {
    std::vector<TColor32> row(n);
    std::vector<uint8_t> visited(n);
    for (uint32_t pattern = 0; pattern < 24; ++pattern) {
      for (int32_t k = 0; k < n; ++k) {
        const uint32_t h = (uint32_t(k) * 2654435761u) ^ (pattern * 40503u);
        auto near = [&](int c, uint32_t bits) {
          const int d = bits % 4 == 0 ? 0 : bits % 4 == 1 ? level : bits % 4 == 2 ? level + 1 : -level - 1;
          return uint8_t(std::clamp(c + d, 0, 255));
        };
        // Most pixels open, so that runs cross several steps.
        const bool plainPixel = (h >> 20) % 8 < 5;
        row[size_t(k)] = plainPixel ? seed : Color32(near(120, h), near(7, h >> 3), near(250, h >> 6), uint8_t(h >> 9));
        visited[size_t(k)] = (h >> 13) % 11 == 0 ? uint8_t(1 + h % 200) : 0;
      }
      for (int32_t from = 0; from <= n; ++from)
        for (int32_t end = from; end <= n; ++end)
          for (const bool open : {true, false}) {
            const TFloodRows plain = [&] {
              const TLoopsScope scope(lpPlain);
              return FloodRows(level);
            }();
            const int32_t want = plain.Find(row.data(), visited.data(), from, end, seed, level, open);
            const int32_t start = plain.RunStart(row.data(), visited.data(), end, from, seed, level);
            for (TLoops loops : kVectorLoops) {
              const TLoopsScope scope(loops);
              const TFloodRows lanes = FloodRows(level);
              ASSERT_EQ(lanes.Find(row.data(), visited.data(), from, end, seed, level, open), want)
                  << test::LoopsName(loops) << ", level " << level << ", pattern " << pattern << ", " << from << " .. "
                  << end << ", open " << open;
              ASSERT_EQ(lanes.RunStart(row.data(), visited.data(), end, from, seed, level), start)
                  << test::LoopsName(loops) << " run start, level " << level << ", pattern " << pattern << ", " << from
                  << " .. " << end;
            }
          }
    }
  }
}

// The flood as the rule says it, one pixel at a time from a queue.
std::vector<uint8_t> FloodByPixels(const TBitmap32& b, int32_t x, int32_t y, int level) {
  const int32_t w = b.Width(), h = b.Height();
  std::vector<uint8_t> in(size_t(w) * size_t(h));
  const TColor32 seed = b.Pixel(x, y);
  std::vector<TPoint> todo{{x, y}};
  in[size_t(y) * size_t(w) + size_t(x)] = 1;
  while (!todo.empty()) {
    const TPoint p = todo.back();
    todo.pop_back();
    for (const TPoint d : {TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}}) {
      const int32_t nx = p.X + d.X, ny = p.Y + d.Y;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || in[size_t(ny) * size_t(w) + size_t(nx)]) continue;
      if (!WithinTolerance(b.Pixel(nx, ny), seed, level)) continue;
      in[size_t(ny) * size_t(w) + size_t(nx)] = 1;
      todo.push_back({nx, ny});
    }
  }
  return in;
}

// Blotches of a few colours near each other, so that floods wind around, leave holes and
// reach back into rows they passed; a fill and a wand from a few seeds at a few
// tolerances take exactly the pixels the pixel-by-pixel flood takes, with every loop.
TEST(FloodRows, FillsAndWandsTakeWhatThePixelFloodTakes) {
  TBitmap32 picture(83, 57);
  uint32_t s = 7;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      s = s * 1664525u + 1013904223u;
      const int blotch = ((x / 5 + y / 4) * 7 + (x * y) / 31) % 5;
      const uint8_t v = uint8_t(100 + blotch * 12 + int(s >> 30));
      picture.SetPixel(x, y, Color32(v, uint8_t(v / 2), uint8_t(255 - v), uint8_t(s >> 24)));
    }
  const TColor32 ink = 0xFF00FF00;
  for (const int tolerance : {0, 3, 6, 10, 40})
    for (const TPoint seed : {TPoint{0, 0}, TPoint{41, 28}, TPoint{82, 56}, TPoint{7, 50}}) {
      const std::vector<uint8_t> want = FloodByPixels(picture, seed.X, seed.Y, ToleranceLevel(tolerance));
      for (TLoops loops : {lpPlain, kVectorLoops[0], kVectorLoops[1]}) {
        const TLoopsScope scope(loops);
        TBitmap32 filled;
        filled.Assign(picture);
        FloodFill(filled, seed.X, seed.Y, ink, tolerance);
        TSelectionMask wand;
        wand.SetSize(picture.Width(), picture.Height());
        wand.SelectWand(picture, seed.X, seed.Y, tolerance, true);
        for (int32_t y = 0; y < picture.Height(); ++y)
          for (int32_t x = 0; x < picture.Width(); ++x) {
            const bool in = want[size_t(y) * size_t(picture.Width()) + size_t(x)];
            ASSERT_EQ(filled.Pixel(x, y), in ? ink : picture.Pixel(x, y))
                << test::LoopsName(loops) << ", tolerance " << tolerance << ", seed " << seed.X << "," << seed.Y
                << ", pixel " << x << "," << y;
            ASSERT_EQ(wand.Value(x, y), in ? 255 : 0) << test::LoopsName(loops) << " wand, tolerance " << tolerance;
          }
      }
    }
}

}  // namespace
}  // namespace orv

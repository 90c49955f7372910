// The channel tables: the plain loop on worked pixels, and the byte permutes and the
// baseline loop against it byte for byte, over rows of every length around a vector's
// sixteen pixels, at every start, without a write outside the row.
#include "platform/gfx/channel_tables.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/fast_paths.h"
#include "tests/gfx/pixel_pass_kit.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

TChannelTable Table(int (*f)(int)) {
  TChannelTable t;
  for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(f(i));
  return t;
}

TEST(ChannelTables, PlainLoopOnWorkedPixels) {
  const TChannelTables tables(Table([](int i) { return 255 - i; }), Table([](int i) { return i / 2; }),
                              Table([](int) { return 7; }));
  std::vector<TColor32> row = {
      0x00123456,  // alpha 0: left as it is
      0x00FFFFFF,  // the brightest pixel of alpha 0 as well
      0x01000000,  // the faintest visible one: changed, its alpha kept
      0x80FF8001, 0xFF00FF80,
  };
  tables.ApplyToRowPlain(row.data(), int32_t(row.size()));
  const std::vector<TColor32> want = {0x00123456, 0x00FFFFFF, 0x01FF0007, 0x80004007, 0xFFFF7F07};
  EXPECT_EQ(row, want);
}

// Random tables, one per channel; tables with entries only in one half (the byte
// permutes take the upper half of a table from other registers than the lower); and
// constant tables.
std::vector<std::pair<std::string, std::array<TChannelTable, 3>>> TableSets() {
  std::mt19937 rng(5);
  std::array<TChannelTable, 3> random;
  for (auto& t : random)
    for (auto& e : t) e = uint8_t(rng());
  const TChannelTable low = Table([](int i) { return i & 0x7F; }), high = Table([](int i) { return i | 0x80; });
  const TChannelTable swapped = Table([](int i) { return i ^ 0x80; });
  return {
      {"random", random},
      {"halves", {low, high, swapped}},
      {"constant", {Table([](int) { return 0; }), Table([](int) { return 255; }), Table([](int) { return 0x80; })}},
  };
}

TEST(ChannelTables, LoopsMatchThePlainLoopByteForByte) {
  // Pixels of every alpha (0, 255, between) and grey ones, with guards on both sides.
  constexpr int32_t Guard = 32, Longest = 6000;
  TBitmap32 source(Guard + Longest + Guard, 1);
  test::FillRandomMixed(source, 9);
  // The pixels on each side of visible: the brightest of alpha 0, the darkest of alpha 1.
  for (int32_t x = Guard; x < Guard + 64; x += 3) source.Bits()[x] = (x / 3) % 2 ? 0x00FFFFFFu : 0x01000000u;
  const std::vector<TColor32> original(source.Bits(), source.Bits() + source.Width());
  for (const auto& set : TableSets()) {
    const std::string& name = set.first;
    const std::array<TChannelTable, 3>& t = set.second;  // a lambda takes no structured binding in clang 14
    auto run = [&](bool vector, bool wide, int32_t start, int32_t count) {
      const TFastPathScope loops(fpVectorLoops, vector);
      const TFastPathScope lanes(fpWideVectors, wide);
      const TChannelTables tables(t[0], t[1], t[2]);
      std::vector<TColor32> row = original;
      tables.ApplyToRow(row.data() + Guard + start, count);
      return row;
    };
    // Every length to three vectors and a tail, at four starts (a vector's load is
    // unaligned at three of them), and a whole picture's row.
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int32_t count = 0; count <= 49; ++count)
      for (int32_t start = 0; start < 4; ++start) spans.push_back({start, count});
    spans.push_back({0, Longest});
    spans.push_back({1, Longest - 1});
    for (const auto& [start, count] : spans) {
      const std::vector<TColor32> plain = run(false, false, start, count);
      const std::string what = name + ", " + std::to_string(count) + " pixels from " + std::to_string(start);
      const int32_t width = source.Width();
      ASSERT_EQ(test::FirstDifference(run(true, true, start, count), plain, width), "")
          << what << ", byte or word permutes where the processor has them";
      ASSERT_EQ(test::FirstDifference(run(true, false, start, count), plain, width), "") << what << ", baseline loop";
    }
  }
}

}  // namespace
}  // namespace orv

#include "platform/gfx/scratch_arena.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/row_workers.h"

namespace orv {
namespace {

constexpr size_t MiB = 1024 * 1024;

TEST(ScratchArena, ReusesTheSmallestIdleBlockThatFits) {
  TScratchArena arena;
  void* big;
  void* small;
  {
    auto a = arena.Take(8 * MiB), b = arena.Take(2 * MiB);
    big = a.Data(), small = b.Data();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % TScratchArena::Alignment, 0u);
    EXPECT_EQ(arena.TakenBytes(), int64_t(10 * MiB));
  }
  EXPECT_EQ(arena.TakenBytes(), 0);
  EXPECT_EQ(arena.IdleBytes(), int64_t(10 * MiB));
  {
    auto c = arena.Take(1 * MiB);  // the 2 MiB block, not the 8 MiB one
    EXPECT_EQ(c.Data(), small);
    EXPECT_EQ(c.Bytes(), 2 * MiB);
    auto d = arena.Take(3 * MiB);
    EXPECT_EQ(d.Data(), big);
    EXPECT_EQ(arena.IdleBytes(), 0);
  }
  // A request nothing idle fits: the idle blocks go before the new one is made, so the
  // arena holds no more than what is taken at once.
  auto e = arena.Take(16 * MiB);
  EXPECT_EQ(arena.IdleBytes(), 0);
  EXPECT_EQ(arena.TakenBytes(), int64_t(16 * MiB));
  // Small requests are the heap's own and never kept.
  { auto s = arena.Take(1000); ASSERT_NE(s.Data(), nullptr); }
  EXPECT_EQ(arena.TakenBytes(), int64_t(16 * MiB));
  e.Reset();
  EXPECT_EQ(arena.IdleBytes(), int64_t(16 * MiB));
}

TEST(ScratchArena, GivesBackUnderTheIdleLimitAndOnRelease) {
  TScratchArena arena;
  arena.SetIdleLimit(int64_t(5 * MiB));
  {
    auto a = arena.Take(4 * MiB), b = arena.Take(4 * MiB);
  }
  EXPECT_EQ(arena.IdleBytes(), int64_t(4 * MiB));  // the second is past the limit and freed
  arena.SetIdleLimit(int64_t(1 * MiB));
  EXPECT_EQ(arena.IdleBytes(), 0);
  arena.SetIdleLimit(-1);
  EXPECT_EQ(arena.IdleLimit(), 0);
  arena.SetIdleLimit(TScratchArena::DefaultIdleLimit);
  { auto a = arena.Take(3 * MiB); }
  EXPECT_EQ(arena.IdleBytes(), int64_t(3 * MiB));
  arena.Release();
  EXPECT_EQ(arena.IdleBytes(), 0);
  // A moved block is given back once, by its last owner.
  TScratchArena::TBlock kept = arena.Take(2 * MiB);
  TScratchArena::TBlock moved = std::move(kept);
  EXPECT_EQ(kept.Data(), nullptr);
  moved = arena.Take(3 * MiB);  // the 2 MiB block goes back first
  EXPECT_EQ(arena.IdleBytes(), int64_t(2 * MiB));
  EXPECT_EQ(arena.TakenBytes(), int64_t(3 * MiB));
}

// Blocks taken and given back on the row workers at once, written and checked there:
// the one arena under its lock (the sanitizer builds run this).
TEST(ScratchArena, WorkersTakeAndGiveBackAtOnce) {
  TRowWorkerCountScope workers(8);
  std::vector<int> bad(64, 0);
  for (int round = 0; round < 3; ++round) {
    ParallelRows(0, 64, [&](int32_t row) {
      TScratch<uint32_t> block(size_t(TScratchArena::MinBlockBytes / 4) * (1 + row % 5));
      for (size_t i = 0; i < block.Size(); i += 4096) block[i] = uint32_t(row) + uint32_t(i);
      for (size_t i = 0; i < block.Size(); i += 4096)
        if (block[i] != uint32_t(row) + uint32_t(i)) ++bad[size_t(row)];
    });
  }
  EXPECT_EQ(bad, std::vector<int>(64, 0));
  EXPECT_EQ(ScratchArena().TakenBytes(), 0);
}

}  // namespace
}  // namespace orv

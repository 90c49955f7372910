#include "platform/gfx/row_workers.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace orv {

TEST(RowWorkers, ProcessorCountIsKnown) {
  EXPECT_GE(ProcessorCount(), 1);
  TRowWorkerCountScope scope(0);
  EXPECT_EQ(RowWorkerCount(), ProcessorCount());
}

// Claims take runs of rows on long jobs: the last run of a job stops at its bottom.
TEST(RowWorkers, EveryRowOnceForEachWorkerCount) {
  for (int32_t bottom : {100, 4001})
    for (int workers : {1, 2, 8}) {
      TRowWorkerCountScope scope(workers);
      std::vector<std::atomic<int>> hits(size_t(bottom) + 3);
      ParallelRows(-3, bottom, [&](int32_t row) { hits[size_t(row + 3)].fetch_add(1); });
      for (size_t i = 0; i < hits.size(); ++i)
        ASSERT_EQ(hits[i].load(), 1) << "row " << int(i) - 3 << " of " << bottom << ", " << workers << " workers";
    }
}

TEST(RowWorkers, EmptyRangeCallsNothing) {
  int calls = 0;
  ParallelRows(5, 5, [&](int32_t) { ++calls; });
  ParallelRows(5, 2, [&](int32_t) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// One worker, or one row, is the calling thread's own job: no hand-over to the pool and
// no wait; the rows see it as a worker, so work they give runs inline, and an exception
// still stops the rows and reaches the caller.
TEST(RowWorkers, OneWorkerOrOneRowRunsOnTheCallingThread) {
  struct Case { int workers; int32_t rows; } cases[] = {{1, 16}, {8, 1}};
  for (const Case& c : cases) {
    TRowWorkerCountScope scope(c.workers);
    std::set<std::thread::id> ids;
    int nested = 0;
    ParallelRows(0, c.rows, [&](int32_t) {
      ids.insert(std::this_thread::get_id());
      EXPECT_TRUE(IsRowWorkerThread());
      ParallelRows(0, 3, [&](int32_t) { ++nested; });
    });
    ASSERT_EQ(ids.size(), 1u) << c.workers;
    EXPECT_EQ(*ids.begin(), std::this_thread::get_id()) << c.workers;
    EXPECT_EQ(nested, 3 * c.rows) << c.workers;
    EXPECT_FALSE(IsRowWorkerThread()) << c.workers;
  }
  TRowWorkerCountScope scope(1);
  int ran = 0;
  EXPECT_THROW(ParallelRows(0, 10, [&](int32_t row) {
                 ++ran;
                 if (row == 3) throw std::runtime_error("row 3");
               }),
               std::runtime_error);
  EXPECT_EQ(ran, 4);
  EXPECT_FALSE(IsRowWorkerThread());
}

// With several workers the calling thread is one of them: it takes rows (and runs the
// work they give inline) while the pool's threads take the rest, and no more threads
// than asked for ever run the rows of one call.
TEST(RowWorkers, TheCallingThreadTakesRowsBesideThePool) {
  for (int workers : {2, 8}) {
    TRowWorkerCountScope scope(workers);
    std::mutex lock;
    std::set<std::thread::id> ids;
    std::atomic<int> mine{0}, nested{0};
    const std::thread::id caller = std::this_thread::get_id();
    ParallelRows(0, 400, [&](int32_t) {
      {
        std::lock_guard guard(lock);
        ids.insert(std::this_thread::get_id());
      }
      if (std::this_thread::get_id() == caller) {
        ++mine;
        EXPECT_TRUE(IsRowWorkerThread());
        ParallelRows(0, 3, [&](int32_t) { ++nested; });
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    EXPECT_GT(mine.load(), 0) << workers;
    EXPECT_EQ(nested.load(), 3 * mine.load()) << workers;
    EXPECT_LE(ids.size(), size_t(workers)) << workers;
    EXPECT_FALSE(IsRowWorkerThread());
  }
}

TEST(RowWorkers, NestedWorkRunsInlineWithoutDeadlock) {
  TRowWorkerCountScope scope(2);
  std::atomic<int> total{0};
  ParallelRows(0, 4, [&](int32_t) { ParallelRows(0, 10, [&](int32_t r) { total += r; }); });
  EXPECT_EQ(total.load(), 4 * 45);
}

TEST(RowWorkers, FirstExceptionReachesTheCallerAndPoolStaysUsable) {
  TRowWorkerCountScope scope(8);
  EXPECT_THROW(ParallelRows(0, 1000, [](int32_t row) {
                 if (row == 17) throw std::runtime_error("row 17");
               }),
               std::runtime_error);
  std::atomic<int> count{0};
  ParallelRows(0, 50, [&](int32_t) { ++count; });
  EXPECT_EQ(count.load(), 50);
}

TEST(RowWorkers, CallersFromSeveralThreadsTakeTurns) {
  TRowWorkerCountScope scope(4);
  std::atomic<int64_t> sum{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&] {
      for (int k = 0; k < 20; ++k) ParallelRows(0, 100, [&](int32_t r) { sum += r; });
    });
  for (auto& t : callers) t.join();
  EXPECT_EQ(sum.load(), int64_t(4) * 20 * 4950);
}

// A row function that writes only its row gives the same bytes whatever the split.
TEST(RowWorkers, RowResultsBitIdenticalFor1And2And8Workers) {
  const int w = 37, h = 211;
  auto render = [&](int workers) {
    TRowWorkerCountScope scope(workers);
    std::vector<uint32_t> out(size_t(w) * h);
    ParallelRows(0, h, [&](int32_t y) {
      uint32_t s = 0x9E3779B9u * uint32_t(y + 1);
      for (int x = 0; x < w; ++x) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        out[size_t(y) * w + x] = s + uint32_t(x);
      }
    });
    return out;
  };
  const auto one = render(1);
  EXPECT_EQ(render(2), one);
  EXPECT_EQ(render(8), one);
}

}  // namespace orv

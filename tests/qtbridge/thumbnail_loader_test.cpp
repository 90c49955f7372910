// The thumbnail view's loader on real threads, without Qt (so that ThreadSanitizer sees
// every hand-over): each job handed back once on the owner's thread, at most as many at
// once as it has workers, cancelled jobs and generations dropped, and no job outliving
// the loader. Jobs wait for what the test does, never for the clock.
#include "qtbridge/thumbnail_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace orv {
namespace {

using TTicket = TThumbnailLoader::TTicket;
using THandOver = TThumbnailLoader::THandOver;

// What the workers tell the owner: the wakes, and a wait for the n-th.
class TWakes {
public:
  void operator()() {
    {
      std::lock_guard lock(FLock);
      ++FCount;
    }
    FChanged.notify_all();
  }
  void WaitFor(int n) {
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return FCount >= n; });
  }
  int Count() {
    std::lock_guard lock(FLock);
    return FCount;
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FCount = 0;
};

// A job that runs until its ticket is cancelled, telling started when it runs.
THandOver RunUntilCancelled(const TTicket& ticket, std::latch& started, std::atomic<bool>& ran,
                            std::vector<int>& delivered, int id) {
  ran = true;
  started.count_down();
  while (!ticket.Cancelled) std::this_thread::yield();
  return [&delivered, id] { delivered.push_back(id); };
}

TEST(ThumbnailLoader, EveryJobHandsOverOnceOnTheOwnersThread) {
  struct Case {
    int threads;
    bool inOrder;  // one worker runs the jobs in the order they were started
  } cases[] = {{1, true}, {3, false}};
  for (const Case& c : cases) {
    constexpr int kJobs = 300;
    TWakes wakes;
    std::atomic<int> running{0}, mostAtOnce{0}, onTheOwner{0};
    std::vector<int> delivered;
    const std::thread::id owner = std::this_thread::get_id();
    {
      TThumbnailLoader loader(c.threads, [&] { wakes(); });
      for (int i = 0; i < kJobs; ++i)
        loader.Start([&, i](const TTicket&) -> THandOver {
          const int now = ++running;
          int most = mostAtOnce;
          while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
          }
          if (std::this_thread::get_id() == owner) ++onTheOwner;
          const int square = i * i;  // made on the worker, read on the owner's thread
          --running;
          return [&, i, square] {
            EXPECT_EQ(std::this_thread::get_id(), owner);
            EXPECT_EQ(square, i * i);
            delivered.push_back(i);
          };
        });
      // As the view does: each wake asks for a delivery, while the workers go on.
      for (int seen = 0; int(delivered.size()) < kJobs;) {
        wakes.WaitFor(seen + 1);
        seen = wakes.Count();
        loader.Deliver();
      }
      loader.WaitForDone();
      loader.Deliver();  // nothing twice
    }
    EXPECT_EQ(wakes.Count(), kJobs) << c.threads;
    EXPECT_LE(mostAtOnce.load(), c.threads);
    EXPECT_EQ(onTheOwner.load(), 0);
    std::vector<int> expected(kJobs);
    std::iota(expected.begin(), expected.end(), 0);
    if (!c.inOrder) std::sort(delivered.begin(), delivered.end());
    EXPECT_EQ(delivered, expected) << c.threads;
  }
}

TEST(ThumbnailLoader, ACancelledTicketStopsItsJobAlone) {
  TWakes wakes;
  std::vector<int> delivered;
  std::atomic<bool> ran[3] = {false, false, false};
  std::latch started(1);
  TThumbnailLoader loader(1, [&] { wakes(); });
  const auto running = loader.Start(
      [&](const TTicket& t) { return RunUntilCancelled(t, started, ran[0], delivered, 0); });
  std::shared_ptr<TTicket> queued[2];
  for (int i = 1; i <= 2; ++i)
    queued[i - 1] = loader.Start([&, i](const TTicket&) -> THandOver {
      ran[i] = true;
      return [&, i] { delivered.push_back(i); };
    });
  started.wait();
  queued[0]->Cancelled = true;  // never starts
  running->Cancelled = true;    // ends, and hands nothing over
  loader.WaitForDone();
  loader.Deliver();
  EXPECT_TRUE(ran[0]);
  EXPECT_FALSE(ran[1]);
  EXPECT_TRUE(ran[2]);
  EXPECT_EQ(delivered, std::vector<int>{2});
  EXPECT_EQ(wakes.Count(), 1);
  EXPECT_EQ(loader.Generation(), 0u);
}

TEST(ThumbnailLoader, CancellingAllDropsEveryJobOutAndTheNextOnesDeliver) {
  TWakes wakes;
  std::vector<int> delivered;
  TThumbnailLoader loader(1, [&] { wakes(); });
  auto job = [&](int id) {
    return [&, id](const TTicket&) -> THandOver { return [&, id] { delivered.push_back(id); }; };
  };

  // Finished and not yet delivered, running, and queued: all dropped.
  loader.Start(job(1));
  wakes.WaitFor(1);
  std::atomic<bool> ran = false, queuedRan = false;
  std::latch started(1);
  loader.Start([&](const TTicket& t) { return RunUntilCancelled(t, started, ran, delivered, 2); });
  loader.Start([&](const TTicket&) -> THandOver {
    queuedRan = true;
    return [&] { delivered.push_back(3); };
  });
  started.wait();
  loader.CancelAll();
  EXPECT_EQ(loader.Generation(), 1u);
  loader.Start(job(4));
  loader.WaitForDone();
  loader.Deliver();
  EXPECT_FALSE(queuedRan);
  EXPECT_EQ(delivered, std::vector<int>{4});

  // A hand-over that cancels everything (a view cleared by a slot of the thumbnail it
  // delivered) stops the ones after it.
  delivered.clear();
  loader.Start([&](const TTicket&) -> THandOver {
    return [&] {
      delivered.push_back(5);
      loader.CancelAll();
    };
  });
  loader.Start(job(6));
  loader.WaitForDone();
  loader.Deliver();
  EXPECT_EQ(delivered, std::vector<int>{5});
}

TEST(ThumbnailLoader, NoJobOutlivesTheLoader) {
  TWakes wakes;
  std::vector<int> delivered;
  std::atomic<bool> ran = false, finished = false, queuedRan = false;
  std::latch started(1);
  auto loader = std::make_unique<TThumbnailLoader>(2, [&] { wakes(); });
  loader->Start([&](const TTicket& t) {
    THandOver handOver = RunUntilCancelled(t, started, ran, delivered, 1);
    finished = true;
    return handOver;
  });
  started.wait();
  // The second worker is busy too, so the third job waits in the queue.
  std::latch secondStarted(1);
  std::atomic<bool> secondRan = false;
  loader->Start([&](const TTicket& t) { return RunUntilCancelled(t, secondStarted, secondRan, delivered, 2); });
  secondStarted.wait();
  loader->Start([&](const TTicket&) -> THandOver {
    queuedRan = true;
    return {};
  });
  loader.reset();  // cancels the running jobs and waits for them
  EXPECT_TRUE(finished);
  EXPECT_FALSE(queuedRan);
  EXPECT_EQ(wakes.Count(), 0);
  EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace orv

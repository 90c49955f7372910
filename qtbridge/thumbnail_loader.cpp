/*
 * Runs jobs on a bounded set of worker threads and passes what they make back to the owner's
 * thread. Start queues a job, Work runs it with the lock released and stores its hand-over in
 * FFinished, and Deliver runs that hand-over on the owner's thread. FLock guards the queue, the
 * running tickets, the finished list and the idle count, while FGeneration is touched by the owner
 * alone.
 */
#include "qtbridge/thumbnail_loader.h"

#include <algorithm>
#include <utility>

namespace orv {

TThumbnailLoader::TThumbnailLoader(int maxThreads, std::function<void()> wake)
    : FMaxThreads(std::max(maxThreads, 1)), FWake(std::move(wake)) {}

TThumbnailLoader::~TThumbnailLoader() {
  {
    std::lock_guard lock(FLock);
    FStopping = true;
    for (TQueued& q : FQueue) q.Ticket->Cancelled = true;
    for (const auto& ticket : FRunning) ticket->Cancelled = true;
    FQueue.clear();
  }
  // FStopping was set under the lock before this; otherwise a worker about to wait could miss it
  // and the joins would hang.
  FJobReady.notify_all();
  for (std::thread& t : FThreads) t.join();
}

std::shared_ptr<TThumbnailLoader::TTicket> TThumbnailLoader::Start(TJob job) {
  auto ticket = std::make_shared<TTicket>();
  {
    std::lock_guard lock(FLock);
    FQueue.push_back({std::move(job), ticket, FGeneration});
    // A worker more only when more jobs wait than workers do, up to the limit.
    if (int(FQueue.size()) > FIdle && int(FThreads.size()) < FMaxThreads) FThreads.emplace_back([this] { Work(); });
  }
  FJobReady.notify_one();
  return ticket;
}

void TThumbnailLoader::CancelAll() {
  std::lock_guard lock(FLock);
  for (TQueued& q : FQueue) q.Ticket->Cancelled = true;
  for (const auto& ticket : FRunning) ticket->Cancelled = true;
  FQueue.clear();
  FFinished.clear();
  ++FGeneration;
  if (FRunning.empty()) FAllDone.notify_all();
}

void TThumbnailLoader::Deliver() {
  std::vector<TFinished> ready;
  {
    std::lock_guard lock(FLock);
    ready.swap(FFinished);
  }
  // The lock is not held here, so a hand-over may call Start or CancelAll; the latter raises
  // FGeneration, which voids the rest of this batch.
  for (TFinished& f : ready)
    if (f.Generation == FGeneration && !f.Ticket->Cancelled) f.HandOver();
}

void TThumbnailLoader::WaitForDone() {
  std::unique_lock lock(FLock);
  FAllDone.wait(lock, [this] { return FQueue.empty() && FRunning.empty(); });
}

void TThumbnailLoader::Work() {
  std::unique_lock lock(FLock);
  for (;;) {
    ++FIdle;
    FJobReady.wait(lock, [this] { return FStopping || !FQueue.empty(); });
    --FIdle;
    if (FStopping) return;
    TQueued q = std::move(FQueue.front());
    FQueue.pop_front();
    if (!q.Ticket->Cancelled) {
      FRunning.push_back(q.Ticket);
      lock.unlock();
      THandOver handOver = q.Job(*q.Ticket);
      lock.lock();
      FRunning.erase(std::find(FRunning.begin(), FRunning.end(), q.Ticket));
      if (handOver && !q.Ticket->Cancelled && !FStopping) {
        // Stored under the same hold of the lock as the erase above, so WaitForDone cannot return
        // between the two and miss this result.
        FFinished.push_back({std::move(handOver), q.Ticket, q.Generation});
        // Told outside the lock: the owner may be waiting for it meanwhile.
        lock.unlock();
        if (FWake) FWake();
        lock.lock();
      }
    }
    if (FQueue.empty() && FRunning.empty()) FAllDone.notify_all();
  }
}

}  // namespace orv

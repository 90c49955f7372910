// The thumbnail view's loads without Qt: jobs run on a few worker threads in the order
// they were started, each under a ticket that cancels it, and what a job makes is
// handed back to the thread that owns the loader, which takes only the results of its
// current generation whose tickets still stand. The view is a thin shell over this, so
// that the ThreadSanitizer build, which has no Qt, checks the threads' hand-overs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

class TThumbnailLoader {
public:
  struct TTicket {
    std::atomic<bool> Cancelled{false};  // set by the owner; a job looks at it between its steps
  };
  // Run by Deliver on the owner's thread; empty for a job that has nothing to hand back.
  using THandOver = std::function<void()>;
  // Runs on a worker with its own ticket.
  using TJob = std::function<THandOver(const TTicket& ticket)>;

  // Up to maxThreads workers, started as jobs wait for them. wake is called on a worker
  // each time a hand-over is ready; the owner answers by calling Deliver on its thread.
  TThumbnailLoader(int maxThreads, std::function<void()> wake);
  // Cancels every job and waits for the running ones: no job outlives the loader, and
  // no hand-over runs.
  ~TThumbnailLoader();
  TThumbnailLoader(const TThumbnailLoader&) = delete;
  TThumbnailLoader& operator=(const TThumbnailLoader&) = delete;

  // ---- on the owner's thread ----
  // Queues a job of the current generation; the ticket cancels it alone.
  std::shared_ptr<TTicket> Start(TJob job);
  // Cancels every job out: queued ones never run, running ones hand nothing over, and
  // the generation rises.
  void CancelAll();
  // Runs the hand-overs that are ready, in the order their jobs finished, each only when
  // its ticket stands and its generation is still the current one (a hand-over may
  // itself cancel the ones after it).
  void Deliver();
  // Until no job is queued or running; Deliver then takes what they made.
  void WaitForDone();
  uint64_t Generation() const { return FGeneration; }

private:
  struct TQueued {
    TJob Job;
    std::shared_ptr<TTicket> Ticket;
    uint64_t Generation;
  };
  struct TFinished {
    THandOver HandOver;
    std::shared_ptr<TTicket> Ticket;
    uint64_t Generation;
  };
  void Work();

  const int FMaxThreads;
  const std::function<void()> FWake;
  uint64_t FGeneration = 0;  // the owner's alone

  std::mutex FLock;
  std::condition_variable FJobReady, FAllDone;
  std::deque<TQueued> FQueue;
  std::vector<std::shared_ptr<TTicket>> FRunning;  // the tickets of the jobs on a worker now
  std::vector<TFinished> FFinished;
  int FIdle = 0;  // workers waiting for a job
  bool FStopping = false;
  std::vector<std::thread> FThreads;
};

}  // namespace orv

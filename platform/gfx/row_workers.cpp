#include "platform/gfx/row_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace orv {

namespace {

constexpr int MaxRowWorkers = 64;

int ReadProcessorCount() {
  unsigned n = std::thread::hardware_concurrency();
  if (n == 0) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    n = online > 0 ? static_cast<unsigned>(online) : 1;
  }
  return static_cast<int>(std::clamp<unsigned>(n, 1, MaxRowWorkers));
}

thread_local bool tIsWorker = false;

// Threads are started when a job first needs them and live until the program ends.
// One job runs at a time: callers from several threads queue on FJobMutex.
class TRowWorkerPool {
public:
  ~TRowWorkerPool() {
    {
      std::lock_guard lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    for (auto& t : FThreads) t.join();
  }

  void Run(int32_t top, int32_t bottom, TRowFunction fn, void* context, int workers) {
    std::lock_guard job(FJobMutex);
    EnsureThreads(workers);
    {
      std::lock_guard lock(FMutex);
      FFunction = fn;
      FContext = context;
      FNext.store(top, std::memory_order_relaxed);
      FBottom = bottom;
      FError = nullptr;
      FParticipants = workers;
      FRemaining = workers;
      ++FGeneration;
    }
    FWake.notify_all();
    std::unique_lock lock(FMutex);
    FDone.wait(lock, [&] { return FRemaining == 0; });
    FFunction = nullptr;
    FContext = nullptr;
    if (FError) {
      std::exception_ptr e = FError;
      FError = nullptr;
      std::rethrow_exception(e);
    }
  }

private:
  void EnsureThreads(int count) {
    while (static_cast<int>(FThreads.size()) < count) {
      const int index = static_cast<int>(FThreads.size());
      FThreads.emplace_back([this, index] { WorkerLoop(index); });
    }
  }

  void WorkerLoop(int index) {
    tIsWorker = true;
    uint64_t seen = 0;
    for (;;) {
      TRowFunction fn;
      void* context;
      int32_t bottom;
      {
        std::unique_lock lock(FMutex);
        FWake.wait(lock, [&] { return FStop || FGeneration != seen; });
        if (FStop) return;
        seen = FGeneration;
        // A worker beyond the job's count sits it out; the job cannot end without it
        // otherwise, so participants are always the lowest indices.
        if (index >= FParticipants) continue;
        fn = FFunction;
        context = FContext;
        bottom = FBottom;
      }
      for (;;) {
        const int64_t row = FNext.fetch_add(1, std::memory_order_relaxed);
        if (row >= bottom) break;
        try {
          fn(context, static_cast<int32_t>(row));
        } catch (...) {
          FNext.store(bottom, std::memory_order_relaxed);
          std::lock_guard lock(FMutex);
          if (!FError) FError = std::current_exception();
          break;
        }
      }
      std::lock_guard lock(FMutex);
      if (--FRemaining == 0) FDone.notify_one();
    }
  }

  std::mutex FJobMutex;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FDone;
  std::vector<std::thread> FThreads;
  uint64_t FGeneration = 0;
  bool FStop = false;
  TRowFunction FFunction = nullptr;
  void* FContext = nullptr;
  std::atomic<int64_t> FNext{0};  // 64 bits: each worker overshoots the bottom once
  int32_t FBottom = 0;
  int FParticipants = 0;
  int FRemaining = 0;
  std::exception_ptr FError;
};

TRowWorkerPool& Pool() {
  static TRowWorkerPool pool;
  return pool;
}

const int kProcessorCount = ReadProcessorCount();
std::atomic<int> gWorkerCount{0};  // 0: the processor count

}  // namespace

int ProcessorCount() { return kProcessorCount ? kProcessorCount : ReadProcessorCount(); }

int RowWorkerCount() {
  const int n = gWorkerCount.load(std::memory_order_relaxed);
  return n > 0 ? n : ProcessorCount();
}

void SetRowWorkerCount(int count) {
  gWorkerCount.store(count < 1 ? 0 : std::min(count, MaxRowWorkers), std::memory_order_relaxed);
}

bool IsRowWorkerThread() { return tIsWorker; }

void ParallelRowsRaw(int32_t top, int32_t bottom, TRowFunction fn, void* context) {
  if (bottom <= top) return;
  if (tIsWorker) {
    for (int32_t row = top; row < bottom; ++row) fn(context, row);
    return;
  }
  Pool().Run(top, bottom, fn, context, RowWorkerCount());
}

}  // namespace orv

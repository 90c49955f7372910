#include "platform/gfx/row_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr int MaxRowWorkers = 64;

// The processors this process may run on (a container or taskset can allow fewer than
// the machine has); the machine's count when the mask cannot be read.
int ReadProcessorCount() {
  unsigned n = 0;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0) n = static_cast<unsigned>(CPU_COUNT(&allowed));
  if (n == 0) n = std::thread::hardware_concurrency();
  if (n == 0) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    n = online > 0 ? static_cast<unsigned>(online) : 1;
  }
  return static_cast<int>(std::clamp<unsigned>(n, 1, MaxRowWorkers));
}

thread_local bool tIsWorker = false;

// How many neighbouring rows one claim takes: about eight claims a worker, so that a
// worker streams through a band of memory rather than every eighth row of it (on a
// pass bound by memory, rows taken one at a time by eight cores ran at half the speed
// of bands), while a worker that joins late or a band of costly rows still leaves work
// enough for the others. Short jobs keep one row a claim.
int32_t ClaimGrain(int32_t rows, int workers) { return std::max<int32_t>(1, rows / (workers * 8)); }

// Threads are started when a job first needs them and live until the program ends.
// One job runs at a time: callers from several threads queue on FJobMutex.
//
// A job is over when every row has been claimed and every worker that joined it has
// left: a worker that wakes too late to help (the machine is busy) is not waited for,
// and never touches a job that has ended.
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

  // The calling thread is one of the workers: it is running already, where a pool
  // thread must first be woken and scheduled, which on a busy machine can take longer
  // than the rows; so the pool lends workers - 1 threads.
  void Run(int32_t top, int32_t bottom, TRowFunction fn, void* context, int workers) {
    std::lock_guard serial(FJobMutex);
    EnsureThreads(workers - 1);
    TJob job;
    job.Function = fn;
    job.Context = context;
    job.Bottom = bottom;
    job.Next.store(top, std::memory_order_relaxed);
    job.Grain = ClaimGrain(bottom - top, workers);
    job.Limit = workers - 1;
    {
      std::lock_guard lock(FMutex);
      FJob = &job;
      ++FGeneration;
    }
    FWake.notify_all();
    {
      // Work the rows give runs inline here, as on any worker.
      tIsWorker = true;
      ClaimRows(job);
      tIsWorker = false;
    }
    {
      std::unique_lock lock(FMutex);
      FDone.wait(lock, [&] { return job.Active == 0; });
      FJob = nullptr;
    }
    if (job.Error) std::rethrow_exception(job.Error);
  }

private:
  struct TJob {
    TRowFunction Function = nullptr;
    void* Context = nullptr;
    int32_t Bottom = 0;
    int32_t Grain = 1;             // rows a claim takes
    std::atomic<int64_t> Next{0};  // 64 bits: each worker overshoots the bottom once
    int Limit = 1;                 // how many workers may join
    int Joined = 0;                // the rest under FMutex
    int Active = 0;
    std::exception_ptr Error;
  };

  void EnsureThreads(int count) {
    while (static_cast<int>(FThreads.size()) < count) FThreads.emplace_back([this] { WorkerLoop(); });
  }

  void WorkerLoop() {
    tIsWorker = true;
    uint64_t seen = 0;
    for (;;) {
      TJob* job;
      {
        std::unique_lock lock(FMutex);
        FWake.wait(lock, [&] { return FStop || (FJob && FGeneration != seen); });
        if (FStop) return;
        seen = FGeneration;
        job = FJob;
        if (job->Joined >= job->Limit) continue;  // the job has all its workers
        ++job->Joined;
        ++job->Active;
      }
      ClaimRows(*job);
      // Leaving means every row is claimed: the last one out ends the job.
      std::lock_guard lock(FMutex);
      if (--job->Active == 0) FDone.notify_one();
    }
  }

  // Runs rows until none is left to claim; the first exception stops the claiming.
  void ClaimRows(TJob& job) {
    for (;;) {
      const int64_t first = job.Next.fetch_add(job.Grain, std::memory_order_relaxed);
      if (first >= job.Bottom) return;
      const int64_t last = std::min<int64_t>(first + job.Grain, job.Bottom);
      try {
        for (int64_t row = first; row < last; ++row) job.Function(job.Context, static_cast<int32_t>(row));
      } catch (...) {
        job.Next.store(job.Bottom, std::memory_order_relaxed);
        std::lock_guard lock(FMutex);
        if (!job.Error) job.Error = std::current_exception();
        return;
      }
    }
  }

  std::mutex FJobMutex;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FDone;
  std::vector<std::thread> FThreads;
  uint64_t FGeneration = 0;
  bool FStop = false;
  TJob* FJob = nullptr;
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
  // Inline on a worker, and where one worker is asked for or there is one row: handing
  // the job to a pool thread would only add the wake-up and the wait.
  const int workers = RowWorkerCount();
  if (tIsWorker) {
    for (int32_t row = top; row < bottom; ++row) fn(context, row);
    return;
  }
  if (workers == 1 || bottom - top == 1) {
    // The calling thread is the one worker for this job, and work it gives from a row
    // runs inline as on any worker.
    struct TAsWorker {
      TAsWorker() { tIsWorker = true; }
      ~TAsWorker() { tIsWorker = false; }
    } asWorker;
    for (int32_t row = top; row < bottom; ++row) fn(context, row);
    return;
  }
  Pool().Run(top, bottom, fn, context, workers);
}

}  // namespace orv

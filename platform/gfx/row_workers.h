// The row workers: one persistent pool of threads that whole-bitmap passes split their
// rows over, the calling thread among them, as many in all as the processors the
// process may run on. Rows are claimed in runs of neighbours through a shared atomic counter
// and the call returns when every row is done, so a row function must only write its
// own row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace orv {

// The processors this process may run on (its affinity mask), read at start-up; 1 when
// it cannot be told.
int ProcessorCount();

// How many workers ParallelRows uses; ProcessorCount() until set. Tests and benchmarks
// set 1, 2, 8 to compare; a value below 1 goes back to ProcessorCount(). At most 64.
int RowWorkerCount();
void SetRowWorkerCount(int count);

// Sets the worker count for a scope and restores the previous one at its end.
class TRowWorkerCountScope {
public:
  explicit TRowWorkerCountScope(int count) : FSaved(RowWorkerCount()) { SetRowWorkerCount(count); }
  ~TRowWorkerCountScope() { SetRowWorkerCount(FSaved); }
  TRowWorkerCountScope(const TRowWorkerCountScope&) = delete;
  TRowWorkerCountScope& operator=(const TRowWorkerCountScope&) = delete;

private:
  int FSaved;
};

using TRowFunction = void (*)(void* context, int32_t row);

// Calls fn(context, row) for every row in [top, bottom) on the workers and returns when
// all are done. Work given from inside a worker runs inline on that worker. The first
// exception a row raises stops the claiming of further rows and is raised again here.
void ParallelRowsRaw(int32_t top, int32_t bottom, TRowFunction fn, void* context);

// True on a thread of the pool.
bool IsRowWorkerThread();

template <class F>
void ParallelRows(int32_t top, int32_t bottom, F&& fn) {
  using Fn = std::remove_reference_t<F>;
  ParallelRowsRaw(
      top, bottom, [](void* context, int32_t row) { (*static_cast<Fn*>(context))(row); },
      const_cast<void*>(static_cast<const void*>(&fn)));
}

// Below this many pixels a whole-bitmap pass is cheaper than waking the workers.
constexpr int64_t ParallelPixelThreshold = 32 * 1024;

// Runs fn(row) for rows [0, rows): on the row workers when the pass touches at least
// ParallelPixelThreshold pixels. Row functions only ever write their own row, so the
// split never changes the result.
template <class F>
void ForRows(int32_t rows, int64_t pixels, F&& fn) {
  if (pixels >= ParallelPixelThreshold && rows > 1) {
    ParallelRows(0, rows, fn);
  } else {
    for (int32_t y = 0; y < rows; ++y) fn(y);
  }
}

// The same over an index range cut into chunks of `chunk` items: fn(begin, end).
template <class F>
void ForChunks(int64_t count, int64_t chunk, F&& fn) {
  const int64_t chunks = (count + chunk - 1) / chunk;
  auto run = [&](int32_t c) {
    const int64_t begin = int64_t(c) * chunk;
    fn(begin, std::min(count, begin + chunk));
  };
  if (count >= ParallelPixelThreshold && chunks > 1) {
    ParallelRows(0, static_cast<int32_t>(chunks), run);
  } else {
    for (int64_t c = 0; c < chunks; ++c) run(static_cast<int32_t>(c));
  }
}

}  // namespace orv

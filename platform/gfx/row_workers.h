// The row workers: one persistent pool of threads, as many as the machine has
// processors, that whole-bitmap passes split their rows over. Rows are claimed one at
// a time through a shared atomic counter and the calling thread waits until every row
// is done, so a row function must only write its own row.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace orv {

// The processor count read from the system at start-up; 1 when it cannot be told.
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

}  // namespace orv

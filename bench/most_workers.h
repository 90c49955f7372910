// How many row workers a benchmark line of several workers runs: 8, or as many
// processors as the process may run on where that is fewer (a taskset or a container),
// since more workers than processors only queue. The comparison scripts take the same
// count from `nproc`, which honours the affinity mask as ProcessorCount() does.
#pragma once

#include <algorithm>

#include "platform/gfx/row_workers.h"

namespace orv::bench {

inline int MostWorkers() { return std::min(8, ProcessorCount()); }

}  // namespace orv::bench

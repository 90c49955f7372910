// The floor under a pass bound by memory bandwidth: a plain read-modify-write of every
// pixel of a picture, its rows cut into one even band per thread, on N threads of its
// own. A colour pass on N row workers does the same reads and writes and a little
// arithmetic, and cannot beat this; its goal is to come close to it.
//
// Every program that holds a pass to this floor registers the one benchmark below,
// BM_PlainPass/<threads>, so that the floor is the same work on the same kind of memory
// with the same warm-up and minimum time wherever it is measured.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench/most_workers.h"
#include "platform/gfx/bitmap32.h"

namespace orv::bench {

// Every pixel read, changed and written once (the low bit of each colour byte turned,
// which an optimiser cannot drop). The threads are started per call; against a pass of
// a hundred megabytes their start is noise, and it only makes the floor easier to meet.
inline void ReadModifyWrite(TBitmap32& b, int threads) {
  if (threads < 1) threads = 1;
  const int32_t h = b.Height(), w = b.Width();
  auto band = [&](int t) {
    const int32_t top = int32_t(int64_t(h) * t / threads), bottom = int32_t(int64_t(h) * (t + 1) / threads);
    for (int32_t y = top; y < bottom; ++y) {
      TColor32* p = b.ScanLine(y);
      for (int32_t x = 0; x < w; ++x) p[x] ^= 0x00010101u;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(band, t);
  band(0);
  for (auto& t : pool) t.join();
}

// 1, 3 and MostWorkers(), each once.
inline std::vector<int> FloorThreadCounts() {
  std::vector<int> counts{1, 3, MostWorkers()};
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

// The passes' pictures: 6000 x 4000 pixels.
constexpr int32_t FloorWidth = 6000, FloorHeight = 4000;

// One buffer for every run of the floor, written once before the first, so that no page
// of it is first touched inside a timing.
inline TBitmap32& FloorBuffer() {
  static TBitmap32* buffer = [] {
    auto* b = new TBitmap32(FloorWidth, FloorHeight);
    for (int32_t y = 0; y < FloorHeight; ++y)
      for (int32_t x = 0; x < FloorWidth; ++x) b->ScanLine(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13) * 0x010203u;
    return b;
  }();
  return *buffer;
}

inline void PlainPassBody(benchmark::State& state) {
  TBitmap32& b = FloorBuffer();
  for (auto _ : state) {
    ReadModifyWrite(b, int(state.range(0)));
    benchmark::DoNotOptimize(b.Bits());
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = double(state.range(0));
  state.SetItemsProcessed(state.iterations() * int64_t(FloorWidth) * FloorHeight);
}

// Registered once per program that includes this header; the warm-up is the program's
// (--benchmark_min_warmup_time, which compare_lib.sh gives every program alike).
inline const bool kPlainPassRegistered = [] {
  auto* b = benchmark::RegisterBenchmark("BM_PlainPass", PlainPassBody);
  for (int t : FloorThreadCounts()) b->Arg(t);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
  return true;
}();

}  // namespace orv::bench

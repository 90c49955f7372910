// The floor under a pass bound by memory bandwidth: a plain read-modify-write of every
// pixel of a picture, its rows cut into one even band per thread, on N threads of its
// own. A colour pass on N row workers does the same reads and writes and a little
// arithmetic, and cannot beat this; its goal is to come close to it.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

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

}  // namespace orv::bench

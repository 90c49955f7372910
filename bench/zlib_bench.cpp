// Inflating a 64 MiB document image (the bytes of a photo-like 4096 x 4096 picture,
// packed at zlib's default level) into the spill stream, which keeps 4 MiB in memory and
// writes the rest to its temporary file; beside zlib's own inflate loop on the same
// input into memory already sized for the result.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/rtl/zlib_stream.h"

namespace {

using namespace orv;

constexpr int kSide = 4096;  // 4096 x 4096 x 4 bytes = 64 MiB

// Smooth light over the frame with fine grain, as a photo's pixels are (B, G, R, A).
const std::vector<uint8_t>& Picture() {
  static const std::vector<uint8_t> pixels = [] {
    std::vector<double> sx(kSide), sy(kSide);
    for (int i = 0; i < kSide; ++i) {
      sx[size_t(i)] = std::sin(i * 0.003) + 0.3 * std::sin(i * 0.041);
      sy[size_t(i)] = std::cos(i * 0.002) + 0.2 * std::sin(i * 0.057);
    }
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
    uint32_t grain = 5;
    uint8_t* p = px.data();
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x, p += 4) {
        grain = grain * 1664525u + 1013904223u;
        const double v = 120 + 50 * sx[size_t(x)] * sy[size_t(y)] + ((grain >> 28) & 7);
        p[0] = uint8_t(std::clamp(v * 0.7, 0.0, 255.0));
        p[1] = uint8_t(std::clamp(v, 0.0, 255.0));
        p[2] = uint8_t(std::clamp(v * 1.2 + 10, 0.0, 255.0));
        p[3] = 255;
      }
    return px;
  }();
  return pixels;
}

const std::vector<uint8_t>& Packed() {
  static const std::vector<uint8_t> packed = ZlibCompress(Picture().data(), Picture().size(), ZlibDefaultLevel);
  return packed;
}

void Finish(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Picture().size()));
  state.counters["packed"] = double(Packed().size());
}

// Until the stream and its file are gone, as a reader that is done with it leaves it.
void BM_OursInflate(benchmark::State& state) {
  const auto& packed = Packed();
  for (auto _ : state) {
    auto out = ZlibInflate(packed.data(), packed.size(), int64_t(Picture().size()));
    if (out->Size() != int64_t(Picture().size()) || !out->Spilled()) state.SkipWithError("wrong size or kept in memory");
    benchmark::DoNotOptimize(out.get());
  }
  Finish(state);
}

void BM_ZlibInflate(benchmark::State& state) {
  const auto& packed = Packed();
  std::vector<uint8_t> out(Picture().size());
  for (auto _ : state) {
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    z.next_out = out.data();
    int ret = Z_OK;
    while (ret == Z_OK) {
      z.avail_out = uInt(std::min<size_t>(out.size() - size_t(z.next_out - out.data()), 256 * 1024));
      ret = inflate(&z, Z_NO_FLUSH);
    }
    inflateEnd(&z);
    if (ret != Z_STREAM_END) state.SkipWithError("zlib failed");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != Picture()) state.SkipWithError("zlib's result differs");
  Finish(state);
}

BENCHMARK(BM_OursInflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// The byte compressor both ways on photo planes, flat art and random bytes, beside
// zlib levels 1 and 6 on the same data. Counters: "ratio" is packed size / input size.
// Also a ".hck" picture of the photo planes read at full size and reduced to a
// quarter, through the pieces of the decoder straight into the bitmap. BM_Memcpy is the
// floor of unpacking: a copy of the same bytes into the same sized memory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/io/compressor.h"
#include "engine/io/hck_image.h"

namespace {

using namespace orv;

// BM_HckLoad also uses this as the picture's side, and asks for a quarter of it for the reduced
// read.
constexpr int kSide = 512;  // 512 x 512 x 4 planes = 1 MiB

// Smooth waves with a few levels of noise on each colour. The generator has a fixed seed, so a
// rerun packs the same bytes and the ratios can be compared.
std::vector<uint8_t> PhotoPlanes() {
  std::mt19937 rng(7);
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
      // v stays within 128 - 90 = 38 and 128 + 90 = 218, so the clamps below do not bite at these
      // amplitudes. They keep the conversion to uint8_t defined if the amplitudes are raised.
      const double v = 128 + 60 * std::sin(x * 0.02) * std::cos(y * 0.03) + 30 * std::sin((x + y) * 0.11);
      p[0] = 255;
      p[1] = uint8_t(std::clamp(v + int(rng() % 9) - 4, 0.0, 255.0));
      p[2] = uint8_t(std::clamp(v * 0.8 + int(rng() % 7) - 3, 0.0, 255.0));
      p[3] = uint8_t(std::clamp(255 - v + int(rng() % 7) - 3, 0.0, 255.0));
    }
  // Split in place: the first bytes of all pixels come first, then all the second bytes, and so
  // on. BM_HckLoad relies on this order when it reads plane k at k * count + i.
  SplitPlanes(px.data(), px.data(), int64_t(px.size()), 4);
  return px;
}

// Clip art: a few flat colours in rectangles and discs, with a soft alpha edge.
std::vector<uint8_t> FlatArt() {
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  const uint8_t palette[4][3] = {{250, 250, 245}, {200, 30, 40}, {20, 90, 200}, {240, 200, 20}};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // A checkerboard of 64 x 96 cells in colours 0 and 1. The disc and the rectangle below
      // replace it where they lie; they do not overlap, so their order does not matter.
      int c = ((x / 64) + (y / 96)) % 2;
      const int dx = x - 300, dy = y - 200;
      if (dx * dx + dy * dy < 120 * 120) c = 2;
      if (x > 40 && x < 180 && y > 330 && y < 480) c = 3;
      uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
      // The sum wraps at 256: x = 3, y = 100 gives 280, stored as 24. Only the top and left four
      // pixels vary; the rest is 255.
      p[0] = (x < 4 || y < 4) ? uint8_t(x * 60 + y) : 255;
      p[1] = palette[c][0];
      p[2] = palette[c][1];
      p[3] = palette[c][2];
    }
  SplitPlanes(px.data(), px.data(), int64_t(px.size()), 4);
  return px;
}

std::vector<uint8_t> RandomData() {
  std::mt19937 rng(3);
  std::vector<uint8_t> v(size_t(kSide) * kSide * 4);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

// The first call builds all three sets, so callers fetch their data before the timed loop. The
// index is not checked: the registered ranges must stay within 0 to 2, in the order Name uses.
const std::vector<uint8_t>& Data(int which) {
  static const std::vector<uint8_t> sets[3] = {PhotoPlanes(), FlatArt(), RandomData()};
  return sets[which];
}

const char* Name(int which) { return which == 0 ? "photo" : which == 1 ? "flat" : "random"; }

// Throughput counts unpacked bytes in both directions, so packing and unpacking rates share one
// scale. Call it after the loop, when the iteration count is final.
void Finish(benchmark::State& state, size_t in, size_t packed) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in));
  state.counters["ratio"] = double(packed) / double(in);
  state.counters["packed"] = double(packed);
}

void BM_OursCompress(benchmark::State& state) {
  const auto& d = Data(int(state.range(0)));
  state.SetLabel(Name(int(state.range(0))));
  size_t packed = 0;
  for (auto _ : state) {
    // The result is made anew each pass, so the cost of creating and releasing it is timed too.
    auto block = Compress(d.data(), d.size());
    packed = block.size();
    benchmark::DoNotOptimize(block.data());
  }
  Finish(state, d.size(), packed);
}

void BM_OursDecompress(benchmark::State& state) {
  const auto& d = Data(int(state.range(0)));
  state.SetLabel(Name(int(state.range(0))));
  const auto block = Compress(d.data(), d.size());
  std::vector<uint8_t> out(d.size());
  for (auto _ : state) {
    Decompress(block.data(), block.size(), out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  // Checked once, outside the timing, on the last pass's output. The buffer starts as zeros, so a
  // decoder that wrote nothing would be caught.
  if (out != d) state.SkipWithError("round trip differs");
  Finish(state, d.size(), block.size());
}

void BM_ZlibCompress(benchmark::State& state) {
  const auto& d = Data(int(state.range(0)));
  const int level = int(state.range(1));
  state.SetLabel(Name(int(state.range(0))));
  // The worst-case size for a one-call compress, so even the random bytes fit.
  std::vector<uint8_t> out(compressBound(uLong(d.size())));
  uLongf packed = 0;
  for (auto _ : state) {
    // compress2 takes the room available here and returns the length used. Without the reset, the
    // next pass would be offered only the last result's length.
    packed = uLongf(out.size());
    compress2(out.data(), &packed, d.data(), uLong(d.size()), level);
    benchmark::DoNotOptimize(out.data());
  }
  Finish(state, d.size(), packed);
}

void BM_ZlibDecompress(benchmark::State& state) {
  const auto& d = Data(int(state.range(0)));
  const int level = int(state.range(1));
  state.SetLabel(Name(int(state.range(0))));
  std::vector<uint8_t> packed(compressBound(uLong(d.size())));
  uLongf packedLen = uLongf(packed.size());
  compress2(packed.data(), &packedLen, d.data(), uLong(d.size()), level);
  std::vector<uint8_t> out(d.size());
  for (auto _ : state) {
    uLongf outLen = uLongf(out.size());
    uncompress(out.data(), &outLen, packed.data(), packedLen);
    benchmark::DoNotOptimize(out.data());
  }
  Finish(state, d.size(), packedLen);
}

// Decoded in pieces of 64 KiB, as the ".hck" reader takes them.
void BM_OursDecompressPieces(benchmark::State& state) {
  const auto& d = Data(int(state.range(0)));
  state.SetLabel(Name(int(state.range(0))));
  const auto block = Compress(d.data(), d.size());
  std::vector<uint8_t> piece(65536);
  for (auto _ : state) {
    // The reader only moves forward, so each pass needs a new one. The 1 MiB comes out as 16
    // pieces written over the same 64 KiB buffer.
    TDecompressReader reader(block.data(), block.size(), d.size());
    while (reader.Remaining() > 0) {
      const size_t n = std::min(reader.Remaining(), piece.size());
      reader.Read(piece.data(), n);
      benchmark::DoNotOptimize(piece.data());
    }
  }
  Finish(state, d.size(), block.size());
}

// The photo planes as a 512 x 512 ".hck" file, read whole (0) or into 128 x 128 (1).
void BM_HckLoad(benchmark::State& state) {
  const auto& planes = Data(0);
  TBitmap32 picture(kSide, kSide);
  const int64_t count = picture.PixelCount();
  TColor32* px = picture.Bits();
  // Plane 0 holds the 255s written as p[0] and goes in as the last argument.
  for (int64_t i = 0; i < count; ++i)
    px[i] = Color32(planes[size_t(count + i)], planes[size_t(2 * count + i)], planes[size_t(3 * count + i)], planes[size_t(i)]);
  TMemoryStream file;
  THckImage().SaveToStream(&file, &picture);
  const TPoint maxSize = state.range(0) ? TPoint{kSide / 4, kSide / 4} : TPoint{0, 0};
  state.SetLabel(state.range(0) ? "reduced" : "full");
  TBitmap32 bitmap;
  for (auto _ : state) {
    // Saving and each load leave the position further on, so every pass must rewind.
    file.SetPosition(0);
    THckImage().LoadFromStream(&file, &bitmap, maxSize);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
  // Counts the full picture's 1 MiB for the reduced read as well, so both rates refer to the same
  // source.
  state.SetBytesProcessed(int64_t(state.iterations()) * count * 4);
}

void BM_Memcpy(benchmark::State& state) {
  const auto& d = Data(int(state.range(0)));
  state.SetLabel(Name(int(state.range(0))));
  std::vector<uint8_t> out(d.size());
  for (auto _ : state) {
    std::memcpy(out.data(), d.data(), d.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursCompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursDecompressPieces)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HckLoad)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursDecompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// Six runs: each data set at levels 1 and 6, read back as range(0) and range(1).
BENCHMARK(BM_ZlibCompress)->ArgsProduct({{0, 1, 2}, {1, 6}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDecompress)->ArgsProduct({{0, 1, 2}, {1, 6}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

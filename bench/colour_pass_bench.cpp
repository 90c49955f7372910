// The per-pixel colour pass (brightness and contrast through the channel tables, alpha
// kept) on a 24-megapixel picture with 1, 2 and the most row workers (8, or fewer
// allowed processors); beside it the floor of such a pass, a plain read-modify-write of
// as many bytes on as many threads (bandwidth_floor.h, the same floor colour_effects_bench
// runs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bench/bandwidth_floor.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/channel_tables.h"
#include "platform/gfx/row_workers.h"

namespace {

constexpr int Width = orv::bench::FloorWidth, Height = orv::bench::FloorHeight;

void Fill(orv::TBitmap32& b) {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t(x * 7 + y * 13) * 0x010203u);
}

// The program's own table pass (the one the colour effects and the adjustments run),
// with the table of a brightness and contrast change.
void BrightnessContrast(orv::TBitmap32& b, float brightness, float contrast) {
  orv::TChannelTable table;
  for (int v = 0; v < 256; ++v) {
    const float f = (float(v) / 255.0f - 0.5f) * contrast + 0.5f + brightness;
    table[size_t(v)] = static_cast<uint8_t>(std::clamp(std::nearbyint(f * 255.0f), 0.0f, 255.0f));
  }
  const orv::TChannelTables tables(table, table, table);
  orv::ParallelRows(0, b.Height(), [&](int32_t y) { tables.ApplyToRow(b.ScanLine(y), b.Width()); });
}

void BM_ColourPass(benchmark::State& state) {
  orv::TRowWorkerCountScope workers(int(state.range(0)));
  orv::TBitmap32 b(Width, Height);
  Fill(b);
  bool up = true;
  for (auto _ : state) {
    // Alternating the direction keeps the picture from saturating over the runs.
    BrightnessContrast(b, up ? 0.05f : -0.05f, up ? 1.1f : 0.9f);
    up = !up;
    benchmark::DoNotOptimize(b.Bits());
    benchmark::ClobberMemory();
  }
  state.counters["workers"] = orv::RowWorkerCount();
  state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height);
}
BENCHMARK(BM_ColourPass)
    ->Arg(1)
    ->Arg(2)
    ->Arg(orv::bench::MostWorkers())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

// The Gaussian picture blur (four box passes per axis, rows split over the workers) at
// radius 10 on a 24-megapixel RGBA photo, on one row worker and on all.
//   --input=<file>        raw RGBA bytes of 6000 x 4000 (R, G, B, A per pixel), the same
//                         file the comparison hands to the peer; without it a generated
//                         picture
//   --write-input=<file>  writes the generated picture as such a file and exits
#include <benchmark/benchmark.h>

#include <string>

#include "bench/photo_input_main.h"
#include "platform/gfx/blur.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/pictures.h"

namespace {

constexpr int Width = 6000, Height = 4000;
std::string gInput;

// Argument: row workers (0: one per processor).
void BM_GaussianBlur32(benchmark::State& state) {
  const orv::TRowWorkerCountScope workers(int(state.range(0)));
  orv::TBitmap32 b(Width, Height);
  if (gInput.empty()) {
    orv::test::MakePhotoLike(b, Width, Height);
  } else if (!orv::test::ReadRawRgba(gInput, b, Width, Height)) {
    state.SkipWithError("cannot read the input file");
    return;
  }
  // The blur's time does not depend on the pixels, so each run blurs the last result.
  for (auto _ : state) {
    orv::GaussianBlur32(b, 10);
    benchmark::DoNotOptimize(b.Bits());
    benchmark::ClobberMemory();
  }
  state.counters["workers"] = orv::RowWorkerCount();
  state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height);
}
BENCHMARK(BM_GaussianBlur32)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return orv::bench::RunWithPhotoInput(argc, argv, Width, Height, gInput); }

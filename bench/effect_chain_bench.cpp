// The effect chain's layer on a 6000 x 4000 photo: a chain of one picture frame, whose
// effect puts a frame picture (an opaque patterned border with a soft inner edge round
// a transparent opening) on the chain's layer, which is then blended over the photo.
//   BM_EffectChainLayer/<workers>       the whole pass: layer made, frame put on it,
//                                       layer blended (0 workers: one per processor)
//   BM_EffectChainLayerPlain/<workers>  the same pass without the fast path
//   BM_EffectLayerBlend/<workers>       the blend alone
//   --photo=<file> --frame=<file>       raw RGBA bytes of 6000 x 4000 (R, G, B, A per
//                                       pixel), the files the comparison hands to the
//                                       peer; without them generated pictures
//   --write-inputs=<photo>,<frame>      writes the generated pictures so and exits
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "effects/effect_chain.h"
#include "effects/effect_shape.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

constexpr int Width = 6000, Height = 4000;
std::string gPhoto, gFrame;

// A border of 8 % of the short side, patterned, opaque, fading into the opening over
// its innermost fifth.
void MakeFrame(TBitmap32& b) {
  b.SetSize(Width, Height);
  const int border = std::min(Width, Height) * 8 / 100, soft = border / 5;
  for (int y = 0; y < Height; ++y) {
    TColor32* p = b.ScanLine(y);
    for (int x = 0; x < Width; ++x) {
      const int d = std::min(std::min(x, Width - 1 - x), std::min(y, Height - 1 - y));
      const int inside = d - (border - soft);
      const int alpha = d < border - soft ? 255 : d >= border ? 0 : 255 - 255 * inside / soft;
      const uint8_t shade = static_cast<uint8_t>(96 + ((x / 24 + y / 24) % 2) * 64 + d % 32);
      p[x] = alpha == 0 ? 0 : Color32(shade, static_cast<uint8_t>(shade * 3 / 4), 40, static_cast<uint8_t>(alpha));
    }
  }
}

struct Pictures {
  TBitmap32 Photo, Frame;
  bool Ok = true;
  Pictures() {
    if (gPhoto.empty()) test::MakePhotoLike(Photo, Width, Height);
    else Ok = test::ReadRawRgba(gPhoto, Photo, Width, Height);
    if (gFrame.empty()) MakeFrame(Frame);
    else Ok = Ok && test::ReadRawRgba(gFrame, Frame, Width, Height);
  }
};

// A picture frame whose picture is ready at the layer's size: it puts it on the layer
// row by row, the layer being transparent where the picture is.
class ReadyFrameEffect : public TdtpEffect {
public:
  explicit ReadyFrameEffect(const TBitmap32& picture) : FPicture(picture) {}
  std::string ClassName() const override { return "BenchFrameEffect"; }
  bool IsPictureFrame() const override { return true; }
  void Apply(TBitmap32& layer, TDeviceContext&) override {
    if (layer.Width() != FPicture.Width() || layer.Height() != FPicture.Height()) return;
    ParallelRows(0, layer.Height(), [&](int32_t y) {
      std::memcpy(layer.ScanLine(y), FPicture.ScanLine(y), size_t(layer.Width()) * sizeof(TColor32));
    });
  }

private:
  const TBitmap32& FPicture;
};

void ChainPass(benchmark::State& state, bool fast) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  const TFastPathScope path(fpEffectLayer, fast);
  Pictures p;
  if (!p.Ok) {
    state.SkipWithError("cannot read the input files");
    return;
  }
  TdtpEffectShape shape;
  shape.AddEffect(std::make_unique<ReadyFrameEffect>(p.Frame));
  TDeviceContext device;
  device.Dpm = device.OutputDpm = 20;
  // The pass's time does not depend on the photo, so each run frames the last result.
  for (auto _ : state) {
    shape.RenderEffects(p.Photo, device);
    benchmark::DoNotOptimize(p.Photo.Bits());
    benchmark::ClobberMemory();
  }
  state.counters["workers"] = RowWorkerCount();
  state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height);
}

void BM_EffectChainLayer(benchmark::State& state) { ChainPass(state, true); }
void BM_EffectChainLayerPlain(benchmark::State& state) { ChainPass(state, false); }

void BM_EffectLayerBlend(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  Pictures p;
  if (!p.Ok) {
    state.SkipWithError("cannot read the input files");
    return;
  }
  for (auto _ : state) {
    BlendEffectLayer(p.Frame, p.Photo);
    benchmark::DoNotOptimize(p.Photo.Bits());
    benchmark::ClobberMemory();
  }
  state.counters["workers"] = RowWorkerCount();
  state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height);
}

BENCHMARK(BM_EffectChainLayer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EffectChainLayerPlain)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EffectLayerBlend)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--photo=", 8) == 0) {
      gPhoto = argv[i] + 8;
    } else if (std::strncmp(argv[i], "--frame=", 8) == 0) {
      gFrame = argv[i] + 8;
    } else if (std::strncmp(argv[i], "--write-inputs=", 15) == 0) {
      const std::string both = argv[i] + 15;
      const size_t comma = both.find(',');
      if (comma == std::string::npos) {
        std::fprintf(stderr, "--write-inputs needs <photo>,<frame>\n");
        return 1;
      }
      Pictures p;
      if (!test::WriteRawRgba(both.substr(0, comma), p.Photo) || !test::WriteRawRgba(both.substr(comma + 1), p.Frame)) {
        std::fprintf(stderr, "cannot write %s\n", both.c_str());
        return 1;
      }
      return 0;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

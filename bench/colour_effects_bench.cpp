// The colour and mask effects on a 24-megapixel RGBA photo, on one row worker and on
// all (and 8 where the speed-up is held to a goal): brightness/contrast, sepia, the
// CMYK soft proof, the feather mask's blur of the alpha, sharpen and a 3 x 3 filter.
//   --input=<file>        raw RGBA bytes of 6000 x 4000, the file the comparison hands
//                         to the peers; without it a generated picture
//   --write-input=<file>  writes the generated picture as such a file and exits
//   --write-tiff=<file>   writes it as an opaque TIFF for the proofing tool and exits
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/mask_effect.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_ops.h"
#include "platform/imaging/sharpen.h"
#include "platform/imaging/tiff_codec.h"
#include "bench/photo_input_main.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

constexpr int Width = 6000, Height = 4000;
std::string gInput;

// Runs work on the photo for each iteration; the times of these passes do not depend
// on the pixels, so each run works on the last result.
template <class Work>
void Run(benchmark::State& state, Work&& work) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  TBitmap32 b;
  if (!bench::LoadPhotoInput(state, b, Width, Height, gInput)) return;
  for (auto _ : state) {
    work(b);
    benchmark::DoNotOptimize(b.Bits());
    benchmark::ClobberMemory();
  }
  state.counters["workers"] = RowWorkerCount();
  state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height);
}

TDeviceContext gDevice;

// Brightness 10, contrast 1.5: the table the comparison gives vips maplut.
void BM_BrightContr(benchmark::State& state) {
  TdtpBrightContrEffect e;
  e.SetBrightness(10);
  e.SetContrast(1.5f);
  Run(state, [&](TBitmap32& b) { e.Apply(b, gDevice); });
}
BENCHMARK(BM_BrightContr)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sepia(benchmark::State& state) {
  TdtpSepiaEffect e;
  e.SetDepth(35);
  Run(state, [&](TBitmap32& b) { e.Apply(b, gDevice); });
}
BENCHMARK(BM_Sepia)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// sRGB proofed through the printer profile, perceptual, as `tificc -p` does it.
void BM_Proof(benchmark::State& state) {
  TdtpCMYKEffect e;
  e.SetSrcProfile("/usr/share/color/icc/ghostscript/srgb.icc");
  e.SetDestProfile("/usr/share/color/icc/ghostscript/default_cmyk.icc");
  Run(state, [&](TBitmap32& b) { e.Apply(b, gDevice); });
  if (!e.HasTransform()) state.SkipWithError("no transform (profiles missing?)");
}
BENCHMARK(BM_Proof)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The feather mask's map: the alpha blurred by one box of 31 pixels per axis (feather
// 0.005 of the 6000-pixel side) and stretched.
void BM_Feather(benchmark::State& state) {
  TdtpFeatherMask m;
  m.Feather = 0.005f;
  TByteMap alpha, map(Width, Height);
  Run(state, [&](TBitmap32& b) {
    if (alpha.Empty()) ByteMapReadFrom(alpha, b, ccAlpha);
    m.Render(map, alpha, b.BoundsRect());
  });
}
BENCHMARK(BM_Feather)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Neighbourhood 8, intensity 15: the kernel 220 in the middle, -15 around, over 100.
void BM_Sharpen(benchmark::State& state) {
  Run(state, [](TBitmap32& b) { Sharpen(b, 8, 15); });
}
BENCHMARK(BM_Sharpen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recorded "Filter" line's operation: 1 2 1 / 2 4 2 / 1 2 1 over 16.
void BM_Filter(benchmark::State& state) {
  Run(state, [](TBitmap32& b) { ApplyFilter(b, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16); });
}
BENCHMARK(BM_Filter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const bool raw = std::strncmp(argv[i], "--write-input=", 14) == 0;
    const bool tiff = std::strncmp(argv[i], "--write-tiff=", 13) == 0;
    if (std::strncmp(argv[i], "--input=", 8) == 0) {
      gInput = argv[i] + 8;
    } else if (raw || tiff) {
      orv::TBitmap32 b(Width, Height);
      orv::test::MakePhotoLike(b, Width, Height);
      const char* name = argv[i] + (raw ? 14 : 13);
      bool ok;
      if (raw) {
        ok = orv::test::WriteRawRgba(name, b);
      } else {
        std::vector<uint8_t> bytes;
        orv::imaging::EncodeTiff(b, bytes);
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ok = bool(out);
      }
      if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", name);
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

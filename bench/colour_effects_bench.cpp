// The colour and mask effects on a 24-megapixel RGBA photo, on one row worker and on
// all (and on the most, 8 or fewer allowed processors, where the speed-up is held to a
// goal): brightness/contrast, sepia, the CMYK soft proof, the feather mask's blur of the
// alpha, sharpen and a 3 x 3 filter. Beside them, in process: LittleCMS's own
// cmsDoTransform over the same pixels with the same profiles, intent and flags as the
// proof, and the floor of a pass bound by memory bandwidth (bandwidth_floor.h, the same
// floor colour_pass_bench runs).
//   --input=<file>        raw RGBA bytes of 6000 x 4000, the file the comparison hands
//                         to the peers; without it a generated picture
//   --write-input=<file>  writes the generated picture as such a file and exits
//   --write-tiff=<file>   writes it as an opaque TIFF for the proofing tool and exits
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/mask_effect.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_ops.h"
#include "platform/imaging/sharpen.h"
#include "platform/imaging/tiff_codec.h"
#include "bench/bandwidth_floor.h"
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
// On the floor's thread counts (bandwidth_floor.h) and on all workers.
void FloorCountsAndAll(benchmark::internal::Benchmark* b) {
  for (int t : bench::FloorThreadCounts()) b->Arg(t);
  b->Arg(0);
}
BENCHMARK(BM_BrightContr)->Apply(FloorCountsAndAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the byte permutes held off: the baseline loop, which processors without
// AVX-512 VBMI run.
void BM_BrightContrBaseline(benchmark::State& state) {
  const TFastPathScope baseline(fpWideVectors, false);
  BM_BrightContr(state);
}
BENCHMARK(BM_BrightContrBaseline)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(BM_Proof)->Arg(1)->Arg(bench::MostWorkers())->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of the proof: the transform the effect builds (sRGB to sRGB proofed
// through the printer profile, intent 0, perceptual proofing, soft-proofing flag, BGRA
// bytes in and out), made once, and one cmsDoTransform over the whole picture on the
// calling thread.
void BM_ProofLcms(benchmark::State& state) {
  cmsHPROFILE srgb = cmsOpenProfileFromFile("/usr/share/color/icc/ghostscript/srgb.icc", "r");
  cmsHPROFILE cmyk = cmsOpenProfileFromFile("/usr/share/color/icc/ghostscript/default_cmyk.icc", "r");
  cmsHTRANSFORM t = srgb && cmyk ? cmsCreateProofingTransform(srgb, TYPE_BGRA_8, srgb, TYPE_BGRA_8, cmyk, 0,
                                                              INTENT_PERCEPTUAL, cmsFLAGS_SOFTPROOFING)
                                 : nullptr;
  for (cmsHPROFILE p : {srgb, cmyk})
    if (p) cmsCloseProfile(p);
  if (!t) {
    state.SkipWithError("no transform (profiles missing?)");
    return;
  }
  TBitmap32 b;
  if (bench::LoadPhotoInput(state, b, Width, Height, gInput))
    for (auto _ : state) {
      cmsDoTransform(t, b.Bits(), b.Bits(), cmsUInt32Number(int64_t(Width) * Height));
      benchmark::DoNotOptimize(b.Bits());
      benchmark::ClobberMemory();
    }
  cmsDeleteTransform(t);
}
BENCHMARK(BM_ProofLcms)->Unit(benchmark::kMillisecond)->UseRealTime();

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

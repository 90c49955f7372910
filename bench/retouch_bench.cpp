// The retouch workshop's two operations a user waits for on a 6000 x 4000 photo, on one
// thread each:
//   BM_FloodFill24mp     our fill at tolerance 0 from a corner of a one-colour picture
//                        holding a disc of another colour (the peer is vips draw_flood
//                        --equal, in compare.d/retouch.sh);
//   BM_BrushStroke       500 paint dabs of radius 150, feather 80, along a line, with
//   BM_BrushStrokeCairoMask  cairo painting the same colour through one A8 dab mask (the
//                        feathered disc drawn once per run) at each dab's place "over" an
//                        image surface of the same size, in process, the fast way to
//                        stamp one dab many times; and
//   BM_BrushStrokeCairo  cairo filling each dab with a radial gradient made for it;
//   BM_BrushStrokeOnce   the same dabs painted once, as the workshop paints (each pixel
//                        the start pixel mixed by its largest weight so far).
// --write-flood-input=<file> writes the fill's picture as raw RGBA and exits.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/imaging/retouch.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

constexpr int32_t Width = 6000, Height = 4000;
constexpr int Dabs = 500, DabRadius = 150, DabFeather = 80;
constexpr TColor32 Background = 0xFF285AA0, Disc = 0xFFC81E1E;

void FloodPicture(TBitmap32& b) {
  b.SetSize(Width, Height);
  b.Clear(Background);
  const int64_t r2 = 1500 * 1500;
  for (int32_t y = 0; y < Height; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < Width; ++x) {
      const int64_t dx = x - Width / 2, dy = y - Height / 2;
      if (dx * dx + dy * dy <= r2) row[x] = Disc;
    }
  }
}

void BM_FloodFill24mp(benchmark::State& state) {
  TBitmap32 b;
  FloodPicture(b);
  // Filling the background alternately with two colours does the same work each time,
  // with no copy of the picture between runs.
  const TColor32 inks[2] = {0xFF0000FF, 0xFF00FF00};
  int i = 0;
  for (auto _ : state) {
    const TRect r = FloodFill(b, 0, 0, inks[i++ & 1], 0);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FloodFill24mp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dabs' centres: evenly along a diagonal through the picture, 8 pixels apart.
double DabX(int i) { return 600 + i * 8.0; }
double DabY(int i) { return 800 + i * 4.0; }

void Stroke(benchmark::State& state, bool once) {
  TBitmap32 b(Width, Height);
  b.Clear(0xFFFFFFFF);
  TDabSettings s;
  s.Tool = rtPaint;
  s.Radius = DabRadius;
  s.Feather = DabFeather;
  s.Color = 0xFFFF0000;
  s.PaintOnce = once;
  for (auto _ : state) {
    TRetouchStroke stroke(b, s);
    for (int i = 0; i < Dabs; ++i) stroke.Dab(int32_t(DabX(i)), int32_t(DabY(i)));
    benchmark::DoNotOptimize(b.Bits());
  }
}

// As cairo does: each dab over the last.
void BM_BrushStroke(benchmark::State& state) { Stroke(state, false); }
BENCHMARK(BM_BrushStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stroke keeps the picture it started on and the largest weight of each pixel: the
// copy and the weights' map are made in the run, as a stroke in the workshop makes them.
void BM_BrushStrokeOnce(benchmark::State& state) { Stroke(state, true); }
BENCHMARK(BM_BrushStrokeOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// A white image surface of the picture's size; stroke(cr) paints one run's dabs on it.
template <class Stroke>
void CairoStroke(benchmark::State& state, Stroke stroke) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (auto _ : state) {
    stroke(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The feathered disc of radius DabRadius around (x, y) in colour (r, g, b): opaque out to
// the inner radius, fading to nothing at the radius.
cairo_pattern_t* DabPattern(double x, double y, double r, double g, double b) {
  cairo_pattern_t* dab = cairo_pattern_create_radial(x, y, 0, x, y, DabRadius);
  cairo_pattern_add_color_stop_rgba(dab, 0, r, g, b, 1);
  cairo_pattern_add_color_stop_rgba(dab, 1 - DabFeather / 100.0, r, g, b, 1);
  cairo_pattern_add_color_stop_rgba(dab, 1, r, g, b, 0);
  return dab;
}

void BM_BrushStrokeCairo(benchmark::State& state) {
  CairoStroke(state, [](cairo_t* cr) {
    for (int i = 0; i < Dabs; ++i) {
      const double x = int(DabX(i)), y = int(DabY(i));
      cairo_pattern_t* dab = DabPattern(x, y, 1, 0, 0);
      cairo_set_source(cr, dab);
      cairo_arc(cr, x, y, DabRadius, 0, 6.283185307179586);
      cairo_fill(cr);
      cairo_pattern_destroy(dab);
    }
  });
}
BENCHMARK(BM_BrushStrokeCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BrushStrokeCairoMask(benchmark::State& state) {
  CairoStroke(state, [](cairo_t* cr) {
    // The dab's coverage once: the feathered disc centred on the middle pixel.
    const int size = 2 * DabRadius + 1;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
    cairo_t* mc = cairo_create(mask);
    cairo_pattern_t* disc = DabPattern(DabRadius + 0.5, DabRadius + 0.5, 0, 0, 0);
    cairo_set_source(mc, disc);
    cairo_paint(mc);
    cairo_pattern_destroy(disc);
    cairo_destroy(mc);
    cairo_surface_flush(mask);
    cairo_set_source_rgb(cr, 1, 0, 0);
    for (int i = 0; i < Dabs; ++i) cairo_mask_surface(cr, mask, int(DabX(i)) - DabRadius, int(DabY(i)) - DabRadius);
    cairo_surface_destroy(mask);
  });
}
BENCHMARK(BM_BrushStrokeCairoMask)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write-flood-input=", 20) == 0) {
      orv::TBitmap32 b;
      orv::FloodPicture(b);
      if (!orv::test::WriteRawRgba(argv[i] + 20, b)) {
        std::fprintf(stderr, "cannot write %s\n", argv[i] + 20);
        return 1;
      }
      return 0;
    }
    rest.push_back(argv[i]);
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

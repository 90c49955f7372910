// Anti-aliased polygon fill on a 2000 x 2000 bitmap: a 100-point star of radius 900
// with a 256-point ellipse inside it, non-zero rule, beside cairo filling the same
// path on an ARGB32 image surface. Each iteration builds the path and fills it once.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/row_workers.h"

namespace {

using namespace orv;

// Scene() uses fixed pixels around (1000, 1000) and reaches 900 from there, so it spans 100 to
// 1900 whatever this size is.
constexpr int kSize = 2000;

// Both contours run clockwise on screen, so where they overlap the winding number is 2 and the
// non-zero rule fills it; run the other way, the ellipse would cut a hole. Sideways it reaches 700
// from the centre, past the star's notches at 600, so the outlines also cross.
TArrayOfArrayOfFloatPoint Scene() {
  TArrayOfArrayOfFloatPoint contours(2);
  for (int i = 0; i < 100; ++i) {
    const double a = i * 2 * M_PI / 100;
    const double r = i % 2 ? 600 : 900;
    contours[0].push_back({float(1000 + r * std::sin(a)), float(1000 - r * std::cos(a))});
  }
  for (int i = 0; i < 256; ++i) {
    const double a = i * 2 * M_PI / 256;
    contours[1].push_back({float(1000 + 700 * std::cos(a)), float(1000 + 380 * std::sin(a))});
  }
  return contours;
}

void FillOurs(benchmark::State& state, TColor32 color) {
  const TRowWorkerCountScope oneThread(1);  // a fill this large would go to the row workers
  const TArrayOfArrayOfFloatPoint scene = Scene();
  TBitmap32 bitmap(kSize, kSize);
  // White is laid once, before the loop, so each half-transparent fill blends over the one before;
  // FillCairo does likewise.
  bitmap.Clear(clWhite32);
  TPolygonRasterizer rasterizer;
  for (auto _ : state) {
    rasterizer.Clear();
    rasterizer.AddContours(scene);
    rasterizer.Fill(bitmap, color, pfWinding);
    benchmark::DoNotOptimize(bitmap.Bits());
    benchmark::ClobberMemory();
  }
}

void FillCairo(benchmark::State& state, TColor32 color) {
  const TArrayOfArrayOfFloatPoint scene = Scene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  // Cairo takes the colour not multiplied by alpha: 0x80 becomes 128 / 255 = 0.502 and the other
  // channels stay as given.
  cairo_set_source_rgba(cr, RedComponent(color) / 255.0, GreenComponent(color) / 255.0, BlueComponent(color) / 255.0,
                        AlphaComponent(color) / 255.0);
  for (auto _ : state) {
    cairo_new_path(cr);
    for (const auto& contour : scene) {
      // The first point is read unchecked, so no contour may be empty.
      cairo_move_to(cr, contour[0].X, contour[0].Y);
      for (size_t i = 1; i < contour.size(); ++i) cairo_line_to(cr, contour[i].X, contour[i].Y);
      cairo_close_path(cr);
    }
    // cairo_fill drops the path, so each pass has to build it again.
    cairo_fill(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_FillOurs(benchmark::State& state) { FillOurs(state, 0xFF2050C0); }
void BM_FillCairo(benchmark::State& state) { FillCairo(state, 0xFF2050C0); }
// The top byte is alpha; at 0x80 the pixels the shape covers fully need blending too, not just
// those on its edges.
void BM_FillHalfAlphaOurs(benchmark::State& state) { FillOurs(state, 0x802050C0); }
void BM_FillHalfAlphaCairo(benchmark::State& state) { FillCairo(state, 0x802050C0); }

BENCHMARK(BM_FillOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillHalfAlphaOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillHalfAlphaCairo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

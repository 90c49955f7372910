// Playing a busy clipart: 2,000 filled and outlined shapes, half polygons and half
// closed Bézier figures, each with its own brush and a round-joined pen of 0.5 mm, on
// an A4 page. Ours decodes nothing per iteration: it plays the records onto an A4 cache
// at 300 or 600 dpi. Cairo draws the same figures (its own curve flattening, the same
// widths and fill rule) onto an image surface of the same size. One thread each.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "tests/support/metafile_writer.h"

namespace {

using namespace orv;
using namespace orv::test;

// The page in 0.1 mm.
constexpr int32_t kPageW = 2100, kPageH = 2970, kPenWidth = 5;

// Points are in page units of 0.1 mm, and the last point of a curve repeats its first.
struct TFigure {
  bool Bezier;
  std::vector<TPoint> Points;  // a closed polygon, or 1 + 3n points of a closed curve
  uint32_t Fill, Line;         // COLORREF
};

// The seed is fixed, so the two benchmarks, which each call this for themselves, get the same
// figures. Adding or removing a call of next() changes the figures after it.
std::vector<TFigure> Clipart() {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::vector<TFigure> figures;
  for (int i = 0; i < 2000; ++i) {
    TFigure f;
    f.Bezier = i % 2;
    // Centres fall anywhere on the page and r is 40 to 239, so a figure near an edge can reach
    // past it and has to be clipped.
    const int32_t cx = int32_t(next(kPageW)), cy = int32_t(next(kPageH)), r = 40 + int32_t(next(200));
    const int n = f.Bezier ? 4 : 5 + int(next(6));
    for (int k = 0; k < n; ++k) {
      const double a = k * 6.283185307179586 / n;
      const double rr = r * (0.6 + next(40) / 100.0);
      const TPoint p{cx + int32_t(rr * std::cos(a)), cy + int32_t(rr * std::sin(a))};
      if (f.Bezier) {
        if (k == 0) f.Points.push_back(p);
        // b is the angle of the segment's end. The anchors are 1.57 rad apart; the control points
        // lie 0.5 rad in from either end at 1.3 r, beyond the anchors, and so bulge the curve
        // outwards.
        const double b = (k + 1) * 6.283185307179586 / n;
        f.Points.push_back({cx + int32_t(r * 1.3 * std::cos(a + 0.5)), cy + int32_t(r * 1.3 * std::sin(a + 0.5))});
        f.Points.push_back({cx + int32_t(r * 1.3 * std::cos(b - 0.5)), cy + int32_t(r * 1.3 * std::sin(b - 0.5))});
        // The last segment ends on the very first point, so rounding leaves no gap. The others end
        // at this pass's rr, hence p matters only when k is 0.
        f.Points.push_back(k + 1 == n ? f.Points.front()
                                      : TPoint{cx + int32_t(rr * std::cos(b)), cy + int32_t(rr * std::sin(b))});
      } else {
        f.Points.push_back(p);
      }
    }
    f.Fill = ColorRef(uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)));
    f.Line = ColorRef(uint8_t(next(128)), uint8_t(next(128)), uint8_t(next(128)));
    figures.push_back(std::move(f));
  }
  return figures;
}

std::vector<uint8_t> ClipartEmf(const std::vector<TFigure>& figures) {
  TEmfHeaderInfo info;
  // Frame counts in 0.01 mm, so 2100 becomes 21000. Bounds are inclusive device pixels: 0 to 793
  // makes the 794 of the viewport.
  info.Frame = {0, 0, kPageW * 10, kPageH * 10};
  info.Bounds = {0, 0, 793, 1122};
  TEmfWriter w(info);
  // The mapping mode comes first, since GDI ignores the extents in its fixed modes. One logical
  // unit is then 794 / 2100 = 0.378 device pixels, 0.1 mm at 96 dpi.
  w.SetMapMode(mf::MM_ANISOTROPIC);
  w.SetWindowExt(kPageW, kPageH);
  w.SetViewportExt(794, 1123);
  for (const TFigure& f : figures) {
    w.CreateBrush(1, mf::BS_SOLID, f.Fill);
    w.CreatePen(2, mf::PS_SOLID, kPenWidth, f.Line);
    w.SelectObject(1);
    w.SelectObject(2);
    if (f.Bezier) {
      w.BeginPath();
      w.MoveTo(f.Points[0].X, f.Points[0].Y);
      w.PolyBezierTo(std::vector<TPoint>(f.Points.begin() + 1, f.Points.end()));
      w.CloseFigure();
      w.EndPath();
      w.StrokeAndFillPath();
    } else {
      w.Polygon(f.Points);
    }
    // Stock objects go back in before the deletes, as GDI does not delete a brush or pen that is
    // still selected.
    w.SelectObject(mf::WHITE_BRUSH);
    w.SelectObject(mf::BLACK_PEN);
    w.DeleteObject(1);
    w.DeleteObject(2);
  }
  return w.Finish();
}

// An inch is 254 tenths of a millimetre, and adding 0.5 rounds to nearest: at 300 dpi 2100 gives
// 2480.3, so 2480, and 2970 gives 3507.9, so 3508.
int32_t PagePixels(int32_t tenthMm, int dpi) { return int32_t(tenthMm / 254.0 * dpi + 0.5); }

void PlayOurs(benchmark::State& state) {
  const int dpi = int(state.range(0));
  const TMetafile picture = TMetafile::Decode(ClipartEmf(Clipart()));
  const int32_t w = PagePixels(kPageW, dpi), h = PagePixels(kPageH, dpi);
  TBitmap32 page(w, h);
  for (auto _ : state) {
    page.Clear(0);
    if (!PlayMetafile(picture, page, {0, 0, w, h})) state.SkipWithError("playback failed");
    benchmark::DoNotOptimize(page.Bits());
    benchmark::ClobberMemory();
  }
}

void PlayCairo(benchmark::State& state) {
  const int dpi = int(state.range(0));
  const std::vector<TFigure> figures = Clipart();
  const int32_t w = PagePixels(kPageW, dpi), h = PagePixels(kPageH, dpi);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  const double sx = double(w) / kPageW, sy = double(h) / kPageH;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The points are scaled by hand, so the pen is too. Rounding makes sx and sy differ slightly; at
  // 300 dpi their geometric mean gives 5 * 1.181 = 5.9 pixels.
  cairo_set_line_width(cr, kPenWidth * std::sqrt(sx * sy));
  // COLORREF keeps red in the low byte. Blue is taken without a mask, which needs the top byte to
  // be zero.
  auto rgb = [cr](uint32_t c) { cairo_set_source_rgb(cr, (c & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c >> 16) / 255.0); };
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    // Back to OVER, or the fills would clear instead of paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const TFigure& f : figures) {
      cairo_new_path(cr);
      cairo_move_to(cr, f.Points[0].X * sx, f.Points[0].Y * sy);
      if (f.Bezier) {
        for (size_t i = 1; i + 2 < f.Points.size(); i += 3)
          cairo_curve_to(cr, f.Points[i].X * sx, f.Points[i].Y * sy, f.Points[i + 1].X * sx, f.Points[i + 1].Y * sy,
                         f.Points[i + 2].X * sx, f.Points[i + 2].Y * sy);
      } else {
        for (size_t i = 1; i < f.Points.size(); ++i) cairo_line_to(cr, f.Points[i].X * sx, f.Points[i].Y * sy);
      }
      cairo_close_path(cr);
      rgb(f.Fill);
      // The path is kept for the stroke, which comes second so that the outline lies over the
      // fill.
      cairo_fill_preserve(cr);
      rgb(f.Line);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_MetafilePlayOurs(benchmark::State& state) { PlayOurs(state); }
void BM_MetafilePlayCairo(benchmark::State& state) { PlayCairo(state); }

// The argument reaches the body as state.range(0); 600 dpi has about four times the pixels of 300.
BENCHMARK(BM_MetafilePlayOurs)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetafilePlayCairo)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

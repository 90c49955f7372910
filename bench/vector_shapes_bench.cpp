// The vector shapes painted at 600 dpi beside cairo filling and stroking the same
// contours (taken from the shapes themselves, in mm, under the same scale) on an ARGB32
// image surface, both on the calling thread:
//   Fill:     60 ellipses, stars and rounded rectangles on an A4 page, filled even-odd
//   Dash:     a 150 mm ellipse outlined 0.5 mm dashed (5 widths on, 5 off), mitre 4, butt
//   Freehand: a 5,000-point drawn stroke outlined 0.5 mm solid, open
// Our side includes building the figure and its render polygon, as every paint does.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/fill_sheet.h"
#include "engine/device_context.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/row_workers.h"
#include "shapes/freehand_shape.h"
#include "shapes/polygon_shape.h"

namespace {

using namespace orv;

constexpr float kDpm = 600 / 25.4f;

struct TScene {
  std::vector<std::unique_ptr<TdtpPolygonShape>> Shapes;
  int32_t Width = 0, Height = 0;  // pixels
};

TdtpTransform PaintTransform(const TdtpShape& s) {
  TdtpTransform m;
  m.Translate(s.DocLeft(), s.DocTop());
  m.Scale(kDpm, kDpm);
  return m;
}

TScene FillScene() {
  TScene scene;
  scene.Width = static_cast<int32_t>(std::lround(210 * kDpm));
  scene.Height = static_cast<int32_t>(std::lround(297 * kDpm));
  scene.Shapes = FillSheetShapes(255);
  return scene;
}

TScene DashScene() {
  TScene scene;
  scene.Width = scene.Height = static_cast<int32_t>(std::lround(156 * kDpm));
  auto e = std::make_unique<TdtpEllipseShape>();
  e->SetDocBounds(3, 3, 150, 150);
  e->SetUseFill(false);
  e->SetOutlineWidth(0.5f);
  e->SetStippleSize(LineStyleDashed);
  scene.Shapes.push_back(std::move(e));
  return scene;
}

TScene FreehandScene() {
  TScene scene;
  scene.Width = static_cast<int32_t>(std::lround(156 * kDpm));
  scene.Height = static_cast<int32_t>(std::lround(106 * kDpm));
  auto f = std::make_unique<TdtpFreehandShape>();
  f->SetDocBounds(3, 3, 150, 100);
  f->ClearPoints();
  // A wandering pen: a smooth curve across the area with a little tremor.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> tremor(-0.2f, 0.2f);
  for (int i = 0; i < 5000; ++i) {
    const float t = i / 5000.0f;
    f->AddPointXY(75 + 70 * std::sin(t * 6.1f) * std::cos(t * 2.3f) + tremor(rng),
                  50 + 45 * std::sin(t * 9.7f + 1) + tremor(rng));
  }
  f->SetOutlineWidth(0.5f);
  scene.Shapes.push_back(std::move(f));
  return scene;
}

void PaintOurs(benchmark::State& state, TScene scene) {
  const TRowWorkerCountScope oneThread(1);  // a large figure's fill would go to the row workers
  TBitmap32 bitmap(scene.Width, scene.Height);
  bitmap.Clear(clWhite32);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = kDpm;
  for (auto _ : state) {
    for (auto& s : scene.Shapes) {
      device.PaintTransform = PaintTransform(*s);
      s->Paint(bitmap, device);
    }
    benchmark::DoNotOptimize(bitmap.Bits());
    benchmark::ClobberMemory();
  }
}

// The contours each shape paints, local mm; built once, as a caller of cairo would keep them.
std::vector<TArrayOfArrayOfFloatPoint> Contours(TScene& scene) {
  std::vector<TArrayOfArrayOfFloatPoint> out;
  for (auto& s : scene.Shapes) {
    s->BuildRenderPolygon(PaintTransform(*s));
    out.push_back(s->Contours());
  }
  return out;
}

enum class TCairoWork { Fill, Dash, Stroke };

void PaintCairo(benchmark::State& state, TScene scene, TCairoWork work) {
  const std::vector<TArrayOfArrayOfFloatPoint> contours = Contours(scene);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.Width, scene.Height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const double lw = 0.5 * kDpm;
  cairo_set_line_width(cr, lw);
  if (work == TCairoWork::Dash) {
    const double dashes[] = {5 * lw, 5 * lw};
    cairo_set_dash(cr, dashes, 2, 0);
  }
  cairo_set_source_rgb(cr, 0x20 / 255.0, 0x50 / 255.0, 0xC0 / 255.0);
  for (auto _ : state) {
    for (size_t k = 0; k < contours.size(); ++k) {
      const TdtpShape& s = *scene.Shapes[k];
      cairo_new_path(cr);
      for (const TArrayOfFloatPoint& c : contours[k]) {
        if (c.empty()) continue;
        // The same mapping as ours: local mm to pixels, in double precision.
        auto x = [&](float v) { return (s.DocLeft() + v) * double(kDpm); };
        auto y = [&](float v) { return (s.DocTop() + v) * double(kDpm); };
        cairo_move_to(cr, x(c[0].X), y(c[0].Y));
        for (size_t i = 1; i < c.size(); ++i) cairo_line_to(cr, x(c[i].X), y(c[i].Y));
        if (work != TCairoWork::Stroke) cairo_close_path(cr);
      }
      if (work == TCairoWork::Fill) cairo_fill(cr);
      else cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_FillOurs(benchmark::State& state) { PaintOurs(state, FillScene()); }
void BM_FillCairo(benchmark::State& state) { PaintCairo(state, FillScene(), TCairoWork::Fill); }
void BM_DashOurs(benchmark::State& state) { PaintOurs(state, DashScene()); }
void BM_DashCairo(benchmark::State& state) { PaintCairo(state, DashScene(), TCairoWork::Dash); }
void BM_FreehandOurs(benchmark::State& state) { PaintOurs(state, FreehandScene()); }
void BM_FreehandCairo(benchmark::State& state) { PaintCairo(state, FreehandScene(), TCairoWork::Stroke); }

BENCHMARK(BM_FillOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreehandOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreehandCairo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

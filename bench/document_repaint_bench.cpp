// A whole 1920 x 1080 repaint of the document's view: the desk, the paper and 20 shapes
// drawn from their caches (built once, as the first paint after an edit does; every
// repaint after it only resamples them), some turned, some translucent. Beside it cairo
// painting the same caches with the same transforms and alpha onto the same ground, its
// bilinear filter on one thread.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "bench/repaint_scene.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/gfx/row_workers.h"
#include "platform/ui/canvas.h"

namespace {

using namespace orv;

constexpr int kW = bench::kRepaintWidth, kH = bench::kRepaintHeight;
constexpr float kDpm = bench::kRepaintDpm;

struct Scene {
  TdtpDocument doc;
  TBitmap32 target{kW, kH};
  Scene() {
    bench::BuildRepaintScene(doc);
    bench::PlaceRepaintView(doc);
    Repaint();  // the caches
  }
  void Repaint() {
    TCanvas canvas(target);
    doc.PaintBuffered(canvas, {0, 0, kW, kH});
  }
};

void SetRate(benchmark::State& state) {
  state.counters["Mpx/s"] = benchmark::Counter(kW * kH * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Argument: row workers (0: one per processor).
void BM_RepaintOurs(benchmark::State& state) {
  const TRowWorkerCountScope workers(int(state.range(0)));
  Scene scene;
  for (int i = 0; i < scene.doc.ShapeCount(); ++i)
    if (!scene.doc.GetShapes(i)->CacheValid()) {
      state.SkipWithError("a shape has no cache");
      return;
    }
  for (auto _ : state) {
    scene.Repaint();
    benchmark::DoNotOptimize(scene.target.Bits());
  }
  SetRate(state);
}
BENCHMARK(BM_RepaintOurs)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The caches as cairo surfaces (premultiplied, as cairo keeps them), with the map from
// cache pixels to target pixels that the shape's own render uses.
struct CairoShape {
  cairo_surface_t* surface = nullptr;
  cairo_matrix_t map{};
  double alpha = 1;
};

void BM_RepaintCairo(benchmark::State& state) {
  Scene scene;
  TdtpDocument& doc = scene.doc;
  const TFloatPoint tl = doc.ScreenToDoc({0, 0}), br = doc.ScreenToDoc({float(kW), float(kH)});
  const TFloatRect rect{tl.X, tl.Y, br.X, br.Y};
  TdtpPage* page = doc.CurrentPage();
  std::vector<CairoShape> shapes;
  for (int i = 0; i < doc.ShapeCount(); ++i) {
    TdtpShape* s = doc.GetShapes(i);
    const TBitmap32& cache = *s->Cache();
    CairoShape c;
    c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cache.Width(), cache.Height());
    cairo_surface_flush(c.surface);
    unsigned char* data = cairo_image_surface_get_data(c.surface);
    const int stride = cairo_image_surface_get_stride(c.surface);
    for (int y = 0; y < cache.Height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
      for (int x = 0; x < cache.Width(); ++x) {
        const TColor32 p = cache.Pixel(x, y);
        const uint32_t a = p >> 24;
        auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
        row[x] = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
      }
    }
    cairo_surface_mark_dirty(c.surface);
    // The same steps as the cached render: cache pixels to local mm, turned into the
    // page, then the page's place and the view's scale.
    const double dpm = kDpm;
    const TFloatRect curb = s->GetCurbRect();
    TdtpTransform m;
    m.Translate(-std::ceil(-curb.Left * dpm), -std::ceil(-curb.Top * dpm));
    m.Scale(1 / dpm, 1 / dpm);
    m.Rotate(-s->DocAngle(), 0, 0);
    m.Translate(s->DocLeft(), s->DocTop());
    m.Translate(page->DocLeft(), page->DocTop());
    m.Translate(-rect.Left, -rect.Top);
    m.Scale(kW / double(rect.Width()), kH / double(rect.Height()));
    cairo_matrix_init(&c.map, m.m00, m.m10, m.m01, m.m11, m.tx, m.ty);
    c.alpha = s->MasterAlpha() / 255.0;
    shapes.push_back(c);
  }
  const TPoint p0 = RoundPoint(page->LocalToScreen({0, 0}));
  const TPoint p1 = RoundPoint(page->LocalToScreen({page->PageWidth(), page->PageHeight()}));
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(target);
  const uint32_t desk = ColorToRGB(clAppWorkSpace);
  for (auto _ : state) {
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, (desk & 0xFF) / 255.0, ((desk >> 8) & 0xFF) / 255.0, (desk >> 16) / 255.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, p0.X, p0.Y, p1.X - p0.X, p1.Y - p0.Y);
    cairo_fill(cr);
    for (const CairoShape& c : shapes) {
      cairo_save(cr);
      cairo_transform(cr, &c.map);
      cairo_set_source_surface(cr, c.surface, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      cairo_paint_with_alpha(cr, c.alpha);
      cairo_restore(cr);
    }
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  for (CairoShape& c : shapes) cairo_surface_destroy(c.surface);
  SetRate(state);
}
BENCHMARK(BM_RepaintCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// The repaint scene's caches as cairo paints them, for the benchmarks that compare a
// repaint of the document with cairo's: each cache as a premultiplied surface with the
// map from cache pixels to view pixels that the cached render uses, and the paint of
// the desk, the paper and the caches (moved by dx pixels) over the whole view or a part
// of it, each cache sampled once a pixel (bilinear) or, where ours takes 2 x 2 samples,
// as the mean of four bilinear paints at the same sub-pixel offsets.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/repaint_scene.h"
#include "engine/document.h"
#include "engine/page.h"

namespace orv::bench {

struct CairoShape {
  cairo_surface_t* surface = nullptr;
  cairo_matrix_t map{};
  double alpha = 1;
  bool turned = false;  // not at its own size and place: ours takes 2 x 2 samples a pixel
};

// What Paint covers: all of the view, or a rectangle of it.
struct CairoPaintArea {
  int left = 0, top = 0, right = kRepaintWidth, bottom = kRepaintHeight;
};

class CairoScene {
public:
  // The caches must have been built (a first repaint).
  explicit CairoScene(TdtpDocument& doc) {
    constexpr int kW = kRepaintWidth, kH = kRepaintHeight;
    const TFloatPoint tl = doc.ScreenToDoc({0, 0}), br = doc.ScreenToDoc({float(kW), float(kH)});
    const TFloatRect rect{tl.X, tl.Y, br.X, br.Y};
    TdtpPage* page = doc.CurrentPage();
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
      const double dpm = kRepaintDpm;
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
      c.turned = s->DocAngle() != 0;
      FShapes.push_back(c);
    }
    FPaper0 = RoundPoint(page->LocalToScreen({0, 0}));
    FPaper1 = RoundPoint(page->LocalToScreen({page->PageWidth(), page->PageHeight()}));
    FTarget = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    FCr = cairo_create(FTarget);
  }
  ~CairoScene() {
    cairo_destroy(FCr);
    cairo_surface_destroy(FTarget);
    for (CairoShape& c : FShapes) cairo_surface_destroy(c.surface);
  }
  CairoScene(const CairoScene&) = delete;
  CairoScene& operator=(const CairoScene&) = delete;

  void Paint(double dx = 0, const CairoPaintArea& area = {}, bool oversampled = false) {
    const uint32_t desk = ColorToRGB(clAppWorkSpace);
    cairo_identity_matrix(FCr);
    cairo_save(FCr);
    cairo_rectangle(FCr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(FCr);
    cairo_set_source_rgb(FCr, (desk & 0xFF) / 255.0, ((desk >> 8) & 0xFF) / 255.0, (desk >> 16) / 255.0);
    cairo_paint(FCr);
    cairo_set_source_rgb(FCr, 1, 1, 1);
    cairo_rectangle(FCr, FPaper0.X, FPaper0.Y, FPaper1.X - FPaper0.X, FPaper1.Y - FPaper0.Y);
    cairo_fill(FCr);
    for (const CairoShape& c : FShapes) {
      if (oversampled && c.turned) {
        PaintOversampled(c, dx);
        continue;
      }
      cairo_save(FCr);
      cairo_translate(FCr, dx, 0);
      cairo_transform(FCr, &c.map);
      cairo_set_source_surface(FCr, c.surface, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(FCr), CAIRO_FILTER_BILINEAR);
      cairo_paint_with_alpha(FCr, c.alpha);
      cairo_restore(FCr);
    }
    cairo_restore(FCr);
    cairo_surface_flush(FTarget);
  }
  unsigned char* Pixels() { return cairo_image_surface_get_data(FTarget); }

private:
  // The cache sampled at the four sub-pixel offsets of 2 x 2 oversampling (a quarter
  // pixel each way), each bilinear, summed at a quarter weight in a group the size of
  // the cache's place, and the mean laid over the view with the cache's alpha.
  void PaintOversampled(const CairoShape& c, double dx) {
    double x0 = 0, y0 = 0, x1 = cairo_image_surface_get_width(c.surface), y1 = cairo_image_surface_get_height(c.surface);
    cairo_save(FCr);
    cairo_translate(FCr, dx, 0);
    cairo_transform(FCr, &c.map);
    cairo_rectangle(FCr, x0, y0, x1, y1);
    cairo_restore(FCr);
    cairo_fill_extents(FCr, &x0, &y0, &x1, &y1);
    cairo_new_path(FCr);
    cairo_save(FCr);
    cairo_rectangle(FCr, std::floor(x0) - 1, std::floor(y0) - 1, std::ceil(x1) - std::floor(x0) + 2,
                    std::ceil(y1) - std::floor(y0) + 2);
    cairo_clip(FCr);
    cairo_push_group(FCr);
    cairo_set_operator(FCr, CAIRO_OPERATOR_ADD);
    for (const double ox : {-0.25, 0.25})
      for (const double oy : {-0.25, 0.25}) {
        cairo_save(FCr);
        cairo_translate(FCr, dx - ox, -oy);
        cairo_transform(FCr, &c.map);
        cairo_set_source_surface(FCr, c.surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(FCr), CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(FCr, 0.25);
        cairo_restore(FCr);
      }
    cairo_pop_group_to_source(FCr);
    cairo_paint_with_alpha(FCr, c.alpha);
    cairo_restore(FCr);
  }

  std::vector<CairoShape> FShapes;
  TPoint FPaper0, FPaper1;
  cairo_surface_t* FTarget = nullptr;
  cairo_t* FCr = nullptr;
};

}  // namespace orv::bench

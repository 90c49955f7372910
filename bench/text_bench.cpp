// Outline text on a page: 2,000 glyphs of Liberation Sans at 4 mm in 40 lines, the
// glyph cache warm, turned into polygons and filled at 300 and 600 dpi (and filled with
// a 0.15 mm outline at 600 dpi), beside cairo filling the same outlines of the same file
// (unhinted, cairo_glyph_path at the same pen positions) on an ARGB32 image surface,
// both on the calling thread.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "engine/raster/polygon32ex.h"
#include "engine/text/font_renderer.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/row_workers.h"
#include "platform/text/glyph_outline.h"

namespace {

using namespace orv;

constexpr double kSizeMm = 4;
constexpr int kLines = 40, kPerLine = 50;
constexpr double kOutlineMm = 0.15;

std::u16string Line(int i) {
  static const std::u16string words = u"The quick brown fox jumps over the lazy dog, 1234567890 times! ";
  std::u16string s;
  for (int k = 0; s.size() < size_t(kPerLine); ++k) s.push_back(words[(size_t(i) * 7 + size_t(k)) % words.size()]);
  return s;
}

struct TScene {
  TdtpFontManager Manager;
  TdtpFont* Font = nullptr;
  std::string File;
  double Dpm = 0;
  int Width = 0, Height = 0;
  std::vector<std::u16string> Lines;

  explicit TScene(double dpi) : Dpm(dpi / 25.4) {
    Font = Manager.AcquireFont("Liberation Sans", 0, nullptr);
    File = TOutlineFace::Open("Liberation Sans", false, false)->File();
    for (int i = 0; i < kLines; ++i) Lines.push_back(Line(i));
    for (const auto& l : Lines)
      for (char16_t c : l) Font->GetGlyph(c);  // warm
    Width = int(kPerLine * kSizeMm * 0.7 * Dpm) + 20;
    Height = int(kLines * kSizeMm * 1.2 * Dpm) + 20;
  }
  double BaselineY(int i) const { return 10 + (i + 1) * kSizeMm * 1.2 * Dpm; }
};

void Ours(benchmark::State& state, double dpi, bool outline) {
  const TRowWorkerCountScope oneThread(1);  // a page of text would fill on the row workers
  TScene scene(dpi);
  TBitmap32 bitmap(scene.Width, scene.Height);
  bitmap.Clear(clWhite32);
  for (auto _ : state) {
    // A renderer per paint, as a text shape makes one: its point budget holds for its
    // own calls, and one kept over the runs would stop drawing once that is spent.
    TdtpFontRenderer renderer(scene.Font);
    renderer.Size = kSizeMm;
    renderer.InkExtents = true;
    TArrayOfArrayOfFixedPoint polygon;
    for (int i = 0; i < kLines; ++i) renderer.RenderTextToPolygon(scene.Lines[size_t(i)], polygon, 10, scene.BaselineY(i), scene.Dpm);
    TPolygon32Ex draw;
    draw.SetFillMode(pfWinding);
    for (size_t i = 0; i < polygon.size(); ++i) {
      if (i) draw.NewLine();
      draw.AddPoints(polygon[i].data(), int32_t(polygon[i].size()));
    }
    draw.Draw(bitmap, 0xFF0000FF, 0xFF202020, float(kOutlineMm * scene.Dpm), outline, true, true);
    if (polygon.empty()) return state.SkipWithError("no glyphs drawn");
    benchmark::DoNotOptimize(bitmap.Bits());
    benchmark::ClobberMemory();
  }
}

void Cairo(benchmark::State& state, double dpi, bool outline) {
  TScene scene(dpi);
  // The same pen positions as ours: the placements of our rendering.
  std::vector<cairo_glyph_t> glyphs;
  {
    TdtpFontRenderer renderer(scene.Font);
    renderer.Size = kSizeMm;
    renderer.InkExtents = true;
    TdtpGlyphPlacementList placements;
    renderer.Placements = &placements;
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, scene.File.c_str(), 0, &face);
    for (int i = 0; i < kLines; ++i) {
      TArrayOfArrayOfFixedPoint polygon;
      renderer.RenderTextToPolygon(scene.Lines[size_t(i)], polygon, 10, scene.BaselineY(i), scene.Dpm);
      for (size_t k = 0; k < placements.size(); ++k)
        glyphs.push_back({FT_Get_Char_Index(face, scene.Lines[size_t(i)][k]), placements[k].Left / 65536.0, scene.BaselineY(i)});
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  FT_New_Face(library, scene.File.c_str(), 0, &face);
  cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.Width, scene.Height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_font_face(cr, fontFace);
  cairo_set_font_size(cr, kSizeMm * scene.Dpm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_line_width(cr, kOutlineMm * scene.Dpm);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 4);
  for (auto _ : state) {
    cairo_new_path(cr);
    cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
    if (outline) {
      cairo_set_source_rgb(cr, 0, 0, 1);
      cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    benchmark::ClobberMemory();
  }
  cairo_font_options_destroy(options);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(fontFace);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

void BM_TextFill300Ours(benchmark::State& s) { Ours(s, 300, false); }
void BM_TextFill300Cairo(benchmark::State& s) { Cairo(s, 300, false); }
void BM_TextFill600Ours(benchmark::State& s) { Ours(s, 600, false); }
void BM_TextFill600Cairo(benchmark::State& s) { Cairo(s, 600, false); }
void BM_TextOutline600Ours(benchmark::State& s) { Ours(s, 600, true); }
void BM_TextOutline600Cairo(benchmark::State& s) { Cairo(s, 600, true); }

BENCHMARK(BM_TextFill300Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFill300Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFill600Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFill600Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOutline600Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOutline600Cairo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

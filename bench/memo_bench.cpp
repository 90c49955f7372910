// A memo of 40 lines (2,000 characters of Liberation Sans at 4 mm) painted at 300 dpi
// by its own drawing (each line fitted to its box, shaped, drawn and turned into the
// font colour with coverage as alpha), beside pango laying out and drawing the same
// lines at the same pixel size into a cairo ARGB32 image. And one keystroke in that
// memo: the text set, laid out again, and the caret positions of every line found at
// a screen scale, beside pango laying the lines out alone.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>

#include "engine/device_context.h"
#include "platform/rtl/strings.h"
#include "platform/ui/system_text.h"
#include "shapes/text_shape.h"
#include "tests/support/test_fonts.h"

namespace {

using namespace orv;

constexpr double kSizeMm = 4;
constexpr double kDpm = 300 / 25.4;
constexpr float kScreenDpm = 96 / 25.4f;
constexpr int kLines = 40, kPerLine = 50;

std::u16string Line(int i) {
  static const std::u16string words = u"The quick brown fox jumps over the lazy dog, 1234567890 times! ";
  std::u16string s;
  for (int k = 0; s.size() < size_t(kPerLine); ++k) s.push_back(words[(size_t(i) * 7 + size_t(k)) % words.size()]);
  return s;
}

std::u16string MemoText() {
  std::u16string text;
  for (int i = 0; i < kLines; ++i) text += Line(i) + (i + 1 < kLines ? u"\r\n" : u"");
  return text;
}

struct TMemoScene {
  TdtpMemoShape Memo;
  TBitmap32 Bitmap;
  TDeviceContext Device;
  TMemoScene() {
    test::UseTestFonts();
    if (!InstallSystemTextRenderer()) throw std::runtime_error("no font");
    Memo.SetFontName("Liberation Sans");
    Memo.SetFontHeight(static_cast<float>(kSizeMm));
    Memo.SetText(MemoText());
    Bitmap.SetSize(int32_t(std::lround(Memo.DocWidth() * kDpm)), int32_t(std::lround(Memo.DocHeight() * kDpm)));
    TdtpTransform m;
    m.Scale(kDpm, kDpm);
    Device.PaintTransform = m;
    Device.Dpm = Device.OutputDpm = static_cast<float>(kDpm);
  }
};

void BM_MemoPaint300Ours(benchmark::State& state) {
  TMemoScene scene;
  for (auto _ : state) {
    scene.Memo.Paint(scene.Bitmap, scene.Device);
    benchmark::DoNotOptimize(scene.Bitmap.Bits());
    benchmark::ClobberMemory();
  }
}

struct TPangoScene {
  cairo_surface_t* Surface;
  cairo_t* Cr;
  PangoLayout* Layout;
  std::string Text;
  explicit TPangoScene(int width, int height) {
    Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    Cr = cairo_create(Surface);
    Layout = pango_cairo_create_layout(Cr);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
    // The em our memo is measured and fitted at: 4 mm at 300 dpi, in whole pixels.
    pango_font_description_set_absolute_size(font, std::nearbyint(kSizeMm * kDpm) * PANGO_SCALE);
    pango_layout_set_font_description(Layout, font);
    pango_font_description_free(font);
    for (int i = 0; i < kLines; ++i) Text += Utf16ToUtf8(Line(i)) + (i + 1 < kLines ? "\n" : "");
  }
  ~TPangoScene() {
    g_object_unref(Layout);
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
  }
};

void BM_MemoPaint300Pango(benchmark::State& state) {
  TMemoScene ours;  // the same picture size
  TPangoScene scene(ours.Bitmap.Width(), ours.Bitmap.Height());
  for (auto _ : state) {
    cairo_set_operator(scene.Cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(scene.Cr);
    cairo_set_operator(scene.Cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgb(scene.Cr, 0.1, 0.2, 0.6);
    pango_layout_set_text(scene.Layout, scene.Text.data(), int(scene.Text.size()));
    pango_layout_context_changed(scene.Layout);  // laid out afresh every time
    cairo_move_to(scene.Cr, 0, 0);
    pango_cairo_show_layout(scene.Cr, scene.Layout);
    cairo_surface_flush(scene.Surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(scene.Surface));
    benchmark::ClobberMemory();
  }
}

void BM_MemoKeystrokeOurs(benchmark::State& state) {
  TMemoScene scene;
  const std::u16string text = MemoText();
  const std::u16string typed = text.substr(0, 1000) + u"x" + text.substr(1000);
  bool flip = false;
  for (auto _ : state) {
    scene.Memo.SetText((flip = !flip) ? typed : text);
    // What the editor asks after every change: each line's caret positions.
    scene.Memo.PrepareFontAtScale(kScreenDpm);
    for (int i = 0; i < scene.Memo.SpanCount(); ++i)
      benchmark::DoNotOptimize(scene.Memo.MeasureSpanChars(*scene.Memo.GetSpans(i), kScreenDpm));
  }
}

void BM_MemoKeystrokePango(benchmark::State& state) {
  TPangoScene scene(16, 16);
  for (auto _ : state) {
    pango_layout_set_text(scene.Layout, scene.Text.data(), int(scene.Text.size()));
    pango_layout_context_changed(scene.Layout);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(scene.Layout, &w, &h);
    benchmark::DoNotOptimize(w + h);
  }
}

BENCHMARK(BM_MemoPaint300Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoPaint300Pango)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoKeystrokeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoKeystrokePango)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

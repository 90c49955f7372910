#include "shapes/text_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/raster/graphics.h"
#include "platform/ui/canvas.h"

namespace orv {

namespace {

// The fonts a text asks for stay within what a canvas can draw: a damaged or absurd
// size from a file still gives a finite pixel height of at least one pixel.
constexpr double kMaxPixelHeight = 16384;

int32_t PixelHeight(double mm, double pixelsPerMm) {
  const double px = std::nearbyint(mm * pixelsPerMm);
  if (!(px >= 1)) return 1;
  return static_cast<int32_t>(std::min(px, kMaxPixelHeight));
}

// The canvas that measures raster text: its bitmap is never drawn on, only its font is
// used. One per thread, so that pages painted side by side do not share a font.
TCanvas& MeasuringCanvas() {
  struct TMeasuring {
    TBitmap32 Bitmap;
    TCanvas Canvas;
    TMeasuring() : Bitmap(8, 8), Canvas(Bitmap) {}
  };
  thread_local TMeasuring measuring;
  return measuring.Canvas;
}

int32_t Magnitude(int32_t height) { return height < 0 ? -height : height; }

// The first height after start, stepping by dir towards limit, at which still(height)
// no longer holds (still(start) is known to hold); limit when it holds all the way.
// still is monotone in the height for the canvas's text (wider advances and a taller
// cell never come with a smaller font), so after a short walk the search may gallop
// and halve and still land where walking one pixel at a time would.
template <class Still> int32_t FirstNotStill(int32_t start, int32_t dir, int32_t limit, Still still) {
  int32_t good = start, h = start;
  for (int step = 0; step < 3; ++step) {
    if (h == limit) return h;
    h += dir;
    if (!still(h)) return h;
    good = h;
  }
  for (int64_t span = 2;; span *= 2) {
    if (h == limit) return h;
    const int64_t next = int64_t(h) + dir * span;
    h = static_cast<int32_t>(dir > 0 ? std::min<int64_t>(next, limit) : std::max<int64_t>(next, limit));
    if (!still(h)) break;
    good = h;
  }
  int32_t bad = h;
  while (std::abs(bad - good) > 1) {
    const int32_t mid = good + (bad - good) / 2;
    if (still(mid)) good = mid;
    else bad = mid;
  }
  return bad;
}

}  // namespace

// ---- TdtpTextShape ----------------------------------------------------------------------

TdtpTextShape::TdtpTextShape() { SetAlwaysCache(true); }

void TdtpTextShape::PrepareMeasuringFont(int32_t height) const {
  TFont& font = MeasuringCanvas().Font();
  font.SetPixelsPerInch(14400);
  font.SetName(FFontName);
  font.SetStyle(FFontStyle);
  font.SetHeight(height);
}

void TdtpTextShape::PrepareFont() { PrepareMeasuringFont(-PixelHeight(FFontHeight, MeasureDpm)); }

void TdtpTextShape::PrepareFontAtScale(float pixelsPerMm) { PrepareMeasuringFont(-PixelHeight(FFontHeight, pixelsPerMm)); }

void TdtpTextShape::MeasureText(int from, int count, float& height, float& width) {
  const TCanvas& canvas = MeasuringCanvas();
  const std::u16string part = from >= 1 && size_t(from - 1) < FText.size() && count > 0
                                  ? FText.substr(size_t(from - 1), size_t(count))
                                  : std::u16string();
  const TSize w = canvas.TextExtent(std::u16string(u"W"));
  TSize t = canvas.TextExtent(part);
  // Anything narrower than one "W" (an empty line, an "i") keeps a box a caret fits in.
  if (t.cx < w.cx) t = w;
  height = static_cast<float>(t.cy / MeasureDpm);
  width = static_cast<float>(t.cx / MeasureDpm);
}

float TdtpTextShape::FitFontToBox(TCanvas& canvas, const std::u16string& lineText, float pixelsPerMm,
                                  const TdtpTextSpan& span) const {
  TFont& font = canvas.Font();
  const int32_t sign = font.Height() < 0 ? -1 : 1;
  // The box in whole pixels: a line measured at this very scale fills it exactly.
  const double boxWidth = double(span.Width) * pixelsPerMm, boxHeight = double(span.Height) * pixelsPerMm;
  auto pixels = [](double v) -> int64_t { return std::isfinite(v) ? std::llround(std::clamp(v, -1e9, 1e9)) : 0; };
  const int64_t bw = pixels(boxWidth), bh = pixels(boxHeight);
  auto measure = [&](int32_t magnitude) {
    font.SetHeight(sign * magnitude);
    return canvas.TextExtent(lineText);
  };
  const int32_t limit = static_cast<int32_t>(kMaxPixelHeight);
  const int32_t start = std::clamp(Magnitude(font.Height()), 1, limit);
  const TSize first = measure(start);
  if (first.cx > bw || first.cy > bh) {
    // Too big for the box: smaller until it fits (never below one pixel).
    measure(FirstNotStill(start, -1, 1, [&](int32_t m) {
      const TSize e = measure(m);
      return e.cx > bw || e.cy > bh;
    }));
  } else if (first.cx < bw && first.cy < bh) {
    // Room on both sides: larger while the box stays wider and taller, then one back.
    const int32_t over = FirstNotStill(start, 1, limit, [&](int32_t m) {
      const TSize e = measure(m);
      return bw > e.cx && bh > e.cy;
    });
    measure(std::max(over - 1, 1));
  }
  const TSize fitted = canvas.TextExtent(lineText);
  const double slack = (boxWidth - fitted.cx) / pixelsPerMm;
  const double offset = FAlignment == 1 ? slack : FAlignment == 2 ? slack / 2 : 0;
  // A box of no finite size (lines read from a damaged file) puts the text at its edge.
  return std::isfinite(offset) ? static_cast<float>(std::clamp(offset, -1e6, 1e6)) : 0.0f;
}

std::vector<float> TdtpTextShape::MeasureSpanChars(const TdtpTextSpan& span, float pixelsPerMm) {
  const std::u16string text = span.Text();
  if (text.empty() || !(pixelsPerMm > 0)) return {};
  TCanvas& canvas = MeasuringCanvas();
  const float e = FitFontToBox(canvas, text, pixelsPerMm, span);
  const std::vector<int32_t> widths = canvas.TextPrefixWidths(text);
  std::vector<float> x(widths.size());
  for (size_t i = 0; i < widths.size(); ++i) x[i] = static_cast<float>(widths[i] / double(pixelsPerMm) + e);
  return x;
}

void TdtpTextShape::Paint(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  // Every pixel is the font colour with the glyphs' coverage as its alpha. Drawn
  // straight: opaque glyphs in the font colour merged onto that colour at alpha 0 give
  // just that (overlapping edges add up as white glyphs on black would in the blue
  // channel), without a pass that turns one into the other.
  const TColor32 color = WinColorToColor32(FFontColor) | 0xFF000000;
  bitmap.Clear(color & 0x00FFFFFF);
  const double dpm = device.Dpm > 0 ? device.Dpm : device.PaintTransform.m00;
  if (dpm > 0 && std::isfinite(dpm)) {
    TCanvas canvas(bitmap);
    canvas.Brush().SetStyle(bsClear);
    TFont& font = canvas.Font();
    font.SetPixelsPerInch(14400);
    font.SetName(FFontName);
    font.SetColor(FFontColor);
    font.SetStyle(FFontStyle);
    // The cell height; each line's fitting starts from where the previous one left it.
    font.SetHeight(PixelHeight(FFontHeight, dpm));
    for (const auto& span : FSpans) {
      const std::u16string text = span->Text();
      if (text.empty()) continue;
      const float offset = FitFontToBox(canvas, text, static_cast<float>(dpm), *span);
      const TPoint at = device.MapToPaint({span->Left + offset, span->Top});
      canvas.TextOut(at.X, at.Y, text);
    }
  }
  bitmap.Changed();
}

// ---- TdtpMemoLines ----------------------------------------------------------------------

std::u16string TdtpMemoLines::Text() const {
  std::u16string text;
  for (const auto& line : FLines) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

void TdtpMemoLines::SetText(const std::u16string& text) {
  FLines.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != u'\r' && text[j] != u'\n') ++j;
    FLines.push_back(text.substr(i, j - i));
    if (j < text.size() && text[j] == u'\r') ++j;
    if (j < text.size() && text[j] == u'\n') ++j;
    i = j;
  }
  Changed();
}

void TdtpMemoLines::Add(const std::u16string& line) {
  FLines.push_back(line);
  Changed();
}

void TdtpMemoLines::Insert(int index, const std::u16string& line) {
  index = std::clamp(index, 0, Count());
  FLines.insert(FLines.begin() + index, line);
  Changed();
}

void TdtpMemoLines::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FLines.erase(FLines.begin() + index);
  Changed();
}

void TdtpMemoLines::SetStrings(int index, const std::u16string& line) {
  if (index < 0 || index >= Count()) return;
  FLines[size_t(index)] = line;
  Changed();
}

void TdtpMemoLines::Clear() {
  if (FLines.empty()) return;
  FLines.clear();
  Changed();
}

// ---- TdtpMemoShape ----------------------------------------------------------------------

TdtpMemoShape::TdtpMemoShape() {
  FLines.OnChange = [this] { SetText(FLines.Text()); };
  FWordWrap = false;
  SetMultiLine(true);
  FScaleFontOnResize = false;
}

void TdtpMemoShape::LinesFrom(const std::u16string& text) {
  auto change = std::move(FLines.OnChange);
  FLines.OnChange = nullptr;
  FLines.SetText(text);
  FLines.OnChange = std::move(change);
}

void TdtpMemoShape::SetText(const std::u16string& v) {
  LinesFrom(v);
  TdtpTextShape::SetText(v);
}

void TdtpMemoShape::ReadShapeXml(TXmlNode node) {
  TdtpTextShape::ReadShapeXml(node);
  LinesFrom(FText);
}

}  // namespace orv

#include "engine/control/rulers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/strings.h"
#include "platform/ui/scaled_canvas.h"

namespace orv {

namespace {

// To the nearest whole number, halves up, on both sides of zero: the scale's pixels
// must be evenly spaced left of the zero point too.
int32_t RoundHalfUp(double x) {
  const double r = std::floor(x + 0.5);
  return static_cast<int32_t>(std::clamp(r, -1e9, 1e9));
}

bool Horizontal(TRulerDir d) { return d == rdTop || d == rdBottom; }

// On a screen of more device pixels than logical ones the scale is drawn on the device
// pixels: its layout's lengths grow by the ratio, and its font with them.
int32_t Scaled(int32_t v, double ratio) { return ratio == 1 ? v : DevicePixel(v, ratio); }

void ScaleFont(TFont& font, double ratio) {
  if (ratio != 1) font.SetHeight(-std::max(1, Scaled(font.EmPixels(), ratio)));
}

}  // namespace

TRulerScale RulerScaleFor(TRulerUnit units, double p) {
  TRulerScale s;
  // A resolution of 0 or less, or none at all, has no scale: the step search below
  // would never end for an infinite number of units per 40 pixels.
  if (!std::isfinite(p) || !(p > 0)) return s;
  double n = 1, d = 40 / p;
  while (d > 10) {
    d /= 10;
    n *= 10;
  }
  s.Valid = true;
  if (units == ruInch) {
    s.Step = 1;
    if (d < 0.12) { s.Divisions = 64; s.MajorEvery = 4; }
    else if (d < 0.21) { s.Divisions = 32; s.MajorEvery = 4; }
    else if (d < 0.49) { s.Divisions = 16; s.MajorEvery = 4; }
    else if (d < 0.7) { s.Divisions = 8; s.MajorEvery = 2; }
    else if (d < 1) { s.Divisions = 4; s.MajorEvery = 2; }
    else { s.Divisions = 2; s.MajorEvery = 1; }
    return s;
  }
  s.Divisions = 10;
  if (d < 1.2) { s.Step = n; s.MajorEvery = 5; }
  else if (d < 2.5) { s.Step = 2 * n; s.MajorEvery = 5; }
  else if (d < 6) { s.Step = 5 * n; s.MajorEvery = 2; }
  else { s.Step = 10 * n; s.MajorEvery = 5; }
  return s;
}

// ---- TdtpRsBaseRuler ------------------------------------------------------------------

TdtpRsBaseRuler::TdtpRsBaseRuler() {
  RecreateFonts();
  FFont.OnChange = [this](TFont&) { FontChanged(); };
}

TdtpRsBaseRuler::~TdtpRsBaseRuler() {
  const auto notifications = std::move(FFreeNotifications);
  for (const auto& n : notifications) n.second();
}

void TdtpRsBaseRuler::AddFreeNotification(const void* owner, std::function<void()> notify) {
  RemoveFreeNotification(owner);
  FFreeNotifications.emplace_back(owner, std::move(notify));
}

void TdtpRsBaseRuler::RemoveFreeNotification(const void* owner) {
  std::erase_if(FFreeNotifications, [owner](const auto& n) { return n.first == owner; });
}

void TdtpRsBaseRuler::SetFlat(bool v) {
  if (v == FFlat) return;
  FFlat = v;
  Invalidate();
}

void TdtpRsBaseRuler::SetScaleColor(TColor v) {
  if (v == FScaleColor) return;
  FScaleColor = v;
  Invalidate();
}

void TdtpRsBaseRuler::SetTickColor(TColor v) {
  if (v == FTickColor) return;
  FTickColor = v;
  Invalidate();
}

void TdtpRsBaseRuler::FontChanged() {
  RecreateFonts();
  Invalidate();
}

void TdtpRsBaseRuler::RecreateFonts() {
  // The em of the scale fonts is the control font's height taken as a cell height.
  auto make = [this](TFont& f, int32_t orientation) {
    f.Assign(FFont);
    f.SetHeight(-FFont.Height());
    f.SetOrientation(orientation);
  };
  make(FFont90, 900);
  make(FFont270, 2700);
  make(FFont0, 0);
  FFontsPending = false;
}

void TdtpRsBaseRuler::Paint(TCanvas& canvas, const TRect& /*clip*/) {
  if (FFontsPending) RecreateFonts();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
  canvas.Font().Assign(FFont0);
}

// ---- TdtpRsRuler ------------------------------------------------------------------------

TdtpRsRuler::TdtpRsRuler() { SetBounds(Left(), Top(), 200, 33); }

void TdtpRsRuler::SetDirection(TRulerDir v) {
  if (v == FDirection) return;
  if (Horizontal(v) != Horizontal(FDirection)) SetBounds(Left(), Top(), Height(), Width());
  FDirection = v;
  Invalidate();
}

void TdtpRsRuler::SetHairLine(bool v) {
  if (v == FHairLine) return;
  FHairLine = v;
  Invalidate();
}

void TdtpRsRuler::SetHairLineStyle(THairLineStyle v) {
  if (v == FHairLineStyle) return;
  FHairLineStyle = v;
  Invalidate();
}

void TdtpRsRuler::SetShowMinus(bool v) {
  if (v == FShowMinus) return;
  FShowMinus = v;
  Invalidate();
}

void TdtpRsRuler::SetOffset(double v) {
  if (v == FOffset) return;
  FOffset = v;
  Invalidate();
}

void TdtpRsRuler::SetScreenDpm(double v) {
  if (v == FScreenDpm) return;
  FScreenDpm = v;
  Invalidate();
}

void TdtpRsRuler::SetScale(double v) {
  if (v == FScale) return;
  FScale = v;
  Invalidate();
}

void TdtpRsRuler::SetUnits(TRulerUnit v) {
  if (v == FUnits) return;
  FUnits = v;
  Invalidate();
}

double TdtpRsRuler::PixelsPerUnit() const {
  double p;
  switch (FUnits) {
    case ruCenti: p = FScreenDpm * 10; break;
    case ruMilli: p = FScreenDpm; break;
    case ruInch: p = FScreenDpm * 25.4; break;
    default: p = 1;
  }
  return p * FScale;
}

int32_t TdtpRsRuler::PositionOf(double value) const { return RoundHalfUp(value * PixelsPerUnit() - FOffset) + 16; }

int32_t TdtpRsRuler::TextHeight(double ratio) const {
  TFont font;
  font.Assign(Font0());
  ScaleFont(font, ratio);
  return TextRenderer().Measure(font, u"0").cy;
}

TRect TdtpRsRuler::HairLineRect(int32_t pos, double ratio) const {
  const auto k = [ratio](int32_t v) { return Scaled(v, ratio); };
  const int32_t th = TextHeight(ratio), w = k(Width()), h = k(Height());
  // The line covers the pixel the position names, so that it lies under the pointer.
  const int32_t p = k(pos), q = k(pos + 1);
  const bool line = FHairLineStyle == hlsLine;
  switch (FDirection) {
    case rdTop: return line ? TRect{p, h - th - k(7), q, h - k(8)} : TRect{k(1), h - th - k(7), q, h - k(8)};
    case rdBottom: return line ? TRect{p, k(8), q, th + k(6)} : TRect{k(1), k(8), q, th + k(7)};
    case rdLeft: return line ? TRect{w - th - k(6), p, w - k(8), q} : TRect{w - th - k(6), k(1), w - k(8), q};
    case rdRight: return line ? TRect{k(8), p, th + k(6), q} : TRect{k(8), k(1), th + k(6), q};
  }
  return {};
}

void TdtpRsRuler::InvertShown() {
  if (FShownHairLine.IsEmpty()) return;
  TDirectPaint paint(*this);
  // A window that went over to another ratio let its marks go with its pixels.
  if (TCanvas* canvas = paint.Canvas(); canvas && canvas->PixelRatio() == FShownRatio)
    canvas->DeviceCanvas().InvertRect(FShownHairLine);
}

void TdtpRsRuler::SetHairLinePos(int32_t v) {
  if (v == FHairLinePos) return;
  InvertShown();  // off at the old place
  FShownHairLine = {};
  FHairLinePos = v;
  if (!FHairLine || v == -1 || !HandleAllocated()) return;
  // On at the new one, on the window's own pixels.
  TDirectPaint paint(*this);
  TCanvas* canvas = paint.Canvas();
  if (!canvas) return;
  const TRect r = HairLineRect(v, canvas->PixelRatio());
  if (r.IsEmpty()) return;
  FShownHairLine = r;
  FShownRatio = canvas->PixelRatio();
  canvas->DeviceCanvas().InvertRect(r);
}

void TdtpRsRuler::Paint(TCanvas& canvas, const TRect& clip) {
  TdtpRsBaseRuler::Paint(canvas, clip);
  // The repaint forgets the hair line; the line on the window goes with it.
  InvertShown();
  FShownHairLine = {};
  FHairLinePos = -1;
  if (!Flat()) canvas.DrawEdge(ClientRect(), true);
  // The band, the ticks and the digits on the screen's own pixels.
  const double ratio = canvas.PixelRatio();
  TCanvas& out = canvas.DeviceCanvas();
  const auto k = [ratio](int32_t v) { return Scaled(v, ratio); };
  const int32_t w = k(Width()), h = k(Height()), b = k(EdgeWidth());
  const auto useFont = [&](const TFont& font) {
    out.Font().Assign(font);
    ScaleFont(out.Font(), ratio);
  };
  useFont(Font0());
  const int32_t th = out.TextExtent(std::u16string(u"0")).cy;
  TRect band;
  switch (FDirection) {
    case rdTop: band = {b, h - th - k(7), w - b, h - k(8)}; break;
    case rdBottom: band = {b, k(8), w - b, th + k(7)}; break;
    case rdLeft: band = {w - th - k(6), b, w - k(8), h - b}; useFont(Font90()); break;
    case rdRight: band = {k(8), b, th + k(6), h - b}; useFont(Font270()); break;
  }
  if (!band.IsEmpty()) {
    out.Brush().SetColor(ScaleColor());
    out.FillRect(band);
  }
  out.Brush().SetStyle(bsClear);
  DrawScale(out, ratio);
  out.Brush().SetStyle(bsSolid);
}

void TdtpRsRuler::DrawScale(TCanvas& canvas, double ratio) {
  // The steps are chosen, and their places worked out, in logical pixels, then placed on
  // the device's: the same labels at every ratio.
  const double p = PixelsPerUnit();
  const TRulerScale scale = RulerScaleFor(FUnits, p);
  if (!scale.Valid) return;
  const auto k = [ratio](int32_t v) { return Scaled(v, ratio); };
  const auto place = [&](double a, double i) { return RoundHalfUp((a * i - FOffset) * ratio) + k(16); };
  const int32_t w = k(Width()), h = k(Height());
  const double length = Horizontal(FDirection) ? Width() : Height();
  // From the ruler's first pixel (value positions start 16 pixels in) to its end. A step
  // closer than a pixel has no place on a ruler: its marks would only cost.
  auto range = [&](double a, double& first, double& last) {
    if (!(a >= 1) || !std::isfinite(FOffset)) return false;
    first = std::floor((FOffset - 16) / a);
    last = std::ceil((length + FOffset) / a);
    return last - first < 1e6;
  };
  double a = p * scale.Step, first, last;
  if (range(a, first, last)) {
    canvas.Pen().SetColor(canvas.Font().Color());
    for (double i = first; i <= last; ++i) {
      double value = i * scale.Step;
      if (!FShowMinus) value = std::fabs(value);
      const std::u16string text = Utf8ToUtf16(std::to_string(static_cast<long long>(std::llround(value))));
      const TSize ext = canvas.TextExtent(text);
      const int32_t x = place(a, i);
      switch (FDirection) {
        case rdTop: canvas.MoveTo(x, k(1)); canvas.TextOut(x - ext.cx / 2, h - ext.cy - k(8), text); break;
        case rdBottom: canvas.MoveTo(x, k(1)); canvas.TextOut(x - ext.cx / 2, k(8), text); break;
        case rdLeft: canvas.MoveTo(k(1), x); canvas.TextOut(w - ext.cy - k(7), x + ext.cx / 2, text); break;
        case rdRight: canvas.MoveTo(k(1), x); canvas.TextOut(ext.cy + k(7), x - ext.cx / 2, text); break;
      }
    }
  }
  a /= scale.Divisions;
  if (!range(a, first, last)) return;
  canvas.Pen().SetColor(TickColor());
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetWidth(1);
  for (double i = first; i <= last; ++i) {
    const int32_t x = place(a, i);
    // The tick's pixels, the line's last one left out: 7 on a major tick, else 5.
    const int32_t n = k(std::fmod(i, double(scale.MajorEvery)) == 0 ? 7 : 5);
    switch (FDirection) {
      case rdTop: canvas.MoveTo(x, h - 1); canvas.LineTo(x, h - 1 - n); break;
      case rdBottom: canvas.MoveTo(x, 0); canvas.LineTo(x, n); break;
      case rdLeft: canvas.MoveTo(w - 1, x); canvas.LineTo(w - 1 - n, x); break;
      case rdRight: canvas.MoveTo(0, x); canvas.LineTo(n, x); break;
    }
  }
}

void TdtpRsRuler::Pass(const TRulerMessage& message) {
  if (OnRulerMessage) OnRulerMessage(this, message);
}

void TdtpRsRuler::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TdtpRsBaseRuler::MouseDown(button, shift, x, y);
  if (shift.Contains(ssLeft)) Pass({TRulerMessage::rmMouseDown, button, shift, x, y});
}

void TdtpRsRuler::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TdtpRsBaseRuler::MouseMove(shift, x, y);
  if (shift.Contains(ssLeft)) Pass({TRulerMessage::rmMouseMove, mbLeft, shift, x, y});
}

void TdtpRsRuler::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TdtpRsBaseRuler::MouseUp(button, shift, x, y);
  if (button == mbLeft || shift.Contains(ssLeft)) Pass({TRulerMessage::rmMouseUp, button, shift, x, y});
}

void TdtpRsRuler::CaptureLost() { Pass({TRulerMessage::rmCaptureLost, mbLeft, {}, 0, 0}); }

// ---- TdtpRsRulerCorner -----------------------------------------------------------------

TdtpRsRulerCorner::TdtpRsRulerCorner() {
  SetBounds(Left(), Top(), 24, 24);
  SetHint("");
}

void TdtpRsRulerCorner::SetPosition(TCornerPos v) {
  if (v == FPosition) return;
  FPosition = v;
  Invalidate();
}

void TdtpRsRulerCorner::SetUnits(TRulerUnit v) {
  if (v == FUnits) return;
  FUnits = v;
  static const char* const captions[] = {"cm", "mm", "in", "px", ""};
  static const char* const hints[] = {"centimeter", "millimeter", "inch", "pixel", ""};
  const int i = std::clamp(static_cast<int>(v), 0, 4);
  FCaption = captions[i];
  SetHint(hints[i]);
  Invalidate();
}

void TdtpRsRulerCorner::Paint(TCanvas& canvas, const TRect& clip) {
  TdtpRsBaseRuler::Paint(canvas, clip);
  if (!Flat()) canvas.DrawEdge(ClientRect(), true);
  // The strips and the caption on the screen's own pixels, as the rulers' scales.
  const double ratio = canvas.PixelRatio();
  TCanvas& out = canvas.DeviceCanvas();
  const auto k = [ratio](int32_t v) { return Scaled(v, ratio); };
  out.Font().Assign(Font0());
  ScaleFont(out.Font(), ratio);
  const std::u16string caption = Utf8ToUtf16(FCaption);
  const int32_t th = out.TextExtent(std::u16string(u"0")).cy;
  const int32_t band = th + k(6), b = k(EdgeWidth()), w = k(Width()), h = k(Height());
  const int32_t tw = out.TextExtent(caption).cx;
  TRect s1, s2;
  TPoint at;
  switch (FPosition) {
    case cpLeftTop:
      s1 = {w - band, h - band - k(1), w - b, h - k(8)};
      s2 = {w - band, h - band, w - k(8), h - b};
      at = {w - band + k(1) + (band - tw - k(2)) / 2, h - band - k(1)};
      break;
    case cpRightTop:
      s1 = {b, h - band - k(1), band, h - k(8)};
      s2 = {k(8), h - band, band, h - b};
      at = {(band - tw) / 2 + k(2), h - band};
      break;
    case cpLeftBottom:
      s1 = {w - band, k(8), w - b, band + k(1)};
      s2 = {w - band, b, w - k(8), band};
      at = {w - band + k(1) + (band - tw - k(2)) / 2, k(8)};
      break;
    case cpRightBottom:
      s1 = {b, k(8), band, band + k(1)};
      s2 = {k(8), b, band, band};
      at = {(band - tw) / 2 + k(2), k(8)};
      break;
  }
  out.Brush().SetColor(ScaleColor());
  if (!s1.IsEmpty()) out.FillRect(s1);
  if (!s2.IsEmpty()) out.FillRect(s2);
  out.Brush().SetStyle(bsClear);
  out.TextOut(at.X, at.Y, caption);
  out.Brush().SetStyle(bsSolid);
}

}  // namespace orv

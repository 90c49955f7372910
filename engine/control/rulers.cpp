#include "engine/control/rulers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/strings.h"

namespace orv {

namespace {

// To the nearest whole number, halves up, on both sides of zero: the scale's pixels
// must be evenly spaced left of the zero point too.
int32_t RoundHalfUp(double x) {
  const double r = std::floor(x + 0.5);
  return static_cast<int32_t>(std::clamp(r, -1e9, 1e9));
}

bool Horizontal(TRulerDir d) { return d == rdTop || d == rdBottom; }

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

int32_t TdtpRsRuler::TextHeight() const { return TextRenderer().Measure(Font0(), u"0").cy; }

TRect TdtpRsRuler::HairLineRect(int32_t p) const {
  const int32_t th = TextHeight(), w = Width(), h = Height();
  // The line covers the pixel the position names, so that it lies under the pointer.
  const bool line = FHairLineStyle == hlsLine;
  switch (FDirection) {
    case rdTop: return line ? TRect{p, h - th - 7, p + 1, h - 8} : TRect{1, h - th - 7, p + 1, h - 8};
    case rdBottom: return line ? TRect{p, 8, p + 1, th + 6} : TRect{1, 8, p + 1, th + 7};
    case rdLeft: return line ? TRect{w - th - 6, p, w - 8, p + 1} : TRect{w - th - 6, 1, w - 8, p + 1};
    case rdRight: return line ? TRect{8, p, th + 6, p + 1} : TRect{8, 1, th + 6, p + 1};
  }
  return {};
}

void TdtpRsRuler::InvertShown() {
  if (FShownHairLine.IsEmpty()) return;
  TDirectPaint paint(*this);
  if (paint.Canvas()) paint.Canvas()->InvertRect(FShownHairLine);
}

void TdtpRsRuler::SetHairLinePos(int32_t v) {
  if (v == FHairLinePos) return;
  InvertShown();  // off at the old place
  FShownHairLine = {};
  FHairLinePos = v;
  if (!FHairLine || v == -1 || !HandleAllocated()) return;
  const TRect r = HairLineRect(v);
  if (r.IsEmpty()) return;
  FShownHairLine = r;
  InvertShown();  // on at the new one
}

void TdtpRsRuler::Paint(TCanvas& canvas, const TRect& clip) {
  TdtpRsBaseRuler::Paint(canvas, clip);
  // The repaint forgets the hair line; the line on the window goes with it.
  InvertShown();
  FShownHairLine = {};
  FHairLinePos = -1;
  const int32_t w = Width(), h = Height();
  if (!Flat()) canvas.DrawEdge(ClientRect(), true);
  const int32_t b = EdgeWidth();
  canvas.Font().Assign(Font0());
  const int32_t th = canvas.TextExtent(std::u16string(u"0")).cy;
  TRect band;
  switch (FDirection) {
    case rdTop: band = {b, h - th - 7, w - b, h - 8}; break;
    case rdBottom: band = {b, 8, w - b, th + 7}; break;
    case rdLeft: band = {w - th - 6, b, w - 8, h - b}; canvas.Font().Assign(Font90()); break;
    case rdRight: band = {8, b, th + 6, h - b}; canvas.Font().Assign(Font270()); break;
  }
  if (!band.IsEmpty()) {
    canvas.Brush().SetColor(ScaleColor());
    canvas.FillRect(band);
  }
  canvas.Brush().SetStyle(bsClear);
  DrawScale(canvas);
  canvas.Brush().SetStyle(bsSolid);
}

void TdtpRsRuler::DrawScale(TCanvas& canvas) {
  const double p = PixelsPerUnit();
  const TRulerScale scale = RulerScaleFor(FUnits, p);
  if (!scale.Valid) return;
  const int32_t w = Width(), h = Height();
  const double length = Horizontal(FDirection) ? w : h;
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
      const int32_t x = RoundHalfUp(a * i - FOffset) + 16;
      switch (FDirection) {
        case rdTop: canvas.MoveTo(x, 1); canvas.TextOut(x - ext.cx / 2, h - ext.cy - 8, text); break;
        case rdBottom: canvas.MoveTo(x, 1); canvas.TextOut(x - ext.cx / 2, 8, text); break;
        case rdLeft: canvas.MoveTo(1, x); canvas.TextOut(w - ext.cy - 7, x + ext.cx / 2, text); break;
        case rdRight: canvas.MoveTo(1, x); canvas.TextOut(ext.cy + 7, x - ext.cx / 2, text); break;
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
    const int32_t x = RoundHalfUp(a * i - FOffset) + 16;
    const int32_t k = std::fmod(i, double(scale.MajorEvery)) == 0 ? 8 : 6;
    switch (FDirection) {
      case rdTop: canvas.MoveTo(x, h - 1); canvas.LineTo(x, h - k); break;
      case rdBottom: canvas.MoveTo(x, 0); canvas.LineTo(x, k - 1); break;
      case rdLeft: canvas.MoveTo(w - 1, x); canvas.LineTo(w - k, x); break;
      case rdRight: canvas.MoveTo(0, x); canvas.LineTo(k - 1, x); break;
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
  canvas.Font().Assign(Font0());
  if (!Flat()) canvas.DrawEdge(ClientRect(), true);
  const std::u16string caption = Utf8ToUtf16(FCaption);
  const int32_t th = canvas.TextExtent(std::u16string(u"0")).cy;
  const int32_t band = th + 6, b = EdgeWidth(), w = Width(), h = Height();
  const int32_t tw = canvas.TextExtent(caption).cx;
  TRect s1, s2;
  TPoint at;
  switch (FPosition) {
    case cpLeftTop:
      s1 = {w - band, h - band - 1, w - b, h - 8};
      s2 = {w - band, h - band, w - 8, h - b};
      at = {w - band + 1 + (band - tw - 2) / 2, h - band - 1};
      break;
    case cpRightTop:
      s1 = {b, h - band - 1, band, h - 8};
      s2 = {8, h - band, band, h - b};
      at = {(band - tw) / 2 + 2, h - band};
      break;
    case cpLeftBottom:
      s1 = {w - band, 8, w - b, band + 1};
      s2 = {w - band, b, w - 8, band};
      at = {w - band + 1 + (band - tw - 2) / 2, 8};
      break;
    case cpRightBottom:
      s1 = {b, 8, band, band + 1};
      s2 = {8, b, band, band};
      at = {(band - tw) / 2 + 2, 8};
      break;
  }
  canvas.Brush().SetColor(ScaleColor());
  if (!s1.IsEmpty()) canvas.FillRect(s1);
  if (!s2.IsEmpty()) canvas.FillRect(s2);
  canvas.Brush().SetStyle(bsClear);
  canvas.TextOut(at.X, at.Y, caption);
  canvas.Brush().SetStyle(bsSolid);
}

}  // namespace orv

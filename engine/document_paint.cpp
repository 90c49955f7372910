#include "engine/document.h"

#include <cmath>

namespace orv {

void TdtpDocument::InvalidateShape(TdtpShape*) { if (!IsPrinting()) Invalidate(); }
TFloatPoint TdtpDocument::DocToScreen(TFloatPoint p) const {
  return {(p.X - FWindowLeft) * FScreenDpm, (p.Y - FWindowTop) * FScreenDpm};
}

TFloatPoint TdtpDocument::ScreenToDoc(TFloatPoint p) const {
  return {p.X / FScreenDpm + FWindowLeft, p.Y / FScreenDpm + FWindowTop};
}

TRect TdtpDocument::DocRectToScreen(TFloatPoint topLeft, TFloatPoint size) const {
  const TFloatPoint a = DocToScreen(topLeft);
  const TFloatPoint b = DocToScreen({topLeft.X + size.X, topLeft.Y + size.Y});
  auto r = [](float v) { return static_cast<int32_t>(std::nearbyint(v)); };
  return {r(a.X), r(a.Y), r(b.X), r(b.Y)};
}
void TdtpDocument::Paint(TCanvas& canvas, const TRect& clip) { TControl::Paint(canvas, clip); }
void TdtpDocument::PaintBuffered(TCanvas&, const TRect&) {}
void TdtpDocument::PaintHandles(TCanvas&) {}
TDeviceContext TdtpDocument::ScreenDeviceContext() const { return {}; }

}  // namespace orv

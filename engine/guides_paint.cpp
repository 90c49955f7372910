#include <algorithm>
#include <cmath>

#include "engine/guides.h"
#include "engine/shape.h"
#include "platform/rtl/exception.h"
#include "platform/ui/canvas.h"

namespace orv {

namespace {

// Pixel coordinates past this are no place a guide can be seen; a damaged file must not
// make the pen walk billions of pixels or overflow the rounding.
constexpr float kMaxGuidePixel = 1 << 28;

bool Drawable(TFloatPoint p) {
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::fabs(p.X) < kMaxGuidePixel &&
         std::fabs(p.Y) < kMaxGuidePixel;
}

}  // namespace

void TdtpPageGuides::Paint(TCanvas& canvas) {
  for (int i = 0; i < Count(); ++i) DrawGuideAt(canvas, i);
}

void TdtpPageGuides::DrawGuide(TCanvas& canvas, TFloatPoint startPoint, TFloatPoint endPoint) {
  if (!FPage) throw EInvalidOperation("Page must be assigned");
  TPen& pen = canvas.Pen();
  pen.SetColor(FPenColor);
  pen.SetStyle(psSolid);
  pen.SetWidth(1);
  pen.SetMode(pmXor);
  if (!Drawable(FPage->TransformPoint(startPoint)) || !Drawable(FPage->TransformPoint(endPoint))) return;
  TPoint a = FPage->MapToPaint(startPoint);
  TPoint b = FPage->MapToPaint(endPoint);
  // A straight guide is shortened to just past the clip: the same pixels are drawn, as
  // the line leaves out its end point, but a deep zoom does not walk the whole page.
  const TRect& clip = canvas.ClipRect();
  if (a.X == b.X) {
    a.Y = std::clamp(a.Y, clip.Top - 1, clip.Bottom);
    b.Y = std::clamp(b.Y, clip.Top - 1, clip.Bottom);
  } else if (a.Y == b.Y) {
    a.X = std::clamp(a.X, clip.Left - 1, clip.Right);
    b.X = std::clamp(b.X, clip.Left - 1, clip.Right);
  }
  canvas.MoveTo(a.X, a.Y);
  canvas.LineTo(b.X, b.Y);
}

void TdtpPageGuides::DrawGuideAt(TCanvas& canvas, int index) {
  const TdtpGuide* g = Items(index);
  if (g) DrawGuide(canvas, g->StartPoint, g->EndPoint);
}

}  // namespace orv

#include <algorithm>
#include <cmath>

#include "engine/guides.h"
#include "engine/raster/transform.h"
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

void TdtpPageGuides::Paint(TCanvas& canvas, const TdtpTransform& map) {
  for (int i = 0; i < Count(); ++i) DrawGuideAt(canvas, map, i);
}

bool TdtpPageGuides::PixelSegment(TFloatPoint fa, TFloatPoint fb, const TRect& clip, TPoint& a, TPoint& b) {
  if (!Drawable(fa) || !Drawable(fb)) return false;
  a = {RoundPixel(fa.X), RoundPixel(fa.Y)};
  b = {RoundPixel(fb.X), RoundPixel(fb.Y)};
  ClampToClip(clip, a, b);
  return true;
}

void TdtpPageGuides::ClampToClip(const TRect& clip, TPoint& a, TPoint& b) {
  // A straight guide is shortened to just past the clip: the same pixels are drawn, as
  // the line leaves out its end point, but a deep zoom does not walk the whole page.
  if (a.X == b.X) {
    a.Y = std::clamp(a.Y, clip.Top - 1, clip.Bottom);
    b.Y = std::clamp(b.Y, clip.Top - 1, clip.Bottom);
  } else if (a.Y == b.Y) {
    a.X = std::clamp(a.X, clip.Left - 1, clip.Right);
    b.X = std::clamp(b.X, clip.Left - 1, clip.Right);
  }
}

void TdtpPageGuides::DrawSegment(TCanvas& canvas, TPoint a, TPoint b) const {
  TPen& pen = canvas.Pen();
  pen.SetColor(FPenColor);
  pen.SetStyle(psSolid);
  pen.SetWidth(1);
  pen.SetMode(pmXor);
  canvas.MoveTo(a.X, a.Y);
  canvas.LineTo(b.X, b.Y);
}

void TdtpPageGuides::DrawGuide(TCanvas& canvas, const TdtpTransform& map, TFloatPoint startPoint,
                               TFloatPoint endPoint) {
  if (!FPage) throw EInvalidOperation("Page must be assigned");
  TFloatPoint fa, fb;
  map.Transform(startPoint, fa);
  map.Transform(endPoint, fb);
  if (!Drawable(fa) || !Drawable(fb)) return;
  auto round = [&map](TFloatPoint p) {
    double x, y;
    map.Transform(p.X, p.Y, x, y);
    return TPoint{RoundPixel(x), RoundPixel(y)};
  };
  TPoint a = round(startPoint), b = round(endPoint);
  ClampToClip(canvas.ClipRect(), a, b);
  DrawSegment(canvas, a, b);
}

void TdtpPageGuides::DrawGuideAt(TCanvas& canvas, const TdtpTransform& map, int index) {
  const TdtpGuide* g = Items(index);
  if (g) DrawGuide(canvas, map, g->StartPoint, g->EndPoint);
}

}  // namespace orv

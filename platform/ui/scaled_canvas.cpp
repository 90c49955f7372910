/*
 * Draws logical shapes by handing them to the device canvas with their edges scaled. Calls that
 * draw with this canvas's pen, brush or font first copy those over through Prepare, replacing what
 * the device canvas held. Areas are converted by their edges but lines by the middle of each
 * logical pixel, which is why a filled and outlined polygon takes two passes.
 */
#include "platform/ui/scaled_canvas.h"

#include <algorithm>
#include <cmath>

namespace orv {

// Clamped before rounding so that the cast cannot overflow; halves go away from zero: at 1.5, 3
// becomes 5 and -3 becomes -5.
int32_t DevicePixel(int32_t v, double ratio) {
  return static_cast<int32_t>(std::lround(std::clamp(v * ratio, double(INT32_MIN), double(INT32_MAX))));
}

TRect DeviceRectOf(const TRect& r, double ratio) {
  return {DevicePixel(r.Left, ratio), DevicePixel(r.Top, ratio), DevicePixel(r.Right, ratio), DevicePixel(r.Bottom, ratio)};
}

// Rounds outward so that no device pixel is left out: at 1.5, device 2 to 5 becomes logical 1 to
// 4.
TRect LogicalRectOf(const TRect& r, double ratio) {
  auto down = [ratio](int32_t v) { return static_cast<int32_t>(std::floor(v / ratio)); };
  auto up = [ratio](int32_t v) { return static_cast<int32_t>(std::ceil(v / ratio)); };
  return {down(r.Left), down(r.Top), up(r.Right), up(r.Bottom)};
}

TScaledCanvas::TScaledCanvas(TCanvas& device, double ratio, const TRect& clip) : FDevice(device), FRatio(ratio) {
  SetClipRect(clip);
}

// At ratio 2, x = 3 has device edges 6 and 8 and gives 7. The sum is taken in 64 bits because two
// large edges can exceed 32.
TPoint TScaledCanvas::LinePoint(TPoint p) const {
  // Halfway into the logical pixel, so that a wide pen, which the device canvas centres
  // on its point, covers the device pixels of the logical ones.
  return {static_cast<int32_t>((int64_t(Device(p.X)) + Device(p.X + 1)) / 2),
          static_cast<int32_t>((int64_t(Device(p.Y)) + Device(p.Y + 1)) / 2)};
}

TRect TScaledCanvas::SurfaceRect() const { return LogicalRectOf(FDevice.SurfaceRect(), FRatio); }

void TScaledCanvas::SetClipRect(const TRect& r) {
  TCanvas::SetClipRect(r);
  FDevice.SetClipRect(ToDevice(ClipRect()));
}

void TScaledCanvas::Prepare() {
  FDevice.Pen() = Pen();
  if (Pen().StoredWidth() > 1) FDevice.Pen().SetWidth(Device(Pen().StoredWidth()));
  else FDevice.Pen().SetWidth(1);
  FDevice.Brush() = Brush();
  FDevice.Font().Assign(Font());
  // Negative, since a positive height would be taken as the cell rather than the em; at least 1 in
  // size, so that a small font does not scale to zero.
  FDevice.Font().SetHeight(-std::max(1, Device(Font().EmPixels())));
}

void TScaledCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  Prepare();
  std::vector<TPoint> device(points.size());
  std::transform(points.begin(), points.end(), device.begin(), [this](TPoint p) { return LinePoint(p); });
  FDevice.Polyline(device);
  SetPenPos(points.back());
}

void TScaledCanvas::Rectangle(const TRect& r) {
  Prepare();
  FDevice.Rectangle(ToDevice(r));
}

void TScaledCanvas::Ellipse(const TRect& r) {
  Prepare();
  FDevice.Ellipse(ToDevice(r));
}

void TScaledCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  Prepare();
  if (Brush().Style() != bsClear && points.size() >= 3) {
    // The inside at the device's pixel centres; the outline as the lines are drawn.
    std::vector<TPoint> device(points.size());
    std::transform(points.begin(), points.end(), device.begin(), [this](TPoint p) { return TPoint{Device(p.X), Device(p.Y)}; });
    // Only the device pen is cleared; Polyline below runs Prepare again, which brings the real one
    // back.
    FDevice.Pen().SetStyle(psClear);
    FDevice.Polygon(device);
  }
  if (Pen().Style() == psClear) return;
  std::vector<TPoint> ring(points);
  ring.push_back(points[0]);
  Polyline(ring);
}

void TScaledCanvas::FillRect(const TRect& r) {
  Prepare();
  FDevice.FillRect(ToDevice(r));
}

void TScaledCanvas::FrameRect(const TRect& r) {
  Prepare();
  FDevice.FrameRect(ToDevice(r));
}

void TScaledCanvas::InvertRect(const TRect& r) { FDevice.InvertRect(ToDevice(r)); }

void TScaledCanvas::DrawEdge(const TRect& r, bool raised) { FDevice.DrawEdge(ToDevice(r), raised); }

// The far edges are scaled from logical positions, not from the bitmap's size, so neighbours meet:
// 10 wide at x = 1 and ratio 1.5 covers 2 to 17.
void TScaledCanvas::Draw(int32_t x, int32_t y, const TBitmap32& source) {
  FDevice.StretchDraw(ToDevice({x, y, x + source.Width(), y + source.Height()}), source);
}

void TScaledCanvas::StretchDraw(const TRect& dest, const TBitmap32& source) { FDevice.StretchDraw(ToDevice(dest), source); }

void TScaledCanvas::StretchCopy(const TRect& dest, const TBitmap32& source) { FDevice.StretchCopy(ToDevice(dest), source); }

void TScaledCanvas::TextOut(int32_t x, int32_t y, const std::u16string& text) {
  Prepare();
  FDevice.TextOut(Device(x), Device(y), text);
  // The base, which has no bitmap to draw on, moves the pen past the text as measured
  // in logical pixels.
  TCanvas::TextOut(x, y, text);
}

}  // namespace orv

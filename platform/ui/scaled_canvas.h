// A canvas addressed in logical pixels over a surface of more device pixels each, as a
// window on a high-density screen paints its controls: a control that knows nothing of
// the screen draws through it as it always has, and one that does (the document, the
// rulers) asks for the device canvas beneath and draws there at the screen's density.
//
// Geometry scales with the ratio, each logical edge x at device round(x * ratio): a
// rectangle, a fill, an inversion cover the device pixels of their logical area, texts
// are written at the font's size times the ratio, bitmaps are stretched (nearest pixel
// for Draw and StretchDraw, smooth for StretchCopy). Pens of one pixel stay one device
// pixel wide (hair lines, dots and dashes at the screen's own fineness); wider pens grow
// with the ratio. Text is measured in logical pixels, as before. The canvas has no
// bitmap of its own: Bitmap() is nullptr, Pixel and SetPixel do nothing.
#pragma once

#include "platform/ui/canvas.h"

namespace orv {

// The device pixel of a logical edge at a ratio, round(v * ratio); the device rectangle
// of a logical one, edge by edge (so that neighbours meet at any ratio); and the logical
// rectangle that covers a device one.
int32_t DevicePixel(int32_t v, double ratio);
TRect DeviceRectOf(const TRect& logical, double ratio);
TRect LogicalRectOf(const TRect& device, double ratio);

class TScaledCanvas : public TCanvas {
public:
  // device: the canvas over the device pixels (not owned); clip: the logical area drawn,
  // whose device pixels become the device canvas's clip.
  TScaledCanvas(TCanvas& device, double ratio, const TRect& clip);

  double PixelRatio() const override { return FRatio; }
  TCanvas& DeviceCanvas() override { return FDevice; }

  TRect SurfaceRect() const override;
  void SetClipRect(const TRect& r) override;

  void Polyline(const std::vector<TPoint>& points) override;
  void Rectangle(const TRect& r) override;
  void Ellipse(const TRect& r) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void InvertRect(const TRect& r) override;
  void DrawEdge(const TRect& r, bool raised) override;
  void Draw(int32_t x, int32_t y, const TBitmap32& source) override;
  void StretchDraw(const TRect& dest, const TBitmap32& source) override;
  void StretchCopy(const TRect& dest, const TBitmap32& source) override;
  void TextOut(int32_t x, int32_t y, const std::u16string& text) override;
  using TCanvas::Rectangle;
  using TCanvas::TextOut;

private:
  int32_t Device(int32_t v) const { return DevicePixel(v, FRatio); }
  TRect ToDevice(const TRect& r) const { return DeviceRectOf(r, FRatio); }
  // A line's point: the device pixel in the middle of its logical pixel.
  TPoint LinePoint(TPoint p) const;
  // The device canvas takes this one's pen (its width scaled), brush and font (its size
  // scaled) before each primitive.
  void Prepare();

  TCanvas& FDevice;
  double FRatio;
};

}  // namespace orv

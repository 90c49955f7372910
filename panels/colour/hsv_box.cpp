/*
 * Keeps one colour both as hue, saturation and value and as red, green and blue, and draws it as a
 * square, a bar and two markers. Setters and mouse picks share one path: DrawMarkers inverts the
 * old markers away, the fields change, ColorFromHSV renews the RGB fields, and DrawMarkers puts
 * the markers back. This works only if the first call comes before a change to the fields that
 * place the markers. DrawAll starts from a blank picture and so needs a single DrawMarkers.
 */
#include "panels/colour/hsv_box.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

int Round(double x) { return static_cast<int>(std::nearbyint(x)); }

QRgb Rgb(int hue, int sat, int val) {
  uint8_t r, g, b;
  THSVBoxEx::HSVToRGB(hue, sat, val, r, g, b);
  return qRgb(r, g, b);
}

}  // namespace

THSVBoxEx::THSVBoxEx(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A hidden widget gets its resize event only when shown, so the picture is made here too and
  // Buffer() is usable at once.
  resize(105, 105);
  FBuffer = QImage(105, 105, QImage::Format_RGB32);
  DrawAll();
}

// Works in integers by sectors of 60 degrees; 5940 is 99 * 60, full saturation times a sector's
// width. Hue 30 with saturation and value 99 gives f = 30, p = 0 and t = 99 - 294030 / 5940 = 50,
// hence 255, 129, 0. A hue of -30 becomes 330, while 800 becomes 440 and is then clamped to 359.
void THSVBoxEx::HSVToRGB(int hue, int sat, int val, uint8_t& r, uint8_t& g, uint8_t& b) {
  if (hue < 0) hue += 360;
  if (hue > 359) hue -= 360;
  hue = std::clamp(hue, 0, 359);  // beyond one turn
  sat = std::clamp(sat, 0, 99);
  val = std::clamp(val, 0, 99);
  int rr, gg, bb;
  if (sat == 0) {
    rr = gg = bb = val;
  } else {
    const int sector = hue / 60, f = hue % 60;
    const int p = val - sat * val / 99;
    const int q = val - sat * val * f / 5940;
    const int t = val - sat * val * (60 - f) / 5940;
    switch (sector) {
      case 0: rr = val, gg = t, bb = p; break;
      case 1: rr = q, gg = val, bb = p; break;
      case 2: rr = p, gg = val, bb = t; break;
      case 3: rr = p, gg = q, bb = val; break;
      case 4: rr = t, gg = p, bb = val; break;
      default: rr = val, gg = p, bb = q; break;
    }
  }
  auto byte = [](int x) { return static_cast<uint8_t>(std::clamp(Round(x / 99.0 * 255), 0, 255)); };
  r = byte(rr), g = byte(gg), b = byte(bb);
}

// The channels are first scaled to 0..99, so several RGB colours can share one HSV triple. For
// 255, 128, 0 they are 99, 50 and 0: value 99, saturation 99 and hue 50 * 60 / 99 = 30.
void THSVBoxEx::RGBToHSV(uint8_t r, uint8_t g, uint8_t b, int& hue, int& sat, int& val) {
  const int R = Round(r / 255.0 * 99), G = Round(g / 255.0 * 99), B = Round(b / 255.0 * 99);
  const int v = std::max({R, G, B}), m = std::min({R, G, B});
  val = v;
  sat = v == 0 ? 0 : (v - m) * 99 / v;
  // Greys get hue 0; leaving here also keeps d above zero in the divisions below.
  if (sat == 0) {
    hue = 0;
    return;
  }
  const int d = v - m;
  if (R == v) hue = (G - B) * 60 / d;
  else if (G == v) hue = (B - R) * 60 / d + 120;
  else hue = (R - G) * 60 / d + 240;
  // Red at the maximum with more blue than green gives a negative hue: 99, 0, 99 yields -60, hence
  // 300.
  if (hue < 0) hue += 360;
}

void THSVBoxEx::ColorFromHSV() {
  HSVToRGB(FHue, FSat, FVal, FRed, FGreen, FBlue);
  FColor = static_cast<TColor>(FRed | (FGreen << 8) | (FBlue << 16));
}

// The old markers must go before FHue changes, since DrawMarkers works out their place from it.
// The bar looks the same for every hue and is not repainted.
void THSVBoxEx::SetHue(int hue) {
  DrawMarkers();
  FHue = std::clamp(hue, 0, 359);
  ColorFromHSV();
  DrawSVSquare();
  DrawMarkers();
  update();
}

void THSVBoxEx::SetSat(int sat) {
  DrawMarkers();
  FSat = std::clamp(sat, 0, 99);
  ColorFromHSV();
  DrawMarkers();
  update();
}

void THSVBoxEx::SetVal(int val) {
  DrawMarkers();
  FVal = std::clamp(val, 0, 99);
  ColorFromHSV();
  DrawMarkers();
  update();
}

void THSVBoxEx::SetBackground(TColor color) {
  FBackground = color;
  DrawAll();
  update();
}

void THSVBoxEx::SetHueBarWidth(int width) {
  if (width < 0) return;
  FHueBarWidth = width;
  DrawAll();
  update();
}

void THSVBoxEx::SetBarsDistance(int distance) {
  if (distance < 0) return;
  FBarsDistance = distance;
  DrawAll();
  update();
}

void THSVBoxEx::SelectColor(TColor color) {
  DrawMarkers();
  const uint32_t rgb = ColorToRGB(color);
  // The given channels are kept exactly, not rebuilt from the rounded HSV fields as ColorFromHSV
  // would do.
  FRed = rgb & 0xFF, FGreen = (rgb >> 8) & 0xFF, FBlue = (rgb >> 16) & 0xFF;
  RGBToHSV(FRed, FGreen, FBlue, FHue, FSat, FVal);
  FColor = color;
  DrawSVSquare();
  DrawMarkers();
  update();
}

void THSVBoxEx::DrawAll() {
  FBuffer.fill(QColor::fromRgb(ColorToRGB(FBackground) & 0xFF, (ColorToRGB(FBackground) >> 8) & 0xFF,
                               (ColorToRGB(FBackground) >> 16) & 0xFF));
  DrawHueBar();
  DrawSVSquare();
  DrawMarkers();
}

// Rows count from the bottom: the bar's hue and the square's value grow upwards.
void THSVBoxEx::DrawHueBar() {
  const int w = FBuffer.width(), h = FBuffer.height(), sw = SquareWidth();
  if (sw <= 0 || h == 0) return;
  const uint32_t bg = ColorToRGB(FBackground);
  const QRgb gap = qRgb(bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF);
  const int barLeft = std::min(sw + FBarsDistance, w);
  for (int r = 0; r < h; ++r) {
    auto* line = reinterpret_cast<QRgb*>(FBuffer.scanLine(h - 1 - r));
    std::fill(line + sw, line + barLeft, gap);
    std::fill(line + barLeft, line + w, Rgb(r * 360 / h, 99, 99));
  }
}

void THSVBoxEx::DrawSVSquare() {
  const int h = FBuffer.height(), sw = std::min(SquareWidth(), FBuffer.width());
  if (sw < 1 || h == 0) return;
  // Steps of 100 rather than 99 let truncation reach 99 at the far edge: with 105 rows the top one
  // has 104 * 0.952 = 99.
  const float satStep = 100.0f / static_cast<float>(sw), valStep = 100.0f / static_cast<float>(h);
  for (int r = 0; r < h; ++r) {
    auto* line = reinterpret_cast<QRgb*>(FBuffer.scanLine(h - 1 - r));
    const int val = static_cast<int>(static_cast<float>(r) * valStep);
    for (int c = 0; c < sw; ++c) line[c] = Rgb(FHue, static_cast<int>(static_cast<float>(c) * satStep), val);
  }
}

void THSVBoxEx::DrawMarkers() {
  const int w = FBuffer.width(), h = FBuffer.height(), sw = SquareWidth();
  if (sw < 2 || h <= 1) return;
  QPainter p(&FBuffer);
  p.setCompositionMode(QPainter::RasterOp_NotDestination);
  // Each outline pixel once: a corner inverted twice would vanish.
  auto outline = [&p](int left, int top, int right, int bottom) {  // right and bottom exclusive
    if (right - left < 1 || bottom - top < 1) return;
    p.fillRect(QRect(left, top, right - left, 1), Qt::black);
    if (bottom - top > 1) p.fillRect(QRect(left, bottom - 1, right - left, 1), Qt::black);
    if (bottom - top > 2) {
      p.fillRect(QRect(left, top + 1, 1, bottom - top - 2), Qt::black);
      if (right - left > 1) p.fillRect(QRect(right - 1, top + 1, 1, bottom - top - 2), Qt::black);
    }
  };
  p.setClipRect(QRect(0, 0, w, h));
  // With 105 rows, hue 359 falls on row 0 and hue 0 on row 104, matching PickAt.
  const int hueY = Round((h - 1) * ((359 - FHue) / 360.0));
  outline(sw + FBarsDistance, hueY - 2, w, hueY + 2);
  const int x = Round(FSat / 99.0 * (sw - 1));
  const int y = h - 1 - Round((h - 1) * FVal / 99.0);
  outline(x - 3, y - 3, x + 3, y + 3);
}

void THSVBoxEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, FBuffer);
}

void THSVBoxEx::resizeEvent(QResizeEvent*) {
  FBuffer = QImage(std::max(width(), 0), std::max(height(), 0), QImage::Format_RGB32);
  DrawAll();
  update();
}

void THSVBoxEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !CanPick()) return;
  const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
  const int sw = SquareWidth();
  if (x < sw) FDragMode = 1;
  else if (x < sw + FBarsDistance) FDragMode = 0;
  else FDragMode = 2;
  if (FDragMode != 0) PickAt(std::max(x, 0), std::clamp(y, 0, FBuffer.height() - 1));
}

void THSVBoxEx::mouseMoveEvent(QMouseEvent* event) {
  if (FDragMode == 0 || !(event->buttons() & Qt::LeftButton) || !CanPick()) return;
  const int sw = SquareWidth(), last = FBuffer.width() - 1;
  int x = std::max(event->position().toPoint().x(), 0);
  const int y = std::clamp(event->position().toPoint().y(), 0, FBuffer.height() - 1);
  // A drag that leaves its part sticks to that part's nearest edge. With a bar of no width the
  // bar's left would lie past last, so the min keeps the clamp's bounds in order.
  if (FDragMode == 1) x = std::min(x, sw - 1);
  else x = std::clamp(x, std::min(sw + FBarsDistance, last), last);
  PickAt(x, y);
}

void THSVBoxEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FDragMode = 0;
}

void THSVBoxEx::PickAt(int x, int y) {
  if (!CanPick()) return;
  const int sw = SquareWidth(), h = FBuffer.height();
  DrawMarkers();
  // CanPick has made both divisors at least 1. In a square 80 columns wide, x = 40 gives 40 / 79 *
  // 99 = 50.
  if (FDragMode == 1) {
    FSat = std::clamp(Round(static_cast<double>(x) / (sw - 1) * 99), 0, 99);
    FVal = std::clamp(99 - Round(static_cast<double>(y) / (h - 1) * 99), 0, 99);
  } else {
    FHue = std::clamp(359 - Round(static_cast<double>(y) / (h - 1) * 359), 0, 359);
    DrawSVSquare();
  }
  ColorFromHSV();
  // The markers are back before the handlers run, so that one which selects a colour
  // finds them where they are.
  DrawMarkers();
  update();
  emit OnChange();
}

}  // namespace orv

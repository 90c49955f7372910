#include "platform/ui/cursor_shapes.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace orv {

namespace {

constexpr int32_t kSize = 32;

// Strokes on a grid of 32 x 32 cells; Finish gives every stroke its white edge.
class TSketch {
public:
  TSketch() : FInk(kSize * kSize, 0) {}

  void Dot(int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) FInk[y * kSize + x] = 1;
  }
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
      Dot(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const int32_t e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }
  void Frame(int32_t l, int32_t t, int32_t r, int32_t b) {
    Line(l, t, r, t);
    Line(r, t, r, b);
    Line(r, b, l, b);
    Line(l, b, l, t);
  }
  // The outline of an ellipse inside (l, t)..(r, b), inclusive.
  void Oval(int32_t l, int32_t t, int32_t r, int32_t b) { Arc((l + r) / 2.0, (t + b) / 2.0, (r - l) / 2.0, (b - t) / 2.0, 0, 360); }
  // Degrees counter-clockwise from the right, as on a screen with y downward.
  void Arc(double cx, double cy, double ax, double ay, double from, double to) {
    for (double a = from; a <= to; a += 2) {
      const double r = a * M_PI / 180;
      Dot(static_cast<int32_t>(std::lround(cx + ax * std::cos(r))), static_cast<int32_t>(std::lround(cy - ay * std::sin(r))));
    }
  }
  // A filled arrow head with its tip at (x, y) pointing along (dx, dy), one of the
  // four axis directions, n pixels long.
  void Head(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = -i; j <= i; ++j) Dot(x - dx * i + dy * j, y - dy * i + dx * j);
  }
  // The standard pointer with its tip at (0, 0).
  void Pointer() {
    for (int32_t y = 0; y <= 15; ++y)
      for (int32_t x = 0; x <= y * 7 / 10; ++x) Dot(x, y);
    Line(4, 12, 7, 18);
    Line(5, 12, 8, 18);
  }
  void Cross() {
    Line(15, 4, 15, 12);
    Line(15, 18, 15, 26);
    Line(4, 15, 12, 15);
    Line(18, 15, 26, 15);
  }

  void Finish(TBitmap32& picture) const {
    picture.SetSize(kSize, kSize);
    picture.Clear(0);
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x) {
        if (FInk[y * kSize + x]) {
          picture.SetPixel(x, y, clBlack32);
          continue;
        }
        bool edge = false;
        for (int32_t j = -1; j <= 1 && !edge; ++j)
          for (int32_t i = -1; i <= 1 && !edge; ++i) {
            const int32_t u = x + i, v = y + j;
            edge = u >= 0 && v >= 0 && u < kSize && v < kSize && FInk[v * kSize + u];
          }
        if (edge) picture.SetPixel(x, y, clWhite32);
      }
  }

private:
  std::vector<uint8_t> FInk;
};

}  // namespace

bool DrawDocumentCursor(TCursor c, TBitmap32& picture, TCursorPicture& info) {
  if (!DocumentCursorName(c)) return false;
  TSketch s;
  info.HotSpot = {15, 15};
  switch (c) {
    case crDtpRotation:  // an open circle with an arrow head at its end
      s.Arc(15, 15, 9, 9, 40, 320);
      s.Arc(15, 15, 8, 8, 40, 320);
      s.Head(22, 8, 0, -1, 5);
      break;
    case crDtpSizeCopy:  // the pointer with a plus beside it
      s.Pointer();
      s.Frame(16, 16, 26, 26);
      s.Line(18, 21, 24, 21);
      s.Line(21, 18, 21, 24);
      info.HotSpot = {0, 0};
      break;
    case crDtpCrossLine:
      s.Cross();
      s.Line(19, 29, 29, 19);
      break;
    case crDtpCrossArrow:
      s.Cross();
      s.Line(19, 29, 29, 19);
      s.Line(29, 19, 25, 19);
      s.Line(29, 19, 29, 23);
      break;
    case crDtpCrossRectangle:
      s.Cross();
      s.Frame(19, 21, 29, 28);
      break;
    case crDtpCrossEllipse:
      s.Cross();
      s.Oval(19, 20, 29, 28);
      break;
    case crDtpCrossText:
      s.Cross();
      s.Line(19, 19, 28, 19);
      s.Line(23, 19, 23, 29);
      s.Line(24, 19, 24, 29);
      break;
    case crDtpCrossImage:
      s.Cross();
      s.Frame(18, 19, 30, 29);
      s.Line(19, 28, 23, 23);
      s.Line(23, 23, 26, 26);
      s.Line(26, 26, 27, 25);
      s.Line(27, 25, 29, 28);
      s.Dot(26, 21);
      break;
    case crDtpHorizGuide:  // a guide line with arrows up and down
      s.Line(4, 14, 26, 14);
      s.Line(4, 16, 26, 16);
      s.Line(15, 6, 15, 11);
      s.Line(15, 19, 15, 24);
      s.Head(15, 4, 0, -1, 4);
      s.Head(15, 26, 0, 1, 4);
      break;
    case crDtpVertGuide:  // a guide line with arrows left and right
      s.Line(14, 4, 14, 26);
      s.Line(16, 4, 16, 26);
      s.Line(6, 15, 11, 15);
      s.Line(19, 15, 24, 15);
      s.Head(4, 15, -1, 0, 4);
      s.Head(26, 15, 1, 0, 4);
      break;
    default:  // the plain cross
      s.Cross();
      break;
  }
  s.Finish(picture);
  return true;
}

}  // namespace orv

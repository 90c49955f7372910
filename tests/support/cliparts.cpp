/*
 * Draws four pictures, each through a pair of functions that issue much the same calls to an EMF
 * writer and to a WMF writer and return the finished bytes; Cliparts lists the pairs with their
 * sizes. Calls follow painting order, so later figures cover earlier ones, and a pen, brush or
 * font is selected before the figure that uses it. The EMF functions choose their object numbers
 * themselves, while the WMF functions keep the numbers the writer hands back. Where the WMF side
 * has no curves, clip paths or stock objects to use, it draws with polygons, rectangles and
 * objects it creates.
 */
#include "tests/support/cliparts.h"

#include <cmath>

#include "tests/support/metafile_writer.h"

namespace orv::test {

namespace {

// Every clipart is drawn in tenths of a millimetre: the EMF's reference device has
// ten pixels a millimetre, the WMF's placeable box 254 units an inch.
constexpr int32_t kUnitsPerMm = 10;
constexpr uint16_t kWmfUnitsPerInch = 254;

// Bounds are inclusive device units, hence the - 1, while the frame is in hundredths of a
// millimetre: 300 units become 3000, or 30 mm. The reference device of 2000 pixels over 200 mm
// must keep matching kUnitsPerMm, or the picture changes its physical size.
TEmfWriter NewEmf(int32_t wUnits, int32_t hUnits) {
  TEmfHeaderInfo h;
  h.Bounds = {0, 0, wUnits - 1, hUnits - 1};
  h.Frame = {0, 0, wUnits * 10, hUnits * 10};  // 0.01 mm
  h.DevicePixels = {2000 * kUnitsPerMm / 10, 2000 * kUnitsPerMm / 10};
  h.DeviceMillimetres = {200, 200};
  h.DeviceMicrometres = {200000, 200000};
  return TEmfWriter(h);
}

// The window covers exactly the placeable box, so one logical unit is a tenth of a millimetre, as
// in the EMF. The extents are narrowed to 16 bits, so the sizes must stay below 32768.
TWmfWriter NewWmf(int32_t wUnits, int32_t hUnits) {
  TWmfWriter w({0, 0, wUnits, hUnits}, kWmfUnitsPerInch);
  w.SetMapMode(uint16_t(mf::MM_ANISOTROPIC));
  w.SetWindowOrg(0, 0);
  w.SetWindowExt(int16_t(wUnits), int16_t(hUnits));
  return w;
}

// Rotates the offset (x, y) about the centre and rounds it to whole units; with y running down, a
// positive angle turns clockwise. The petal tip (125, 0) at 0.2 rad about (150, 140) lands on
// (273, 165).
TPoint Turned(TPoint centre, double angle, double x, double y) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {centre.X + int32_t(std::lround(x * c - y * s)), centre.Y + int32_t(std::lround(x * s + y * c))};
}

// ---- the flower: six Bézier petals, cross-hatched over a pale ground --------------------

constexpr TPoint kFlowerCentre{150, 140};

// One petal: the centre, three cubic segments out to the tip and back.
std::vector<TPoint> Petal(double angle) {
  // Seven points make two cubics that share the tip at (125, 0): points 0 to 3 lead out and points
  // 3 to 6 come back, mirrored about the petal's axis.
  const double pts[][2] = {{0, 0}, {30, -50}, {100, -45}, {125, 0}, {100, 45}, {30, 50}, {0, 0}};
  std::vector<TPoint> out;
  for (const auto& p : pts) out.push_back(Turned(kFlowerCentre, angle, p[0], p[1]));
  return out;
}

// The petal's curves as a polygon (the WMF has no Béziers): 16 steps a segment.
std::vector<TPoint> Flattened(const std::vector<TPoint>& bez) {
  std::vector<TPoint> out{bez[0]};
  // Steps by three because each segment starts at the end point of the one before. k starts at 1
  // so that shared points are not repeated: seven control points give 1 + 2 * 16 = 33 points.
  for (size_t i = 0; i + 3 < bez.size(); i += 3) {
    for (int k = 1; k <= 16; ++k) {
      const double t = k / 16.0, u = 1 - t;
      const double x = u * u * u * bez[i].X + 3 * u * u * t * bez[i + 1].X + 3 * u * t * t * bez[i + 2].X +
                       t * t * t * bez[i + 3].X;
      const double y = u * u * u * bez[i].Y + 3 * u * u * t * bez[i + 1].Y + 3 * u * t * t * bez[i + 2].Y +
                       t * t * t * bez[i + 3].Y;
      out.push_back({int32_t(std::lround(x)), int32_t(std::lround(y))});
    }
  }
  return out;
}

const std::vector<TPoint> kStem{{150, 180}, {140, 230}, {150, 290}};

std::vector<uint8_t> FlowerEmf() {
  TEmfWriter w = NewEmf(300, 300);
  // In opaque mode the background colour fills the gaps between the hatch lines, which gives the
  // petals their pale ground.
  w.SetBkMode(mf::OPAQUE);
  w.SetBkColor(ColorRef(255, 236, 244));
  // Neighbouring petals overlap near the centre. All of them run the same way round, so the
  // winding rule fills the overlaps, where the alternate rule would leave holes.
  w.SetPolyFillMode(mf::WINDING);
  w.CreatePen(1, mf::PS_SOLID, 10, ColorRef(40, 140, 40));
  w.SelectObject(1);
  w.Polyline16(kStem);
  w.CreateBrush(2, mf::BS_HATCHED, ColorRef(200, 30, 120), mf::HS_DIAGCROSS);
  w.SelectObject(2);
  w.CreatePen(3, mf::PS_SOLID, 5, ColorRef(110, 20, 80));
  w.SelectObject(3);
  // Pen 3 has replaced pen 1 by now, so pen 1 can go; its number is used again below for the brush
  // of the centre.
  w.DeleteObject(1);
  // All six petals go into one path, so that they are filled together and then outlined in a
  // single call.
  w.BeginPath();
  for (int i = 0; i < 6; ++i) {
    const std::vector<TPoint> petal = Petal(i * M_PI / 3 + 0.2);
    w.MoveTo(petal[0].X, petal[0].Y);
    // The petal's first point is left out because MoveTo has already made it the current position.
    w.PolyBezierTo16({petal.begin() + 1, petal.end()});
    w.CloseFigure();
  }
  w.EndPath();
  w.StrokeAndFillPath();
  w.CreateBrush(1, mf::BS_SOLID, ColorRef(250, 210, 40));
  w.SelectObject(1);
  // Drawn last, the disc of radius 28 hides the place where the petals meet.
  w.Ellipse({kFlowerCentre.X - 28, kFlowerCentre.Y - 28, kFlowerCentre.X + 28, kFlowerCentre.Y + 28});
  return w.Finish();
}

std::vector<uint8_t> FlowerWmf() {
  TWmfWriter w = NewWmf(300, 300);
  w.SetBkMode(uint16_t(mf::OPAQUE));
  w.SetBkColor(ColorRef(255, 236, 244));
  w.SetPolyFillMode(uint16_t(mf::WINDING));
  const uint16_t stem = w.CreatePen(uint16_t(mf::PS_SOLID), 10, ColorRef(40, 140, 40));
  w.SelectObject(stem);
  w.Polyline(kStem);
  const uint16_t hatch = w.CreateBrush(uint16_t(mf::BS_HATCHED), ColorRef(200, 30, 120), uint16_t(mf::HS_DIAGCROSS));
  w.SelectObject(hatch);
  const uint16_t outline = w.CreatePen(uint16_t(mf::PS_SOLID), 5, ColorRef(110, 20, 80));
  w.SelectObject(outline);
  w.DeleteObject(stem);
  std::vector<std::vector<TPoint>> petals;
  for (int i = 0; i < 6; ++i) petals.push_back(Flattened(Petal(i * M_PI / 3 + 0.2)));
  // One call for all the petals, so the winding rule treats their overlaps as it does in the EMF's
  // path.
  w.PolyPolygon(petals);
  const uint16_t heart = w.CreateBrush(uint16_t(mf::BS_SOLID), ColorRef(250, 210, 40));
  w.SelectObject(heart);
  w.Ellipse({kFlowerCentre.X - 28, kFlowerCentre.Y - 28, kFlowerCentre.X + 28, kFlowerCentre.Y + 28});
  return w.Finish();
}

// ---- the badge: a rounded plate, a star each side, a word in Liberation Sans ------------

std::vector<TPoint> Star(TPoint centre, double outer, double inner) {
  std::vector<TPoint> out;
  // Ten corners, 36 degrees apart, alternate between the outer and inner radius. The first points
  // straight up, as y runs down: Star({70, 120}, 30, 12) starts at (70, 90) and goes on to (77,
  // 110).
  for (int i = 0; i < 10; ++i)
    out.push_back(Turned(centre, -M_PI / 2 + i * M_PI / 5, i % 2 ? inner : outer, 0));
  return out;
}

constexpr uint32_t kNavy = ColorRef(20, 40, 110), kGold = ColorRef(230, 180, 40), kWhite = ColorRef(255, 255, 255);

std::vector<uint8_t> BadgeEmf() {
  TEmfWriter w = NewEmf(400, 240);
  w.CreateBrush(1, mf::BS_SOLID, kNavy);
  w.CreatePen(2, mf::PS_SOLID, 12, kGold);
  w.SelectObject(1);
  w.SelectObject(2);
  w.RoundRect({10, 10, 390, 230}, 80, 80);
  // The inner rim is drawn hollow, so that it does not paint over the plate.
  w.SelectObject(mf::NULL_BRUSH);
  // GDI draws dashes only with thin pens, so the width is 0, which means one pixel.
  w.CreatePen(3, mf::PS_DASH, 0, kGold);
  w.SelectObject(3);
  w.RoundRect({34, 34, 366, 206}, 50, 50);
  w.CreateBrush(4, mf::BS_SOLID, kGold);
  w.SelectObject(4);
  // Without a pen the stars are pure fill; the dashed pen would otherwise outline them.
  w.SelectObject(mf::NULL_PEN);
  w.Polygon16(Star({70, 120}, 30, 12));
  w.Polygon16(Star({330, 120}, 30, 12));
  // A negative height asks for the character height without internal leading: 50 units are 5 mm.
  w.CreateFont(5, -50, u"Liberation Sans", mf::FW_BOLD);
  w.SelectObject(5);
  w.SetTextColor(kWhite);
  w.SetBkMode(mf::TRANSPARENT);
  // The text point is the middle of the baseline, so x = 200 centres the word on the plate of 400
  // units.
  w.SetTextAlign(mf::TA_CENTER | mf::TA_BASELINE);
  w.ExtTextOutW({200, 138}, u"BRAVO");
  return w.Finish();
}

std::vector<uint8_t> BadgeWmf() {
  TWmfWriter w = NewWmf(400, 240);
  const uint16_t plate = w.CreateBrush(uint16_t(mf::BS_SOLID), kNavy);
  const uint16_t rim = w.CreatePen(uint16_t(mf::PS_SOLID), 12, kGold);
  w.SelectObject(plate);
  w.SelectObject(rim);
  w.RoundRect({10, 10, 390, 230}, 80, 80);
  // A null brush and, further down, a null pen are created here to do the work of the EMF's stock
  // objects.
  const uint16_t hollow = w.CreateBrush(uint16_t(mf::BS_NULL), 0);
  w.SelectObject(hollow);
  const uint16_t dashes = w.CreatePen(uint16_t(mf::PS_DASH), 0, kGold);
  w.SelectObject(dashes);
  w.RoundRect({34, 34, 366, 206}, 50, 50);
  const uint16_t gold = w.CreateBrush(uint16_t(mf::BS_SOLID), kGold);
  w.SelectObject(gold);
  const uint16_t none = w.CreatePen(uint16_t(mf::PS_NULL), 0, 0);
  w.SelectObject(none);
  w.Polygon(Star({70, 120}, 30, 12));
  w.Polygon(Star({330, 120}, 30, 12));
  const uint16_t font = w.CreateFont(-50, "Liberation Sans", int16_t(mf::FW_BOLD));
  w.SelectObject(font);
  w.SetTextColor(kWhite);
  w.SetBkMode(uint16_t(mf::TRANSPARENT));
  w.SetTextAlign(uint16_t(mf::TA_CENTER | mf::TA_BASELINE));
  w.ExtTextOut({200, 138}, "BRAVO");
  return w.Finish();
}

// ---- the card: drawn with y upwards in units of 0.02 mm, through window and viewport ----

std::vector<uint8_t> CardEmf() {
  TEmfWriter w = NewEmf(400, 260);
  w.SetMapMode(mf::MM_ANISOTROPIC);
  // Window and viewport together map y to 260 - y / 5, so the band from 900 to 1080 lands between
  // 80 and 44. Five logical units make one device unit of 0.1 mm.
  w.SetWindowOrg(0, 0);
  w.SetWindowExt(2000, 1300);
  w.SetViewportOrg(0, 260);
  w.SetViewportExt(400, -260);
  w.CreateBrush(1, mf::BS_SOLID, ColorRef(252, 244, 220));
  w.CreatePen(2, mf::PS_SOLID, 20, ColorRef(120, 80, 40));
  w.SelectObject(1);
  w.SelectObject(2);
  w.Rectangle({20, 20, 1980, 1280});
  w.SelectObject(mf::NULL_PEN);
  w.CreateBrush(3, mf::BS_SOLID, ColorRef(30, 140, 140));
  w.SelectObject(3);
  w.Rectangle({20, 900, 1980, 1080});
  w.CreateBrush(4, mf::BS_SOLID, ColorRef(210, 50, 40));
  w.SelectObject(4);
  w.SelectObject(mf::BLACK_PEN);
  w.Ellipse({150, 150, 550, 550});
  // The amber brush is selected inside this saved state, so RestoreDC brings the red one back for
  // the chord.
  w.SaveDC();
  w.CreateBrush(5, mf::BS_SOLID, ColorRef(240, 170, 30));
  w.SelectObject(5);
  w.Pie({1250, 150, 1850, 750}, {1850, 450}, {1550, 750});
  w.RestoreDC(-1);
  // The same two points as the pie's but in the opposite order, which selects the other arc; a
  // chord closes it with a straight line instead of going through the centre.
  w.Chord({1250, 150, 1850, 750}, {1550, 750}, {1850, 450});  // the rest in the red brush
  return w.Finish();
}

std::vector<uint8_t> CardWmf() {
  // Does not go through NewWmf because the window differs from the box: 2000 x 1300 logical units
  // over 400 x 260. A y of 1080 lies 220 below the window's top, which is 44 box units, as in the
  // EMF.
  TWmfWriter w({0, 0, 400, 260}, kWmfUnitsPerInch);
  w.SetMapMode(uint16_t(mf::MM_ANISOTROPIC));
  // y upwards: the window starts at the top and runs down by a negative extent.
  w.SetWindowOrg(0, 1300);
  w.SetWindowExt(2000, -1300);
  const uint16_t cream = w.CreateBrush(uint16_t(mf::BS_SOLID), ColorRef(252, 244, 220));
  const uint16_t brown = w.CreatePen(uint16_t(mf::PS_SOLID), 20, ColorRef(120, 80, 40));
  w.SelectObject(cream);
  w.SelectObject(brown);
  w.Rectangle({20, 20, 1980, 1280});
  const uint16_t none = w.CreatePen(uint16_t(mf::PS_NULL), 0, 0);
  w.SelectObject(none);
  const uint16_t teal = w.CreateBrush(uint16_t(mf::BS_SOLID), ColorRef(30, 140, 140));
  w.SelectObject(teal);
  w.Rectangle({20, 900, 1980, 1080});
  const uint16_t red = w.CreateBrush(uint16_t(mf::BS_SOLID), ColorRef(210, 50, 40));
  w.SelectObject(red);
  // A solid pen of width 0 and colour 0 matches the EMF's stock black pen.
  const uint16_t black = w.CreatePen(uint16_t(mf::PS_SOLID), 0, 0);
  w.SelectObject(black);
  w.Ellipse({150, 150, 550, 550});
  w.SaveDC();
  const uint16_t amber = w.CreateBrush(uint16_t(mf::BS_SOLID), ColorRef(240, 170, 30));
  w.SelectObject(amber);
  w.Pie({1250, 150, 1850, 750}, {1850, 450}, {1550, 750});
  w.RestoreDC(-1);
  w.Chord({1250, 150, 1850, 750}, {1550, 750}, {1850, 450});
  return w.Finish();
}

// ---- the clipped bitmap: a small picture stretched through a round window with a hole ---

TDib Tile() {
  // Red grows to the right from 30 to 226, green with y from 60 to 228, and blue alternates like a
  // chessboard. Each value stays below 256, so none spills into the next channel.
  std::vector<uint32_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      px.push_back(0xFF000000u | uint32_t(30 + 28 * x) << 16 | uint32_t(60 + 24 * y) << 8 |
                   uint32_t((x + y) % 2 ? 200 : 90));
  return MakeDib(8, 8, px, 24);
}

std::vector<uint8_t> ClippedEmf() {
  TEmfWriter w = NewEmf(300, 300);
  // The round mount first, then the picture through a round window with a square hole.
  w.CreateBrush(1, mf::BS_SOLID, ColorRef(225, 225, 225));
  w.SelectObject(1);
  w.CreatePen(2, mf::PS_SOLID, 8, ColorRef(60, 60, 60));
  w.SelectObject(2);
  w.Ellipse({10, 10, 290, 290});
  // Saved before clipping starts, so that RestoreDC removes the clip again.
  w.SaveDC();
  w.BeginPath();
  w.Ellipse({30, 30, 270, 270});
  w.EndPath();
  // Turns the path into the clip region and uses it up. The window's radius of 120 inside the
  // mount's 140 leaves a ring of the mount visible, and the square cut out next shows the mount
  // through the picture.
  w.SelectClipPath(mf::RGN_AND);
  w.ExcludeClipRect({125, 125, 175, 175});
  w.StretchDIBits({0, 0, 300, 300}, {0, 0, 8, 8}, Tile());
  w.RestoreDC(-1);
  return w.Finish();
}

std::vector<uint8_t> ClippedWmf() {
  TWmfWriter w = NewWmf(300, 300);
  // A square mount (the format has no clip paths), the picture through a window with a hole.
  const uint16_t mount = w.CreateBrush(uint16_t(mf::BS_SOLID), ColorRef(225, 225, 225));
  w.SelectObject(mount);
  const uint16_t grey = w.CreatePen(uint16_t(mf::PS_SOLID), 8, ColorRef(60, 60, 60));
  w.SelectObject(grey);
  w.Rectangle({10, 10, 290, 290});
  w.SaveDC();
  w.IntersectClipRect({30, 30, 270, 270});
  w.ExcludeClipRect({125, 125, 175, 175});
  w.StretchDIB({0, 0, 300, 300}, {0, 0, 8, 8}, Tile());
  w.RestoreDC(-1);
  return w.Finish();
}

}  // namespace

const std::vector<TClipart>& Cliparts() {
  // Built on the first call and kept until the program ends, so the reference stays valid. The
  // entries hold function pointers, so nothing is drawn until one is called. The sizes must agree
  // with the units in the drawing functions: 400 x 240 units are 40 x 24 mm.
  static const std::vector<TClipart> list = {
      {"flower", 30, 30, FlowerEmf, FlowerWmf},
      {"badge", 40, 24, BadgeEmf, BadgeWmf},
      {"card", 40, 26, CardEmf, CardWmf},
      {"clipped-photo", 30, 30, ClippedEmf, ClippedWmf},
  };
  return list;
}

}  // namespace orv::test

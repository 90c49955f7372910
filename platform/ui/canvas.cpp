/*
 * Draws lines, shapes, bitmaps and text onto a 32-bit bitmap, row by row through pointers to its
 * scan lines. The clip rectangle is kept inside the target, and the drawing loops cut their work
 * to it before they index a row. Outlines and the insides of Rectangle, Ellipse and Polygon pass
 * through the pen's raster mode, while FillRect, FrameRect, DrawEdge and the text background write
 * their colours directly. Pen pixels use a cached 32-bit colour, which a method has to set before
 * it calls PenLine or PenPixel. Text is measured and drawn by one replaceable renderer, with a
 * placeholder standing in until one is set.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/blend.h"
#include "platform/gfx/hatch.h"
#include "platform/gfx/resampler.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/transfer.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace {

// Measures each UTF-16 unit as 0.55 em wide and the cell as 1.2 em high; draws nothing.
class TPlaceholderTextRenderer : public ITextRenderer {
public:
  // The unit width is rounded before it is multiplied, so prefixes add up exactly. An em of 11
  // gives (605 + 50) / 100 = 6 pixels a unit and (1320 + 50) / 100 = 13 high, so five units
  // measure 30 by 13.
  TSize Measure(const TFont& font, const std::u16string& text) override {
    const int32_t em = font.EmPixels();
    return {static_cast<int32_t>(text.size()) * ((em * 55 + 50) / 100), (em * 120 + 50) / 100};
  }
  void Draw(TBitmap32&, const TRect&, int32_t, int32_t, const TFont&, const std::u16string&, TColor32) override {}
};

// Borrowed, not owned; null selects the placeholder in TextRenderer.
ITextRenderer* gTextRenderer = nullptr;

// The hatch of a hatched brush style; false for solid and clear.
bool HatchOf(TBrushStyle style, THatch& hatch) {
  // The subtraction relies on the hatch styles being consecutive and in the same order as THatch.
  // On false the output is left as it was, which is why callers initialise it.
  if (style < bsHorizontal || style > bsDiagCross) return false;
  hatch = static_cast<THatch>(style - bsHorizontal);
  return true;
}

// Puts swapped edges in order, so callers may give a rectangle by any two opposite corners.
TRect Normalized(const TRect& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

// Computes a * b / c rounded to nearest, halves away from zero, for a positive c. The product is
// taken in 64 bits so that it cannot overflow. For -11, 72, 96: -792 - 48 = -840, and -840 / 96
// truncates to -8; the positive case gives 8, so the sign does not change the rounding.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  const int64_t p = int64_t(a) * b;
  const int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  return static_cast<int32_t>(q);
}

// The raster operation on the RGB bits; the alpha byte is chosen by the caller.
uint32_t Rop2(TPenMode mode, uint32_t p, uint32_t d) {
  // The complemented results also have their top byte set; ApplyMode masks it off before it adds
  // the alpha.
  switch (mode) {
    case pmBlack: return 0;
    case pmWhite: return 0xFFFFFF;
    case pmNop: return d;
    case pmNot: return ~d;
    case pmCopy: return p;
    case pmNotCopy: return ~p;
    case pmMergePenNot: return p | ~d;
    case pmMaskPenNot: return p & ~d;
    case pmMergeNotPen: return ~p | d;
    case pmMaskNotPen: return ~p & d;
    case pmMerge: return p | d;
    case pmNotMerge: return ~(p | d);
    case pmMask: return p & d;
    case pmNotMask: return ~(p & d);
    case pmXor: return p ^ d;
    case pmNotXor: return ~(p ^ d);
  }
  return d;
}

// Modes that paint a colour of their own make the pixel opaque; the others combine
// with what is there and keep its alpha, so that drawing twice can restore it.
bool PaintsOpaque(TPenMode mode) { return mode == pmCopy || mode == pmNotCopy || mode == pmBlack || mode == pmWhite; }

// The pen's own alpha is dropped here. With pmXor, a white pen turns 0x80123456 into 0x80EDCBA9,
// and a second pass brings 0x80123456 back.
inline TColor32 ApplyMode(TPenMode mode, TColor32 pen, TColor32 dst) {
  const uint32_t rgb = Rop2(mode, pen & 0x00FFFFFF, dst & 0x00FFFFFF) & 0x00FFFFFF;
  const uint32_t alpha = PaintsOpaque(mode) ? 0xFF000000u : (dst & 0xFF000000u);
  return alpha | rgb;
}

// Dash patterns of one-pixel pens, in pixels: on, off, on, off, ...
struct TPattern { int count; int len[6]; int total; };
// The last number must be the sum of the lengths, since PenOnAt reduces the step by it; even
// positions are on, odd ones off.
const TPattern kDash{2, {18, 6}, 24};
const TPattern kDot{2, {3, 3}, 6};
const TPattern kDashDot{4, {9, 6, 3, 6}, 24};
const TPattern kDashDotDot{6, {9, 3, 3, 3, 3, 3}, 24};

}  // namespace

// Measures every prefix afresh, so the cost grows with the square of the length or worse. The
// result has one entry more than the text has units, and entry 0 is the zero width of the empty
// prefix.
std::vector<int32_t> ITextRenderer::PrefixWidths(const TFont& font, const std::u16string& text) {
  std::vector<int32_t> widths(text.size() + 1, 0);
  for (size_t i = 1; i <= text.size(); ++i) widths[i] = Measure(font, text.substr(0, i)).cx;
  return widths;
}

// The renderer must stay alive for as long as it is set; passing null goes back to the
// placeholder.
void SetTextRenderer(ITextRenderer* renderer) { gTextRenderer = renderer; }

ITextRenderer& TextRenderer() {
  static TPlaceholderTextRenderer placeholder;
  return gTextRenderer ? *gTextRenderer : placeholder;
}

// ---- TFont ------------------------------------------------------------------------------

void TFont::SetName(const std::string& v) {
  if (v == FName) return;
  FName = v;
  Changed();
}

void TFont::SetHeight(int32_t v) {
  if (v == FHeight) return;
  FHeight = v;
  Changed();
}

// Heights below zero are em sizes, so a font set in points has a negative height and reads back as
// a positive size: at 96 pixels per inch a height of -11 is 8 points. A positive cell height gives
// a negative result.
int32_t TFont::Size() const { return -MulDivRound(FHeight, 72, FPixelsPerInch); }

// At 96 pixels per inch 8 points become 768 / 72, rounded to 11, and so a height of -11. The
// height is what is stored, so the size read back is subject to rounding.
void TFont::SetSize(int32_t points) { SetHeight(-MulDivRound(points, FPixelsPerInch, 72)); }

void TFont::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}

void TFont::SetStyle(uint8_t v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}

// The remainder keeps the sign of its operand, hence the second step: -900 becomes 2700 and 3600
// becomes 0. Equal directions therefore compare equal, and the switches on 900, 1800 and 2700 see
// one form of each.
void TFont::SetOrientation(int32_t tenths) {
  tenths %= 3600;
  if (tenths < 0) tenths += 3600;
  if (tenths == FOrientation) return;
  FOrientation = tenths;
  Changed();
}

// Copies the resolution along with the height, so that Size gives the same points in both fonts.
// Listeners are told once, after all the fields are in place, and even when nothing differed.
void TFont::Assign(const TFont& other) {
  FOrientation = other.FOrientation;
  FName = other.FName;
  FHeight = other.FHeight;
  FColor = other.FColor;
  FStyle = other.FStyle;
  FPixelsPerInch = other.FPixelsPerInch;
  Changed();
}

// A negative height is the em itself, a positive one is a cell height, and zero stands for 8
// points at the font's resolution. A cell of 13 gives (65 + 3) / 6 = 11.
int32_t TFont::EmPixels() const {
  if (FHeight < 0) return -FHeight;
  if (FHeight > 0) return std::max(1, (FHeight * 5 + 3) / 6);  // a cell height holds about 1.2 em
  return MulDivRound(8, FPixelsPerInch, 72);
}

// ---- TCanvas ----------------------------------------------------------------------------

TCanvas::TCanvas(TBitmap32& target, IDevice* device) : FTarget(&target), FDevice(device) {
  FClipRect = target.BoundsRect();
  // Point sizes are turned into pixels by the font's resolution, so it has to match the device
  // before a size is set.
  if (device) FFont.SetPixelsPerInch(device->PixelsPerInchY());
}

TCanvas::TCanvas() = default;

// The old clip belonged to the old bitmap, so it is replaced by the whole of the new one; a clip
// wanted on the new target must be set after this call.
void TCanvas::SetTarget(TBitmap32& target) {
  FTarget = &target;
  FClipRect = target.BoundsRect();
}

// The bitmap takes precedence over the device; with neither the surface is empty.
TRect TCanvas::SurfaceRect() const {
  if (FTarget) return FTarget->BoundsRect();
  if (FDevice) return {0, 0, FDevice->PageWidth(), FDevice->PageHeight()};
  return {};
}

// Cutting the clip to the surface is what lets PenPixel, BrushSpan and the fill loops index scan
// lines after testing against the clip alone.
void TCanvas::SetClipRect(const TRect& r) { FClipRect = IntersectOf(Normalized(r), SurfaceRect()); }

void TCanvas::ResetClipRect() { FClipRect = SurfaceRect(); }

// Tells whether the pen is down at a given count of pixels along the path. For dash-dot, step 17
// passes the dash of 9 (8 left) and the gap of 6 (2 left), and falls in the third length, which is
// even numbered and so on.
bool TCanvas::PenOnAt(int32_t step) const {
  const TPattern* p = nullptr;
  if (FPen.Width() > 1) return true;  // wide pens draw solid, as window systems do
  switch (FPen.Style()) {
    case psDash: p = &kDash; break;
    case psDot: p = &kDot; break;
    case psDashDot: p = &kDashDot; break;
    case psDashDotDot: p = &kDashDotDot; break;
    default: return true;
  }
  int32_t pos = step % p->total;
  for (int i = 0; i < p->count; ++i) {
    if (pos < p->len[i]) return (i & 1) == 0;
    pos -= p->len[i];
  }
  return true;
}

// Uses FPenColor32 as the caller left it, so the caller must convert the pen colour first.
void TCanvas::PenPixel(int32_t x, int32_t y) {
  if (x < FClipRect.Left || y < FClipRect.Top || x >= FClipRect.Right || y >= FClipRect.Bottom) return;
  TColor32* p = FTarget->ScanLine(y) + x;
  *p = ApplyMode(FPen.Mode(), FPenColor32, *p);
}

// Bresenham from (x0, y0) towards (x1, y1), the end point left out, for one-pixel pens.
void TCanvas::PenLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& step) {
  // dy is kept negative so that one error term serves both axes. From (0, 0) to (3, 1) the error
  // starts at 2 and the pixels are (0, 0), (1, 0) and (2, 1). The step also counts pixels in a gap
  // and is handed back, so a dash pattern runs on round the corners of a path.
  const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  int32_t x = x0, y = y0;
  while (x != x1 || y != y1) {
    if (PenOnAt(step)) PenPixel(x, y);
    ++step;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

namespace {

// The pixels a wide pen covers along a path, collected first so that each one is
// drawn once: squares of the pen's width overlap, and an XOR pen would cancel them.
class TWidePath {
public:
  // The mask covers just the path's bounding box, grown by the pen and cut to the clip. The path
  // must have at least one point. When the area is empty no mask is allocated, so At may be asked
  // only about pixels inside Area.
  TWidePath(const std::vector<TPoint>& pts, int32_t width, const TRect& clip) : FWidth(width) {
    int32_t l = pts[0].X, t = pts[0].Y, r = l, b = t;
    for (const TPoint& p : pts) {
      l = std::min(l, p.X); t = std::min(t, p.Y); r = std::max(r, p.X); b = std::max(b, p.Y);
    }
    // An odd width is centred on the path: 3 covers -1 to +1. An even width has its extra pixel
    // above and to the left: 4 covers -2 to +1. Stamp uses the same offset, so its squares fit
    // this box.
    const int32_t h = width / 2;
    FArea = IntersectOf({l - h, t - h, r - h + width, b - h + width}, clip);
    if (FArea.IsEmpty()) return;
    FMask.assign(size_t(FArea.Width()) * FArea.Height(), 0);
    for (size_t i = 0; i + 1 < pts.size(); ++i) Segment(pts[i], pts[i + 1]);
  }
  const TRect& Area() const { return FArea; }
  bool At(int32_t x, int32_t y) const { return FMask[size_t(y - FArea.Top) * FArea.Width() + (x - FArea.Left)] != 0; }

private:
  // The same walk as PenLine, stamping a square at each position. The end is left to the next
  // segment, so the last point of an open path gets no stamp of its own, and a segment of no
  // length marks nothing.
  void Segment(TPoint a, TPoint b) {
    const int32_t dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    const int32_t sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int32_t err = dx + dy, x = a.X, y = a.Y;
    while (x != b.X || y != b.Y) {
      Stamp(x, y);
      const int32_t e2 = 2 * err;
      if (e2 >= dy) { err += dy; x += sx; }
      if (e2 <= dx) { err += dx; y += sy; }
    }
  }
  void Stamp(int32_t cx, int32_t cy) {
    const int32_t h = FWidth / 2;
    const TRect s = IntersectOf({cx - h, cy - h, cx - h + FWidth, cy - h + FWidth}, FArea);
    for (int32_t y = s.Top; y < s.Bottom; ++y)
      std::memset(&FMask[size_t(y - FArea.Top) * FArea.Width() + (s.Left - FArea.Left)], 1, size_t(s.Width()));
  }
  int32_t FWidth;
  TRect FArea;
  std::vector<uint8_t> FMask;
};

}  // namespace

// The end pixel is left undrawn, so the next LineTo begins on it without hitting a pixel twice.
// Each call starts its dash pattern anew.
void TCanvas::LineTo(int32_t x, int32_t y) {
  Polyline({FPenPos, TPoint{x, y}});
  FPenPos = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  // Set before the early return, so the pen position moves even with no target or a clear pen.
  FPenPos = points.back();
  if (!FTarget || points.size() < 2 || FPen.Style() == psClear) return;
  FPenColor32 = ColorToColor32(FPen.Color());
  if (FPen.Width() == 1) {
    int32_t step = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
      PenLine(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, step);
  } else {
    // The mask is complete before the first pixel is painted, so the pen mode is applied once to
    // each covered pixel however often the squares overlap.
    const TWidePath path(points, FPen.Width(), FClipRect);
    const TRect& a = path.Area();
    for (int32_t y = a.Top; y < a.Bottom; ++y)
      for (int32_t x = a.Left; x < a.Right; ++x)
        if (path.At(x, y)) PenPixel(x, y);
  }
  FTarget->Changed();
}

// The pen's mode governs here even when the colour passed in is the brush's. The pmCopy branch
// writes what ApplyMode would give for that mode, an opaque colour, without reading the old
// pixels.
void TCanvas::ModeFill(const TRect& r, TColor32 color) {
  const TRect c = IntersectOf(r, FClipRect);
  if (c.IsEmpty()) return;
  const TPenMode mode = FPen.Mode();
  for (int32_t y = c.Top; y < c.Bottom; ++y) {
    TColor32* p = FTarget->ScanLine(y) + c.Left;
    if (mode == pmCopy) {
      std::fill(p, p + c.Width(), color | 0xFF000000u);
    } else {
      for (int32_t i = 0; i < c.Width(); ++i) p[i] = ApplyMode(mode, color, p[i]);
    }
  }
}

// A bitmap takes the place of the brush's colour and hatch, but a clear style switches it off as
// well. The bitmap still belongs to the brush.
const TBitmap32* TCanvas::BrushPattern() const {
  const TBitmap32* b = FBrush.Bitmap();
  return b && !b->Empty() && FBrush.Style() != bsClear ? b : nullptr;
}

// Checks no bounds: the row must belong to the target, and x must already be inside the clip.
void TCanvas::BrushPixel(TColor32* row, int32_t x, int32_t y, TColor32 color, const TBitmap32* pattern) const {
  const TPenMode mode = FPen.Mode();
  if (pattern) {
    const int32_t w = pattern->Width(), h = pattern->Height();
    // The pattern is anchored at the canvas origin, not at the shape, so neighbouring shapes tile
    // without a seam. Adding the width before the second remainder handles negative positions: at
    // x = -1 and width 8, -1 + 8 gives column 7.
    const TColor32 c = pattern->Pixel(((x % w) + w) % w, ((y % h) + h) % h);
    const uint32_t a = c >> 24;
    if (!a) return;  // a clear pixel of the pattern leaves what is there
    const TColor32 out = ApplyMode(mode, c, row[x]);
    // A partly transparent pattern pixel goes through the mode first; the result is made opaque
    // and then mixed in by the pattern's alpha.
    row[x] = a == 255 ? out : MergeColor32Ex(out | 0xFF000000, row[x], a);
    return;
  }
  THatch hatch = THatch::Horizontal;
  if (!HatchOf(FBrush.Style(), hatch) || HatchCovers(hatch, x, y)) row[x] = ApplyMode(mode, color, row[x]);
}

// Both ends are inclusive, unlike the right edge of a TRect, so a caller holding a rectangle
// passes right - 1.
void TCanvas::BrushSpan(int32_t y, int32_t first, int32_t last, TColor32 color) {
  if (y < FClipRect.Top || y >= FClipRect.Bottom) return;
  first = std::max(first, FClipRect.Left);
  last = std::min(last, FClipRect.Right - 1);
  if (first > last) return;
  TColor32* row = FTarget->ScanLine(y);
  if (const TBitmap32* pattern = BrushPattern()) {
    for (int32_t x = first; x <= last; ++x) BrushPixel(row, x, y, color, pattern);
    return;
  }
  const TPenMode mode = FPen.Mode();
  THatch hatch = THatch::Horizontal;
  if (!HatchOf(FBrush.Style(), hatch)) {
    for (int32_t x = first; x <= last; ++x) row[x] = ApplyMode(mode, color, row[x]);
    return;
  }
  for (int32_t x = first; x <= last; ++x)
    if (HatchCovers(hatch, x, y)) row[x] = ApplyMode(mode, color, row[x]);
}

void TCanvas::Rectangle(const TRect& rect) {
  if (!FTarget) return;
  const TRect r = Normalized(rect);
  if (r.IsEmpty()) return;
  const bool pen = FPen.Style() != psClear;
  const int32_t w = pen ? FPen.Width() : 0;
  // With a pen of 3 a rectangle of 10 by 6 has no interior, as 2 * 3 reaches its height, and
  // opposite bands would meet or overlap.
  if (w > 1 && (2 * w >= r.Width() || 2 * w >= r.Height())) {
    // The outline covers the whole rectangle: one pass, so that no pixel is hit twice.
    ModeFill(r, ColorToColor32(FPen.Color()));
    FTarget->Changed();
    return;
  }
  THatch hatch = THatch::Horizontal;
  if (FBrush.Style() == bsSolid && !BrushPattern()) {
    // The interior is inset by the pen's width, so brush and outline touch no common pixel and a
    // combining mode acts once on each.
    ModeFill({r.Left + w, r.Top + w, r.Right - w, r.Bottom - w}, ColorToColor32(FBrush.Color()));
  } else if (HatchOf(FBrush.Style(), hatch) || BrushPattern()) {
    const TColor32 color = ColorToColor32(FBrush.Color());
    for (int32_t y = r.Top + w; y < r.Bottom - w; ++y) BrushSpan(y, r.Left + w, r.Right - w - 1, color);
  }
  if (pen) {
    FPenColor32 = ColorToColor32(FPen.Color());
    if (w > 1) {
      // Wide pens draw inside the rectangle, as four bands that do not overlap.
      const TRect bands[4] = {{r.Left, r.Top, r.Right, r.Top + w},
                              {r.Left, r.Bottom - w, r.Right, r.Bottom},
                              {r.Left, r.Top + w, r.Left + w, r.Bottom - w},
                              {r.Right - w, r.Top + w, r.Right, r.Bottom - w}};
      for (const TRect& band : bands) {
        const TRect c = IntersectOf(band, FClipRect);
        for (int32_t y = c.Top; y < c.Bottom; ++y)
          for (int32_t x = c.Left; x < c.Right; ++x) PenPixel(x, y);
      }
    } else if (r.Width() == 1 || r.Height() == 1) {
      // With a single row or column, the four-sided walk would go there and back over the same
      // pixels, which an XOR pen would undo. One line is drawn instead, ending just past the last
      // pixel because PenLine omits its end.
      int32_t step = 0;
      if (r.Width() == 1) PenLine(r.Left, r.Top, r.Left, r.Bottom, step);
      else PenLine(r.Left, r.Top, r.Right, r.Top, step);
    } else {
      // Once around, clockwise from the top-left corner, each pixel once.
      int32_t step = 0;
      // Each side leaves its last corner to the next one. For 4 by 3 the sides draw 3 + 2 + 3 + 2
      // = 10 pixels, the whole border, and the shared step carries the dashes round the corners.
      PenLine(r.Left, r.Top, r.Right - 1, r.Top, step);
      PenLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1, step);
      PenLine(r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1, step);
      PenLine(r.Left, r.Bottom - 1, r.Left, r.Top, step);
    }
  }
  FTarget->Changed();
}

void TCanvas::Ellipse(const TRect& rect) {
  if (!FTarget) return;
  const TRect r = Normalized(rect);
  if (r.IsEmpty()) return;
  const bool pen = FPen.Style() != psClear;
  const bool brush = FBrush.Style() != bsClear;
  THatch hatch = THatch::Horizontal;
  const bool hatched = HatchOf(FBrush.Style(), hatch);
  const double cx = (r.Left + r.Right) * 0.5, cy = (r.Top + r.Bottom) * 0.5;
  const double ax = r.Width() * 0.5, ay = r.Height() * 0.5;
  const double w = pen ? FPen.Width() : 0.0;
  // If the pen is as wide as a half axis or wider, this goes to zero or below, the inner span
  // comes out empty and the whole ellipse takes the pen's colour.
  const double ix = ax - w, iy = ay - w;  // the inner ellipse the outline leaves
  FPenColor32 = ColorToColor32(FPen.Color());
  const TColor32 brushColor = ColorToColor32(FBrush.Color());
  const TBitmap32* pattern = BrushPattern();
  const TPenMode mode = FPen.Mode();
  // The span of pixel centres inside an ellipse on row y; empty when lo > hi.
  auto span = [&](double a, double b, int32_t y, int32_t& lo, int32_t& hi) {
    lo = 1; hi = 0;
    if (a <= 0 || b <= 0) return;
    // Rows are sampled at their pixel centres. In a 4 by 4 box at the origin, row 0 has t = -0.75
    // and d of about 1.32, which gives pixels 1 to 2; row 1 gives 0 to 3.
    const double t = (y + 0.5 - cy) / b;
    if (t * t > 1.0) return;
    const double d = a * std::sqrt(1.0 - t * t);
    lo = static_cast<int32_t>(std::ceil(cx - d - 0.5));
    hi = static_cast<int32_t>(std::floor(cx + d - 0.5));
  };
  const int32_t y0 = std::max(r.Top, FClipRect.Top), y1 = std::min(r.Bottom, FClipRect.Bottom);
  for (int32_t y = y0; y < y1; ++y) {
    int32_t ol, oh, il, ih;
    span(ax, ay, y, ol, oh);
    span(ix, iy, y, il, ih);
    if (ol > oh) continue;
    const int32_t xl = std::max(ol, FClipRect.Left), xh = std::min(oh, FClipRect.Right - 1);
    TColor32* row = FTarget->ScanLine(y);
    for (int32_t x = xl; x <= xh; ++x) {
      const bool inner = il <= ih && x >= il && x <= ih;
      // Each pixel goes to either the brush or the pen, not both, so combining modes act once. The
      // outline is solid for any pen style but clear, since the dash patterns are not consulted.
      // Without a pen the inner ellipse equals the outer one.
      if (inner || !pen) {
        if (pattern) BrushPixel(row, x, y, brushColor, pattern);
        else if (brush && (!hatched || HatchCovers(hatch, x, y))) row[x] = ApplyMode(mode, brushColor, row[x]);
      } else {
        row[x] = ApplyMode(mode, FPenColor32, row[x]);
      }
    }
  }
  FTarget->Changed();
}

// Replaces pixels whatever the pen mode, unlike the interior of Rectangle. The gaps of a hatch and
// the clear pixels of a pattern keep what was there.
void TCanvas::FillRect(const TRect& r) {
  if (!FTarget || FBrush.Style() == bsClear) return;
  const TRect c = IntersectOf(Normalized(r), FClipRect);
  if (c.IsEmpty()) return;
  const TColor32 color = ColorToColor32(FBrush.Color());
  THatch hatch = THatch::Horizontal;
  const bool hatched = HatchOf(FBrush.Style(), hatch);
  const TBitmap32* pattern = BrushPattern();
  for (int32_t y = c.Top; y < c.Bottom; ++y) {
    TColor32* p = FTarget->ScanLine(y) + c.Left;
    if (pattern) {  // as it is, not through the pen mode, as the colour fills
      const int32_t w = pattern->Width(), h = pattern->Height();
      const TColor32* tile = pattern->ScanLine(((y % h) + h) % h);
      for (int32_t x = c.Left; x < c.Right; ++x) {
        const TColor32 t = tile[((x % w) + w) % w];
        const uint32_t a = t >> 24;
        if (a) p[x - c.Left] = a == 255 ? t : MergeColor32Ex(t, p[x - c.Left], a);
      }
      continue;
    }
    if (!hatched) {
      std::fill(p, p + c.Width(), color);
      continue;
    }
    for (int32_t x = c.Left; x < c.Right; ++x)
      if (HatchCovers(hatch, x, y)) p[x - c.Left] = color;
  }
  FTarget->Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  // Two points enclose no area, so they get an outline but no filling.
  if (!FTarget || points.size() < 2) return;
  if (FBrush.Style() != bsClear && points.size() >= 3) {
    int32_t top = points[0].Y, bottom = points[0].Y;
    for (const TPoint& p : points) {
      top = std::min(top, p.Y);
      bottom = std::max(bottom, p.Y);
    }
    top = std::max(top, FClipRect.Top);
    bottom = std::min(bottom, FClipRect.Bottom);
    const TColor32 color = ColorToColor32(FBrush.Color());
    std::vector<double> xs;
    for (int32_t y = top; y < bottom; ++y) {
      // The edges crossing the row's pixel centres; a pixel whose centre lies between a
      // pair of crossings is inside.
      const double cy = y + 0.5;
      xs.clear();
      for (size_t i = 0; i < points.size(); ++i) {
        const TPoint a = points[i], b = points[(i + 1) % points.size()];
        // Vertices lie on whole rows and cy on a half, so no vertex can fall exactly on the
        // sampled line. Horizontal edges are skipped here, which also keeps the division below
        // from having a zero divisor, and a closed ring yields an even number of crossings.
        if ((a.Y <= cy) == (b.Y <= cy)) continue;
        xs.push_back(a.X + (cy - a.Y) * double(b.X - a.X) / double(b.Y - a.Y));
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings are taken in pairs, so a region enclosed twice by the outline stays
      // unfilled.
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        // Crossings at 1.2 and 4.5 give pixels 1 to 3. The centre at exactly 4.5 is left out on
        // the right but would be taken on a left edge, so two polygons sharing an edge do not both
        // paint it.
        const double l = std::ceil(xs[i] - 0.5), r = std::ceil(xs[i + 1] - 0.5) - 1;
        if (r < l || r < FClipRect.Left || l >= FClipRect.Right) continue;
        // Clamped while still a double, so that the conversion sees just values within the clip.
        BrushSpan(y, static_cast<int32_t>(std::max<double>(l, FClipRect.Left)),
                  static_cast<int32_t>(std::min<double>(r, FClipRect.Right - 1)), color);
      }
    }
  }
  if (FPen.Style() != psClear) {
    std::vector<TPoint> ring(points);
    // Closes the outline by repeating the first point. Polyline omits its end, so that corner is
    // not drawn twice, and the pen position is left at the first point.
    ring.push_back(points[0]);
    Polyline(ring);
  }
  FTarget->Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
  if (!FTarget) return;
  const TRect r = Normalized(rect);
  if (r.IsEmpty()) return;
  // A clear brush would make FillRect return at once and a hatched one would leave gaps, so the
  // style is solid for the four strips and then put back.
  const TBrushStyle keep = FBrush.Style();
  FBrush.SetStyle(bsSolid);
  FillRect({r.Left, r.Top, r.Right, r.Top + 1});
  FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
  // The sides leave out the corner rows already filled. For a rectangle one pixel high these edges
  // come out reversed, and FillRect turns them into the same row again, which does no harm as it
  // overwrites.
  FillRect({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
  FillRect({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
  FBrush.SetStyle(keep);
}

// Flips the colour bits and leaves the alpha, whatever the pen and brush, so a second call on the
// same rectangle under the same clip restores the picture.
void TCanvas::InvertRect(const TRect& r) {
  if (!FTarget) return;
  const TRect c = IntersectOf(Normalized(r), FClipRect);
  if (c.IsEmpty()) return;
  for (int32_t y = c.Top; y < c.Bottom; ++y) {
    TColor32* p = FTarget->ScanLine(y) + c.Left;
    for (int32_t i = 0; i < c.Width(); ++i) p[i] ^= 0x00FFFFFFu;
  }
  FTarget->Changed();
}

void TCanvas::DrawEdge(const TRect& rect, bool raised) {
  if (!FTarget) return;
  const TRect r = Normalized(rect);
  if (r.Width() < 2 || r.Height() < 2) return;
  // Two nested one-pixel frames make the edge; the raised and sunken looks differ just in the
  // system colours chosen for them.
  const TColor32 outerLight = ColorToColor32(raised ? cl3DLight : clBtnShadow);
  const TColor32 outerDark = ColorToColor32(raised ? cl3DDkShadow : clBtnHighlight);
  const TColor32 innerLight = ColorToColor32(raised ? clBtnHighlight : cl3DDkShadow);
  const TColor32 innerDark = ColorToColor32(raised ? clBtnShadow : cl3DLight);
  auto fill = [&](const TRect& band, TColor32 color) {
    const TRect c = IntersectOf(band, FClipRect);
    for (int32_t y = c.Top; y < c.Bottom; ++y) std::fill(FTarget->ScanLine(y) + c.Left, FTarget->ScanLine(y) + c.Right, color);
  };
  auto frame = [&](const TRect& f, TColor32 light, TColor32 dark) {
    if (f.Width() < 1 || f.Height() < 1) return;
    // The light top and left strips stop one pixel short, so the top-right and bottom-left corners
    // belong to the dark sides.
    fill({f.Left, f.Top, f.Right - 1, f.Top + 1}, light);          // top
    fill({f.Left, f.Top + 1, f.Left + 1, f.Bottom - 1}, light);    // left
    fill({f.Left, f.Bottom - 1, f.Right, f.Bottom}, dark);         // bottom
    fill({f.Right - 1, f.Top, f.Right, f.Bottom - 1}, dark);       // right
  };
  frame(r, outerLight, outerDark);
  // For a rectangle 2 pixels wide or high the inner frame has no area, and the check in the lambda
  // skips it.
  frame({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, innerLight, innerDark);
  FTarget->Changed();
}

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap32& source) {
  if (!FTarget || source.Empty()) return;
  // The bitmap draws under its own clip, so that is narrowed to what both clips allow for the call
  // and restored afterwards.
  const TRect keep = FTarget->ClipRect();
  FTarget->SetClipRect(IntersectOf(keep, FClipRect));
  FTarget->Draw(x, y, source);
  FTarget->SetClipRect(keep);
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap32& source) {
  if (!FTarget || source.Empty()) return;
  const TRect dest = Normalized(rect);
  if (dest.IsEmpty()) return;
  if (dest.Width() == source.Width() && dest.Height() == source.Height()) {
    Draw(dest.Left, dest.Top, source);
    return;
  }
  const TRect c = IntersectOf(dest, FClipRect);
  if (c.IsEmpty()) return;
  // Nearest pixel: destination pixel centres mapped back onto the source grid.
  std::vector<int32_t> columns(size_t(c.Width()));
  // Positions count from the full destination, not the clipped part, so clipping does not shift
  // the picture. Reducing 6 columns to 3 takes source columns 1, 3 and 5. The result stays below
  // the source width, and the 64-bit product does not overflow.
  for (int32_t x = c.Left; x < c.Right; ++x)
    columns[size_t(x - c.Left)] = static_cast<int32_t>(
        ((int64_t(x - dest.Left) * 2 + 1) * source.Width()) / (int64_t(dest.Width()) * 2));
  std::vector<TColor32> row(size_t(c.Width()));
  for (int32_t y = c.Top; y < c.Bottom; ++y) {
    const int32_t sy = static_cast<int32_t>(((int64_t(y - dest.Top) * 2 + 1) * source.Height()) / (int64_t(dest.Height()) * 2));
    const TColor32* src = source.ScanLine(sy);
    for (size_t i = 0; i < row.size(); ++i) row[i] = src[columns[i]];
    TColor32* dst = FTarget->ScanLine(y) + c.Left;
    // An opaque source replaces the pixels, alpha included; otherwise its combine mode picks the
    // blend, and the master alpha applies to the whole line.
    if (source.DrawMode() == dmOpaque) std::memcpy(dst, row.data(), row.size() * sizeof(TColor32));
    else if (source.CombineMode() == cmMerge) MergeLineEx32(row.data(), dst, c.Width(), source.MasterAlpha());
    else BlendLineEx32(row.data(), dst, c.Width(), source.MasterAlpha());
  }
  FTarget->Changed();
}

void TCanvas::StretchCopy(const TRect& rect, const TBitmap32& source) {
  if (!FTarget || source.Empty()) return;
  const TRect dest = Normalized(rect);
  const TRect clip = IntersectOf(dest, FClipRect);
  if (clip.IsEmpty()) return;
  // A bitmap copied onto itself is kept off this path, as memcpy does not allow overlapping ranges
  // and one row could be overwritten before another had read it.
  if (dest.Width() == source.Width() && dest.Height() == source.Height() && &source != FTarget) {
    // One to one (a page's tiles): the rows as they are.
    const TRect c = IntersectOf(clip, FTarget->BoundsRect());
    if (c.IsEmpty()) return;
    const size_t bytes = size_t(c.Width()) * sizeof(TColor32);
    // Each call writes a destination row of its own and reads from a different bitmap, so the rows
    // may be done in any order.
    ParallelRows(c.Top, c.Bottom, [&](int32_t y) {
      std::memcpy(FTarget->ScanLine(y) + c.Left, source.ScanLine(y - dest.Top) + (c.Left - dest.Left), bytes);
    });
    FTarget->Changed();
    return;
  }
  // The linear resampler widens its tent when reducing, so every source pixel counts.
  static const TLinearResampler resampler;
  // Passing dmOpaque means the source's own draw mode plays no part. The full destination fixes
  // the scale, and the clip limits what is written.
  StretchTransferBitmap(*FTarget, dest, clip, source, source.BoundsRect(), resampler, dmOpaque);
  FTarget->Changed();
}

// Reads are limited by the bitmap, not the clip; outside it, or without a target, the result is 0.
TColor32 TCanvas::Pixel(int32_t x, int32_t y) const {
  if (!FTarget || x < 0 || y < 0 || x >= FTarget->Width() || y >= FTarget->Height()) return 0;
  return FTarget->Pixel(x, y);
}

// Writes the colour directly, without the pen mode, and obeys the clip.
void TCanvas::SetPixel(int32_t x, int32_t y, TColor c) {
  if (!FTarget) return;
  if (x < FClipRect.Left || y < FClipRect.Top || x >= FClipRect.Right || y >= FClipRect.Bottom) return;
  FTarget->SetPixel(x, y, ColorToColor32(c));
}

// The extent's cx runs along the text and cy across it, so a quarter turn swaps them. For 30 by 12
// at (10, 50), 900 covers (10, 20) to (22, 50) and 2700 covers (-2, 50) to (10, 80). Other angles
// count as upright.
TRect TextCellRect(int32_t x, int32_t y, TSize size, int32_t orientation) {
  switch (orientation) {
    case 900: return {x, y - size.cx, x + size.cy, y};
    case 1800: return {x - size.cx, y - size.cy, x, y};
    case 2700: return {x - size.cy, y, x, y + size.cx};
    default: return {x, y, x + size.cx, y + size.cy};
  }
}

TSize TCanvas::TextExtent(const std::u16string& text) const { return TextRenderer().Measure(FFont, text); }

std::vector<int32_t> TCanvas::TextPrefixWidths(const std::u16string& text) const {
  return TextRenderer().PrefixWidths(FFont, text);
}

TSize TCanvas::TextExtent(const std::string& utf8) const { return TextExtent(Utf8ToUtf16(utf8)); }

void TCanvas::TextOut(int32_t x, int32_t y, const std::u16string& text) {
  // Measured even without a target, because the pen position below depends on it.
  const TSize size = TextExtent(text);
  if (FTarget) {
    // A solid brush paints the whole cell before the glyphs; with a clear or hatched one the text
    // goes over what is there.
    if (FBrush.Style() == bsSolid) {
      const TRect c = IntersectOf(TextCellRect(x, y, size, FFont.Orientation()), FClipRect);
      const TColor32 color = ColorToColor32(FBrush.Color());
      for (int32_t row = c.Top; row < c.Bottom; ++row)
        std::fill(FTarget->ScanLine(row) + c.Left, FTarget->ScanLine(row) + c.Right, color);
    }
    TextRenderer().Draw(*FTarget, FClipRect, x, y, FFont, text, ColorToColor32(FFont.Color()));
    FTarget->Changed();
  }
  // Moves the pen by the text's width in its running direction, so a further TextOut at the pen
  // position continues the line.
  switch (FFont.Orientation()) {
    case 900: FPenPos = {x, y - size.cx}; break;
    case 1800: FPenPos = {x - size.cx, y}; break;
    case 2700: FPenPos = {x, y + size.cx}; break;
    default: FPenPos = {x + size.cx, y};
  }
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& utf8) { TextOut(x, y, Utf8ToUtf16(utf8)); }

}  // namespace orv

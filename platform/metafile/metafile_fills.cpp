// Fills: areas covered by a brush (solid, hatched or a pattern, through the mix mode and
// the clip), regions filled, framed and inverted, flood fills, gradients and pixels.
#include <algorithm>
#include <bit>
#include <type_traits>

#include "platform/gfx/blend.h"
#include "platform/metafile/metafile_context.h"

namespace orv {

using namespace metafile;

namespace {

TRect PointBounds(const TFloatPoint* points, size_t count, float& l, float& t, float& r, float& b) {
  for (size_t i = 0; i < count; ++i) {
    const TFloatPoint& p = points[i];
    l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  }
  if (r < l) return {};
  return {int32_t(std::floor(l)), int32_t(std::floor(t)), int32_t(std::ceil(r)) + 1, int32_t(std::ceil(b)) + 1};
}

}  // namespace

TRect TMetafilePlayer::TImpl::BoundsOf(const TArrayOfArrayOfFloatPoint& contours) const {
  float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
  TRect box;
  for (const auto& c : contours) box = PointBounds(c.data(), c.size(), l, t, r, b);
  return IntersectOf(box, S.ClipRect);
}

TRect TMetafilePlayer::TImpl::BoundsOfFlat(const TFlatContours& contours) const {
  float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
  return IntersectOf(PointBounds(contours.Points.data(), contours.Points.size(), l, t, r, b), S.ClipRect);
}

// The coverage of contours over box, as the alpha of a box-sized layer.
void TMetafilePlayer::TImpl::CoverLayer(TBitmap32& layer, const TArrayOfArrayOfFloatPoint& contours, const TRect& box,
                                        TPolyFillMode mode) {
  layer.SetSize(box.Width(), box.Height());
  layer.SetCombineMode(cmMerge);
  TArrayOfArrayOfFloatPoint moved = contours;
  for (auto& c : moved)
    for (TFloatPoint& p : c) p.X -= box.Left, p.Y -= box.Top;
  Raster.Clear();
  Raster.AddContours(moved);
  Raster.Fill(layer, clWhite32, mode);
}

void TMetafilePlayer::TImpl::CoverLayerFlat(TBitmap32& layer, const TFlatContours& contours, const TRect& box,
                                            TPolyFillMode mode) {
  layer.SetSize(box.Width(), box.Height());
  layer.SetCombineMode(cmMerge);
  TFlatContours moved = contours;
  for (TFloatPoint& p : moved.Points) p.X -= box.Left, p.Y -= box.Top;
  Raster.FillContours(layer, moved, clWhite32, mode);
}

uint32_t TMetafilePlayer::TImpl::PatternAt(const TPaint& paint, int32_t x, int32_t y) const {
  if (paint.Style == TMetafileBrushStyle::Hatched) return HatchCovers(paint.Hatch, x, y) ? paint.Color : paint.BkColor;
  if (paint.Style == TMetafileBrushStyle::Pattern && paint.Pattern && !paint.Pattern->Empty()) {
    const int32_t pw = paint.Pattern->Width(), ph = paint.Pattern->Height();
    return paint.Pattern->Pixel(((x % pw) + pw) % pw, ((y % ph) + ph) % ph);
  }
  return paint.Style == TMetafileBrushStyle::Null ? 0 : paint.Color;
}

void TMetafilePlayer::TImpl::PaintPixel(int32_t dx, int32_t dy, uint32_t a, const TPaint& paint, TColor32& dst,
                                        const uint8_t* mask) {
  if (mask) a = MulDiv255(a, mask[dx]);
  if (paint.Alpha != 255) a = MulDiv255(a, paint.Alpha);
  if (!a) return;
  TColor32 c = paint.Color;
  if (paint.Style == TMetafileBrushStyle::Hatched) {
    if (!HatchCovers(paint.Hatch, dx, dy)) {
      if (!paint.OpaqueBk) return;
      c = paint.BkColor;
    }
  } else if (paint.Style == TMetafileBrushStyle::Pattern && paint.Pattern && !paint.Pattern->Empty()) {
    const int32_t pw = paint.Pattern->Width(), ph = paint.Pattern->Height();
    c = paint.Pattern->Pixel(((dx % pw) + pw) % pw, ((dy % ph) + ph) % ph);
    a = MulDiv255(a, c >> 24);
    if (!a) return;
  }
  if (paint.Rop2 != 13) {
    c = ApplyRop2(paint.Rop2, c, OnPaper(dst));
    if (StaysPaper(dst, c)) return;
  }
  dst = MergeColor32Ex(c | 0xFF000000, dst, a);
}

void TMetafilePlayer::TImpl::PaintCoverage(const TRect& box, const TPaint& paint, const uint8_t* coverage,
                                           int64_t stride, int64_t step) {
  for (int32_t y = 0; y < box.Height(); ++y) {
    const uint8_t* cov = coverage + y * stride;
    const int32_t dy = box.Top + y;
    TColor32* dst = Target.ScanLine(dy);
    const uint8_t* mask = S.ClipMask ? S.ClipMask->ScanLine(dy) : nullptr;
    for (int32_t x = 0; x < box.Width(); ++x) {
      const uint32_t a = cov[x * step];
      if (a) PaintPixel(box.Left + x, dy, a, paint, dst[box.Left + x], mask);
    }
  }
}

template <class TContours>
void TMetafilePlayer::TImpl::FillContoursOf(const TContours& contours, TPolyFillMode mode, const TPaint& paint) {
  constexpr bool flat = std::is_same_v<TContours, TFlatContours>;
  bool empty;
  if constexpr (flat) empty = contours.Empty();
  else empty = contours.empty();
  if (empty || paint.Style == TMetafileBrushStyle::Null || paint.Rop2 == 11) return;
  if (!Ink) return Measure(contours);
  TRect box;
  if constexpr (flat) box = BoundsOfFlat(contours);
  else box = BoundsOf(contours);
  if (box.IsEmpty()) return;
  Charge(AreaOf(box) + EdgeRowCost * EdgeRows(contours, box));
  const bool plain = paint.Style == TMetafileBrushStyle::Solid && !S.ClipMask && paint.Rop2 == 13 && paint.Alpha == 255;
  if (plain) {
    const TRect keep = Target.ClipRect();
    Target.SetClipRect(box);
    if constexpr (flat) {
      Raster.FillContours(Target, contours, paint.Color | 0xFF000000, mode);
    } else {
      Raster.Clear();
      Raster.AddContours(contours);
      Raster.Fill(Target, paint.Color | 0xFF000000, mode);
    }
    Target.SetClipRect(keep);
    return;
  }
  // Coverage first, into a layer the size of what is touched, then colour by pixel.
  TBitmap32 layer;
  if constexpr (flat) CoverLayerFlat(layer, contours, box, mode);
  else CoverLayer(layer, contours, box, mode);
  // The alpha byte of each pixel: the last of the four on a little-endian machine.
  static_assert(std::endian::native == std::endian::little);
  const auto* bytes = reinterpret_cast<const uint8_t*>(layer.Bits());
  PaintCoverage(box, paint, bytes + 3, int64_t(box.Width()) * 4, 4);
}

void TMetafilePlayer::TImpl::FillContours(const TArrayOfArrayOfFloatPoint& contours, TPolyFillMode mode,
                                          const TPaint& paint) {
  FillContoursOf(contours, mode, paint);
}

void TMetafilePlayer::TImpl::FillOutline(const TFlatContours& contours, TPolyFillMode mode, const TPaint& paint) {
  FillContoursOf(contours, mode, paint);
}

TPaint TMetafilePlayer::TImpl::BrushPaint() const {
  TPaint p;
  p.Rop2 = S.Rop2;
  p.OpaqueBk = S.BkMode == 2;
  p.BkColor = S.BkColor;
  const auto* b = static_cast<const TBrushObject*>(S.Brush.get());
  if (!b) {
    p.Style = TMetafileBrushStyle::Null;
    return p;
  }
  p.Style = b->Style;
  p.Color = b->Color;
  p.Hatch = b->Hatch;
  p.Pattern = b->Pattern;
  if (p.Style == TMetafileBrushStyle::Pattern && !p.Pattern) p.Style = TMetafileBrushStyle::Solid;
  return p;
}

void TMetafilePlayer::TImpl::SetPixelAt(double x, double y, uint32_t colorRef) {
  TPaint paint;
  paint.Color = ColorOf(colorRef);
  const TFloatPoint p = Map(x, y);
  const float px = std::floor(p.X), py = std::floor(p.Y);
  FillContours({{{px, py}, {px + 1, py}, {px + 1, py + 1}, {px, py + 1}}}, pfWinding, paint);
}

void TMetafilePlayer::TImpl::FillRegion(const std::vector<TFloatRect>& rects, const TPaint& paint) {
  FillContours(RegionContours(rects), pfWinding, paint);
}

namespace {

// Shrinks a coverage map (0 or 255) by r pixels along one axis: a pixel stays when every
// pixel within r of it along that axis is covered.
void Erode(std::vector<uint8_t>& map, int32_t w, int32_t h, int32_t r, bool across) {
  if (r <= 0) return;
  const int32_t n = across ? w : h, lines = across ? h : w;
  const int64_t step = across ? 1 : w, next = across ? w : 1;
  std::vector<int32_t> sum(size_t(n) + 1);
  for (int32_t line = 0; line < lines; ++line) {
    uint8_t* p = map.data() + line * next;
    for (int32_t i = 0; i < n; ++i) sum[size_t(i) + 1] = sum[size_t(i)] + (p[i * step] != 0);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t lo = i - r, hi = i + r + 1;
      const bool whole = lo >= 0 && hi <= n && sum[size_t(hi)] - sum[size_t(lo)] == hi - lo;
      p[i * step] = whole ? 255 : 0;
    }
  }
}

}  // namespace

// A region's frame: the band inside its edge, w device pixels wide across and h high
// down (the record's logical width and height), painted with the brush.
void TMetafilePlayer::TImpl::FrameRegion(const std::vector<TFloatRect>& rects, double w, double h) {
  const TArrayOfArrayOfFloatPoint contours = RegionContours(rects);
  const TPaint paint = BrushPaint();
  if (contours.empty() || paint.Style == TMetafileBrushStyle::Null) return;
  if (!Ink) return Measure(contours);
  const TRect keep = S.ClipRect;
  S.ClipRect = Target.BoundsRect();
  const TRect whole = BoundsOf(contours);
  S.ClipRect = keep;
  if (whole.IsEmpty()) return;
  const TRect box = IntersectOf(whole, S.ClipRect);
  if (box.IsEmpty()) return;
  const int32_t rx = std::clamp(int32_t(std::lround(std::abs(w * std::hypot(M.A, M.B)))), 1, 4096);
  const int32_t ry = std::clamp(int32_t(std::lround(std::abs(h * std::hypot(M.C, M.D)))), 1, 4096);
  Charge(3 * AreaOf(whole));
  // The region over the whole of its box, so that the band keeps to the region's own
  // edge where the clip cuts it.
  TBitmap32 layer;
  CoverLayer(layer, contours, whole, pfWinding);
  const int32_t ww = whole.Width(), wh = whole.Height();
  std::vector<uint8_t> inside(size_t(ww) * size_t(wh));
  for (int32_t y = 0; y < wh; ++y)
    for (int32_t x = 0; x < ww; ++x) inside[size_t(y) * ww + x] = (layer.ScanLine(y)[x] >> 24) >= 128 ? 255 : 0;
  std::vector<uint8_t> core = inside;
  Erode(core, ww, wh, rx, true);
  Erode(core, ww, wh, ry, false);
  for (size_t i = 0; i < inside.size(); ++i) inside[i] = core[i] ? 0 : inside[i];
  const uint8_t* origin = inside.data() + int64_t(box.Top - whole.Top) * ww + (box.Left - whole.Left);
  PaintCoverage(box, paint, origin, ww, 1);
}

void TMetafilePlayer::TImpl::InvertRegion(const std::vector<TFloatRect>& rects) {
  TPaint paint;
  paint.Rop2 = uint32_t(TMetafileRop2::Not);
  FillRegion(rects, paint);
}

// A flood fill from a device pixel: over the pixels that are not the border colour
// (FLOODFILLBORDER) or that are the colour given (FLOODFILLSURFACE), joined across
// their sides, inside the picture's frame and the clip; painted with the brush. The
// target is read as it shows on paper. Its edges are smoothed where the device's are
// not, so a pixel on the border counts as the border colour once it is at least half
// way to it from the colour the fill starts on.
void TMetafilePlayer::TImpl::FloodFill(double x, double y, uint32_t colorRef, bool surface) {
  if (!Ink) return;
  const TPaint paint = BrushPaint();
  if (paint.Style == TMetafileBrushStyle::Null) return;
  const TFloatPoint at = Map(x, y);
  const int32_t sx = int32_t(std::floor(at.X)), sy = int32_t(std::floor(at.Y));
  const TRect box = IntersectOf(IntersectOf(S.ClipRect, Dest), Target.BoundsRect());
  if (sx < box.Left || sx >= box.Right || sy < box.Top || sy >= box.Bottom) return;
  if (S.ClipMask && S.ClipMask->Value(sx, sy) < 128) return;
  const TColor32 key = ColorOf(colorRef);
  auto distance = [](TColor32 a, TColor32 b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return d;
  };
  const TColor32 seed = OnPaper(Target.Pixel(sx, sy));
  int border = 0;
  if (surface) {
    if (distance(seed, key) > 1) return;
  } else {
    border = distance(seed, key) / 2;
    if (distance(seed, key) == 0) return;
  }
  auto fills = [&](int32_t px, int32_t py) {
    if (S.ClipMask && S.ClipMask->Value(px, py) < 128) return false;
    const int d = distance(OnPaper(Target.Pixel(px, py)), key);
    return surface ? d <= 1 : d > border;
  };
  Charge(2 * AreaOf(box));
  const int32_t w = box.Width(), h = box.Height();
  std::vector<uint8_t> filled(size_t(w) * size_t(h));
  auto done = [&](int32_t px, int32_t py) -> uint8_t& { return filled[size_t(py - box.Top) * w + (px - box.Left)]; };
  // Span by span: each popped seed fills its run along the row and queues the runs of
  // the rows above and below it.
  std::vector<TPoint> stack{{sx, sy}};
  while (!stack.empty()) {
    const TPoint p = stack.back();
    stack.pop_back();
    if (done(p.X, p.Y) || !fills(p.X, p.Y)) continue;
    int32_t l = p.X, r = p.X;
    while (l > box.Left && !done(l - 1, p.Y) && fills(l - 1, p.Y)) --l;
    while (r + 1 < box.Right && !done(r + 1, p.Y) && fills(r + 1, p.Y)) ++r;
    for (int32_t i = l; i <= r; ++i) done(i, p.Y) = 255;
    for (int32_t ny : {p.Y - 1, p.Y + 1}) {
      if (ny < box.Top || ny >= box.Bottom) continue;
      bool inRun = false;
      for (int32_t i = l; i <= r; ++i) {
        const bool open = !done(i, ny) && fills(i, ny);
        if (open && !inRun) stack.push_back({i, ny});
        inRun = open;
      }
    }
  }
  TPaint copy = paint;
  copy.Rop2 = 13;  // the brush as it is, whatever the mix mode
  PaintCoverage(box, copy, filled.data(), w, 1);
}

// GRADIENT_FILL_RECT_H and _V shade each rectangle from its first vertex's colour to its
// second's across or down; GRADIENT_FILL_TRIANGLE shades each triangle between its
// three. Colours are 16 bits a channel, of which the high byte counts.
void TMetafilePlayer::TImpl::GradientFill(const TReader& r) {
  const uint32_t nVer = r.U32(24), nTri = r.U32(28), mode = r.U32(32);
  if (mode > 2) return;
  const uint8_t* v = r.Block(36, nVer, 16);
  const uint8_t* g = r.Block(36 + uint64_t(nVer) * 16, nTri, mode == 2 ? 12 : 8);
  struct TVertex {
    double X, Y;  // logical
    TFloatPoint At;
    float Rgb[3];
  };
  std::vector<TVertex> vertices(nVer);
  for (uint32_t i = 0; i < nVer; ++i) {
    const uint8_t* p = v + 16 * i;
    const double x = LeS32(p), y = LeS32(p + 4);
    vertices[i] = {x, y, Map(x, y), {Le16(p + 8) / 256.0f, Le16(p + 10) / 256.0f, Le16(p + 12) / 256.0f}};
  }
  auto vertex = [&](uint32_t i) -> const TVertex& {
    if (i >= nVer) throw TBadRecord{};
    return vertices[i];
  };
  const auto* mask = S.ClipMask.get();
  auto shade = [&](const TArrayOfFloatPoint& outline, auto&& colourAt) {
    TArrayOfArrayOfFloatPoint contours{outline};
    if (!Ink) return Measure(contours);
    const TRect box = BoundsOf(contours);
    if (box.IsEmpty()) return;
    Charge(2 * AreaOf(box));
    TBitmap32 layer;
    CoverLayer(layer, contours, box, pfWinding);
    for (int32_t y = 0; y < box.Height(); ++y) {
      TColor32* dst = Target.ScanLine(box.Top + y);
      const uint8_t* clip = mask ? mask->ScanLine(box.Top + y) : nullptr;
      for (int32_t x = 0; x < box.Width(); ++x) {
        uint32_t a = layer.ScanLine(y)[x] >> 24;
        if (clip) a = MulDiv255(a, clip[box.Left + x]);
        if (a) dst[box.Left + x] = MergeColor32Ex(colourAt(box.Left + x + 0.5, box.Top + y + 0.5), dst[box.Left + x], a);
      }
    }
  };
  auto rgb = [](double r, double g, double b) {
    auto c = [](double v) { return uint8_t(std::clamp(int(v + 0.5), 0, 255)); };
    return Color32(c(r), c(g), c(b));
  };
  auto mix = [&](const TVertex& a, const TVertex& b, double t) {
    return rgb(a.Rgb[0] + t * (b.Rgb[0] - a.Rgb[0]), a.Rgb[1] + t * (b.Rgb[1] - a.Rgb[1]),
               a.Rgb[2] + t * (b.Rgb[2] - a.Rgb[2]));
  };
  for (uint32_t i = 0; i < nTri; ++i) {
    if (mode == 2) {
      const TVertex &a = vertex(Le32(g + 12 * i)), &b = vertex(Le32(g + 12 * i + 4)), &c = vertex(Le32(g + 12 * i + 8));
      const double det = double(b.At.X - a.At.X) * (c.At.Y - a.At.Y) - double(c.At.X - a.At.X) * (b.At.Y - a.At.Y);
      if (det == 0) continue;
      shade({a.At, b.At, c.At}, [&](double px, double py) {
        // Barycentric weights of the pixel centre, held to the triangle at its edges.
        double wb = ((px - a.At.X) * (c.At.Y - a.At.Y) - (c.At.X - a.At.X) * (py - a.At.Y)) / det;
        double wc = ((b.At.X - a.At.X) * (py - a.At.Y) - (px - a.At.X) * (b.At.Y - a.At.Y)) / det;
        wb = std::clamp(wb, 0.0, 1.0), wc = std::clamp(wc, 0.0, 1.0 - wb);
        const double wa = 1 - wb - wc;
        return rgb(wa * a.Rgb[0] + wb * b.Rgb[0] + wc * c.Rgb[0], wa * a.Rgb[1] + wb * b.Rgb[1] + wc * c.Rgb[1],
                   wa * a.Rgb[2] + wb * b.Rgb[2] + wc * c.Rgb[2]);
      });
    } else {
      const TVertex &a = vertex(Le32(g + 8 * i)), &b = vertex(Le32(g + 8 * i + 4));
      // The shading runs along the mapped x axis (across) or y axis (down) of the box.
      const TFloatPoint far = mode == 0 ? Map(b.X, a.Y) : Map(a.X, b.Y);
      const double ex = far.X - a.At.X, ey = far.Y - a.At.Y, len = ex * ex + ey * ey;
      shade({a.At, Map(b.X, a.Y), b.At, Map(a.X, b.Y)}, [&](double px, double py) {
        const double t = len > 0 ? std::clamp(((px - a.At.X) * ex + (py - a.At.Y) * ey) / len, 0.0, 1.0) : 0.0;
        return mix(a, b, t);
      });
    }
  }
}

bool TMetafilePlayer::TImpl::EmfFills(uint32_t type, const TReader& r) {
  switch (type) {
    case EMR_SETPIXELV: SetPixelAt(r.S32(8), r.S32(12), r.U32(16)); break;
    case EMR_FILLRGN: case EMR_PAINTRGN: {
      const uint32_t cb = r.U32(24);
      const auto keep = S.Brush;
      if (type == EMR_FILLRGN) Select(r.U32(28));
      FillRegion(ReadRegion(r, type == EMR_FILLRGN ? 32 : 28, cb), BrushPaint());
      S.Brush = keep;
      break;
    }
    case EMR_FRAMERGN: {
      const uint32_t cb = r.U32(24);
      const auto keep = S.Brush;
      Select(r.U32(28));
      FrameRegion(ReadRegion(r, 40, cb), r.S32(32), r.S32(36));
      S.Brush = keep;
      break;
    }
    case EMR_INVERTRGN: InvertRegion(ReadRegion(r, 28, r.U32(24))); break;
    case EMR_EXTFLOODFILL: FloodFill(r.S32(8), r.S32(12), r.U32(16), r.U32(20) == 1); break;
    case EMR_GRADIENTFILL: GradientFill(r); break;
    default: return false;
  }
  return true;
}

bool TMetafilePlayer::TImpl::WmfFills(uint16_t fn, const TReader& r) {
  constexpr uint64_t P = 6;
  // A region record names a region and a brush; which of its first two words is which
  // writers do not agree on, so the objects' kinds tell.
  auto regionAndBrush = [&](TRegionObject*& region, uint16_t& brush) {
    const uint16_t a = r.U16(P), b = r.U16(P + 2);
    if ((region = RegionAt(a))) brush = b;
    else if ((region = RegionAt(b))) brush = a;
    else throw TBadRecord{};
  };
  switch (fn) {
    case META_SETPIXEL: SetPixelAt(r.S16(P + 6), r.S16(P + 4), r.U32(P)); break;
    case META_FILLREGION: case META_FRAMEREGION: {
      TRegionObject* region = nullptr;
      uint16_t brush = 0;
      regionAndBrush(region, brush);
      const auto keep = S.Brush;
      Select(brush);
      if (fn == META_FILLREGION) FillRegion(region->Rects, BrushPaint());
      else FrameRegion(region->Rects, r.S16(P + 6), r.S16(P + 4));
      S.Brush = keep;
      break;
    }
    case META_PAINTREGION: case META_INVERTREGION: {
      TRegionObject* region = RegionAt(r.U16(P));
      if (!region) throw TBadRecord{};
      if (fn == META_PAINTREGION) FillRegion(region->Rects, BrushPaint());
      else InvertRegion(region->Rects);
      break;
    }
    // FLOODFILL fills to a border; EXTFLOODFILL says which way in its first word.
    case META_FLOODFILL: FloodFill(r.S16(P + 6), r.S16(P + 4), r.U32(P), false); break;
    case META_EXTFLOODFILL: FloodFill(r.S16(P + 8), r.S16(P + 6), r.U32(P + 2), r.U16(P) == 1); break;
    default: return false;
  }
  return true;
}

}  // namespace orv

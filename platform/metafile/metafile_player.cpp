#include "platform/metafile/metafile_player.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <new>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/stroke.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/metafile/metafile_records.h"
#include "platform/text/glyph_outline.h"

namespace orv {

using namespace metafile;

namespace {

// A record whose fields do not fit its size or refer to what is not there.
struct TBadRecord {};

// o = a then b, for affine transforms as six values (m11 m12 m21 m22 dx dy).
void MultiplyAffine(const double* a, const double* b, double* o) {
  o[0] = a[0] * b[0] + a[1] * b[2];
  o[1] = a[0] * b[1] + a[1] * b[3];
  o[2] = a[2] * b[0] + a[3] * b[2];
  o[3] = a[2] * b[1] + a[3] * b[3];
  o[4] = a[4] * b[0] + a[5] * b[2] + b[4];
  o[5] = a[4] * b[1] + a[5] * b[3] + b[5];
}

constexpr size_t MaxSaveDepth = 256;
constexpr int64_t MaxBitmapPixels = int64_t(1) << 24;  // a DIB inside a picture
constexpr int64_t MaxPatternPixels = int64_t(1) << 20;
constexpr uint32_t MaxPoints = 1u << 22;
// Device coordinates are held to what 16.16 fixed point can carry.
constexpr double MaxCoord = 32767.0;
// Outline points of a text or of dashed lines drawn in one fill; longer ones fill in
// batches of this many, so that their memory stays bounded however long they are.
constexpr size_t FillBatchPoints = size_t(1) << 18;
// What a dash costs against the budget, in pixels: cutting and outlining it takes about
// as long as filling that many.
constexpr int64_t DashCost = 1024;
// What a clip mask of the target's size costs, in multiples of its area.
constexpr int64_t MaskCost = 4;
// Outline points the glyph cache of one playback holds before it starts afresh.
constexpr size_t GlyphCachePoints = size_t(1) << 22;
// Faces one playback opens; a picture naming more draws the rest in the default face.
constexpr size_t MaxFaces = 16;

// The free entries of a Windows metafile's object table, the lowest found in constant
// time: a bit per entry, a bit per word of those that has one set, and a bit per word
// of those. The table holds at most 64^3 entries.
class TFreeSlots {
public:
  void Reset(uint32_t count) {
    FLeaf.assign((count + 63) / 64, 0);
    FMid.assign((FLeaf.size() + 63) / 64, 0);
    FTop = 0;
    for (uint32_t i = 0; i < count; ++i) Release(i);
  }
  // The lowest free entry, taken; -1 when the table is full.
  int64_t TakeLowest() {
    if (!FTop) return -1;
    const size_t m = size_t(std::countr_zero(FTop));
    const size_t l = m * 64 + size_t(std::countr_zero(FMid[m]));
    const size_t i = l * 64 + size_t(std::countr_zero(FLeaf[l]));
    FLeaf[l] &= ~(uint64_t(1) << (i % 64));
    if (!FLeaf[l]) {
      FMid[m] &= ~(uint64_t(1) << (l % 64));
      if (!FMid[m]) FTop &= ~(uint64_t(1) << m);
    }
    return int64_t(i);
  }
  void Release(uint32_t i) {
    FLeaf[i / 64] |= uint64_t(1) << (i % 64);
    FMid[i / 4096] |= uint64_t(1) << ((i / 64) % 64);
    FTop |= uint64_t(1) << (i / 4096);
  }

private:
  std::vector<uint64_t> FLeaf, FMid;
  uint64_t FTop = 0;
};

// A glyph as one playback keeps it, loaded once per face and character; the box of its
// contours in font units (empty for a glyph without outline).
struct TCachedGlyph {
  TGlyphMetrics Metrics;
  TArrayOfArrayOfFixedPoint Contours;
  float Left = 0, Top = 0, Right = -1, Bottom = -1;
  size_t Points = 0;
};
using TGlyphPtr = std::shared_ptr<const TCachedGlyph>;

inline TColor32 FromColorRef(uint32_t c) { return Color32(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)); }

// Bounds-checked reading of one record's fields.
struct TReader {
  const uint8_t* P;
  uint64_t Size;
  void Need(uint64_t bytes) const {
    if (bytes > Size) throw TBadRecord{};
  }
  uint32_t U32(uint64_t at) const { return Need(at + 4), Le32(P + at); }
  int32_t S32(uint64_t at) const { return Need(at + 4), LeS32(P + at); }
  uint16_t U16(uint64_t at) const { return Need(at + 2), Le16(P + at); }
  int16_t S16(uint64_t at) const { return Need(at + 2), LeS16(P + at); }
  float F32(uint64_t at) const { return Need(at + 4), LeF32(P + at); }
  // A block of count items of itemSize bytes at at, checked in 64 bits.
  const uint8_t* Block(uint64_t at, uint64_t count, uint64_t itemSize) const {
    if (count > MaxPoints) throw TBadRecord{};
    Need(at + count * itemSize);
    return P + at;
  }
};

// The objects a picture creates and the stock ones.
struct TObject {
  enum TKind { kPen, kBrush, kFont, kRegion, kOther } Kind;
  explicit TObject(TKind kind) : Kind(kind) {}
  virtual ~TObject() = default;
};

struct TPenObject : TObject {
  TPenObject() : TObject(kPen) {}
  TMetafilePenStyle Style = TMetafilePenStyle::Solid;
  double Width = 0;       // logical units; 0: one device pixel
  bool Cosmetic = false;  // always one device pixel
  TColor32 Color = clBlack32;
  TLineCap Cap = lcRound;
  TLineJoin Join = ljRound;
  bool HasMode = false;   // a caller's pen brings its own raster operation
  TMetafileRop2 Mode = TMetafileRop2::CopyPen;
};

struct TBrushObject : TObject {
  TBrushObject() : TObject(kBrush) {}
  TMetafileBrushStyle Style = TMetafileBrushStyle::Solid;
  TColor32 Color = clWhite32;
  THatch Hatch = THatch::Horizontal;
  std::shared_ptr<TBitmap32> OwnPattern;  // decoded from the picture
  const TBitmap32* Pattern = nullptr;      // OwnPattern or the caller's
  bool Caller = false;                     // selected by the caller, over the picture's
};

struct TFontObject : TObject {
  TFontObject() : TObject(kFont) {}
  double Height = -12;  // logical units: below 0 the em, above 0 the cell
  double Width = 0;     // the average character width asked for; 0: the face's own
  double Escapement = 0;  // tenths of a degree
  bool Bold = false, Italic = false;
  std::string Face;
};

struct TRegionObject : TObject {
  TRegionObject() : TObject(kRegion) {}
  std::vector<TFloatRect> Rects;  // logical units
};

using TObjectPtr = std::shared_ptr<TObject>;

TObjectPtr MakePen(TMetafilePenStyle style, TColor32 color) {
  auto p = std::make_shared<TPenObject>();
  p->Style = style;
  p->Color = color;
  return p;
}
TObjectPtr MakeBrush(TMetafileBrushStyle style, TColor32 color) {
  auto b = std::make_shared<TBrushObject>();
  b->Style = style;
  b->Color = color;
  return b;
}

// Stock objects by their number (the low bits of a stock handle).
TObjectPtr StockObject(uint32_t index) {
  static const std::array<TObjectPtr, 20> stock = [] {
    std::array<TObjectPtr, 20> s;
    s[0] = MakeBrush(TMetafileBrushStyle::Solid, clWhite32);
    s[1] = MakeBrush(TMetafileBrushStyle::Solid, Color32(0xC0, 0xC0, 0xC0));
    s[2] = MakeBrush(TMetafileBrushStyle::Solid, Color32(0x80, 0x80, 0x80));
    s[3] = MakeBrush(TMetafileBrushStyle::Solid, Color32(0x40, 0x40, 0x40));
    s[4] = MakeBrush(TMetafileBrushStyle::Solid, clBlack32);
    s[5] = MakeBrush(TMetafileBrushStyle::Null, clBlack32);
    s[6] = MakePen(TMetafilePenStyle::Solid, clWhite32);
    s[7] = MakePen(TMetafilePenStyle::Solid, clBlack32);
    s[8] = MakePen(TMetafilePenStyle::Null, clBlack32);
    for (uint32_t i : {10u, 11u, 12u, 13u, 14u, 16u, 17u}) s[i] = std::make_shared<TFontObject>();
    s[15] = std::make_shared<TObject>(TObject::kOther);  // the default palette
    s[18] = MakeBrush(TMetafileBrushStyle::Solid, clWhite32);
    s[19] = MakePen(TMetafilePenStyle::Solid, clBlack32);
    return s;
  }();
  return index < stock.size() ? stock[index] : nullptr;
}

// A figure of a path, in target pixels.
struct TFigure {
  TArrayOfFloatPoint Points;
  bool Closed = false;
};

// What a saved state holds: everything but the object table and the path.
struct TState {
  std::shared_ptr<TObject> Pen = StockObject(7), Brush = StockObject(0), Font = StockObject(13);
  int32_t MapMode = 1;
  double WOx = 0, WOy = 0, WEx = 1, WEy = 1, VOx = 0, VOy = 0, VEx = 1, VEy = 1;
  double World[6] = {1, 0, 0, 1, 0, 0};  // eM11 eM12 eM21 eM22 eDx eDy
  uint32_t BkMode = 2;                   // 1 transparent, 2 opaque
  TColor32 BkColor = clWhite32, TextColor = clBlack32;
  uint32_t TextAlign = 0;
  TPolyFillMode FillMode = pfAlternate;
  uint32_t Rop2 = 13;
  bool Clockwise = false;
  double CurX = 0, CurY = 0;  // logical
  TRect ClipRect;             // target pixels
  std::shared_ptr<const TByteMap> ClipMask;  // target-sized coverage, or none
};

// The colour a fill paints at a device pixel.
struct TPaint {
  TMetafileBrushStyle Style = TMetafileBrushStyle::Solid;
  TColor32 Color = clBlack32;
  THatch Hatch = THatch::Horizontal;
  const TBitmap32* Pattern = nullptr;
  bool OpaqueBk = false;
  TColor32 BkColor = clWhite32;
  uint32_t Rop2 = 13;
  uint32_t Alpha = 255;  // EMF+ colours bring their own opacity
};

// The destination a raster operation reads. The target starts transparent, and a
// picture's raster operations were meant for white paper: a pixel that is not opaque is
// read as composed over white, never as the black its zero bits would give.
inline uint32_t OnPaper(TColor32 d) {
  const uint32_t a = d >> 24;
  if (a == 255) return d;
  const uint32_t w = 255 - a;
  return 0xFF000000 | ((MulDiv255((d >> 16) & 255, a) + w) << 16) | ((MulDiv255((d >> 8) & 255, a) + w) << 8) |
         (MulDiv255(d & 255, a) + w);
}
// A result that is white paper where there was nothing keeps the pixel empty.
inline bool StaysPaper(TColor32 before, uint32_t result) { return (before >> 24) == 0 && (result & 0xFFFFFF) == 0xFFFFFF; }

inline uint32_t ApplyRop2(uint32_t rop, uint32_t p, uint32_t d) {
  const uint32_t table = (rop - 1) & 15;
  uint32_t r = 0;
  for (uint32_t i = 0; i < 4; ++i)
    if ((table >> i) & 1) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  return r;
}

inline uint32_t ApplyRop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < 8; ++i)
    if ((rop >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

struct TAffine {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;  // X = A x + C y + E, Y = B x + D y + F
  TFloatPoint Map(double x, double y) const {
    const double X = std::clamp(A * x + C * y + E, -MaxCoord, MaxCoord);
    const double Y = std::clamp(B * x + D * y + F, -MaxCoord, MaxCoord);
    return {float(std::isnan(X) ? 0 : X), float(std::isnan(Y) ? 0 : Y)};
  }
  double Det() const { return A * D - B * C; }
};

}  // namespace

struct TMetafilePlayer::TImpl {
  const TMetafile& Picture;
  TBitmap32& Target;
  TRect Dest;
  bool Emf;
  bool Failed = false, Ended = false;
  double Bsx = 1, Bsy = 1, Bdx = 0, Bdy = 0;  // reference device to target
  // Bytes of the clip masks alive, the current one's and those the saved states keep:
  // each is the target's size, and their sum is held (MaskRoom).
  int64_t MaskBytes = 0;
  TState S;
  std::vector<TState> Saved;
  std::vector<TObjectPtr> Objects;
  bool InPath = false;
  std::vector<TFigure> Path;
  bool Ink = true;  // off: drawing records only measure (a fallback for EMF+)
  size_t Current = 0, Skip = SIZE_MAX;  // the record playing; one already drawn with its pair
  TAffine M;
  TPolygonRasterizer Raster;
  std::map<std::string, std::unique_ptr<TOutlineFace>> Faces;
  std::unordered_map<uint64_t, TGlyphPtr> Glyphs;  // by face number and character
  std::map<const TOutlineFace*, uint32_t> FaceNumbers;
  size_t GlyphPoints = 0;
  TFreeSlots FreeSlots;  // Windows metafiles only
  int64_t Drawn = 0, Budget = 0;

  // A Windows metafile that carries a sound copy of its enhanced original plays that.
  TImpl(const TMetafile& picture, TBitmap32& target, const TRect& dest)
      : Picture(picture.Embedded() ? *picture.Embedded() : picture), Target(target), Dest(dest),
        Emf(Picture.IsEmf()) {
    const TFloatRect frame = Picture.PlayFrame();
    S.ClipRect = target.BoundsRect();
    Objects.resize(std::max<uint32_t>(Picture.ObjectCount(), 1));
    if (!Emf) FreeSlots.Reset(uint32_t(Objects.size()));
    Budget = MetafileAreaBudget * std::max(TargetArea(), MetafileMinimumBudgetArea);
    if (Emf) {
      if (frame.Width() != 0 && frame.Height() != 0) {
        Bsx = dest.Width() / double(frame.Width());
        Bsy = dest.Height() / double(frame.Height());
        Bdx = dest.Left - frame.Left * Bsx;
        Bdy = dest.Top - frame.Top * Bsy;
      }
    } else {
      S.MapMode = 8;
      if (frame.Width() != 0 && frame.Height() != 0) {
        S.WOx = frame.Left, S.WOy = frame.Top, S.WEx = frame.Width(), S.WEy = frame.Height();
      } else {
        S.WEx = std::max(dest.Width(), 1), S.WEy = std::max(dest.Height(), 1);
      }
      S.VOx = dest.Left, S.VOy = dest.Top, S.VEx = std::max(dest.Width(), 1), S.VEy = std::max(dest.Height(), 1);
    }
    UpdateTransform();
  }

  // ---- budget ------------------------------------------------------------------------

  int64_t TargetArea() const { return int64_t(Target.Width()) * Target.Height(); }
  // Counts pixels a record is about to draw or walk; past the budget the record fails,
  // and with it the playback, before it draws.
  void Charge(int64_t pixels) {
    Drawn += pixels;
    if (Drawn > Budget) throw TBadRecord{};
  }
  static int64_t AreaOf(const TRect& box) { return int64_t(box.Width()) * box.Height(); }
  // The rows of box the edges of contours cross, summed: the rasteriser's work beside
  // the area, which a figure of many edges running up and down makes the larger.
  static int64_t EdgeRows(const TArrayOfArrayOfFloatPoint& contours, const TRect& box) {
    double rows = 0;
    const float top = float(box.Top), bottom = float(box.Bottom);
    for (const auto& c : contours)
      for (size_t i = 0, n = c.size(); i < n; ++i) {
        const float a = std::clamp(c[i].Y, top, bottom), b = std::clamp(c[(i + 1) % n].Y, top, bottom);
        rows += std::abs(a - b);
      }
    return int64_t(rows);
  }

  // ---- coordinates -------------------------------------------------------------------

  void UpdateTransform() {
    double kx = S.VEx / S.WEx, ky = S.VEy / S.WEy;
    if (S.MapMode == 7) {  // isotropic: one logical unit is as long on both axes
      const double m = std::min(std::abs(kx), std::abs(ky));
      kx = std::copysign(m, kx), ky = std::copysign(m, ky);
    }
    const double* w = S.World;
    M.A = Bsx * kx * w[0];
    M.C = Bsx * kx * w[2];
    M.E = Bsx * (kx * (w[4] - S.WOx) + S.VOx) + Bdx;
    M.B = Bsy * ky * w[1];
    M.D = Bsy * ky * w[3];
    M.F = Bsy * (ky * (w[5] - S.WOy) + S.VOy) + Bdy;
  }
  TFloatPoint Map(double x, double y) const { return M.Map(x, y); }
  // Device pixels per logical unit, for widths and curve flatness.
  double Scale() const { return std::sqrt(std::abs(M.Det())); }

  // Fixed map modes give their extents from the reference device.
  void SetMapMode(int32_t mode) {
    if (mode < 1 || mode > 8) return;
    S.MapMode = mode;
    if (!Emf) {
      if (mode != 7) S.MapMode = 8;  // a Windows metafile plays into the frame whatever it asks
      UpdateTransform();
      return;
    }
    const TPoint px = Picture.DevicePixels();
    const double mmX = Picture.DeviceWidthMm(), mmY = Picture.DeviceHeightMm();
    double units = 0;  // logical units per millimetre
    switch (mode) {
      case 2: units = 10; break;
      case 3: units = 100; break;
      case 4: units = 100 / 25.4; break;
      case 5: units = 1000 / 25.4; break;
      case 6: units = 1440 / 25.4; break;
    }
    if (mode == 1) {
      S.WEx = S.WEy = S.VEx = S.VEy = 1;
    } else if (units > 0) {
      S.WEx = mmX * units, S.WEy = mmY * units, S.VEx = px.X, S.VEy = -px.Y;
    }
    UpdateTransform();
  }

  // ---- painting ----------------------------------------------------------------------

  TRect BoundsOf(const TArrayOfArrayOfFloatPoint& contours) const {
    float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
    for (const auto& c : contours)
      for (const TFloatPoint& p : c) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
    if (r < l) return {};
    return IntersectOf(TRect{int32_t(std::floor(l)), int32_t(std::floor(t)), int32_t(std::ceil(r)) + 1,
                             int32_t(std::ceil(b)) + 1},
                       S.ClipRect);
  }

  // The coverage of contours over box, as the alpha of a box-sized layer.
  void CoverLayer(TBitmap32& layer, const TArrayOfArrayOfFloatPoint& contours, const TRect& box, TPolyFillMode mode) {
    layer.SetSize(box.Width(), box.Height());
    layer.SetCombineMode(cmMerge);
    TArrayOfArrayOfFloatPoint moved = contours;
    for (auto& c : moved)
      for (TFloatPoint& p : c) p.X -= box.Left, p.Y -= box.Top;
    Raster.Clear();
    Raster.AddContours(moved);
    Raster.Fill(layer, clWhite32, mode);
  }

  void FillContours(const TArrayOfArrayOfFloatPoint& contours, TPolyFillMode mode, const TPaint& paint) {
    if (contours.empty() || paint.Style == TMetafileBrushStyle::Null || paint.Rop2 == 11) return;
    if (!Ink) return Measure(contours);
    const TRect box = BoundsOf(contours);
    if (box.IsEmpty()) return;
    Charge(AreaOf(box) + EdgeRows(contours, box));
    const bool plain = paint.Style == TMetafileBrushStyle::Solid && !S.ClipMask && paint.Rop2 == 13 && paint.Alpha == 255;
    if (plain) {
      const TRect keep = Target.ClipRect();
      Target.SetClipRect(box);
      Raster.Clear();
      Raster.AddContours(contours);
      Raster.Fill(Target, paint.Color | 0xFF000000, mode);
      Target.SetClipRect(keep);
      return;
    }
    // Coverage first, into a layer the size of what is touched, then colour by pixel.
    TBitmap32 layer;
    CoverLayer(layer, contours, box, mode);
    for (int32_t y = 0; y < box.Height(); ++y) {
      const TColor32* cov = layer.ScanLine(y);
      const int32_t dy = box.Top + y;
      TColor32* dst = Target.ScanLine(dy);
      const uint8_t* mask = S.ClipMask ? S.ClipMask->ScanLine(dy) : nullptr;
      for (int32_t x = 0; x < box.Width(); ++x) {
        uint32_t a = cov[x] >> 24;
        const int32_t dx = box.Left + x;
        if (mask) a = MulDiv255(a, mask[dx]);
        if (paint.Alpha != 255) a = MulDiv255(a, paint.Alpha);
        if (!a) continue;
        TColor32 c = paint.Color;
        if (paint.Style == TMetafileBrushStyle::Hatched) {
          if (!HatchCovers(paint.Hatch, dx, dy)) {
            if (!paint.OpaqueBk) continue;
            c = paint.BkColor;
          }
        } else if (paint.Style == TMetafileBrushStyle::Pattern && paint.Pattern && !paint.Pattern->Empty()) {
          const int32_t pw = paint.Pattern->Width(), ph = paint.Pattern->Height();
          c = paint.Pattern->Pixel(((dx % pw) + pw) % pw, ((dy % ph) + ph) % ph);
          a = MulDiv255(a, c >> 24);
          if (!a) continue;
        }
        if (paint.Rop2 != 13) {
          c = ApplyRop2(paint.Rop2, c, OnPaper(dst[dx]));
          if (StaysPaper(dst[dx], c)) continue;
        }
        dst[dx] = MergeColor32Ex(c | 0xFF000000, dst[dx], a);
      }
    }
  }

  TPaint BrushPaint() const {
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

  void FillArea(const TArrayOfArrayOfFloatPoint& contours) { FillContours(contours, S.FillMode, BrushPaint()); }

  // About how many dashes the pattern cuts from the parts of line that reach into area:
  // a segment that does counts as long as it is, at most the area's diagonal.
  static int64_t DashCount(const TArrayOfFloatPoint& line, bool closed, const std::vector<float>& dash,
                           const TFloatRect& area) {
    float period = 0;
    for (float d : dash) period += d;
    if (!(period > 0)) return 0;
    const double diagonal = std::hypot(area.Width(), area.Height());
    double length = 0;
    for (size_t i = 0, n = line.size(); i + (closed ? 0 : 1) < n; ++i) {
      const TFloatPoint a = line[i], b = line[(i + 1) % n];
      if (std::max(a.X, b.X) < area.Left || std::min(a.X, b.X) > area.Right || std::max(a.Y, b.Y) < area.Top ||
          std::min(a.Y, b.Y) > area.Bottom)
        continue;
      length += std::min(double(std::hypot(b.X - a.X, b.Y - a.Y)), diagonal);
    }
    return int64_t(length / period * double(dash.size() / 2)) + int64_t(line.size());
  }

  void StrokeLines(const TArrayOfArrayOfFloatPoint& lines, bool closed) {
    const auto* pen = static_cast<const TPenObject*>(S.Pen.get());
    if (!pen || pen->Style == TMetafilePenStyle::Null) return;
    const double scale = Scale();
    double width = pen->Cosmetic || pen->Width <= 0 ? 1.0 : pen->Width * scale;
    width = std::clamp(width, 1.0, 4 * MaxCoord);
    std::vector<float> dash;
    const float unit = float(std::max(1.0, width));
    switch (pen->Style) {
      case TMetafilePenStyle::Dash: dash = {6 * unit, 2 * unit}; break;
      case TMetafilePenStyle::Dot: dash = {unit, unit}; break;
      case TMetafilePenStyle::DashDot: dash = {3 * unit, unit, unit, unit}; break;
      case TMetafilePenStyle::DashDotDot: dash = {3 * unit, unit, unit, unit, unit, unit}; break;
      default: break;
    }
    const TStrokeStyle style{pen->Join, dash.empty() ? pen->Cap : (width <= 1 ? lcButt : pen->Cap), 10.0f};
    TPaint paint;
    paint.Color = pen->Color;
    paint.Rop2 = pen->HasMode ? uint32_t(pen->Mode) : S.Rop2;
    TArrayOfArrayOfFloatPoint outline;
    const TFloatRect area{float(S.ClipRect.Left - width), float(S.ClipRect.Top - width),
                          float(S.ClipRect.Right + width), float(S.ClipRect.Bottom + width)};
    // A straight line one device pixel wide, across or down, lies on the centres of the
    // pixels its points round to, as the device draws it: whole pixels at full colour,
    // not two half-covered rows. Slanted lines and curves keep their smooth edges.
    auto upright = [](const TArrayOfFloatPoint& line) {
      for (size_t i = 1; i < line.size(); ++i)
        if (std::abs(line[i].X - line[i - 1].X) > 1e-3f && std::abs(line[i].Y - line[i - 1].Y) > 1e-3f) return false;
      return line.size() > 1;
    };
    // Lines of more points than a batch fill in batches, their memory bounded.
    size_t points = 0, counted = 0;
    auto batch = [&] {
      for (; counted < outline.size(); ++counted) points += outline[counted].size();
      if (points <= FillBatchPoints) return;
      FillContours(outline, pfWinding, paint);
      outline.clear();
      points = counted = 0;
    };
    for (const auto& line : lines) {
      const bool snap = width < 1.5 && dash.empty() && upright(line);
      if (snap) {
        TArrayOfFloatPoint on = line;
        for (TFloatPoint& p : on) p.X = std::floor(p.X + 0.5f) + 0.5f, p.Y = std::floor(p.Y + 0.5f) + 0.5f;
        AppendPolylineOutline(outline, on.data(), on.size(), closed, 1.0f, TStrokeStyle{pen->Join, lcButt, 10.0f});
      } else if (dash.empty()) {
        AppendPolylineOutline(outline, line.data(), line.size(), closed, float(width), style);
      } else {
        Charge(DashCount(line, closed, dash, area) * DashCost);
        for (const auto& piece : BuildDashedLine(line, dash, closed, 0, &area)) {
          AppendPolylineOutline(outline, piece.data(), piece.size(), false, float(width), style);
          batch();
        }
      }
      batch();
    }
    FillContours(outline, pfWinding, paint);
  }

  // A figure the record draws: into the path while one is open, else onto the target.
  void Shape(TArrayOfArrayOfFloatPoint contours, bool fill) {
    if (InPath) {
      for (auto& c : contours) Path.push_back({std::move(c), true});
      return;
    }
    if (fill) FillArea(contours);
    StrokeLines(contours, true);
  }
  void Lines(TArrayOfArrayOfFloatPoint lines) {
    if (InPath) {
      for (auto& l : lines) Path.push_back({std::move(l), false});
      return;
    }
    StrokeLines(lines, false);
  }
  // Continues the current figure from the current position (LineTo, PolylineTo...).
  void LinesFromCurrent(const TArrayOfFloatPoint& points) {
    if (InPath) {
      if (Path.empty() || Path.back().Closed) Path.push_back({{Map(S.CurX, S.CurY)}, false});
      auto& f = Path.back().Points;
      f.insert(f.end(), points.begin(), points.end());
      return;
    }
    TArrayOfFloatPoint line{Map(S.CurX, S.CurY)};
    line.insert(line.end(), points.begin(), points.end());
    StrokeLines({line}, false);
  }
  void MoveTo(double x, double y) {
    S.CurX = x, S.CurY = y;
    if (InPath) Path.push_back({{Map(x, y)}, false});
  }

  // ---- geometry ----------------------------------------------------------------------

  // Cubic pieces p0 c1 c2 p3... in logical units, appended as device points after p0.
  void AppendBeziers(TArrayOfFloatPoint& out, const std::vector<std::array<double, 2>>& pts, size_t first) {
    for (size_t i = first; i + 3 < pts.size(); i += 3) {
      const TFloatPoint q[4] = {Map(pts[i][0], pts[i][1]), Map(pts[i + 1][0], pts[i + 1][1]),
                                Map(pts[i + 2][0], pts[i + 2][1]), Map(pts[i + 3][0], pts[i + 3][1])};
      // Enough steps that no chord strays more than a fifth of a pixel from the curve:
      // the bound from the curve's largest second difference.
      const double d = std::max(std::hypot(q[0].X - 2 * q[1].X + q[2].X, q[0].Y - 2 * q[1].Y + q[2].Y),
                                std::hypot(q[1].X - 2 * q[2].X + q[3].X, q[1].Y - 2 * q[2].Y + q[3].Y));
      const int n = std::clamp(int(std::ceil(std::sqrt(0.75 * d / 0.2))), 1, 256);
      for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n, u = 1 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        out.push_back({float(b0 * q[0].X + b1 * q[1].X + b2 * q[2].X + b3 * q[3].X),
                       float(b0 * q[0].Y + b1 * q[1].Y + b2 * q[2].Y + b3 * q[3].Y)});
      }
    }
  }

  // Points of the ellipse in the box (logical) from angle a0 sweeping by sweep (radians,
  // counter-clockwise as seen with y down), as device points.
  void AppendArc(TArrayOfFloatPoint& out, double l, double t, double r, double b, double a0, double sweep) {
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::abs(r - l) / 2, ry = std::abs(b - t) / 2;
    const double rd = std::max(rx, ry) * Scale();
    const double step = rd > 0.1 ? 2 * std::acos(1 - 0.1 / std::max(rd, 0.1)) : 1.0;
    // A radius past any pixel grid gives a step of 0: the cap holds then.
    const double steps = std::ceil(std::abs(sweep) / step);
    const int n = steps >= 4 && steps <= 4096 ? int(steps) : steps < 4 ? 4 : 4096;
    for (int i = 0; i <= n; ++i) {
      const double a = a0 + sweep * i / n;
      out.push_back(Map(cx + rx * std::cos(a), cy - ry * std::sin(a)));
    }
  }

  // Arc, chord and pie: from the radial through start to the one through end.
  void ArcFigure(const TReader& r, uint64_t at, bool wmf, int kind /*0 arc, 1 chord, 2 pie, 3 arcto*/) {
    double l, t, rr, b, xs, ys, xe, ye;
    if (wmf) {
      ye = r.S16(at), xe = r.S16(at + 2), ys = r.S16(at + 4), xs = r.S16(at + 6);
      b = r.S16(at + 8), rr = r.S16(at + 10), t = r.S16(at + 12), l = r.S16(at + 14);
    } else {
      l = r.S32(at), t = r.S32(at + 4), rr = r.S32(at + 8), b = r.S32(at + 12);
      xs = r.S32(at + 16), ys = r.S32(at + 20), xe = r.S32(at + 24), ye = r.S32(at + 28);
    }
    const double cx = (l + rr) / 2, cy = (t + b) / 2;
    const double a0 = std::atan2(-(ys - cy) * std::abs(rr - l), (xs - cx) * std::abs(b - t));
    const double a1 = std::atan2(-(ye - cy) * std::abs(rr - l), (xe - cx) * std::abs(b - t));
    double sweep = a1 - a0;
    if (S.Clockwise) {
      if (sweep >= 0) sweep -= 2 * std::numbers::pi;
    } else if (sweep <= 0) {
      sweep += 2 * std::numbers::pi;
    }
    TArrayOfFloatPoint pts;
    AppendArc(pts, l, t, rr, b, a0, sweep);
    if (kind == 3) {
      LinesFromCurrent(pts);
      const double rx = std::abs(rr - l) / 2, ry = std::abs(b - t) / 2;
      S.CurX = cx + rx * std::cos(a0 + sweep), S.CurY = cy - ry * std::sin(a0 + sweep);
      return;
    }
    if (kind == 0) return Lines({pts});
    if (kind == 2) pts.push_back(Map(cx, cy));
    Shape({pts}, true);
  }

  void EllipseFigure(double l, double t, double r, double b) {
    TArrayOfFloatPoint pts;
    AppendArc(pts, l, t, r, b, 0, 2 * std::numbers::pi);
    pts.pop_back();
    Shape({pts}, true);
  }

  void RectFigure(double l, double t, double r, double b) {
    Shape({{Map(l, t), Map(r, t), Map(r, b), Map(l, b)}}, true);
  }

  void RoundRectFigure(double l, double t, double r, double b, double w, double h) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const double rx = std::min(std::abs(w), r - l) / 2, ry = std::min(std::abs(h), b - t) / 2;
    if (rx <= 0 || ry <= 0) return RectFigure(l, t, r, b);
    const double pi = std::numbers::pi;
    TArrayOfFloatPoint pts;
    AppendArc(pts, r - 2 * rx, t, r, t + 2 * ry, 0, pi / 2);
    AppendArc(pts, l, t, l + 2 * rx, t + 2 * ry, pi / 2, pi / 2);
    AppendArc(pts, l, b - 2 * ry, l + 2 * rx, b, pi, pi / 2);
    AppendArc(pts, r - 2 * rx, b - 2 * ry, r, b, 1.5 * pi, pi / 2);
    Shape({pts}, true);
  }

  // ---- clipping ----------------------------------------------------------------------

  // Room for sixteen masks of the target (of a 512 x 512 one when it is smaller): a
  // picture holding more clips of its own at once than that fails there.
  int64_t MaskRoom() const { return 16 * std::max(TargetArea(), MetafileMinimumBudgetArea); }
  std::shared_ptr<TByteMap> NewMask() {
    const int64_t bytes = TargetArea();
    if (MaskBytes + bytes > MaskRoom()) throw TBadRecord{};
    // Taking, clearing and copying a mask of the whole target costs as much as filling
    // it a few times over.
    Charge(MaskCost * bytes);
    auto map = std::make_unique<TByteMap>(Target.Width(), Target.Height());
    MaskBytes += bytes;
    int64_t* held = &MaskBytes;  // declared before every holder of a mask, so it outlives them
    return std::shared_ptr<TByteMap>(map.release(), [held, bytes](TByteMap* m) {
      *held -= bytes;
      delete m;
    });
  }

  // Coverage of contours over the whole target.
  std::shared_ptr<TByteMap> CoverageOf(const TArrayOfArrayOfFloatPoint& contours, TPolyFillMode mode) {
    auto map = NewMask();
    const TRect keep = S.ClipRect;
    S.ClipRect = Target.BoundsRect();
    const TRect box = BoundsOf(contours);
    S.ClipRect = keep;
    if (box.IsEmpty()) return map;
    Charge(AreaOf(box));
    TBitmap32 layer;
    CoverLayer(layer, contours, box, mode);
    for (int32_t y = 0; y < box.Height(); ++y) {
      uint8_t* row = map->ScanLine(box.Top + y) + box.Left;
      const TColor32* src = layer.ScanLine(y);
      for (int32_t x = 0; x < box.Width(); ++x) row[x] = uint8_t(src[x] >> 24);
    }
    return map;
  }

  // The clip as a coverage map (materialising a rectangle clip).
  std::shared_ptr<TByteMap> CurrentClipMap() {
    auto map = NewMask();
    if (S.ClipMask) std::copy_n(S.ClipMask->Bits(), int64_t(map->Width()) * map->Height(), map->Bits());
    if (!S.ClipMask) {
      for (int32_t y = S.ClipRect.Top; y < S.ClipRect.Bottom; ++y)
        std::fill_n(map->ScanLine(y) + S.ClipRect.Left, S.ClipRect.Width(), uint8_t(255));
    } else {  // the mask, cleared outside the rectangle
      const int32_t w = map->Width(), h = map->Height();
      const int32_t l = std::clamp(S.ClipRect.Left, 0, w), r = std::clamp(S.ClipRect.Right, l, w);
      const int32_t t = std::clamp(S.ClipRect.Top, 0, h), b = std::clamp(S.ClipRect.Bottom, t, h);
      for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = map->ScanLine(y);
        if (y < t || y >= b) {
          std::fill_n(row, w, uint8_t(0));
          continue;
        }
        std::fill_n(row, l, uint8_t(0));
        std::fill_n(row + r, w - r, uint8_t(0));
      }
    }
    return map;
  }

  // Combines the clip with a new area: 1 and, 2 or, 3 xor, 4 diff, 5 copy.
  void CombineClip(const std::shared_ptr<TByteMap>& area, uint32_t mode) {
    if (mode < 1 || mode > 5) return;
    if (mode == 5) {
      S.ClipMask = area;
      S.ClipRect = Target.BoundsRect();
      return;
    }
    auto clip = CurrentClipMap();
    const int64_t n = int64_t(clip->Width()) * clip->Height();
    uint8_t* c = clip->Bits();
    const uint8_t* a = area->Bits();
    auto each = [&](auto op) {
      for (int64_t i = 0; i < n; ++i) c[i] = uint8_t(op(uint32_t(c[i]), uint32_t(a[i])));
    };
    switch (mode) {
      case 1: each([](uint32_t x, uint32_t y) { return MulDiv255(x, y); }); break;
      case 2: each([](uint32_t x, uint32_t y) { return std::max(x, y); }); break;
      case 3: each([](uint32_t x, uint32_t y) { return x > y ? x - y : y - x; }); break;
      case 4: each([](uint32_t x, uint32_t y) { return MulDiv255(x, 255 - y); }); break;
    }
    S.ClipMask = std::move(clip);
    S.ClipRect = Target.BoundsRect();
  }

  void IntersectClip(double l, double t, double r, double b, bool exclude) {
    if (!exclude && M.B == 0 && M.C == 0) {  // an upright rectangle stays a rectangle clip
      const TFloatPoint p = Map(l, t), q = Map(r, b);
      const TRect rect{RoundPixel(std::min(p.X, q.X)), RoundPixel(std::min(p.Y, q.Y)), RoundPixel(std::max(p.X, q.X)),
                       RoundPixel(std::max(p.Y, q.Y))};
      S.ClipRect = IntersectOf(S.ClipRect, rect);
      return;
    }
    CombineClip(CoverageOf({{Map(l, t), Map(r, t), Map(r, b), Map(l, b)}}, pfWinding), exclude ? 4 : 1);
  }

  // ---- objects -----------------------------------------------------------------------

  TObjectPtr& Slot(uint32_t index) {
    if (index >= Objects.size()) throw TBadRecord{};
    return Objects[index];
  }
  void Store(uint32_t index, TObjectPtr object) {
    if (Emf && index == 0) throw TBadRecord{};  // the picture's own handle
    Slot(index) = std::move(object);
  }
  // A Windows metafile's objects take the lowest free entry.
  void StoreFree(TObjectPtr object) {
    const int64_t slot = FreeSlots.TakeLowest();
    if (slot < 0) throw TBadRecord{};
    Objects[size_t(slot)] = std::move(object);
  }
  void DeleteWmfObject(uint32_t index) {
    Slot(index).reset();
    FreeSlots.Release(index);
  }
  void Select(uint32_t index) {
    TObjectPtr obj;
    if (Emf && (index & 0x80000000u)) {
      obj = StockObject(index & 0x7FFFFFFFu);
      if (!obj) throw TBadRecord{};
    } else {
      obj = Slot(index);
      if (!obj) throw TBadRecord{};
    }
    switch (obj->Kind) {
      case TObject::kPen: S.Pen = obj; break;
      case TObject::kBrush: S.Brush = obj; break;
      case TObject::kFont: S.Font = obj; break;
      case TObject::kRegion: {  // selecting a region sets the clip (Windows metafiles)
        const auto& rg = static_cast<const TRegionObject&>(*obj);
        CombineClip(RegionCoverage(rg.Rects), 5);
        break;
      }
      default: break;
    }
  }

  std::shared_ptr<TByteMap> RegionCoverage(const std::vector<TFloatRect>& rects, bool device = false) {
    TArrayOfArrayOfFloatPoint contours;
    for (const TFloatRect& r : rects) {
      if (device) {
        auto dev = [&](double x, double y) {
          return TFloatPoint{float(std::clamp(x * Bsx + Bdx, -MaxCoord, MaxCoord)),
                             float(std::clamp(y * Bsy + Bdy, -MaxCoord, MaxCoord))};
        };
        contours.push_back({dev(r.Left, r.Top), dev(r.Right, r.Top), dev(r.Right, r.Bottom), dev(r.Left, r.Bottom)});
      } else {
        contours.push_back({Map(r.Left, r.Top), Map(r.Right, r.Top), Map(r.Right, r.Bottom), Map(r.Left, r.Bottom)});
      }
    }
    return CoverageOf(contours, pfWinding);  // region rectangles do not overlap
  }

  // An EMF region (RGNDATA) at at of cb bytes: its rectangles.
  std::vector<TFloatRect> ReadRegion(const TReader& r, uint64_t at, uint64_t cb) {
    if (cb < 32) throw TBadRecord{};
    r.Need(at + cb);
    const uint32_t count = r.U32(at + 8);
    if (uint64_t(count) * 16 + 32 > cb) throw TBadRecord{};
    const uint8_t* p = r.Block(at + 32, count, 16);
    std::vector<TFloatRect> rects(count);
    for (uint32_t i = 0; i < count; ++i)
      rects[i] = {float(LeS32(p + 16 * i)), float(LeS32(p + 16 * i + 4)), float(LeS32(p + 16 * i + 8)),
                  float(LeS32(p + 16 * i + 12))};
    return rects;
  }

  std::shared_ptr<TBitmap32> ReadDib(const TReader& r, uint64_t offBmi, uint64_t cbBmi, uint64_t offBits, uint64_t cbBits,
                                     bool* rle = nullptr) {
    if (cbBmi < 12) throw TBadRecord{};
    r.Need(offBmi + cbBmi);
    r.Need(offBits + cbBits);
    // Run-length rows may skip pixels, which then draw nothing.
    if (rle) *rle = cbBmi >= 20 && Le32(r.P + offBmi) >= 20 && (Le32(r.P + offBmi + 16) == 1 || Le32(r.P + offBmi + 16) == 2);
    auto bitmap = std::make_shared<TBitmap32>();
    TDecodeOptions options;
    options.MaxPixels = MaxBitmapPixels;
    try {
      imaging::DecodeDib(r.P + offBmi, cbBmi, r.P + offBits, cbBits, *bitmap, options);
    } catch (const Exception&) {
      throw TBadRecord{};
    }
    // Decoding walks every pixel, however few of them the record then draws.
    Charge(bitmap->PixelCount());
    return bitmap;
  }

  std::shared_ptr<TBitmap32> ReadPackedDib(const TReader& r, uint64_t at, bool* rle = nullptr) {
    if (at >= r.Size) throw TBadRecord{};
    const uint8_t* p = r.P + at;
    const size_t avail = size_t(r.Size - at);
    size_t header;
    try {
      header = imaging::DibHeaderSize(p, avail);
    } catch (const Exception&) {
      throw TBadRecord{};
    }
    if (header > avail) throw TBadRecord{};
    return ReadDib(r, at, header, at + header, avail - header, rle);
  }

  // ---- blits -------------------------------------------------------------------------

  // Draws the part (sx, sy, sw, sh) of source (top row first) into the logical rectangle
  // (x, y, w, h) with the ternary raster operation rop; no source: the brush alone.
  void Blit(double x, double y, double w, double h, const TBitmap32* source, double sx, double sy, double sw, double sh,
            uint32_t rop, bool rle = false) {
    rop = (rop >> 16) & 0xFF;
    if (rop == 0xAA) return;  // the destination as it is
    if (w == 0 || h == 0) return;
    const TArrayOfArrayOfFloatPoint quad{{Map(x, y), Map(x + w, y), Map(x + w, y + h), Map(x, y + h)}};
    const bool usesSource = ((rop >> 2) & 0x33) != (rop & 0x33);
    const bool usesPattern = ((rop >> 4) & 0x0F) != (rop & 0x0F);
    if (!usesSource && (rop == 0xF0 || rop == 0x00 || rop == 0xFF)) {  // a plain fill
      TPaint paint = BrushPaint();
      paint.Rop2 = 13;
      if (rop == 0x00) paint.Style = TMetafileBrushStyle::Solid, paint.Color = clBlack32;
      if (rop == 0xFF) paint.Style = TMetafileBrushStyle::Solid, paint.Color = clWhite32;
      FillContours(quad, pfWinding, paint);
      return;
    }
    if (usesSource && (!source || source->Empty() || sw == 0 || sh == 0)) return;
    const double det = M.Det();
    if (det == 0 || !std::isfinite(det)) return;
    if (!Ink) return Measure(quad);
    const TRect box = BoundsOf(quad);
    if (box.IsEmpty()) return;
    Charge(AreaOf(box));
    const bool usesDest = ((rop >> 1) & 0x55) != (rop & 0x55);
    // Target pixel centre -> logical -> source.
    const double ia = M.D / det, ib = -M.B / det, ic = -M.C / det, id = M.A / det;
    const TPaint pattern = BrushPaint();
    const uint32_t p = pattern.Style == TMetafileBrushStyle::Null ? 0 : pattern.Color;
    for (int32_t py = box.Top; py < box.Bottom; ++py) {
      TColor32* dst = Target.ScanLine(py);
      const uint8_t* mask = S.ClipMask ? S.ClipMask->ScanLine(py) : nullptr;
      for (int32_t px = box.Left; px < box.Right; ++px) {
        if (mask && !mask[px]) continue;
        const double X = px + 0.5 - M.E, Y = py + 0.5 - M.F;
        const double lx = ia * X + ic * Y, ly = ib * X + id * Y;
        const double u = (lx - x) / w, v = (ly - y) / h;
        if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
        uint32_t s = 0;
        uint32_t alpha = 255;
        if (usesSource) {
          const double fx = std::floor(sx + u * sw), fy = std::floor(sy + v * sh);
          if (!(fx >= 0 && fy >= 0 && fx < source->Width() && fy < source->Height())) continue;
          s = source->Pixel(int32_t(fx), int32_t(fy));
          if (rop == 0xCC || (rle && !(s >> 24))) alpha = s >> 24;
        }
        uint32_t c = ApplyRop3(rop, usesPattern ? p : 0, s, usesDest ? OnPaper(dst[px]) : 0) | 0xFF000000;
        if (usesDest && StaysPaper(dst[px], c)) continue;
        if (mask) alpha = MulDiv255(alpha, mask[px]);
        if (alpha) dst[px] = MergeColor32Ex(c, dst[px], alpha);
      }
    }
  }

  // One blit record read: the logical destination, the source part (rows from the top)
  // and the raster operation.
  struct TBlit {
    double X = 0, Y = 0, W = 0, H = 0, Sx = 0, Sy = 0, Sw = 0, Sh = 0;
    uint32_t Rop = 0;
    std::shared_ptr<TBitmap32> Source;
    bool Rle = false;
  };

  static bool IsBlitRecord(bool emf, uint32_t type) {
    if (emf)
      return type == EMR_BITBLT || type == EMR_STRETCHBLT || type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE;
    return type == META_PATBLT || type == META_DIBBITBLT || type == META_DIBSTRETCHBLT || type == META_STRETCHDIB ||
           type == META_SETDIBTODEV;
  }

  TBlit ReadBlit(uint32_t type, const TReader& r) {
    TBlit b;
    if (Emf && (type == EMR_BITBLT || type == EMR_STRETCHBLT)) {
      b.X = r.S32(24), b.Y = r.S32(28), b.W = r.S32(32), b.H = r.S32(36);
      b.Rop = r.U32(40);
      b.Sx = r.S32(44), b.Sy = r.S32(48);
      const uint32_t offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
      if (cbBmi == 0) return b;
      b.Source = ReadDib(r, offBmi, cbBmi, offBits, cbBits, &b.Rle);
      b.Sw = type == EMR_STRETCHBLT ? r.S32(100) : b.W, b.Sh = type == EMR_STRETCHBLT ? r.S32(104) : b.H;
    } else if (Emf) {  // StretchDIBits, SetDIBitsToDevice
      b.X = r.S32(24), b.Y = r.S32(28), b.Sx = r.S32(32), b.Sy = r.S32(36), b.Sw = r.S32(40), b.Sh = r.S32(44);
      b.Source = ReadDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), &b.Rle);
      const bool stretch = type == EMR_STRETCHDIBITS;
      b.W = stretch ? r.S32(72) : b.Sw, b.H = stretch ? r.S32(76) : b.Sh;
      b.Rop = stretch ? r.U32(68) : 0x00CC0020;
      // The source rectangle counts from the bottom row of a bottom-up DIB.
      const bool bottomUp = LeS32(r.P + r.U32(48) + 8) > 0 && r.U32(52) >= 12 && Le32(r.P + r.U32(48)) > 12;
      if (bottomUp) b.Sy = b.Source->Height() - (b.Sy + std::abs(b.Sh));
    } else {
      constexpr uint64_t P = 6;
      if (type == META_PATBLT) {
        b.X = r.S16(P + 10), b.Y = r.S16(P + 8), b.W = r.S16(P + 6), b.H = r.S16(P + 4), b.Rop = r.U32(P);
      } else if (type == META_DIBBITBLT || type == META_DIBSTRETCHBLT) {
        const bool stretch = type == META_DIBSTRETCHBLT;
        b.Rop = r.U32(P);
        // Without a bitmap the record is a pattern fill, its source fields left out.
        const uint64_t words = (r.Size - P) / 2;
        const bool noBitmap = words == (stretch ? 10u : 8u);
        uint64_t at = P + 4;
        if (stretch) b.Sh = r.S16(at), b.Sw = r.S16(at + 2), at += 4;
        b.Sy = r.S16(at), b.Sx = r.S16(at + 2);
        at += noBitmap ? 2 : 4;
        b.H = r.S16(at), b.W = r.S16(at + 2), b.Y = r.S16(at + 4), b.X = r.S16(at + 6);
        if (!stretch) b.Sw = b.W, b.Sh = b.H;
        if (!noBitmap) b.Source = ReadPackedDib(r, at + 8, &b.Rle);
      } else if (type == META_STRETCHDIB) {
        b.Rop = r.U32(P);
        b.Sh = r.S16(P + 6), b.Sw = r.S16(P + 8), b.Sy = r.S16(P + 10), b.Sx = r.S16(P + 12);
        b.H = r.S16(P + 14), b.W = r.S16(P + 16), b.Y = r.S16(P + 18), b.X = r.S16(P + 20);
        b.Source = ReadPackedDib(r, P + 22, &b.Rle);
        if (r.S32(P + 22 + 8) > 0) b.Sy = b.Source->Height() - (b.Sy + std::abs(b.Sh));
      } else {  // SetDIBitsToDevice
        b.Sy = r.S16(P + 10), b.Sx = r.S16(P + 12), b.H = r.S16(P + 14), b.W = r.S16(P + 16);
        b.Y = r.S16(P + 18), b.X = r.S16(P + 20);
        b.Source = ReadPackedDib(r, P + 22, &b.Rle);
        b.Sy = b.Source->Height() - (b.Sy + std::abs(b.H)), b.Sw = b.W, b.Sh = b.H, b.Rop = 0x00CC0020;
      }
    }
    return b;
  }

  void BlitRecord(uint32_t type, const TReader& r) {
    const TBlit a = ReadBlit(type, r);
    // A mask and an image blitted onto one rectangle, by SRCPAINT and SRCAND in either
    // order, are how a writer without alpha gives a translucent bitmap: drawn as one.
    const uint32_t ropA = (a.Rop >> 16) & 0xFF;
    if ((ropA == 0xEE || ropA == 0x88) && a.Source && !a.Source->Empty() && Current + 1 < Picture.RecordCount()) {
      const TMetafileRecord& next = Picture.Records()[Current + 1];
      if (IsBlitRecord(Emf, next.Type)) {
        try {
          const TBlit b = ReadBlit(next.Type, TReader{Picture.RecordData(Current + 1), next.Size});
          const uint32_t ropB = (b.Rop >> 16) & 0xFF;
          if (ropB == (ropA == 0xEE ? 0x88u : 0xEEu) && b.Source && !b.Source->Empty() && a.X == b.X && a.Y == b.Y &&
              a.W == b.W && a.H == b.H) {
            PairBlit(a, b);
            Skip = Current + 1;
            return;
          }
        } catch (const TBadRecord&) {
          // The next record is damaged: it fails when its turn comes.
        }
      }
    }
    Blit(a.X, a.Y, a.W, a.H, a.Source.get(), a.Sx, a.Sy, a.Sw, a.Sh, a.Rop, a.Rle);
  }

  static bool IsGrey(const TBitmap32& b) {
    const TColor32* p = b.Bits();
    for (int64_t i = 0, n = b.PixelCount(); i < n; ++i) {
      const uint32_t c = p[i];
      if (((c >> 16) & 255) != ((c >> 8) & 255) || ((c >> 8) & 255) != (c & 255)) return false;
    }
    return true;
  }

  // The pair as one bitmap: its colour is what the two raster operations leave on white
  // paper, its alpha the mask's grey. The mask's own operation says which way round the
  // grey reads, as it does on a real device: painted in (SRCPAINT), black leaves the paper
  // and white covers it; anded in (SRCAND), the reverse. Guessing from the pixels fails on
  // a soft shadow or a fading gradient, whose mask never reaches full cover while its
  // image stays black or coloured out to the faint edge: read the wrong way, the faint
  // edge became solid.
  void PairBlit(const TBlit& first, const TBlit& second) {
    if (first.W == 0 || first.H == 0) return;
    const TArrayOfArrayOfFloatPoint quad{
        {Map(first.X, first.Y), Map(first.X + first.W, first.Y), Map(first.X + first.W, first.Y + first.H),
         Map(first.X, first.Y + first.H)}};
    if (!Ink) return Measure(quad);
    const double det = M.Det();
    if (det == 0 || !std::isfinite(det) || first.Sw == 0 || first.Sh == 0 || second.Sw == 0 || second.Sh == 0) return;
    const TRect box = BoundsOf(quad);
    if (box.IsEmpty()) return;
    Charge(AreaOf(box));
    const bool maskFirst = IsGrey(*first.Source) || !IsGrey(*second.Source);
    const TBlit& mask = maskFirst ? first : second;
    const double ia = M.D / det, ib = -M.B / det, ic = -M.C / det, id = M.A / det;
    // What the two operations leave on white at a target pixel, and the mask's grey.
    auto sample = [&](int32_t px, int32_t py, uint32_t& onWhite, uint32_t& grey) {
      const double X = px + 0.5 - M.E, Y = py + 0.5 - M.F;
      const double u = (ia * X + ic * Y - first.X) / first.W, v = (ib * X + id * Y - first.Y) / first.H;
      if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) return false;
      uint32_t d = 0xFFFFFF;
      grey = 0;
      for (const TBlit* b : {&first, &second}) {
        const double fx = std::floor(b->Sx + u * b->Sw), fy = std::floor(b->Sy + v * b->Sh);
        if (!(fx >= 0 && fy >= 0 && fx < b->Source->Width() && fy < b->Source->Height())) return false;
        const uint32_t s = b->Source->Pixel(int32_t(fx), int32_t(fy));
        if (b == &mask) grey = (((s >> 16) & 255) * 77 + ((s >> 8) & 255) * 151 + (s & 255) * 28) >> 8;
        if (b->Rle && !(s >> 24)) continue;  // a skipped pixel leaves what is there
        d = ApplyRop3((b->Rop >> 16) & 0xFF, 0, s, d) & 0xFFFFFF;
      }
      onWhite = d;
      return true;
    };
    const bool direct = ((mask.Rop >> 16) & 0xFF) == 0xEE;
    for (int32_t py = box.Top; py < box.Bottom; ++py) {
      TColor32* dst = Target.ScanLine(py);
      const uint8_t* clip = S.ClipMask ? S.ClipMask->ScanLine(py) : nullptr;
      for (int32_t px = box.Left; px < box.Right; ++px) {
        if (clip && !clip[px]) continue;
        uint32_t w, g;
        if (!sample(px, py, w, g)) continue;
        const uint32_t a = direct ? g : 255 - g;
        if (!a) continue;
        // The colour that, at this alpha over white, gives what the paper showed.
        auto channel = [a](uint32_t c) { return uint32_t(std::clamp<int>((int(c) - int(255 - a)) * 255 / int(a), 0, 255)); };
        const TColor32 c = 0xFF000000 | (channel((w >> 16) & 255) << 16) | (channel((w >> 8) & 255) << 8) | channel(w & 255);
        dst[px] = MergeColor32Ex(c, dst[px], clip ? MulDiv255(a, clip[px]) : a);
      }
    }
  }

  // ---- text --------------------------------------------------------------------------

  TOutlineFace* FaceFor(const TFontObject& font) {
    std::string family = font.Face.empty() ? std::string("Liberation Sans") : font.Face;
    auto keyOf = [&] { return family + (font.Bold ? "|b" : "|") + (font.Italic ? "i" : ""); };
    std::string key = keyOf();
    auto it = Faces.find(key);
    if (it == Faces.end() && Faces.size() >= MaxFaces) {
      family = "Liberation Sans";
      it = Faces.find(key = keyOf());
    }
    if (it == Faces.end()) it = Faces.emplace(key, TOutlineFace::Open(family, font.Bold, font.Italic)).first;
    return it->second.get();
  }

  // The glyph of one character in one face, loaded on its first use in this playback.
  TGlyphPtr GlyphOf(TOutlineFace& face, char16_t character) {
    auto number = FaceNumbers.try_emplace(&face, uint32_t(FaceNumbers.size())).first->second;
    const uint64_t key = (uint64_t(number) << 16) | character;
    if (auto it = Glyphs.find(key); it != Glyphs.end()) return it->second;
    auto glyph = std::make_shared<TCachedGlyph>();
    face.LoadGlyph(character, glyph->Metrics, glyph->Contours);
    for (const auto& c : glyph->Contours) {
      glyph->Points += c.size();
      for (const TFixedPoint& q : c) {
        const float x = FixedToFloat(q.X), y = FixedToFloat(q.Y);
        if (glyph->Right < glyph->Left) glyph->Left = glyph->Right = x, glyph->Top = glyph->Bottom = y;
        glyph->Left = std::min(glyph->Left, x), glyph->Right = std::max(glyph->Right, x);
        glyph->Top = std::min(glyph->Top, y), glyph->Bottom = std::max(glyph->Bottom, y);
      }
    }
    // A cache grown past its bound starts afresh; the glyphs a text holds stay with it.
    if (GlyphPoints + glyph->Points > GlyphCachePoints) Glyphs.clear(), GlyphPoints = 0;
    GlyphPoints += glyph->Points;
    Glyphs.emplace(key, glyph);
    return glyph;
  }

  void TextOut(double x, double y, const std::u16string& text, const std::vector<double>* dx, uint32_t options,
               const TFloatRect* rect) {
    if (InPath) return;
    if (rect && (options & 2)) {  // ETO_OPAQUE
      TPaint bk;
      bk.Color = S.BkColor;
      FillContours({{Map(rect->Left, rect->Top), Map(rect->Right, rect->Top), Map(rect->Right, rect->Bottom),
                     Map(rect->Left, rect->Bottom)}},
                   pfWinding, bk);
    }
    const auto* font = static_cast<const TFontObject*>(S.Font.get());
    if (text.empty() || !font) return;
    TOutlineFace* face = FaceFor(*font);
    if (!face) return;
    const int32_t cell = std::max(1, face->Ascent() + face->Descent());
    double em = font->Height < 0 ? -font->Height : font->Height > 0 ? font->Height * 1000.0 / cell : 12.0;
    em = std::min(em, 1e6);
    const double k = em / 1000.0;
    const double theta = font->Escapement / 10.0 * std::numbers::pi / 180.0;
    const double sgn = M.D * (M.A >= 0 ? 1 : -1) >= 0 ? 1.0 : -1.0;  // logical y points down on the target
    const double ux = std::cos(theta), uy = -sgn * std::sin(theta);
    const double vx = std::sin(theta), vy = sgn * std::cos(theta);
    std::vector<TGlyphPtr> glyphs(text.size());
    double natural = 0, given = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      glyphs[i] = GlyphOf(*face, text[i]);
      natural += glyphs[i]->Metrics.AdvanceX * k;
      if (dx && i < dx->size()) given += (*dx)[i];
    }
    // The height maps by the vertical scale alone: an anisotropic mapping does not
    // stretch the letters, so their widths follow the vertical scale too. A width asked
    // for narrows or widens them: to the advances the writer laid them out with when
    // it gave them, else to the face's average lower-case width.
    const double sxLen = std::hypot(M.A, M.B), syLen = std::hypot(M.C, M.D);
    double hx = sxLen > 0 && syLen > 0 ? syLen / sxLen : 1.0;
    if (font->Width > 0) {
      if (dx && dx->size() >= text.size() && natural > 0 && given > 0) {
        hx = given / natural;
      } else {
        double lower = 0;
        for (char16_t c = u'a'; c <= u'z'; ++c) lower += GlyphOf(*face, c)->Metrics.AdvanceX;
        if (lower > 0) hx = font->Width / (lower / 26 * k);
      }
    }
    if (!std::isfinite(hx)) hx = 1;
    hx = std::clamp(hx, 0.05, 20.0);
    double total = 0;
    for (size_t i = 0; i < text.size(); ++i)
      total += dx && i < dx->size() ? (*dx)[i] : glyphs[i]->Metrics.AdvanceX * k * hx;
    const bool updateCp = S.TextAlign & 1;
    if (updateCp) x = S.CurX, y = S.CurY;
    double pen = 0;
    switch (S.TextAlign & 6) {
      case 6: pen = -total / 2; break;
      case 2: pen = -total; break;
    }
    double base = 0;
    switch (S.TextAlign & 24) {
      case 0: base = face->Ascent() * k; break;
      case 8: base = -face->Descent() * k; break;
    }
    TPaint paint;
    paint.Color = S.TextColor;
    auto place = [&](double at, double fx, double fy) {
      const double gx = at + fx * k * hx, gy = base + fy * k;
      return Map(x + ux * gx + vx * gy, y + uy * gx + vy * gy);
    };
    // A glyph whose box lies wholly outside the clip adds no coverage inside it (its
    // contours are closed), so it is not mapped at all: a giant font costs only what
    // shows. One that shows counts its box against the budget, characters drawn over
    // one another as often as they are drawn.
    const TRect clip = S.ClipRect;
    auto shows = [&](const TCachedGlyph& g, double at) {
      float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
      for (const TFloatPoint p : {place(at, g.Left, g.Top), place(at, g.Right, g.Top), place(at, g.Right, g.Bottom),
                                  place(at, g.Left, g.Bottom)})
        l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
      if (r < clip.Left - 1 || l > clip.Right + 1 || b < clip.Top - 1 || t > clip.Bottom + 1) return false;
      Charge(AreaOf(IntersectOf(TRect{int32_t(std::floor(l)), int32_t(std::floor(t)), int32_t(std::ceil(r)) + 1,
                                      int32_t(std::ceil(b)) + 1},
                                clip)));
      return true;
    };
    TArrayOfArrayOfFloatPoint contours;
    size_t points = 0;
    double at = pen;
    for (size_t i = 0; i < text.size(); ++i) {
      const TCachedGlyph& glyph = *glyphs[i];
      if (!glyph.Contours.empty() && shows(glyph, at)) {
        // A text of more points than a batch fills in batches, its memory bounded.
        if (points + glyph.Points > FillBatchPoints && !contours.empty()) {
          FillContours(contours, pfWinding, paint);
          contours.clear();
          points = 0;
        }
        for (const auto& g : glyph.Contours) {
          TArrayOfFloatPoint c;
          c.reserve(g.size());
          for (const TFixedPoint& q : g) c.push_back(place(at, FixedToFloat(q.X), FixedToFloat(q.Y)));
          contours.push_back(std::move(c));
        }
        points += glyph.Points;
      }
      at += dx && i < dx->size() ? (*dx)[i] : glyph.Metrics.AdvanceX * k * hx;
    }
    FillContours(contours, pfWinding, paint);
    if (updateCp) S.CurX = x + ux * total, S.CurY = y + uy * total;
  }

  // ---- EMF+ --------------------------------------------------------------------------
  //
  // EMF+ records ride in comments. Once their header has come, the GDI records are the
  // fallback for players that do not know them, and draw only after a GetDC record (till
  // the next EMF+ record). A drawing record this player cannot draw (an image, a string,
  // a gradient brush) lets its fallback draw instead when the header marks the file dual.
  //
  // One writer moves its GDI records to the picture's frame but leaves its EMF+ records
  // in the coordinates of its page. A fill and its fallback outline the same figure, so
  // the first fill whose fallback has its size tells how far the page lies from the frame.

  struct TPlusState {
    double World[6] = {1, 0, 0, 1, 0, 0};
    uint32_t Unit = 2;  // pixels
    double Scale = 1;
  };
  struct TPlusSegment {
    bool Bezier = false;
    std::vector<std::array<double, 2>> Points;  // world units, after the figure's start
  };
  struct TPlusFigure {
    std::array<double, 2> Start{0, 0};
    std::vector<TPlusSegment> Segments;
    bool Closed = false;
  };
  struct TPlusObject {
    enum TKind { kNone, kBrush, kPen, kPath, kOther } Kind = kNone;
    bool Solid = false;  // a brush of one colour (for a pen: its brush)
    TColor32 Color = 0;
    double Width = 0;    // pens: in Unit
    uint32_t Unit = 0;
    bool Plain = true;   // a pen without dashes, compound lines or custom caps
    TLineCap Cap = lcButt;
    TLineJoin Join = ljMiter;
    std::vector<TPlusFigure> Figures;
  };
  struct TPlusFill {
    TArrayOfArrayOfFloatPoint Contours;  // target pixels
    TPolyFillMode Mode = pfAlternate;
    TColor32 Color = 0;
  };

  bool PlusOn = false, PlusDual = false;
  double PlusDpiX = 96, PlusDpiY = 96;
  TPlusState PS;
  std::map<uint32_t, TPlusState> PlusSaved;
  std::array<TPlusObject, 64> PlusObjects;
  std::map<uint32_t, std::vector<uint8_t>> PlusPartial;  // objects continued over records
  std::vector<TPlusFill> PlusQueue;                      // drawn once their fallback is measured
  TFloatRect Measured{1e30f, 1e30f, -1e30f, -1e30f};
  bool OffsetKnown = false;
  double OffX = 0, OffY = 0;

  // The extent of what a suppressed fallback record would have drawn.
  void Measure(const TArrayOfArrayOfFloatPoint& contours) {
    if (PlusQueue.empty()) return;
    for (const auto& c : contours)
      for (const TFloatPoint& p : c)
        Measured = {std::min(Measured.Left, p.X), std::min(Measured.Top, p.Y), std::max(Measured.Right, p.X),
                    std::max(Measured.Bottom, p.Y)};
  }

  void FlushPlus() {
    if (!PlusQueue.empty()) {
      float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
      for (const TPlusFill& f : PlusQueue)
        for (const auto& c : f.Contours)
          for (const TFloatPoint& p : c) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
      if (!OffsetKnown && Measured.Right >= Measured.Left && r >= l) {
        const double tol = std::max(2.0, 0.02 * std::max(r - l, b - t));
        if (std::abs((r - l) - Measured.Width()) <= tol && std::abs((b - t) - Measured.Height()) <= tol)
          OffsetKnown = true, OffX = Measured.Left - l, OffY = Measured.Top - t;
      }
      const bool ink = Ink;
      Ink = true;
      for (TPlusFill& f : PlusQueue) {
        for (auto& c : f.Contours)
          for (TFloatPoint& p : c)
            p.X = float(std::clamp(p.X + OffX, -MaxCoord, MaxCoord)), p.Y = float(std::clamp(p.Y + OffY, -MaxCoord, MaxCoord));
        TPaint paint;
        paint.Color = f.Color | 0xFF000000;
        paint.Alpha = f.Color >> 24;
        if (paint.Alpha) FillContours(f.Contours, f.Mode, paint);
      }
      Ink = ink;
      PlusQueue.clear();
    }
    Measured = {1e30f, 1e30f, -1e30f, -1e30f};
  }

  double UnitScale(uint32_t unit, bool x) const {
    const double dpi = x ? PlusDpiX : PlusDpiY;
    switch (unit) {
      case 3: return dpi / 72;    // points
      case 4: return dpi;         // inches
      case 5: return dpi / 300;   // documents
      case 6: return dpi / 25.4;  // millimetres
      default: return 1;          // world, display, pixels
    }
  }
  TFloatPoint PlusMap(double x, double y) const {
    const double* w = PS.World;
    const double wx = w[0] * x + w[2] * y + w[4], wy = w[1] * x + w[3] * y + w[5];
    const double X = std::clamp((wx * PS.Scale * UnitScale(PS.Unit, true)) * Bsx + Bdx, -MaxCoord, MaxCoord);
    const double Y = std::clamp((wy * PS.Scale * UnitScale(PS.Unit, false)) * Bsy + Bdy, -MaxCoord, MaxCoord);
    return {float(std::isnan(X) ? 0 : X), float(std::isnan(Y) ? 0 : Y)};
  }
  // Target pixels per world unit.
  double PlusScale() const {
    const double* w = PS.World;
    return std::sqrt(std::abs((w[0] * w[3] - w[1] * w[2]) * Bsx * Bsy)) * PS.Scale *
           std::sqrt(UnitScale(PS.Unit, true) * UnitScale(PS.Unit, false));
  }

  // Cubic pieces in target pixels, flattened as the GDI curves are.
  static void AppendCubic(TArrayOfFloatPoint& out, TFloatPoint q0, TFloatPoint q1, TFloatPoint q2, TFloatPoint q3) {
    const double d = std::max(std::hypot(q0.X - 2 * q1.X + q2.X, q0.Y - 2 * q1.Y + q2.Y),
                              std::hypot(q1.X - 2 * q2.X + q3.X, q1.Y - 2 * q2.Y + q3.Y));
    const int n = std::clamp(int(std::ceil(std::sqrt(0.75 * d / 0.2))), 1, 256);
    for (int k = 1; k <= n; ++k) {
      const double t = double(k) / n, u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      out.push_back({float(b0 * q0.X + b1 * q1.X + b2 * q2.X + b3 * q3.X), float(b0 * q0.Y + b1 * q1.Y + b2 * q2.Y + b3 * q3.Y)});
    }
  }

  // count points at at: 16-bit (compressed), relative (7 or 15 bits each) or float.
  std::vector<std::array<double, 2>> PlusPoints(const TReader& r, uint64_t at, uint32_t count, uint32_t flags,
                                                uint64_t* end = nullptr) {
    if (count > MaxPoints) throw TBadRecord{};
    r.Need(at + 2 * uint64_t(count));  // at least a byte a coordinate, before any memory is taken
    std::vector<std::array<double, 2>> pts(count);
    if (flags & 0x0800) {  // relative
      double x = 0, y = 0;
      auto next = [&](uint64_t& p) {
        r.Need(p + 1);
        const uint8_t b0 = r.P[p];
        if (b0 & 0x80) {
          r.Need(p + 2);
          const int32_t v = ((b0 & 0x7F) << 8) | r.P[p + 1];
          p += 2;
          return double(v & 0x4000 ? v - 0x8000 : v);
        }
        p += 1;
        return double(b0 & 0x40 ? int32_t(b0) - 0x80 : int32_t(b0));
      };
      for (uint32_t i = 0; i < count; ++i) {
        x += next(at);
        y += next(at);
        pts[i] = {x, y};
      }
    } else if (flags & 0x4000) {
      const uint8_t* p = r.Block(at, count, 4);
      for (uint32_t i = 0; i < count; ++i) pts[i] = {double(LeS16(p + 4 * i)), double(LeS16(p + 4 * i + 2))};
      at += uint64_t(count) * 4;
    } else {
      const uint8_t* p = r.Block(at, count, 8);
      for (uint32_t i = 0; i < count; ++i) {
        const double x = LeF32(p + 8 * i), y = LeF32(p + 8 * i + 4);
        pts[i] = {std::isfinite(x) ? x : 0, std::isfinite(y) ? y : 0};
      }
      at += uint64_t(count) * 8;
    }
    if (end) *end = at;
    return pts;
  }
  // A rectangle at at, 16-bit or float: left, top, width, height.
  std::array<double, 4> PlusRect(const TReader& r, uint64_t at, bool small) {
    if (small) return {double(r.S16(at)), double(r.S16(at + 2)), double(r.S16(at + 4)), double(r.S16(at + 6))};
    std::array<double, 4> v{r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12)};
    for (double& x : v)
      if (!std::isfinite(x)) x = 0;
    return v;
  }

  // A solid brush: the colour itself, or one of the objects. False for any other kind.
  bool PlusBrush(uint32_t flags, uint32_t id, TColor32& color) const {
    if (flags & 0x8000) return color = id, true;
    if (id >= PlusObjects.size()) return false;
    const TPlusObject& o = PlusObjects[id];
    if (o.Kind != TPlusObject::kBrush || !o.Solid) return false;
    color = o.Color;
    return true;
  }

  TArrayOfArrayOfFloatPoint PlusFigures(const std::vector<TPlusFigure>& figures, std::vector<bool>* closed = nullptr) {
    TArrayOfArrayOfFloatPoint out;
    for (const TPlusFigure& f : figures) {
      TArrayOfFloatPoint c{PlusMap(f.Start[0], f.Start[1])};
      for (const TPlusSegment& s : f.Segments) {
        if (!s.Bezier) {
          for (const auto& p : s.Points) c.push_back(PlusMap(p[0], p[1]));
          continue;
        }
        for (size_t i = 0; i + 2 < s.Points.size(); i += 3)
          AppendCubic(c, c.back(), PlusMap(s.Points[i][0], s.Points[i][1]), PlusMap(s.Points[i + 1][0], s.Points[i + 1][1]),
                      PlusMap(s.Points[i + 2][0], s.Points[i + 2][1]));
      }
      out.push_back(std::move(c));
      if (closed) closed->push_back(f.Closed);
    }
    return out;
  }

  TArrayOfFloatPoint PlusEllipse(const std::array<double, 4>& box, double a0, double sweep) {
    const double cx = box[0] + box[2] / 2, cy = box[1] + box[3] / 2, rx = std::abs(box[2]) / 2, ry = std::abs(box[3]) / 2;
    const double rd = std::max(rx, ry) * PlusScale();
    const double step = rd > 0.1 ? 2 * std::acos(1 - 0.1 / std::max(rd, 0.1)) : 1.0;
    const double steps = std::ceil(std::abs(sweep) / step);
    const int n = steps >= 4 && steps <= 4096 ? int(steps) : steps < 4 ? 4 : 4096;
    TArrayOfFloatPoint pts;
    for (int i = 0; i <= n; ++i) {
      const double a = a0 + sweep * i / n;  // clockwise with y down, as the angles count
      pts.push_back(PlusMap(cx + rx * std::cos(a), cy + ry * std::sin(a)));
    }
    return pts;
  }

  // The caller's own brush or pen recolours EMF+ figures as it does GDI ones; their
  // opacity stays the picture's.
  void PlusQueueFill(TArrayOfArrayOfFloatPoint contours, TColor32 color, TPolyFillMode mode = pfAlternate,
                     bool stroke = false) {
    if (stroke) {
      const auto* pen = static_cast<const TPenObject*>(S.Pen.get());
      if (pen && pen->HasMode) {
        if (pen->Style == TMetafilePenStyle::Null) return;
        color = (color & 0xFF000000) | (pen->Color & 0xFFFFFF);
      }
    } else {
      const auto* brush = static_cast<const TBrushObject*>(S.Brush.get());
      if (brush && brush->Caller) {
        if (brush->Style == TMetafileBrushStyle::Null) return;
        color = (color & 0xFF000000) | (brush->Color & 0xFFFFFF);
      }
    }
    PlusQueue.push_back({std::move(contours), mode, color});
  }
  void PlusQueueStroke(const TArrayOfArrayOfFloatPoint& lines, const std::vector<bool>& closed, const TPlusObject& pen) {
    double width = pen.Width * (pen.Unit == 0 ? PlusScale() : UnitScale(pen.Unit, true) * std::sqrt(Bsx * Bsy));
    width = std::clamp(width, 1.0, 4 * MaxCoord);
    const TStrokeStyle style{pen.Join, pen.Cap, 10.0f};
    TArrayOfArrayOfFloatPoint outline;
    for (size_t i = 0; i < lines.size(); ++i)
      AppendPolylineOutline(outline, lines[i].data(), lines[i].size(), i < closed.size() && closed[i], float(width), style);
    PlusQueueFill(std::move(outline), pen.Color, pfWinding, true);
  }

  const TPlusObject* PlusPen(uint32_t id) const {
    if (id >= PlusObjects.size()) return nullptr;
    const TPlusObject& o = PlusObjects[id];
    return o.Kind == TPlusObject::kPen && o.Solid && o.Plain ? &o : nullptr;
  }

  // The object record's data (data, size) as a brush, a pen or a path.
  TPlusObject ReadPlusObject(uint32_t kind, const uint8_t* data, uint64_t size) {
    const TReader r{data, size};
    TPlusObject o;
    o.Kind = TPlusObject::kOther;
    auto brush = [&](uint64_t at, TPlusObject& into) {
      if (r.U32(at + 4) == 0) into.Solid = true, into.Color = r.U32(at + 8);
    };
    if (kind == 1) {
      o.Kind = TPlusObject::kBrush;
      brush(0, o);
    } else if (kind == 2) {
      o.Kind = TPlusObject::kPen;
      const uint32_t flags = r.U32(8);
      o.Unit = r.U32(12);
      o.Width = std::abs(r.F32(16));
      if (!std::isfinite(o.Width)) o.Width = 0;
      uint64_t at = 20;
      if (flags & 0x1) at += 24;  // its own transform: drawn without
      auto cap = [](uint32_t c) { return c == 1 ? lcSquare : c == 2 ? lcRound : lcButt; };
      if (flags & 0x2) o.Cap = cap(r.U32(at)), at += 4;
      if (flags & 0x4) at += 4;
      if (flags & 0x8) {
        const uint32_t j = r.U32(at);
        o.Join = j == 1 ? ljBevel : j == 2 ? ljRound : ljMiter;
        at += 4;
      }
      if (flags & 0x10) at += 4;
      if (flags & 0x20) o.Plain = o.Plain && r.U32(at) == 0, at += 4;
      if (flags & 0x40) at += 4;
      if (flags & 0x80) at += 4;
      if (flags & 0x100) o.Plain = false, at += 4 + 4 * uint64_t(r.U32(at));
      if (flags & 0x200) at += 4;
      if (flags & 0x400) o.Plain = false, at += 4 + 4 * uint64_t(r.U32(at));
      if (flags & 0x800) o.Plain = false, at += 4 + uint64_t(r.U32(at));
      if (flags & 0x1000) o.Plain = false, at += 4 + uint64_t(r.U32(at));
      brush(at, o);
    } else if (kind == 3) {
      o.Kind = TPlusObject::kPath;
      const uint32_t count = r.U32(4), flags = r.U32(8);
      uint64_t at = 12;
      const auto pts = PlusPoints(r, at, count, flags, &at);
      std::vector<uint8_t> types;
      if (flags & 0x1000) {  // run-length point types
        while (types.size() < count) {
          r.Need(at + 2);
          const uint32_t run = r.P[at] & 0x3F;
          const uint8_t t = r.P[at + 1];
          for (uint32_t i = 0; i < run && types.size() < count; ++i) types.push_back(t);
          at += 2;
          if (!run) throw TBadRecord{};
        }
      } else {
        const uint8_t* t = r.Block(at, count, 1);
        types.assign(t, t + count);
      }
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t t = types[i] & 7;
        if (t == 0 || o.Figures.empty()) {
          o.Figures.push_back({pts[i], {}, false});
        } else {
          auto& segs = o.Figures.back().Segments;
          const bool bezier = t == 3;
          if (segs.empty() || segs.back().Bezier != bezier) segs.push_back({bezier, {}});
          segs.back().Points.push_back(pts[i]);
        }
        if (types[i] & 0x80) o.Figures.back().Closed = true;
      }
    }
    return o;
  }

  void PlusTransform(const double* x, bool append) {
    double out[6];
    if (append) MultiplyAffine(PS.World, x, out);
    else MultiplyAffine(x, PS.World, out);
    for (double v : out)
      if (!std::isfinite(v)) return;
    std::copy(out, out + 6, PS.World);
  }

  // One EMF+ record; false when it draws what this player cannot.
  bool PlusRecord(uint32_t type, uint32_t flags, const TReader& r) {
    const bool small = flags & 0x4000;
    switch (type) {
      case 0x4004: break;  // GetDC: handled by the caller
      case 0x4008: {       // an object, maybe in pieces
        const uint32_t id = flags & 0xFF, kind = (flags >> 8) & 0x7F;
        if (id >= PlusObjects.size()) break;
        if (flags & 0x8000) {  // continued: the total size, then this piece
          const uint32_t total = r.U32(0);
          auto& part = PlusPartial[id];
          if (total > (1u << 24) || part.size() + (r.Size - 4) > total) {
            PlusPartial.erase(id);
            break;
          }
          part.insert(part.end(), r.P + 4, r.P + r.Size);
          break;
        }
        auto it = PlusPartial.find(id);
        std::vector<uint8_t> whole;
        if (it != PlusPartial.end()) {
          whole = std::move(it->second);
          PlusPartial.erase(it);
        }
        whole.insert(whole.end(), r.P, r.P + r.Size);
        try {
          PlusObjects[id] = ReadPlusObject(kind, whole.data(), whole.size());
        } catch (const TBadRecord&) {
          PlusObjects[id] = {};  // a damaged object is none: what uses it falls back
        }
        break;
      }
      case 0x4009: {  // Clear
        const TColor32 c = r.U32(0);
        PlusQueueFill({{PlusMap(-1e6, -1e6), PlusMap(1e6, -1e6), PlusMap(1e6, 1e6), PlusMap(-1e6, 1e6)}}, c);
        break;
      }
      case 0x400A: {  // FillRects
        TColor32 c;
        if (!PlusBrush(flags, r.U32(0), c)) return false;
        const uint32_t n = r.U32(4);
        r.Block(8, n, small ? 8 : 16);
        TArrayOfArrayOfFloatPoint contours;
        for (uint32_t i = 0; i < n; ++i) {
          const auto q = PlusRect(r, 8 + uint64_t(i) * (small ? 8 : 16), small);
          contours.push_back({PlusMap(q[0], q[1]), PlusMap(q[0] + q[2], q[1]), PlusMap(q[0] + q[2], q[1] + q[3]),
                              PlusMap(q[0], q[1] + q[3])});
        }
        PlusQueueFill(std::move(contours), c, pfWinding);
        break;
      }
      case 0x400C: {  // FillPolygon
        TColor32 c;
        if (!PlusBrush(flags, r.U32(0), c)) return false;
        const auto pts = PlusPoints(r, 8, r.U32(4), flags);
        TArrayOfFloatPoint poly;
        for (const auto& p : pts) poly.push_back(PlusMap(p[0], p[1]));
        PlusQueueFill({poly}, c);
        break;
      }
      case 0x400E: case 0x4010: {  // FillEllipse, FillPie
        TColor32 c;
        if (!PlusBrush(flags, r.U32(0), c)) return false;
        const bool pie = type == 0x4010;
        double a0 = 0, sweep = 2 * std::numbers::pi;
        if (pie) {
          a0 = r.F32(4) * std::numbers::pi / 180, sweep = std::clamp(double(r.F32(8)), -360.0, 360.0) * std::numbers::pi / 180;
          if (!std::isfinite(a0) || !std::isfinite(sweep)) return true;
        }
        const auto box = PlusRect(r, pie ? 12 : 4, small);
        TArrayOfFloatPoint pts = PlusEllipse(box, a0, sweep);
        if (pie) pts.push_back(PlusMap(box[0] + box[2] / 2, box[1] + box[3] / 2));
        PlusQueueFill({pts}, c);
        break;
      }
      case 0x4014: {  // FillPath
        TColor32 c;
        if (!PlusBrush(flags, r.U32(0), c)) return false;
        const uint32_t id = flags & 0xFF;
        if (id >= PlusObjects.size() || PlusObjects[id].Kind != TPlusObject::kPath) return false;
        PlusQueueFill(PlusFigures(PlusObjects[id].Figures), c);
        break;
      }
      case 0x400B: case 0x400D: case 0x400F: case 0x4015: case 0x4019: {  // outlines with a pen
        const uint32_t penId = type == 0x4015 ? r.U32(0) : flags & 0xFF;
        const TPlusObject* pen = PlusPen(penId);
        if (!pen) return false;
        TArrayOfArrayOfFloatPoint lines;
        std::vector<bool> closed;
        if (type == 0x4015) {
          const uint32_t id = flags & 0xFF;
          if (id >= PlusObjects.size() || PlusObjects[id].Kind != TPlusObject::kPath) return false;
          lines = PlusFigures(PlusObjects[id].Figures, &closed);
        } else if (type == 0x400F) {
          auto pts = PlusEllipse(PlusRect(r, 0, small), 0, 2 * std::numbers::pi);
          lines.push_back(std::move(pts));
          closed.push_back(true);
        } else if (type == 0x400B) {
          const uint32_t n = r.U32(0);
          r.Block(4, n, small ? 8 : 16);
          for (uint32_t i = 0; i < n; ++i) {
            const auto q = PlusRect(r, 4 + uint64_t(i) * (small ? 8 : 16), small);
            lines.push_back({PlusMap(q[0], q[1]), PlusMap(q[0] + q[2], q[1]), PlusMap(q[0] + q[2], q[1] + q[3]),
                             PlusMap(q[0], q[1] + q[3])});
            closed.push_back(true);
          }
        } else {
          const auto pts = PlusPoints(r, 4, r.U32(0), flags);
          if (pts.empty()) break;
          TArrayOfFloatPoint line{PlusMap(pts[0][0], pts[0][1])};
          if (type == 0x400D) {
            for (size_t i = 1; i < pts.size(); ++i) line.push_back(PlusMap(pts[i][0], pts[i][1]));
          } else {
            for (size_t i = 1; i + 2 < pts.size(); i += 3)
              AppendCubic(line, line.back(), PlusMap(pts[i][0], pts[i][1]), PlusMap(pts[i + 1][0], pts[i + 1][1]),
                          PlusMap(pts[i + 2][0], pts[i + 2][1]));
          }
          lines.push_back(std::move(line));
          closed.push_back(type == 0x400D && (flags & 0x2000));
        }
        PlusQueueStroke(lines, closed, *pen);
        break;
      }
      case 0x4025: PlusSaved[r.U32(0)] = PS; break;  // Save
      case 0x4028: PlusSaved[r.U32(0)] = PS; break;  // BeginContainerNoParams
      case 0x4027: {                                 // BeginContainer: the source rectangle onto the destination
        const auto d = PlusRect(r, 0, false), s = PlusRect(r, 16, false);
        PlusSaved[r.U32(32)] = PS;
        if (s[2] != 0 && s[3] != 0) {
          const double k = UnitScale(flags >> 8 & 0xFF, true);
          const double sx = d[2] / s[2] * k, sy = d[3] / s[3] * k;
          const double m[6] = {sx, 0, 0, sy, d[0] - s[0] * sx, d[1] - s[1] * sy};
          PlusTransform(m, false);
        }
        break;
      }
      case 0x4026: case 0x4029: {  // Restore, EndContainer
        auto it = PlusSaved.find(r.U32(0));
        if (it != PlusSaved.end()) PS = it->second;
        break;
      }
      case 0x402A: {  // SetWorldTransform
        double m[6];
        for (int i = 0; i < 6; ++i) m[i] = r.F32(4 * i);
        bool finite = true;
        for (double v : m) finite = finite && std::isfinite(v);
        if (finite) std::copy(m, m + 6, PS.World);
        break;
      }
      case 0x402B: {
        const double id[6] = {1, 0, 0, 1, 0, 0};
        std::copy(id, id + 6, PS.World);
        break;
      }
      case 0x402C: {  // MultiplyWorldTransform
        double m[6];
        for (int i = 0; i < 6; ++i) m[i] = r.F32(4 * i);
        PlusTransform(m, flags & 0x2000);
        break;
      }
      case 0x402D: {
        const double m[6] = {1, 0, 0, 1, r.F32(0), r.F32(4)};
        PlusTransform(m, flags & 0x2000);
        break;
      }
      case 0x402E: {
        const double m[6] = {r.F32(0), 0, 0, r.F32(4), 0, 0};
        PlusTransform(m, flags & 0x2000);
        break;
      }
      case 0x402F: {
        const double a = r.F32(0) * std::numbers::pi / 180;
        if (!std::isfinite(a)) break;
        const double m[6] = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
        PlusTransform(m, flags & 0x2000);
        break;
      }
      case 0x4030: {  // SetPageTransform
        const double scale = r.F32(0);
        PS.Unit = flags & 0xFF;
        PS.Scale = std::isfinite(scale) && scale > 0 ? scale : 1;
        break;
      }
      case 0x401A: case 0x401B: case 0x401C: case 0x4013: case 0x4016: case 0x4017: case 0x4018: case 0x4011:
      case 0x4012: case 0x4036: case 0x4037:
        return false;  // images, text, regions, curves, arcs: their fallback draws
      default: break;  // rendering hints, clipping and the rest change nothing drawn here
    }
    return true;
  }

  // The EMF+ records of one comment (its data from at, size bytes).
  void PlusComment(const TReader& r, uint64_t at, uint64_t size) {
    const uint64_t end = at + size;
    r.Need(end);
    while (end - at >= 12) {
      const uint32_t type = r.U16(at), flags = r.U16(at + 2), recSize = r.U32(at + 4), dataSize = r.U32(at + 8);
      if (recSize < 12 || recSize > end - at || dataSize > recSize - 12) {
        // A damaged stream is no guide to what to skip: the GDI records play from here.
        FlushPlus();
        PlusOn = false, Ink = true;
        return;
      }
      const TReader data{r.P + at + 12, dataSize};
      if (type == 0x4001) {  // the header: version, flags, logical dots per inch
        PlusOn = true, PlusDual = flags & 1;
        if (dataSize >= 16) {
          const uint32_t dx = data.U32(8), dy = data.U32(12);
          if (dx > 0 && dx < 100000) PlusDpiX = dx;
          if (dy > 0 && dy < 100000) PlusDpiY = dy;
        }
        Ink = false;
      } else if (PlusOn) {
        FlushPlus();
        if (type == 0x4004) {
          Ink = true;
        } else if (type == 0x4002) {
          Ink = true;  // the end of the EMF+ stream: what follows is plain
        } else {
          bool drawn;
          try {
            drawn = PlusRecord(type, flags, data);
          } catch (const TBadRecord&) {
            drawn = false;
          }
          Ink = !drawn && PlusDual;
        }
      }
      at += recSize;
    }
  }

  // ---- records -----------------------------------------------------------------------

  std::vector<std::array<double, 2>> ReadPoints(const TReader& r, uint64_t at, uint64_t count, bool small) {
    const uint8_t* p = r.Block(at, count, small ? 4 : 8);
    std::vector<std::array<double, 2>> pts(count);
    for (uint64_t i = 0; i < count; ++i)
      pts[i] = small ? std::array<double, 2>{double(LeS16(p + 4 * i)), double(LeS16(p + 4 * i + 2))}
                     : std::array<double, 2>{double(LeS32(p + 8 * i)), double(LeS32(p + 8 * i + 4))};
    return pts;
  }
  TArrayOfFloatPoint MapAll(const std::vector<std::array<double, 2>>& pts, size_t from = 0, size_t to = SIZE_MAX) {
    TArrayOfFloatPoint out;
    to = std::min(to, pts.size());
    out.reserve(to > from ? to - from : 0);
    for (size_t i = from; i < to; ++i) out.push_back(Map(pts[i][0], pts[i][1]));
    return out;
  }

  void PolyRecord(uint32_t type, const TReader& r) {
    const bool small = type >= EMR_POLYBEZIER16;
    const uint32_t base = small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
    const uint32_t count = r.U32(24);
    const auto pts = ReadPoints(r, 28, count, small);
    switch (base) {
      case EMR_POLYGON: Shape({MapAll(pts)}, true); break;
      case EMR_POLYLINE: Lines({MapAll(pts)}); break;
      case EMR_POLYLINETO:
        LinesFromCurrent(MapAll(pts));
        if (count) S.CurX = pts.back()[0], S.CurY = pts.back()[1];
        break;
      case EMR_POLYBEZIER: {
        if (count < 1) break;
        TArrayOfFloatPoint line{Map(pts[0][0], pts[0][1])};
        AppendBeziers(line, pts, 0);
        Lines({line});
        break;
      }
      case EMR_POLYBEZIERTO: {
        std::vector<std::array<double, 2>> all{{S.CurX, S.CurY}};
        all.insert(all.end(), pts.begin(), pts.end());
        TArrayOfFloatPoint line;
        AppendBeziers(line, all, 0);
        LinesFromCurrent(line);
        if (count >= 3) S.CurX = all[(count / 3) * 3][0], S.CurY = all[(count / 3) * 3][1];
        break;
      }
    }
  }

  void PolyPolyRecord(uint32_t type, const TReader& r) {
    const bool small = type >= EMR_POLYBEZIER16;
    const uint32_t polys = r.U32(24), total = r.U32(28);
    const uint8_t* counts = r.Block(32, polys, 4);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < polys; ++i) sum += Le32(counts + 4 * i);
    if (sum != total) throw TBadRecord{};
    const auto pts = ReadPoints(r, 32 + uint64_t(polys) * 4, total, small);
    TArrayOfArrayOfFloatPoint contours;
    size_t at = 0;
    for (uint32_t i = 0; i < polys; ++i) {
      const size_t n = Le32(counts + 4 * i);
      contours.push_back(MapAll(pts, at, at + n));
      at += n;
    }
    const bool polygon = type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
    if (polygon) {
      Shape(std::move(contours), true);
    } else {
      Lines(std::move(contours));
    }
  }

  void PolyDraw(const TReader& r, bool small) {
    const uint32_t count = r.U32(24);
    const auto pts = ReadPoints(r, 28, count, small);
    const uint8_t* types = r.Block(28 + uint64_t(count) * (small ? 4 : 8), count, 1);
    TArrayOfArrayOfFloatPoint lines;
    TArrayOfFloatPoint cur{Map(S.CurX, S.CurY)};
    double lastX = S.CurX, lastY = S.CurY;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t t = types[i] & ~1;
      if (t == 6) {  // move
        if (cur.size() > 1) lines.push_back(cur);
        cur = {Map(pts[i][0], pts[i][1])};
      } else if (t == 2) {
        cur.push_back(Map(pts[i][0], pts[i][1]));
      } else if (t == 4 && i + 2 < count) {
        AppendBeziers(cur, {{lastX, lastY}, pts[i], pts[i + 1], pts[i + 2]}, 0);
        i += 2;
      } else {
        throw TBadRecord{};
      }
      lastX = pts[i][0], lastY = pts[i][1];
      if (types[i] & 1) cur.push_back(cur.front());
    }
    if (cur.size() > 1) lines.push_back(cur);
    S.CurX = lastX, S.CurY = lastY;
    Lines(std::move(lines));
  }

  void PathRecord(uint32_t type) {
    switch (type) {
      case EMR_BEGINPATH: InPath = true, Path.clear(); break;
      case EMR_ENDPATH: InPath = false; break;
      case EMR_ABORTPATH: InPath = false, Path.clear(); break;
      case EMR_CLOSEFIGURE:
        if (!Path.empty()) Path.back().Closed = true;
        break;
      case EMR_FLATTENPATH: case EMR_WIDENPATH: break;  // figures are flat already
      case EMR_FILLPATH: case EMR_STROKEANDFILLPATH: case EMR_STROKEPATH: {
        if (InPath) break;
        TArrayOfArrayOfFloatPoint all, open, closed;
        for (const TFigure& f : Path) {
          all.push_back(f.Points);
          (f.Closed ? closed : open).push_back(f.Points);
        }
        if (type != EMR_STROKEPATH) FillArea(all);
        if (type != EMR_FILLPATH) {
          StrokeLines(closed, true);
          StrokeLines(open, false);
        }
        Path.clear();
        break;
      }
    }
  }

  void SetWorld(const TReader& r, uint64_t at, uint32_t mode) {
    double x[6];
    for (int i = 0; i < 6; ++i) x[i] = r.F32(at + 4 * i);
    if (mode == 1) {
      const double id[6] = {1, 0, 0, 1, 0, 0};
      std::copy(id, id + 6, S.World);
      UpdateTransform();
      return;
    }
    for (double v : x)
      if (!std::isfinite(v)) return;
    if (x[0] * x[3] - x[1] * x[2] == 0) return;  // a singular transform is refused
    double* w = S.World;
    double out[6];
    if (mode == 2) MultiplyAffine(x, w, out);
    else if (mode == 3) MultiplyAffine(w, x, out);
    else if (mode == 4 || mode == 0) std::copy(x, x + 6, out);
    else return;
    const double det = out[0] * out[3] - out[1] * out[2];
    if (det == 0 || !std::isfinite(det)) return;
    std::copy(out, out + 6, w);
    UpdateTransform();
  }

  void SetExtent(bool window, double x, double y) {
    if (x == 0 || y == 0 || !std::isfinite(x) || !std::isfinite(y)) return;  // refused
    if (S.MapMode != 7 && S.MapMode != 8) return;
    if (window) S.WEx = x, S.WEy = y;
    else S.VEx = x, S.VEy = y;
    UpdateTransform();
  }
  void ScaleExtent(bool window, double xn, double xd, double yn, double yd) {
    if (xd == 0 || yd == 0) return;
    const double ex = (window ? S.WEx : S.VEx) * xn / xd, ey = (window ? S.WEy : S.VEy) * yn / yd;
    SetExtent(window, ex, ey);
  }

  void SaveDC() {
    if (Saved.size() >= MaxSaveDepth) return;  // deeper nesting is refused
    Saved.push_back(S);
  }
  void RestoreDC(int32_t n) {
    int64_t target;
    if (n < 0) target = int64_t(Saved.size()) + n;
    else target = n - 1;
    if (n == 0 || target < 0 || target >= int64_t(Saved.size())) return;
    S = Saved[size_t(target)];
    Saved.resize(size_t(target));
    UpdateTransform();
  }

  TObjectPtr ReadLogBrush(uint32_t style, uint32_t color, uint32_t hatch) {
    auto b = std::make_shared<TBrushObject>();
    b->Color = FromColorRef(color);
    switch (style) {
      case 0: b->Style = TMetafileBrushStyle::Solid; break;
      case 1: b->Style = TMetafileBrushStyle::Null; break;
      case 2:
        b->Style = TMetafileBrushStyle::Hatched;
        b->Hatch = THatch(std::min<uint32_t>(hatch, 5));
        break;
      default: b->Style = TMetafileBrushStyle::Solid; break;
    }
    return b;
  }

  TObjectPtr PatternBrush(std::shared_ptr<TBitmap32> bitmap, bool mono) {
    if (bitmap->PixelCount() > MaxPatternPixels) throw TBadRecord{};
    auto b = std::make_shared<TBrushObject>();
    if (mono) {  // set bits take the background colour, clear ones the text colour
      for (int32_t y = 0; y < bitmap->Height(); ++y)
        for (int32_t x = 0; x < bitmap->Width(); ++x)
          bitmap->SetPixel(x, y, (bitmap->Pixel(x, y) & 0xFFFFFF) ? S.BkColor : S.TextColor);
    }
    b->Style = TMetafileBrushStyle::Pattern;
    b->OwnPattern = std::move(bitmap);
    b->Pattern = b->OwnPattern.get();
    return b;
  }

  TObjectPtr MakePenObject(uint32_t style, double width, uint32_t color, bool extended) {
    auto p = std::make_shared<TPenObject>();
    const uint32_t kind = style & 0xF;
    p->Style = kind <= 6 ? TMetafilePenStyle(kind) : TMetafilePenStyle::Solid;
    if (p->Style == TMetafilePenStyle::InsideFrame) p->Style = TMetafilePenStyle::Solid;
    p->Width = std::abs(width);
    p->Color = FromColorRef(color);
    if (extended) {
      p->Cosmetic = !(style & 0x10000);
      switch (style & 0xF00) {
        case 0x100: p->Cap = lcSquare; break;
        case 0x200: p->Cap = lcButt; break;
        default: p->Cap = lcRound; break;
      }
      switch (style & 0xF000) {
        case 0x1000: p->Join = ljBevel; break;
        case 0x2000: p->Join = ljMiter; break;
        default: p->Join = ljRound; break;
      }
    }
    return p;
  }

  TObjectPtr MakeFont(double height, double width, double escapement, int32_t weight, bool italic, std::string face) {
    auto f = std::make_shared<TFontObject>();
    f->Height = height;
    f->Width = std::abs(width);
    f->Escapement = escapement;
    f->Bold = weight >= 600;
    f->Italic = italic;
    f->Face = std::move(face);
    return f;
  }

  void EmfRecord(uint32_t type, const TReader& r) {
    switch (type) {
      case EMR_HEADER: break;
      case EMR_GDICOMMENT: {
        const uint32_t size = r.U32(8);
        if (size >= 4 && r.Size >= 16 && r.U32(12) == 0x2B464D45) PlusComment(r, 16, size - 4);  // "EMF+"
        break;
      }
      case EMR_EOF:
        FlushPlus();
        Ended = true;
        break;
      case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
      case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
        PolyRecord(type, r);
        break;
      case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
        PolyPolyRecord(type, r);
        break;
      case EMR_POLYDRAW: PolyDraw(r, false); break;
      case EMR_POLYDRAW16: PolyDraw(r, true); break;
      case EMR_SETWINDOWEXTEX: SetExtent(true, r.S32(8), r.S32(12)); break;
      case EMR_SETVIEWPORTEXTEX: SetExtent(false, r.S32(8), r.S32(12)); break;
      case EMR_SETWINDOWORGEX: S.WOx = r.S32(8), S.WOy = r.S32(12), UpdateTransform(); break;
      case EMR_SETVIEWPORTORGEX: S.VOx = r.S32(8), S.VOy = r.S32(12), UpdateTransform(); break;
      case EMR_SCALEVIEWPORTEXTEX: ScaleExtent(false, r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
      case EMR_SCALEWINDOWEXTEX: ScaleExtent(true, r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
      case EMR_SETMAPMODE: SetMapMode(r.S32(8)); break;
      case EMR_SETBKMODE: S.BkMode = r.U32(8); break;
      case EMR_SETPOLYFILLMODE: S.FillMode = r.U32(8) == 2 ? pfWinding : pfAlternate; break;
      case EMR_SETROP2: {
        const uint32_t rop = r.U32(8);
        if (rop >= 1 && rop <= 16) S.Rop2 = rop;
        break;
      }
      case EMR_SETTEXTALIGN: S.TextAlign = r.U32(8); break;
      case EMR_SETTEXTCOLOR: S.TextColor = FromColorRef(r.U32(8)); break;
      case EMR_SETBKCOLOR: S.BkColor = FromColorRef(r.U32(8)); break;
      case EMR_SETARCDIRECTION: S.Clockwise = r.U32(8) == 2; break;
      case EMR_MOVETOEX: MoveTo(r.S32(8), r.S32(12)); break;
      case EMR_LINETO: {
        const double x = r.S32(8), y = r.S32(12);
        LinesFromCurrent({Map(x, y)});
        S.CurX = x, S.CurY = y;
        break;
      }
      case EMR_SETPIXELV: {
        TPaint paint;
        paint.Color = FromColorRef(r.U32(16));
        const TFloatPoint p = Map(r.S32(8), r.S32(12));
        const float x = std::floor(p.X), y = std::floor(p.Y);
        FillContours({{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}}, pfWinding, paint);
        break;
      }
      case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT:
        IntersectClip(r.S32(8), r.S32(12), r.S32(16), r.S32(20), type == EMR_EXCLUDECLIPRECT);
        break;
      case EMR_SAVEDC: SaveDC(); break;
      case EMR_RESTOREDC: RestoreDC(r.S32(8)); break;
      case EMR_SETWORLDTRANSFORM: SetWorld(r, 8, 4); break;
      case EMR_MODIFYWORLDTRANSFORM: SetWorld(r, 8, r.U32(32)); break;
      case EMR_SELECTOBJECT: Select(r.U32(8)); break;
      case EMR_DELETEOBJECT: {
        const uint32_t index = r.U32(8);
        if (index & 0x80000000u) break;  // stock objects stay
        Slot(index).reset();
        break;
      }
      case EMR_CREATEPEN:
        Store(r.U32(8), MakePenObject(r.U32(12), r.S32(16), r.U32(24), false));
        break;
      case EMR_EXTCREATEPEN: {
        const uint32_t style = r.U32(28);
        Store(r.U32(8), MakePenObject(style, r.S32(32), r.U32(40), true));
        break;
      }
      case EMR_CREATEBRUSHINDIRECT: Store(r.U32(8), ReadLogBrush(r.U32(12), r.U32(16), r.U32(20))); break;
      case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_CREATEMONOBRUSH:
        Store(r.U32(8), PatternBrush(ReadDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28)), type == EMR_CREATEMONOBRUSH));
        break;
      case EMR_EXTCREATEFONTINDIRECTW: {
        r.Need(104);
        std::string face;
        for (int i = 0; i < 32; ++i) {
          const char16_t c = r.U16(40 + 2 * i);
          if (!c) break;
          if (c < 0x80) face.push_back(char(c));
          else if (c < 0x800) face.push_back(char(0xC0 | (c >> 6))), face.push_back(char(0x80 | (c & 0x3F)));
          else face.push_back(char(0xE0 | (c >> 12))), face.push_back(char(0x80 | ((c >> 6) & 0x3F))),
              face.push_back(char(0x80 | (c & 0x3F)));
        }
        Store(r.U32(8), MakeFont(r.S32(12), r.S32(16), r.S32(20), r.S32(28), r.P[32] != 0, face));
        break;
      }
      case EMR_ELLIPSE: EllipseFigure(r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
      case EMR_RECTANGLE: RectFigure(r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
      case EMR_ROUNDRECT:
        RoundRectFigure(r.S32(8), r.S32(12), r.S32(16), r.S32(20), r.S32(24), r.S32(28));
        break;
      case EMR_ARC: ArcFigure(r, 8, false, 0); break;
      case EMR_CHORD: ArcFigure(r, 8, false, 1); break;
      case EMR_PIE: ArcFigure(r, 8, false, 2); break;
      case EMR_ARCTO: ArcFigure(r, 8, false, 3); break;
      case EMR_ANGLEARC: {
        const double cx = r.S32(8), cy = r.S32(12), rad = r.U32(16);
        const double a0 = r.F32(20) * std::numbers::pi / 180, sw = r.F32(24) * std::numbers::pi / 180;
        if (!std::isfinite(a0) || !std::isfinite(sw)) break;
        TArrayOfFloatPoint pts;
        AppendArc(pts, cx - rad, cy - rad, cx + rad, cy + rad, a0, std::clamp(sw, -8.0, 8.0));
        LinesFromCurrent(pts);
        S.CurX = cx + rad * std::cos(a0 + sw), S.CurY = cy - rad * std::sin(a0 + sw);
        break;
      }
      case EMR_BEGINPATH: case EMR_ENDPATH: case EMR_CLOSEFIGURE: case EMR_FILLPATH: case EMR_STROKEANDFILLPATH:
      case EMR_STROKEPATH: case EMR_FLATTENPATH: case EMR_WIDENPATH: case EMR_ABORTPATH:
        PathRecord(type);
        break;
      case EMR_SELECTCLIPPATH: {
        const uint32_t mode = r.U32(8);
        if (InPath) break;
        TArrayOfArrayOfFloatPoint all;
        for (const TFigure& f : Path) all.push_back(f.Points);
        CombineClip(CoverageOf(all, S.FillMode), mode);
        Path.clear();
        break;
      }
      case EMR_EXTSELECTCLIPRGN: {
        const uint32_t cb = r.U32(8), mode = r.U32(12);
        if (cb == 0) {
          if (mode == 5) S.ClipMask.reset(), S.ClipRect = Target.BoundsRect();
          break;
        }
        CombineClip(RegionCoverage(ReadRegion(r, 16, cb), true), mode);
        break;
      }
      case EMR_FILLRGN: case EMR_PAINTRGN: {
        const uint32_t cb = r.U32(24);
        const auto keep = S.Brush;
        if (type == EMR_FILLRGN) Select(r.U32(28));
        const auto rects = ReadRegion(r, type == EMR_FILLRGN ? 32 : 28, cb);
        TArrayOfArrayOfFloatPoint contours;
        for (const TFloatRect& q : rects)
          contours.push_back({Map(q.Left, q.Top), Map(q.Right, q.Top), Map(q.Right, q.Bottom), Map(q.Left, q.Bottom)});
        FillContours(contours, pfWinding, BrushPaint());
        S.Brush = keep;
        break;
      }
      case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_STRETCHDIBITS: case EMR_SETDIBITSTODEVICE:
        BlitRecord(type, r);
        break;
      case EMR_EXTTEXTOUTW: case EMR_EXTTEXTOUTA: {
        const double x = r.S32(36), y = r.S32(40);
        const uint32_t n = r.U32(44), off = r.U32(48), options = r.U32(52);
        const TFloatRect rect{float(r.S32(56)), float(r.S32(60)), float(r.S32(64)), float(r.S32(68))};
        const uint32_t offDx = r.U32(72);
        std::u16string text;
        const bool wide = type == EMR_EXTTEXTOUTW;
        const uint8_t* s = r.Block(off, n, wide ? 2 : 1);
        for (uint32_t i = 0; i < n; ++i) text.push_back(wide ? char16_t(Le16(s + 2 * i)) : char16_t(s[i]));
        std::vector<double> dx;
        if (offDx && n) {
          const uint8_t* d = r.Block(offDx, n, 4);
          for (uint32_t i = 0; i < n; ++i) dx.push_back(LeS32(d + 4 * i));
        }
        TextOut(x, y, text, dx.empty() ? nullptr : &dx, options, &rect);
        break;
      }
      default: break;  // palettes, colour adjustment, unknown records: skipped by their size
    }
  }

  // ---- Windows metafile records ------------------------------------------------------

  std::vector<std::array<double, 2>> WmfPoints(const TReader& r, uint64_t at, uint64_t count) {
    const uint8_t* p = r.Block(at, count, 4);
    std::vector<std::array<double, 2>> pts(count);
    for (uint64_t i = 0; i < count; ++i) pts[i] = {double(LeS16(p + 4 * i)), double(LeS16(p + 4 * i + 2))};
    return pts;
  }

  std::string AnsiName(const TReader& r, uint64_t at, size_t max) {
    std::string s;
    for (size_t i = 0; i < max && at + i < r.Size; ++i) {
      const uint8_t c = r.P[at + i];
      if (!c) break;
      if (c < 0x80) s.push_back(char(c));
    }
    return s;
  }

  void WmfRecord(uint16_t fn, const TReader& r) {
    constexpr uint64_t P = 6;  // the parameters follow the size and the function
    switch (fn) {
      case META_EOF: Ended = true; break;
      case META_SAVEDC: SaveDC(); break;
      case META_RESTOREDC: RestoreDC(r.S16(P)); break;
      case META_SETBKMODE: S.BkMode = r.U16(P); break;
      case META_SETMAPMODE: SetMapMode(r.S16(P)); break;
      case META_SETROP2: {
        const uint16_t rop = r.U16(P);
        if (rop >= 1 && rop <= 16) S.Rop2 = rop;
        break;
      }
      case META_SETPOLYFILLMODE: S.FillMode = r.U16(P) == 2 ? pfWinding : pfAlternate; break;
      case META_SETTEXTALIGN: S.TextAlign = r.U16(P); break;
      case META_SETBKCOLOR: S.BkColor = FromColorRef(r.U32(P)); break;
      case META_SETTEXTCOLOR: S.TextColor = FromColorRef(r.U32(P)); break;
      case META_SETWINDOWORG: S.WOx = r.S16(P + 2), S.WOy = r.S16(P), UpdateTransform(); break;
      case META_SETWINDOWEXT: SetExtent(true, r.S16(P + 2), r.S16(P)); break;
      case META_SETVIEWPORTORG: S.VOx = r.S16(P + 2), S.VOy = r.S16(P), UpdateTransform(); break;
      case META_SETVIEWPORTEXT: SetExtent(false, r.S16(P + 2), r.S16(P)); break;
      case META_OFFSETWINDOWORG: S.WOx += r.S16(P + 2), S.WOy += r.S16(P), UpdateTransform(); break;
      case META_OFFSETVIEWPORTORG: S.VOx += r.S16(P + 2), S.VOy += r.S16(P), UpdateTransform(); break;
      case META_SCALEWINDOWEXT: ScaleExtent(true, r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P)); break;
      case META_SCALEVIEWPORTEXT: ScaleExtent(false, r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P)); break;
      case META_MOVETO: MoveTo(r.S16(P + 2), r.S16(P)); break;
      case META_LINETO: {
        const double x = r.S16(P + 2), y = r.S16(P);
        LinesFromCurrent({Map(x, y)});
        S.CurX = x, S.CurY = y;
        break;
      }
      case META_EXCLUDECLIPRECT: case META_INTERSECTCLIPRECT:
        IntersectClip(r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P), fn == META_EXCLUDECLIPRECT);
        break;
      case META_RECTANGLE: RectFigure(r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P)); break;
      case META_ELLIPSE: EllipseFigure(r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P)); break;
      case META_ROUNDRECT:
        RoundRectFigure(r.S16(P + 10), r.S16(P + 8), r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P));
        break;
      case META_ARC: ArcFigure(r, P, true, 0); break;
      case META_CHORD: ArcFigure(r, P, true, 1); break;
      case META_PIE: ArcFigure(r, P, true, 2); break;
      case META_SETPIXEL: {
        TPaint paint;
        paint.Color = FromColorRef(r.U32(P));
        const TFloatPoint p = Map(r.S16(P + 6), r.S16(P + 4));
        const float x = std::floor(p.X), y = std::floor(p.Y);
        FillContours({{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}}, pfWinding, paint);
        break;
      }
      case META_POLYGON: case META_POLYLINE: {
        const auto pts = WmfPoints(r, P + 2, r.U16(P));
        if (fn == META_POLYGON) Shape({MapAll(pts)}, true);
        else Lines({MapAll(pts)});
        break;
      }
      case META_POLYPOLYGON: {
        const uint16_t polys = r.U16(P);
        const uint8_t* counts = r.Block(P + 2, polys, 2);
        uint64_t total = 0;
        for (uint16_t i = 0; i < polys; ++i) total += Le16(counts + 2 * i);
        const auto pts = WmfPoints(r, P + 2 + 2 * uint64_t(polys), total);
        TArrayOfArrayOfFloatPoint contours;
        size_t at = 0;
        for (uint16_t i = 0; i < polys; ++i) {
          const size_t n = Le16(counts + 2 * i);
          contours.push_back(MapAll(pts, at, at + n));
          at += n;
        }
        Shape(std::move(contours), true);
        break;
      }
      case META_SELECTOBJECT: Select(r.U16(P)); break;
      case META_DELETEOBJECT: DeleteWmfObject(r.U16(P)); break;
      case META_CREATEPENINDIRECT:
        StoreFree(MakePenObject(r.U16(P), r.S16(P + 2), r.U32(P + 6), false));
        break;
      case META_CREATEBRUSHINDIRECT: StoreFree(ReadLogBrush(r.U16(P), r.U32(P + 2), r.U16(P + 6))); break;
      case META_DIBCREATEPATTERNBRUSH: StoreFree(PatternBrush(ReadPackedDib(r, P + 4), false)); break;
      case META_CREATEFONTINDIRECT: {
        r.Need(P + 18);
        StoreFree(MakeFont(r.S16(P), r.S16(P + 2), r.S16(P + 4), r.S16(P + 8), r.P[P + 10] != 0, AnsiName(r, P + 18, 32)));
        break;
      }
      case META_CREATEPALETTE: case META_CREATEPATTERNBRUSH:
        StoreFree(std::make_shared<TObject>(TObject::kOther));
        break;
      case META_CREATEREGION: StoreFree(WmfRegion(r)); break;
      case META_SELECTCLIPREGION: Select(r.U16(P)); break;
      case META_FILLREGION: case META_PAINTREGION: {
        const auto& obj = Slot(r.U16(P + (fn == META_FILLREGION ? 2 : 0)));
        if (!obj || obj->Kind != TObject::kRegion) throw TBadRecord{};
        const auto keep = S.Brush;
        if (fn == META_FILLREGION) Select(r.U16(P));
        TArrayOfArrayOfFloatPoint contours;
        for (const TFloatRect& q : static_cast<const TRegionObject&>(*obj).Rects)
          contours.push_back({Map(q.Left, q.Top), Map(q.Right, q.Top), Map(q.Right, q.Bottom), Map(q.Left, q.Bottom)});
        FillContours(contours, pfWinding, BrushPaint());
        S.Brush = keep;
        break;
      }
      case META_TEXTOUT: {
        const uint16_t n = r.U16(P);
        const uint8_t* s = r.Block(P + 2, n, 1);
        const uint64_t after = P + 2 + ((uint64_t(n) + 1) & ~uint64_t(1));
        const double y = r.S16(after), x = r.S16(after + 2);
        std::u16string text(s, s + n);
        TextOut(x, y, text, nullptr, 0, nullptr);
        break;
      }
      case META_EXTTEXTOUT: {
        const double y = r.S16(P), x = r.S16(P + 2);
        const uint16_t n = r.U16(P + 4), options = r.U16(P + 6);
        uint64_t at = P + 8;
        TFloatRect rect;
        const bool hasRect = options & 6;
        if (hasRect) {
          rect = {float(r.S16(at)), float(r.S16(at + 2)), float(r.S16(at + 4)), float(r.S16(at + 6))};
          at += 8;
        }
        const uint8_t* s = r.Block(at, n, 1);
        std::u16string text(s, s + n);
        at += (uint64_t(n) + 1) & ~uint64_t(1);
        std::vector<double> dx;
        if (n && at + 2 * uint64_t(n) <= r.Size)
          for (uint16_t i = 0; i < n; ++i) dx.push_back(LeS16(r.P + at + 2 * i));
        TextOut(x, y, text, dx.empty() ? nullptr : &dx, options, hasRect ? &rect : nullptr);
        break;
      }
      case META_PATBLT: case META_DIBBITBLT: case META_DIBSTRETCHBLT: case META_STRETCHDIB: case META_SETDIBTODEV:
        BlitRecord(fn, r);
        break;
      default: break;  // escapes, palettes and the rest: skipped by their size
    }
  }

  TObjectPtr WmfRegion(const TReader& r) {
    constexpr uint64_t P = 6;
    auto region = std::make_shared<TRegionObject>();
    const uint16_t scans = r.U16(P + 12);
    uint64_t at = P + 22;
    for (uint16_t i = 0; i < scans; ++i) {
      const uint16_t count = r.U16(at);
      const double top = r.S16(at + 2), bottom = r.S16(at + 4);
      if (count % 2) throw TBadRecord{};
      const uint8_t* p = r.Block(at + 6, count, 2);
      for (uint16_t k = 0; k + 1 < count; k += 2)
        region->Rects.push_back({float(LeS16(p + 2 * k)), float(top), float(LeS16(p + 2 * k + 2)), float(bottom)});
      at += 6 + 2 * uint64_t(count) + 2;
    }
    if (region->Rects.empty() && r.Size >= P + 22) {  // no scans: the bounding box
      region->Rects.push_back({float(r.S16(P + 14)), float(r.S16(P + 16)), float(r.S16(P + 18)), float(r.S16(P + 20))});
    }
    return region;
  }

  bool Play(size_t index) {
    if (Failed || index >= Picture.RecordCount()) return !Failed && index < Picture.RecordCount();
    if (Ended || index == Skip) return true;
    Current = index;
    const TMetafileRecord& rec = Picture.Records()[index];
    const TReader r{Picture.RecordData(index), rec.Size};
    const TCombineMode combine = Target.CombineMode();
    const TRect clip = Target.ClipRect();
    Target.SetCombineMode(cmMerge);
    Target.ResetClipRect();
    try {
      if (Emf) EmfRecord(rec.Type, r);
      else WmfRecord(uint16_t(rec.Type), r);
      // What waits for its fallback is drawn by the last record at the latest.
      if (index + 1 == Picture.RecordCount()) FlushPlus();
    } catch (const TBadRecord&) {
      Failed = true;
    } catch (const Exception&) {  // a bitmap too large for memory, a font that would not load
      Failed = true;
    } catch (const std::bad_alloc&) {
      Failed = true;
    }
    Target.SetCombineMode(combine);
    Target.SetClipRect(clip);
    return !Failed;
  }
};

TMetafilePlayer::TMetafilePlayer(const TMetafile& picture, TBitmap32& target, const TRect& dest)
    : FImpl(std::make_unique<TImpl>(picture, target, dest)) {}
TMetafilePlayer::~TMetafilePlayer() = default;

size_t TMetafilePlayer::RecordCount() const { return FImpl->Picture.RecordCount(); }
bool TMetafilePlayer::PlayRecord(size_t index) { return FImpl->Play(index); }
bool TMetafilePlayer::Play() {
  for (size_t i = 0, n = RecordCount(); i < n; ++i)
    if (!PlayRecord(i)) return false;
  return true;
}
bool TMetafilePlayer::Failed() const { return FImpl->Failed; }
int64_t TMetafilePlayer::DrawnArea() const { return FImpl->Drawn; }
int64_t TMetafilePlayer::AreaBudget() const { return FImpl->Budget; }

TMetafileSelection TMetafilePlayer::CurrentSelection() const {
  TMetafileSelection s;
  s.FPen = FImpl->S.Pen;
  s.FBrush = FImpl->S.Brush;
  return s;
}

void TMetafilePlayer::SelectPen(const TMetafilePen& pen) {
  auto p = std::make_shared<TPenObject>();
  p->Style = pen.Style == TMetafilePenStyle::InsideFrame ? TMetafilePenStyle::Solid : pen.Style;
  p->Width = std::max(0, pen.Width);
  p->Color = pen.Color | 0xFF000000;
  p->HasMode = true;
  p->Mode = pen.Mode;
  FImpl->S.Pen = std::move(p);
}

void TMetafilePlayer::SelectBrush(const TMetafileBrush& brush) {
  auto b = std::make_shared<TBrushObject>();
  b->Style = brush.Style;
  b->Color = brush.Color | 0xFF000000;
  b->Hatch = brush.Hatch;
  b->Pattern = brush.Pattern;
  b->Caller = true;
  FImpl->S.Brush = std::move(b);
}

void TMetafilePlayer::RestoreSelection(const TMetafileSelection& selection) {
  RestorePen(selection);
  RestoreBrush(selection);
}
void TMetafilePlayer::RestorePen(const TMetafileSelection& selection) {
  if (selection.FPen) FImpl->S.Pen = std::const_pointer_cast<TObject>(std::static_pointer_cast<const TObject>(selection.FPen));
}
void TMetafilePlayer::RestoreBrush(const TMetafileSelection& selection) {
  if (selection.FBrush)
    FImpl->S.Brush = std::const_pointer_cast<TObject>(std::static_pointer_cast<const TObject>(selection.FBrush));
}

bool PlayMetafile(const TMetafile& picture, TBitmap32& target, const TRect& dest, const TMetafilePen* overridePen,
                  const TMetafileBrush* overrideBrush) {
  TMetafilePlayer player(picture, target, dest);
  for (size_t i = 0, n = player.RecordCount(); i < n; ++i) {
    const TMetafileSelection before = player.CurrentSelection();
    if (overridePen) player.SelectPen(*overridePen);
    if (overrideBrush) player.SelectBrush(*overrideBrush);
    const bool ok = player.PlayRecord(i);
    if (overridePen) player.RestorePen(before);
    if (overrideBrush) player.RestoreBrush(before);
    if (!ok) return false;
  }
  return true;
}

}  // namespace orv

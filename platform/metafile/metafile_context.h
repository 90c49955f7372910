// The device context a metafile's records play on, shared by the player's record
// families: state and objects (metafile_state.cpp), paths and lines (metafile_lines.cpp),
// fills (metafile_fills.cpp), text (metafile_text.cpp), bitmaps (metafile_bitmaps.cpp)
// and EMF+ (metafile_emfplus.cpp). Each family plays the records it knows and says
// false for the others; metafile_player.cpp hands every record round them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/stroke.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_records.h"
#include "platform/text/glyph_outline.h"

namespace orv {
namespace metafile {

// A record whose fields do not fit its size or refer to what is not there.
struct TBadRecord {};

// o = a then b, for affine transforms as six values (m11 m12 m21 m22 dx dy).
void MultiplyAffine(const double* a, const double* b, double* o);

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
// What a row an edge crosses costs the rasteriser, in pixels of fill: a figure of many
// edges running up and down the frame fills slowly however little it covers.
constexpr int64_t EdgeRowCost = 32;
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
  void Reset(uint32_t count);
  int64_t TakeLowest();  // the lowest free entry, taken; -1 when the table is full
  void Release(uint32_t i);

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
  uint8_t U8(uint64_t at) const { return Need(at + 1), P[at]; }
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
  enum TKind { kPen, kBrush, kFont, kRegion, kPalette, kOther } Kind;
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
  // What the line is painted with: its colour, or the hatch or pattern of the brush an
  // extended pen was made with.
  TMetafileBrushStyle Paint = TMetafileBrushStyle::Solid;
  THatch Hatch = THatch::Horizontal;
  std::shared_ptr<TBitmap32> Pattern;
  // A style of the writer's own: dash and gap lengths in turn, in logical units (device
  // pixels for a cosmetic pen); empty for the stock styles.
  std::vector<float> UserDashes;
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
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  std::string Face;
};

struct TRegionObject : TObject {
  TRegionObject() : TObject(kRegion) {}
  std::vector<TFloatRect> Rects;  // logical units
};

// A logical palette. Records may change its entries after it is selected, and every
// colour taken from it later sees the change.
struct TPaletteObject : TObject {
  TPaletteObject() : TObject(kPalette) {}
  std::vector<TColor32> Entries;
};

using TObjectPtr = std::shared_ptr<TObject>;

// Stock objects by their number (the low bits of a stock handle); nullptr for none.
TObjectPtr StockObject(uint32_t index);
constexpr uint32_t DefaultPaletteStock = 15;

// A figure of a path, in target pixels.
struct TFigure {
  TArrayOfFloatPoint Points;
  bool Closed = false;
};

// What a saved state holds: everything but the object table and the path.
struct TState {
  std::shared_ptr<TObject> Pen = StockObject(7), Brush = StockObject(0), Font = StockObject(13);
  std::shared_ptr<TObject> Palette = StockObject(DefaultPaletteStock);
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
TColor32 OnPaper(TColor32 d);
// A result that is white paper where there was nothing keeps the pixel empty.
inline bool StaysPaper(TColor32 before, uint32_t result) { return (before >> 24) == 0 && (result & 0xFFFFFF) == 0xFFFFFF; }

// The binary (1..16) and ternary raster operations, bit by bit: a result bit is the
// code's bit at the index the pattern, source and destination bits make. The common
// codes, which blits run pixel by pixel, go straight to their operators.
inline uint32_t ApplyRop2(uint32_t rop, uint32_t p, uint32_t d) {
  const uint32_t table = (rop - 1) & 15;
  switch (table) {
    case 12: return p;      // copy the pen
    case 6: return p ^ d;   // its exclusive or
    case 8: return p & d;   // mask
    case 14: return p | d;  // merge
    case 10: return d;      // nothing
    case 5: return ~d;      // invert
  }
  uint32_t r = 0;
  for (uint32_t i = 0; i < 4; ++i)
    if ((table >> i) & 1) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  return r;
}
inline uint32_t ApplyRop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop & 0xFF) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x22: return ~s & d;
    case 0xBB: return ~s | d;
    case 0x33: return ~s;
    case 0x11: return ~(s | d);
    case 0xC0: return p & s;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x00: return 0;
    case 0xFF: return ~0u;
  }
  uint32_t r = 0;
  for (uint32_t i = 0; i < 8; ++i)
    if ((rop >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}
// Which operands a ternary operation reads.
inline bool RopUsesSource(uint32_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
inline bool RopUsesPattern(uint32_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
inline bool RopUsesDest(uint32_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

struct TAffine {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;  // X = A x + C y + E, Y = B x + D y + F
  TFloatPoint Map(double x, double y) const {
    const double X = std::clamp(A * x + C * y + E, -MaxCoord, MaxCoord);
    const double Y = std::clamp(B * x + D * y + F, -MaxCoord, MaxCoord);
    return {float(std::isnan(X) ? 0 : X), float(std::isnan(Y) ? 0 : Y)};
  }
  double Det() const { return A * D - B * C; }
};

using TLogicalPoints = std::vector<std::array<double, 2>>;

// Cubic pieces in target pixels appended after q0, flattened so that no chord strays
// more than a fifth of a pixel from the curve.
void AppendCubic(TArrayOfFloatPoint& out, TFloatPoint q0, TFloatPoint q1, TFloatPoint q2, TFloatPoint q3);

}  // namespace metafile

struct TMetafilePlayer::TImpl {
  using TReader = metafile::TReader;
  using TObjectPtr = metafile::TObjectPtr;
  using TPaint = metafile::TPaint;
  using TLogicalPoints = metafile::TLogicalPoints;

  const TMetafile& Picture;
  TBitmap32& Target;
  TRect Dest;
  bool Emf;
  bool Failed = false, Ended = false;
  double Bsx = 1, Bsy = 1, Bdx = 0, Bdy = 0;  // reference device to target
  // Bytes of the clip masks alive, the current one's and those the saved states keep:
  // each is the target's size, and their sum is held (MaskRoom).
  int64_t MaskBytes = 0;
  metafile::TState S;
  std::vector<metafile::TState> Saved;
  std::vector<TObjectPtr> Objects;
  bool InPath = false;
  std::vector<metafile::TFigure> Path;
  bool Ink = true;  // off: drawing records only measure (a fallback for EMF+)
  size_t Current = 0, Skip = SIZE_MAX;  // the record playing; one already drawn with its pair
  metafile::TAffine M;
  TPolygonRasterizer Raster;
  std::map<std::string, std::unique_ptr<TOutlineFace>> Faces;
  std::unordered_map<uint64_t, metafile::TGlyphPtr> Glyphs;  // by face number and character
  std::map<const TOutlineFace*, uint32_t> FaceNumbers;
  size_t GlyphPoints = 0;
  metafile::TFreeSlots FreeSlots;  // Windows metafiles only
  int64_t Drawn = 0, Budget = 0;

  TImpl(const TMetafile& picture, TBitmap32& target, const TRect& dest);
  bool Play(size_t index);
  // One record handed round the families; false when none knows it.
  bool EmfRecord(uint32_t type, const TReader& r);
  bool WmfRecord(uint16_t fn, const TReader& r);

  // ---- budget (metafile_player.cpp) ---------------------------------------------------

  int64_t TargetArea() const { return int64_t(Target.Width()) * Target.Height(); }
  // Counts pixels a record is about to draw or walk; past the budget the record fails,
  // and with it the playback, before it draws.
  void Charge(int64_t pixels) {
    Drawn += pixels;
    if (Drawn > Budget) throw metafile::TBadRecord{};
  }
  static int64_t AreaOf(const TRect& box) { return int64_t(box.Width()) * box.Height(); }
  // The rows of box the edges of contours cross, summed: the rasteriser's work beside
  // the area, which a figure of many edges running up and down makes the larger.
  static int64_t EdgeRows(const TArrayOfArrayOfFloatPoint& contours, const TRect& box);
  static int64_t EdgeRows(const TFlatContours& contours, const TRect& box);

  // ---- state and objects (metafile_state.cpp) -----------------------------------------

  bool EmfState(uint32_t type, const TReader& r);
  bool WmfState(uint16_t fn, const TReader& r);

  void UpdateTransform();
  TFloatPoint Map(double x, double y) const { return M.Map(x, y); }
  // Device pixels per logical unit, for widths and curve flatness.
  double Scale() const { return std::sqrt(std::abs(M.Det())); }
  void SetMapMode(int32_t mode);
  void SetWorld(const TReader& r, uint64_t at, uint32_t mode);
  void SetExtent(bool window, double x, double y);
  void ScaleExtent(bool window, double xn, double xd, double yn, double yd);
  void SaveDC();
  void RestoreDC(int32_t n);

  // A colour as a record gives it: an RGB value, or an entry of the selected palette.
  TColor32 ColorOf(uint32_t colorRef) const;
  const std::vector<TColor32>& PaletteEntries() const;

  TObjectPtr& Slot(uint32_t index);
  void Store(uint32_t index, TObjectPtr object);
  void StoreFree(TObjectPtr object);  // a Windows metafile's objects take the lowest free entry
  void DeleteWmfObject(uint32_t index);
  void Select(uint32_t index);
  void SelectPalette(uint32_t index);
  // The selected palette (palette records of Windows metafiles change that one).
  metafile::TPaletteObject* SelectedPalette();
  TObjectPtr MakePenObject(uint32_t style, double width, uint32_t color, bool extended);
  TObjectPtr ExtPen(const TReader& r);
  TObjectPtr ReadLogBrush(uint32_t style, uint32_t color, uint32_t hatch);
  TObjectPtr MakeFont(double height, double width, double escapement, int32_t weight, bool italic, bool underline,
                      bool strikeOut, std::string face);
  TObjectPtr ReadPalette(const TReader& r, uint64_t at, uint32_t count);
  void SetPaletteEntries(metafile::TPaletteObject* palette, const TReader& r, uint64_t at, uint32_t start,
                         uint32_t count);
  metafile::TRegionObject* RegionAt(uint32_t index);
  TObjectPtr WmfRegion(const TReader& r);

  // Clipping: masks the target's size, and the rectangle clip beside them.
  int64_t MaskRoom() const;
  std::shared_ptr<TByteMap> NewMask();
  std::shared_ptr<TByteMap> CoverageOf(const TArrayOfArrayOfFloatPoint& contours, TPolyFillMode mode);
  std::shared_ptr<TByteMap> CurrentClipMap();
  void CombineClip(const std::shared_ptr<TByteMap>& area, uint32_t mode);
  void IntersectClip(double l, double t, double r, double b, bool exclude);
  std::shared_ptr<TByteMap> RegionCoverage(const std::vector<TFloatRect>& rects, bool device = false);
  std::vector<TFloatRect> ReadRegion(const TReader& r, uint64_t at, uint64_t cb);
  // The region's rectangles (logical) as contours on the target.
  TArrayOfArrayOfFloatPoint RegionContours(const std::vector<TFloatRect>& rects) const;

  // ---- paths and lines (metafile_lines.cpp) -------------------------------------------

  bool EmfLines(uint32_t type, const TReader& r);
  bool WmfLines(uint16_t fn, const TReader& r);

  void StrokeLines(const TArrayOfArrayOfFloatPoint& lines, bool closed);
  // A line one pixel wide, dashed, as the device draws it: pixel by pixel.
  void DashPixels(const TArrayOfFloatPoint& line, bool closed, const std::vector<float>& dash, double width,
                  const TPaint& paint);
  void Shape(TArrayOfArrayOfFloatPoint contours, bool fill);
  void Lines(TArrayOfArrayOfFloatPoint lines);
  void LinesFromCurrent(const TArrayOfFloatPoint& points);
  void MoveTo(double x, double y);
  void AppendBeziers(TArrayOfFloatPoint& out, const TLogicalPoints& pts, size_t first);
  void AppendArc(TArrayOfFloatPoint& out, double l, double t, double r, double b, double a0, double sweep);
  void ArcFigure(const TReader& r, uint64_t at, bool wmf, int kind /*0 arc, 1 chord, 2 pie, 3 arcto*/);
  void EllipseFigure(double l, double t, double r, double b);
  void RectFigure(double l, double t, double r, double b);
  void RoundRectFigure(double l, double t, double r, double b, double w, double h);
  TLogicalPoints ReadPoints(const TReader& r, uint64_t at, uint64_t count, bool small);
  TLogicalPoints WmfPoints(const TReader& r, uint64_t at, uint64_t count);
  TArrayOfFloatPoint MapAll(const TLogicalPoints& pts, size_t from = 0, size_t to = SIZE_MAX);
  void PolyRecord(uint32_t type, const TReader& r);
  void PolyPolyRecord(uint32_t type, const TReader& r);
  void PolyDraw(const TReader& r, bool small);
  void PathRecord(uint32_t type);

  // ---- fills (metafile_fills.cpp) -----------------------------------------------------

  bool EmfFills(uint32_t type, const TReader& r);
  bool WmfFills(uint16_t fn, const TReader& r);

  // Contours in either form: one vector each, or one flat buffer (the outlines of lines,
  // filled by FillOutline).
  TRect BoundsOf(const TArrayOfArrayOfFloatPoint& contours) const;
  TRect BoundsOfFlat(const TFlatContours& contours) const;
  void CoverLayer(TBitmap32& layer, const TArrayOfArrayOfFloatPoint& contours, const TRect& box, TPolyFillMode mode);
  void CoverLayerFlat(TBitmap32& layer, const TFlatContours& contours, const TRect& box, TPolyFillMode mode);
  void FillContours(const TArrayOfArrayOfFloatPoint& contours, TPolyFillMode mode, const TPaint& paint);
  void FillOutline(const TFlatContours& contours, TPolyFillMode mode, const TPaint& paint);
  template <class TContours> void FillContoursOf(const TContours& contours, TPolyFillMode mode, const TPaint& paint);
  // Paints box with paint where coverage (box-sized, row by row) says, through the clip.
  void PaintCoverage(const TRect& box, const TPaint& paint, const uint8_t* coverage, int64_t stride, int64_t step);
  // One target pixel (inside the clip rectangle) at cover a, through the clip mask.
  void PaintPixel(int32_t x, int32_t y, uint32_t a, const TPaint& paint, TColor32& dst, const uint8_t* maskRow);
  TPaint BrushPaint() const;
  void FillArea(const TArrayOfArrayOfFloatPoint& contours) { FillContours(contours, S.FillMode, BrushPaint()); }
  void FloodFill(double x, double y, uint32_t colorRef, bool surface);
  void SetPixelAt(double x, double y, uint32_t colorRef);
  void FillRegion(const std::vector<TFloatRect>& rects, const TPaint& paint);
  void FrameRegion(const std::vector<TFloatRect>& rects, double w, double h);
  void InvertRegion(const std::vector<TFloatRect>& rects);
  void GradientFill(const TReader& r);

  // ---- text (metafile_text.cpp) -------------------------------------------------------

  bool EmfText(uint32_t type, const TReader& r);
  bool WmfText(uint16_t fn, const TReader& r);

  TOutlineFace* FaceFor(const metafile::TFontObject& font);
  // The glyph of a character, or with number set of the glyph of that number in the face.
  metafile::TGlyphPtr GlyphOf(TOutlineFace& face, char16_t character, bool number = false);
  void TextOut(double x, double y, const std::u16string& text, const std::vector<double>* dx, uint32_t options,
               const TFloatRect* rect);
  void DrawText(double x, double y, const std::u16string& text, const std::vector<double>* dx, bool numbers);

  // ---- bitmaps (metafile_bitmaps.cpp) -------------------------------------------------

  bool EmfBitmaps(uint32_t type, const TReader& r);
  bool WmfBitmaps(uint16_t fn, const TReader& r);

  // A DIB of the record; usage says how its colour table reads (0 RGB values, 1 entries
  // of the selected palette, 2 no table: the palette's own entries).
  std::shared_ptr<TBitmap32> ReadDib(const TReader& r, uint64_t offBmi, uint64_t cbBmi, uint64_t offBits,
                                     uint64_t cbBits, bool* rle = nullptr, uint32_t usage = 0);
  std::shared_ptr<TBitmap32> ReadPackedDib(const TReader& r, uint64_t at, bool* rle = nullptr, uint32_t usage = 0);
  // A device-dependent bitmap of a Windows metafile: its header at at, the bits after it
  // (or at bits when given). A monochrome one takes zero and one for its clear and set bits.
  std::shared_ptr<TBitmap32> ReadBitmap16(const TReader& r, uint64_t at, TColor32 zero, TColor32 one,
                                          uint64_t bits = 0);
  TObjectPtr PatternBrush(std::shared_ptr<TBitmap32> bitmap, bool mono);
  // A packed DIB or, where the record's style says so, a device-dependent bitmap.
  TObjectPtr WmfPatternBrush(uint16_t fn, const TReader& r);

  struct TBlit;
  // The target pixels under a logical parallelogram (metafile_bitmaps.cpp).
  template <class TPixel>
  void EachBlitPixel(double x, double y, double ux, double uy, double vx, double vy, TPixel&& pixel);
  void Blit(const TBlit& b);
  static bool IsBlitRecord(bool emf, uint32_t type);
  TBlit ReadBlit(uint32_t type, const TReader& r);
  void BlitRecord(uint32_t type, const TReader& r);
  static bool IsGrey(const TBitmap32& b);
  void PairBlit(const TBlit& first, const TBlit& second);
  void MaskBlt(const TReader& r);
  void PlgBlt(const TReader& r);
  void AlphaBlend(const TReader& r);
  void TransparentBlt(const TReader& r);
  // The brush's colour at a device pixel, as a raster operation reads its pattern.
  uint32_t PatternAt(const TPaint& paint, int32_t x, int32_t y) const;

  // ---- EMF+ (metafile_emfplus.cpp) ----------------------------------------------------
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
    TLogicalPoints Points;  // world units, after the figure's start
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

  void Measure(const TArrayOfArrayOfFloatPoint& contours);
  void Measure(const TFlatContours& contours);
  void Measure(const TFloatPoint* points, size_t count);
  void FlushPlus();
  double UnitScale(uint32_t unit, bool x) const;
  TFloatPoint PlusMap(double x, double y) const;
  double PlusScale() const;
  TLogicalPoints PlusPoints(const TReader& r, uint64_t at, uint32_t count, uint32_t flags, uint64_t* end = nullptr);
  std::array<double, 4> PlusRect(const TReader& r, uint64_t at, bool small);
  bool PlusBrush(uint32_t flags, uint32_t id, TColor32& color) const;
  TArrayOfArrayOfFloatPoint PlusFigures(const std::vector<TPlusFigure>& figures, std::vector<bool>* closed = nullptr);
  TArrayOfFloatPoint PlusEllipse(const std::array<double, 4>& box, double a0, double sweep);
  void PlusQueueFill(TArrayOfArrayOfFloatPoint contours, TColor32 color, TPolyFillMode mode = pfAlternate,
                     bool stroke = false);
  void PlusQueueStroke(const TArrayOfArrayOfFloatPoint& lines, const std::vector<bool>& closed, const TPlusObject& pen);
  const TPlusObject* PlusPen(uint32_t id) const;
  TPlusObject ReadPlusObject(uint32_t kind, const uint8_t* data, uint64_t size);
  void PlusTransform(const double* x, bool append);
  bool PlusRecord(uint32_t type, uint32_t flags, const TReader& r);
  void PlusComment(const TReader& r, uint64_t at, uint64_t size);
};

}  // namespace orv

// A small writer of enhanced (EMF) and Windows (WMF) metafiles for the tests, the
// fuzz seeds and the clipart generator: each call appends one record laid out as the
// published record formats give it, so that a test can build a picture record by record
// and, through Record(), any damaged record it likes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"

namespace orv::test {

// A colour as both formats store it: 0x00BBGGRR.
constexpr uint32_t ColorRef(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

// The numbers the records carry, under their usual names.
namespace mf {
// Map modes.
constexpr uint32_t MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
                   MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
// Pen styles (the low bits), end caps, joins and the geometric flag of extended pens.
constexpr uint32_t PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
                   PS_INSIDEFRAME = 6, PS_ENDCAP_ROUND = 0, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200,
                   PS_JOIN_ROUND = 0, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_GEOMETRIC = 0x10000;
// Brush styles and hatches.
constexpr uint32_t BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5,
                   BS_DIBPATTERNPT = 6;
constexpr uint32_t HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
                   HS_DIAGCROSS = 5;
// Fill, background and mix modes.
constexpr uint32_t ALTERNATE = 1, WINDING = 2, TRANSPARENT = 1, OPAQUE = 2, R2_BLACK = 1, R2_NOT = 6,
                   R2_XORPEN = 7, R2_COPYPEN = 13, R2_WHITE = 16;
// Stock objects (EMF only: the high bit marks them).
constexpr uint32_t WHITE_BRUSH = 0x80000000, LTGRAY_BRUSH = 0x80000001, GRAY_BRUSH = 0x80000002,
                   DKGRAY_BRUSH = 0x80000003, BLACK_BRUSH = 0x80000004, NULL_BRUSH = 0x80000005,
                   WHITE_PEN = 0x80000006, BLACK_PEN = 0x80000007, NULL_PEN = 0x80000008,
                   SYSTEM_FONT = 0x8000000D, DEFAULT_GUI_FONT = 0x80000011;
// Region combinations, world transform changes, raster operations, text.
constexpr uint32_t RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
constexpr uint32_t MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4;
constexpr uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                   SRCINVERT = 0x00660046, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
                   PATCOPY = 0x00F00021, PATINVERT = 0x005A0049, NOTSRCCOPY = 0x00330008,
                   MERGECOPY = 0x00C000CA, DSTINVERT = 0x00550009;
// A MaskBlt's code: the foreground operation where the mask is set, the background one
// where it is clear.
constexpr uint32_t MakeRop4(uint32_t fore, uint32_t back) { return ((back << 8) & 0xFF000000) | fore; }
// Colour usage of a DIB, AlphaBlend's source alpha, flood fill modes, palette colours.
constexpr uint32_t DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1, AC_SRC_ALPHA = 1, FLOODFILLBORDER = 0,
                   FLOODFILLSURFACE = 1;
constexpr uint32_t PaletteIndex(uint16_t i) { return 0x01000000u | i; }
constexpr uint32_t PS_USERSTYLE = 7, PS_ALTERNATE = 8;
constexpr uint32_t GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1, GRADIENT_FILL_TRIANGLE = 2;
constexpr uint32_t TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24,
                   TA_UPDATECP = 1;
constexpr uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_GLYPH_INDEX = 0x10;
constexpr uint32_t GM_COMPATIBLE = 1, GM_ADVANCED = 2;
constexpr uint32_t FW_NORMAL = 400, FW_BOLD = 700;
}  // namespace mf

// EMF record types the writer emits (and a few a test may want for Record()).
namespace emr {
constexpr uint32_t HEADER = 1, POLYBEZIER = 2, POLYGON = 3, POLYLINE = 4, POLYBEZIERTO = 5, POLYLINETO = 6,
                   POLYPOLYLINE = 7, POLYPOLYGON = 8, SETWINDOWEXTEX = 9, SETWINDOWORGEX = 10,
                   SETVIEWPORTEXTEX = 11, SETVIEWPORTORGEX = 12, SETBRUSHORGEX = 13, EOF_ = 14,
                   SETPIXELV = 15, SETMAPMODE = 17, SETBKMODE = 18, SETPOLYFILLMODE = 19, SETROP2 = 20,
                   SETSTRETCHBLTMODE = 21, SETTEXTALIGN = 22, SETTEXTCOLOR = 24, SETBKCOLOR = 25,
                   MOVETOEX = 27, EXCLUDECLIPRECT = 29, INTERSECTCLIPRECT = 30, SAVEDC = 33,
                   RESTOREDC = 34, SETWORLDTRANSFORM = 35, MODIFYWORLDTRANSFORM = 36, SELECTOBJECT = 37,
                   CREATEPEN = 38, CREATEBRUSHINDIRECT = 39, DELETEOBJECT = 40, ELLIPSE = 42,
                   RECTANGLE = 43, ROUNDRECT = 44, ARC = 45, CHORD = 46, PIE = 47, LINETO = 54,
                   BEGINPATH = 59, ENDPATH = 60, CLOSEFIGURE = 61, FILLPATH = 62, STROKEANDFILLPATH = 63,
                   STROKEPATH = 64, SELECTCLIPPATH = 67, ABORTPATH = 68, GDICOMMENT = 70, FILLRGN = 71,
                   EXTSELECTCLIPRGN = 75, BITBLT = 76, STRETCHBLT = 77, STRETCHDIBITS = 81,
                   EXTCREATEFONTINDIRECTW = 82, EXTTEXTOUTW = 84, POLYBEZIER16 = 85, POLYGON16 = 86,
                   POLYLINE16 = 87, POLYBEZIERTO16 = 88, POLYLINETO16 = 89, POLYPOLYLINE16 = 90,
                   POLYPOLYGON16 = 91, CREATEMONOBRUSH = 93, CREATEDIBPATTERNBRUSHPT = 94,
                   EXTCREATEPEN = 95, SELECTPALETTE = 48, CREATEPALETTE = 49, SETPALETTEENTRIES = 50,
                   RESIZEPALETTE = 51, REALIZEPALETTE = 52, EXTFLOODFILL = 53, FRAMERGN = 72,
                   INVERTRGN = 73, PAINTRGN = 74, MASKBLT = 78, PLGBLT = 79, SETDIBITSTODEVICE = 80, SMALLTEXTOUT = 108,
                   ALPHABLEND = 114, TRANSPARENTBLT = 116, GRADIENTFILL = 118;
}  // namespace emr

// WMF record functions.
namespace meta {
constexpr uint16_t EOF_ = 0x0000, SAVEDC = 0x001E, SETBKMODE = 0x0102, SETMAPMODE = 0x0103, SETROP2 = 0x0104,
                   SETPOLYFILLMODE = 0x0106, SETSTRETCHBLTMODE = 0x0107, RESTOREDC = 0x0127,
                   SELECTOBJECT = 0x012D, SETTEXTALIGN = 0x012E, DIBCREATEPATTERNBRUSH = 0x0142,
                   DELETEOBJECT = 0x01F0, SETBKCOLOR = 0x0201, SETTEXTCOLOR = 0x0209, SETWINDOWORG = 0x020B,
                   SETWINDOWEXT = 0x020C, SETVIEWPORTORG = 0x020D, SETVIEWPORTEXT = 0x020E,
                   LINETO = 0x0213, MOVETO = 0x0214, CREATEPENINDIRECT = 0x02FA,
                   CREATEFONTINDIRECT = 0x02FB, CREATEBRUSHINDIRECT = 0x02FC, POLYGON = 0x0324,
                   POLYLINE = 0x0325, EXCLUDECLIPRECT = 0x0415, INTERSECTCLIPRECT = 0x0416,
                   ELLIPSE = 0x0418, RECTANGLE = 0x041B, TEXTOUT = 0x0521, POLYPOLYGON = 0x0538,
                   ROUNDRECT = 0x061C, ESCAPE = 0x0626, ARC = 0x0817, PIE = 0x081A, CHORD = 0x0830,
                   EXTTEXTOUT = 0x0A32, DIBSTRETCHBLT = 0x0B41, STRETCHDIB = 0x0F43,
                   REALIZEPALETTE = 0x0035, SETPALENTRIES = 0x0037, CREATEPALETTE = 0x00F7,
                   INVERTREGION = 0x012A, PAINTREGION = 0x012B, RESIZEPALETTE = 0x0139,
                   CREATEPATTERNBRUSH = 0x01F9, FILLREGION = 0x0228, SELECTPALETTE = 0x0234,
                   FLOODFILL = 0x0419, FRAMEREGION = 0x0429, ANIMATEPALETTE = 0x0436,
                   EXTFLOODFILL = 0x0548, PATBLT = 0x061D, CREATEREGION = 0x06FF, BITBLT = 0x0922,
                   DIBBITBLT = 0x0940, STRETCHBLT = 0x0B23, SETDIBTODEV = 0x0D33;
}  // namespace meta

// A device-independent bitmap as the blit and pattern records carry it: a 40-byte
// BITMAPINFOHEADER, the palette (bit counts 1, 4 and 8) and the rows, bottom row first,
// each padded to four bytes.
struct TDib {
  int32_t Width = 0, Height = 0;
  uint16_t BitCount = 24;
  uint32_t Compression = 0;  // BI_RGB; 1 BI_RLE8, 2 BI_RLE4 (Bits then hold the runs)
  std::vector<uint32_t> Palette;  // RGBQUAD values 0x00RRGGBB
  // In place of Palette: indices into the selected logical palette (DIB_PAL_COLORS).
  std::vector<uint16_t> PaletteIndices;
  std::vector<uint8_t> Bits;

  std::vector<uint8_t> Info() const;  // header and palette
  uint32_t Usage() const { return PaletteIndices.empty() ? mf::DIB_RGB_COLORS : mf::DIB_PAL_COLORS; }
  static int32_t Stride(int32_t width, uint16_t bitCount) { return ((width * bitCount + 31) / 32) * 4; }
};

// A device-dependent bitmap as the older Windows metafile records carry it: rows top
// row first, each WidthBytes long (a multiple of two), without a palette.
struct TBitmap16 {
  int16_t Width = 0, Height = 0, WidthBytes = 0;
  uint8_t BitsPixel = 1;
  std::vector<uint8_t> Bits;

  std::vector<uint8_t> Bytes() const;  // the ten-byte header, then the bits
};
// One bit a pixel, rows top row first as strings of '0' and '1'.
TBitmap16 MakeMonoBitmap16(const std::vector<std::string>& rows);
// Pixels top row first as 0xRRGGBB, 24 bits a pixel.
TBitmap16 MakeBitmap16(int16_t w, int16_t h, const std::vector<uint32_t>& rgb);

// A vertex of a gradient fill: its place and its colour (0xRRGGBB).
struct TGradientVertex {
  int32_t X = 0, Y = 0;
  uint32_t Rgb = 0;
};

// Pixels given top row first as 0xAARRGGBB (alpha ignored at 24 bits).
TDib MakeDib(int32_t w, int32_t h, const std::vector<uint32_t>& argb, uint16_t bitCount = 24);
// Eight bits a pixel, rows top row first, the indices given into the selected palette.
TDib MakePaletteIndexDib(int32_t w, int32_t h, const std::vector<uint8_t>& pixels, std::vector<uint16_t> indices);
// One bit a pixel: rows top row first as strings of '0' and '1' (palette index per pixel).
TDib MakeMonoDib(const std::vector<std::string>& rows, uint32_t colour0 = 0x000000, uint32_t colour1 = 0xFFFFFF);

struct TXForm {
  float M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
};

// A run-length bitmap of 8 or 4 bits a pixel: the palette (0x00RRGGBB) and the encoded
// rows as given, bottom row first, damaged or not.
TDib MakeRleDib(int32_t w, int32_t h, uint16_t bitCount, const std::vector<uint32_t>& palette,
                const std::vector<uint8_t>& runs);

// EMF+ records, laid out as the published format gives them, for TEmfWriter::EmfPlus.
namespace emfplus {
std::vector<uint8_t> Record(uint16_t type, uint16_t flags, const std::vector<uint8_t>& data);
std::vector<uint8_t> Header(bool dual);  // the dual flag: GDI records follow as the fallback
std::vector<uint8_t> GetDC();            // the GDI records after it draw
std::vector<uint8_t> EndOfFile();
// A polygon of float points filled with an ARGB colour (0xAARRGGBB).
std::vector<uint8_t> FillPolygon(uint32_t argb, const std::vector<TFloatPoint>& pts);
std::vector<uint8_t> FillRects(uint32_t argb, const std::vector<TFloatRect>& rects);  // left, top, right, bottom
std::vector<uint8_t> FillEllipse(uint32_t argb, const TFloatRect& box);
// Object id as a solid brush, and as a path of one closed figure through pts.
std::vector<uint8_t> SolidBrushObject(uint8_t id, uint32_t argb);
std::vector<uint8_t> PathObject(uint8_t id, const std::vector<TFloatPoint>& pts);
std::vector<uint8_t> FillPath(uint8_t pathId, uint32_t argb);
std::vector<uint8_t> SetWorldTransform(const TXForm& m);
}  // namespace emfplus

// The inclusive bounds the drawing records carry; {0, 0, -1, -1} for no points.
TRect BoundsOf(const std::vector<TPoint>& pts);


// Where the EMF header says the picture lies: Bounds in device pixels and Frame in
// 0.01 mm, both inclusive, and the reference device, by default one of 96 dots per inch.
struct TEmfHeaderInfo {
  TRect Bounds;
  TRect Frame;
  TPoint DevicePixels{1920, 1080};
  TPoint DeviceMillimetres{508, 286};
  TPoint DeviceMicrometres{508000, 285750};
};

class TEmfWriter {
public:
  explicit TEmfWriter(const TEmfHeaderInfo& header);

  // Any record: its type and the bytes after the type and size. The size written is
  // 8 plus the payload's length, so that a test can give a record of any length.
  void Record(uint32_t type, const std::vector<uint8_t>& payload);
  // Same, with the size field written as given (for damaged records).
  void RecordWithSize(uint32_t type, uint32_t size, const std::vector<uint8_t>& payload);

  // Objects: the caller picks the table index (1 and up; the table is sized by the
  // largest one used).
  void CreatePen(uint32_t index, uint32_t style, int32_t width, uint32_t colour);
  // The pattern DIB goes with BS_PATTERN and BS_DIBPATTERNPT (whose hatch field then
  // holds its colour usage); dashes with PS_USERSTYLE.
  void ExtCreatePen(uint32_t index, uint32_t style, uint32_t width, uint32_t colour,
                    uint32_t brushStyle = mf::BS_SOLID, uint32_t hatch = 0, const TDib* pattern = nullptr,
                    const std::vector<uint32_t>& dashes = {});
  void CreateBrush(uint32_t index, uint32_t style, uint32_t colour, uint32_t hatch = 0);
  void CreateDibPatternBrush(uint32_t index, const TDib& dib);
  void CreateMonoBrush(uint32_t index, const TDib& dib);
  void CreateFont(uint32_t index, int32_t height, const std::u16string& face, int32_t weight = mf::FW_NORMAL,
                  bool italic = false, int32_t escapement = 0, int32_t width = 0, bool underline = false,
                  bool strikeOut = false);
  void SelectObject(uint32_t index);
  void DeleteObject(uint32_t index);
  // Palettes: entries as 0xRRGGBB.
  void CreatePalette(uint32_t index, const std::vector<uint32_t>& rgb);
  void SelectPalette(uint32_t index);  // 0x8000000F: the default palette
  void SetPaletteEntries(uint32_t index, uint32_t start, const std::vector<uint32_t>& rgb);
  void ResizePalette(uint32_t index, uint32_t entries);
  void RealizePalette();

  // Device-context state.
  void SetMapMode(uint32_t mode);
  void SetWindowOrg(int32_t x, int32_t y);
  void SetWindowExt(int32_t cx, int32_t cy);
  void SetViewportOrg(int32_t x, int32_t y);
  void SetViewportExt(int32_t cx, int32_t cy);
  void SetWorldTransform(const TXForm& xf);
  void ModifyWorldTransform(const TXForm& xf, uint32_t mode);
  void SaveDC();
  void RestoreDC(int32_t relative);
  void SetPolyFillMode(uint32_t mode);
  void SetBkMode(uint32_t mode);
  void SetBkColor(uint32_t colour);
  void SetTextColor(uint32_t colour);
  void SetTextAlign(uint32_t align);
  void SetRop2(uint32_t rop2);
  void SetStretchBltMode(uint32_t mode);
  void SetBrushOrg(int32_t x, int32_t y);

  // Drawing. Rectangles are the boxes as GDI takes them (right and bottom excluded).
  void Rectangle(const TRect& box);
  void Ellipse(const TRect& box);
  void RoundRect(const TRect& box, int32_t cornerW, int32_t cornerH);
  void Arc(const TRect& box, TPoint start, TPoint end);
  void Chord(const TRect& box, TPoint start, TPoint end);
  void Pie(const TRect& box, TPoint start, TPoint end);
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void SetPixel(int32_t x, int32_t y, uint32_t colour);
  // The 32-bit point records and, with the 16 suffix, their 16-bit forms.
  void Polygon(const std::vector<TPoint>& pts);
  void Polygon16(const std::vector<TPoint>& pts);
  void Polyline(const std::vector<TPoint>& pts);
  void Polyline16(const std::vector<TPoint>& pts);
  void PolyBezier(const std::vector<TPoint>& pts);    // 1 + 3n points
  void PolyBezier16(const std::vector<TPoint>& pts);
  void PolyBezierTo(const std::vector<TPoint>& pts);  // 3n points from the current position
  void PolyBezierTo16(const std::vector<TPoint>& pts);
  void PolylineTo(const std::vector<TPoint>& pts);
  void PolyPolygon(const std::vector<std::vector<TPoint>>& polys);
  void PolyPolygon16(const std::vector<std::vector<TPoint>>& polys);
  void PolyPolyline16(const std::vector<std::vector<TPoint>>& polys);

  // Paths.
  void BeginPath();
  void EndPath();
  void CloseFigure();
  void AbortPath();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void SelectClipPath(uint32_t mode);

  // Clipping (rectangles in logical units; the region in device pixels).
  void IntersectClipRect(const TRect& r);
  void ExcludeClipRect(const TRect& r);
  void ExtSelectClipRgn(const std::vector<TRect>& rects, uint32_t mode);  // no rects: the default clip

  // Fills: a flood from a point, regions (rectangles in logical units), gradients.
  void ExtFloodFill(int32_t x, int32_t y, uint32_t colour, uint32_t mode);
  void FillRgn(const std::vector<TRect>& rects, uint32_t brush);
  void FrameRgn(const std::vector<TRect>& rects, uint32_t brush, int32_t width, int32_t height);
  void InvertRgn(const std::vector<TRect>& rects);
  void PaintRgn(const std::vector<TRect>& rects);  // with the selected brush
  // Rectangles (pairs of vertex indices) or triangles (triples), by mode.
  void GradientFill(const std::vector<TGradientVertex>& vertices, const std::vector<std::vector<uint32_t>>& pieces,
                    uint32_t mode);

  // Bitmaps: the source rectangle of the DIB (rows from the top) stretched onto dest.
  void StretchDIBits(const TRect& dest, const TRect& src, const TDib& dib, uint32_t rop = mf::SRCCOPY);
  // The whole DIB from its top left corner, unstretched.
  void BitBlt(const TRect& dest, const TDib& dib, uint32_t rop = mf::SRCCOPY);
  // The source from src (top left, rows from the top) through a monochrome mask of the
  // destination's size from maskAt, by the code MakeRop4 gives.
  void MaskBlt(const TRect& dest, TPoint src, const TDib& dib, TPoint maskAt, const TDib& mask, uint32_t rop4);
  // The source rectangle onto the parallelogram of the corners for its top left, top
  // right and bottom left; an empty mask (no rows) for none.
  void PlgBlt(const std::array<TPoint, 3>& corners, const TRect& src, const TDib& dib, TPoint maskAt = {},
              const TDib& mask = {});
  void AlphaBlend(const TRect& dest, const TRect& src, const TDib& dib, uint8_t constantAlpha, uint8_t alphaFormat);
  void TransparentBlt(const TRect& dest, const TRect& src, const TDib& dib, uint32_t key);

  // Text at the reference point in the selected font; without dx the player takes the
  // font's own advances.
  void ExtTextOutW(TPoint ref, const std::u16string& text, uint32_t options = 0, const TRect& clip = {0, 0, -1, -1},
                   const std::vector<int32_t>& dx = {}, uint32_t graphicsMode = mf::GM_COMPATIBLE);
  // The short form: 8-bit characters, no rectangle.
  void SmallTextOut(TPoint ref, const std::string& text);

  void Comment(const std::vector<uint8_t>& data);
  // A comment holding EMF+ records (each made by the emfplus functions), joined.
  void EmfPlus(const std::vector<std::vector<uint8_t>>& records);

  // The end-of-file record, then the header's byte, record and handle counts filled in.
  std::vector<uint8_t> Finish();

private:
  void Points(uint32_t type, const std::vector<TPoint>& pts, bool small);
  void PolyPoints(uint32_t type, const std::vector<std::vector<TPoint>>& polys, bool small);
  void BoxRecord(uint32_t type, const TRect& box);
  void ArcRecord(uint32_t type, const TRect& box, TPoint start, TPoint end);
  void DibBrush(uint32_t type, uint32_t index, const TDib& dib);
  void Region(std::vector<uint8_t>& p, const std::vector<TRect>& rects);
  void Single(uint32_t type, uint32_t value);
  void Pair(uint32_t type, int32_t a, int32_t b);
  void Use(uint32_t index);

  std::vector<uint8_t> FBytes;
  uint32_t FRecords = 0;
  uint32_t FHandles = 1;  // index 0 is the metafile itself
  bool FFinished = false;
};

// A WMF, with the placeable header in front when a box (logical units) and its units
// per inch are given. Objects take the lowest free table slot, as the player assigns
// them, and the creating call returns it.
class TWmfWriter {
public:
  TWmfWriter();
  TWmfWriter(const TRect& box, uint16_t unitsPerInch);

  // Any record: its function and its 16-bit parameter words; the size is counted.
  void Record(uint16_t function, const std::vector<uint16_t>& params);
  // Same, with the size field (in words) written as given (for damaged records).
  void RecordWithSize(uint16_t function, uint32_t sizeWords, const std::vector<uint16_t>& params);

  uint16_t CreatePen(uint16_t style, int16_t width, uint32_t colour);
  uint16_t CreateBrush(uint16_t style, uint32_t colour, uint16_t hatch = 0);
  uint16_t CreateDibPatternBrush(const TDib& dib);
  // The older forms with a device bitmap: DIBCREATEPATTERNBRUSH of style BS_PATTERN,
  // and CREATEPATTERNBRUSH.
  uint16_t CreateDibPatternBrush(const TBitmap16& bitmap);
  uint16_t CreatePatternBrush(const TBitmap16& bitmap);
  uint16_t CreateFont(int16_t height, const std::string& face, int16_t weight = int16_t(mf::FW_NORMAL),
                      bool italic = false, int16_t escapement = 0, bool underline = false, bool strikeOut = false);
  uint16_t CreatePalette(const std::vector<uint32_t>& rgb);
  // A region of rectangles, each its own scan (they must not overlap).
  uint16_t CreateRegion(const std::vector<TRect>& rects);
  void SelectPalette(uint16_t index);
  // These change the selected palette.
  void SetPalEntries(uint16_t start, const std::vector<uint32_t>& rgb);
  void AnimatePalette(uint16_t start, const std::vector<uint32_t>& rgb);
  void ResizePalette(uint16_t entries);
  void RealizePalette();
  void SelectObject(uint16_t index);
  void DeleteObject(uint16_t index);

  void SetMapMode(uint16_t mode);
  void SetWindowOrg(int16_t x, int16_t y);
  void SetWindowExt(int16_t cx, int16_t cy);
  void SetViewportOrg(int16_t x, int16_t y);
  void SetViewportExt(int16_t cx, int16_t cy);
  void SaveDC();
  void RestoreDC(int16_t relative);
  void SetPolyFillMode(uint16_t mode);
  void SetBkMode(uint16_t mode);
  void SetBkColor(uint32_t colour);
  void SetTextColor(uint32_t colour);
  void SetTextAlign(uint16_t align);
  void SetRop2(uint16_t rop2);
  void SetStretchBltMode(uint16_t mode);

  void Rectangle(const TRect& box);
  void Ellipse(const TRect& box);
  void RoundRect(const TRect& box, int16_t cornerW, int16_t cornerH);
  void Arc(const TRect& box, TPoint start, TPoint end);
  void Chord(const TRect& box, TPoint start, TPoint end);
  void Pie(const TRect& box, TPoint start, TPoint end);
  void MoveTo(int16_t x, int16_t y);
  void LineTo(int16_t x, int16_t y);
  void Polygon(const std::vector<TPoint>& pts);
  void Polyline(const std::vector<TPoint>& pts);
  void PolyPolygon(const std::vector<std::vector<TPoint>>& polys);

  void IntersectClipRect(const TRect& r);
  void ExcludeClipRect(const TRect& r);

  void FloodFill(int16_t x, int16_t y, uint32_t colour);  // to a border
  void ExtFloodFill(int16_t x, int16_t y, uint32_t colour, uint16_t mode);
  // The region record's two objects in the order the published format gives them:
  // the region, then the brush.
  void FillRegion(uint16_t region, uint16_t brush);
  void FrameRegion(uint16_t region, uint16_t brush, int16_t width, int16_t height);
  void InvertRegion(uint16_t region);
  void PaintRegion(uint16_t region);

  void StretchDIB(const TRect& dest, const TRect& src, const TDib& dib, uint32_t rop = mf::SRCCOPY);
  void DibStretchBlt(const TRect& dest, const TRect& src, const TDib& dib, uint32_t rop = mf::SRCCOPY);
  // The whole DIB from the source's top left, rows from the DIB's bottom, unstretched.
  void SetDIBitsToDevice(TPoint dest, const TDib& dib);
  // The older blits of a device bitmap (rows from the top); without one, the brush alone.
  void BitBlt(const TRect& dest, TPoint src, const TBitmap16& bitmap, uint32_t rop = mf::SRCCOPY);
  void StretchBlt(const TRect& dest, const TRect& src, const TBitmap16& bitmap, uint32_t rop = mf::SRCCOPY);
  void PatternBlt(const TRect& dest, uint32_t rop);  // BITBLT without a bitmap
  // An escape record: its function and its data bytes.
  void Escape(uint16_t function, const std::vector<uint8_t>& data);

  // Text in the font's 8-bit code page (the tests keep to ASCII).
  void ExtTextOut(TPoint ref, const std::string& text, uint16_t options = 0, const TRect& clip = {},
                  const std::vector<int16_t>& dx = {});
  void TextOut(TPoint ref, const std::string& text);

  // The end-of-file record, then the header's sizes and object count filled in.
  std::vector<uint8_t> Finish();

private:
  uint16_t TakeSlot();
  void BoxRecord(uint16_t function, const TRect& box, std::vector<uint16_t> before = {});

  std::vector<uint8_t> FBytes;  // after the placeable header
  std::vector<uint8_t> FPlaceable;
  std::vector<bool> FSlots;
  uint32_t FMaxRecord = 0;
  bool FFinished = false;
};

// The data of the comment escapes (function 0x000F) that carry emf in chunks of at most
// chunkSize bytes, the checksum in the first as one writer computes it.
std::vector<std::vector<uint8_t>> EmbeddedEmfChunks(const std::vector<uint8_t>& emf, size_t chunkSize);

}  // namespace orv::test

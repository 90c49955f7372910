// A drawing surface with the pen, brush and font model of window-system canvases:
// lines that leave out their last pixel, outlines with an interior fill, pen modes
// that combine with what is there (XOR marks vanish when drawn twice), bitmaps drawn
// as they are or stretched into a rectangle, and text. TCanvas draws onto a TBitmap32
// (the back buffer, a memory sink); a host may derive from it to draw elsewhere (a
// printer page) by replacing the primitives. A printer canvas also has an IDevice.
// Unlike a GDI device context, drawing here keeps alpha meaningful: pmCopy and the
// fills write opaque pixels, the combining modes keep the alpha that was there, so
// code that painted through GDI need not repair the alpha byte afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/color.h"

namespace orv {

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// The sixteen binary raster operations of the pen with what is there; only the RGB
// bits take part, the target's alpha stays (pmCopy and the constant modes paint opaque).
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
// The hatched styles follow in the order of THatch (platform/gfx/hatch.h); a hatched
// brush paints its lines in the brush colour and leaves the pixels between them (the
// canvas has no opaque background mode).
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TSize {
  int32_t cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

class TPen {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  // What the canvas draws with: below 1 it is 1.
  int32_t Width() const { return FWidth < 1 ? 1 : FWidth; }
  // The width as set: 0 stays 0, a hairline that a scaling player draws one device
  // pixel wide whatever its scale; negative widths become 1.
  int32_t StoredWidth() const { return FWidth; }
  void SetWidth(int32_t v) { FWidth = v < 0 ? 1 : v; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle v) { FStyle = v; }
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode v) { FMode = v; }

private:
  TColor FColor = clBlack;
  int32_t FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class TBrush {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; FStyle = bsSolid; }  // a colour makes the brush solid again
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle v) { FStyle = v; }
  // A pattern tiled from the device origin in place of the colour and style, where the
  // drawing code honours it (a played-back picture's override brush does). The brush
  // does not own it: whoever sets it keeps it alive while the brush uses it.
  const TBitmap32* Bitmap() const { return FBitmap; }
  void SetBitmap(const TBitmap32* v) { FBitmap = v; }

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  const TBitmap32* FBitmap = nullptr;
};

// A font by family name. Height is in device pixels: negative for the em height,
// positive for the cell height; Size is in points at the font's PixelsPerInch.
// Orientation turns the text counter-clockwise, in tenths of a degree: 900 runs it
// upward, 2700 downward (the text layer draws 0, 900 and 2700).
class TFont {
public:
  const std::string& Name() const { return FName; }
  void SetName(const std::string& v);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t v);
  int32_t Size() const;
  void SetSize(int32_t points);
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  uint8_t Style() const { return FStyle; }  // TFontStyle flags
  void SetStyle(uint8_t v);
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t v) { FPixelsPerInch = v > 0 ? v : 96; }
  int32_t Orientation() const { return FOrientation; }
  void SetOrientation(int32_t tenths);
  void Assign(const TFont& other);
  // The pixel height of the em, whatever the sign convention of Height.
  int32_t EmPixels() const;

  std::function<void(TFont& sender)> OnChange;

private:
  void Changed() { if (OnChange) OnChange(*this); }
  std::string FName = "Sans";
  int32_t FHeight = -11;  // 8 points at 96 pixels per inch
  TColor FColor = clWindowText;
  uint8_t FStyle = 0;
  int32_t FPixelsPerInch = 96;
  int32_t FOrientation = 0;
};

// Text measuring and drawing, supplied by the text layer. Without one the canvas uses
// a placeholder that measures every UTF-16 unit as a fixed fraction of the em and
// draws no glyphs, so that layouts that depend on text sizes stay deterministic.
class ITextRenderer {
public:
  virtual ~ITextRenderer() = default;
  // The extent along the text (cx) and across it (cy), whatever the orientation.
  virtual TSize Measure(const TFont& font, const std::u16string& text) = 0;
  // The width of the first i UTF-16 units for i = 0 .. length: Measure of each prefix,
  // unless a renderer has a quicker way to the same figures.
  virtual std::vector<int32_t> PrefixWidths(const TFont& font, const std::u16string& text);
  // Glyphs of text in colour, within clip, with the cell's top-left corner (in the
  // text's own frame) at (x, y) and turned by the font's orientation about it (see
  // TextCellRect).
  virtual void Draw(TBitmap32& target, const TRect& clip, int32_t x, int32_t y, const TFont& font,
                    const std::u16string& text, TColor32 color) = 0;
};

// The pixels a text cell of the measured size covers when drawn at (x, y): at 0 the
// rectangle (x, y)..(x + cx, y + cy); at 900 the text runs upward from (x, y) over
// (x, y - cx)..(x + cy, y); at 2700 downward over (x - cy, y)..(x, y + cx); at 1800
// leftward over (x - cx, y - cy)..(x, y).
TRect TextCellRect(int32_t x, int32_t y, TSize size, int32_t orientation);
// Installs the renderer every canvas uses (nullptr: the placeholder). Not owned.
void SetTextRenderer(ITextRenderer* renderer);
ITextRenderer& TextRenderer();

// What a printer (or a print-to-file sink) adds to its canvas: the sheet, the
// printable area on it, the resolution, and page breaks.
class IDevice {
public:
  virtual ~IDevice() = default;
  virtual int32_t PhysicalWidth() const = 0;    // the whole sheet, device pixels
  virtual int32_t PhysicalHeight() const = 0;
  virtual int32_t PhysicalOffsetX() const = 0;  // the printable area's corner on the sheet; the canvas origin
  virtual int32_t PhysicalOffsetY() const = 0;
  virtual int32_t PageWidth() const = 0;        // the printable area
  virtual int32_t PageHeight() const = 0;
  virtual int32_t PixelsPerInchX() const = 0;
  virtual int32_t PixelsPerInchY() const = 0;
  virtual void NewPage() = 0;                   // the next sheet starts; the canvas is empty again
};

class TCanvas {
public:
  explicit TCanvas(TBitmap32& target, IDevice* device = nullptr);
  virtual ~TCanvas() = default;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBitmap32* Bitmap() const { return FTarget; }  // nullptr for a canvas that draws elsewhere
  // Draws onto another bitmap from now on (a printer's next sheet); the clip becomes
  // the whole bitmap, pen, brush and font stay.
  void SetTarget(TBitmap32& target);
  IDevice* Device() const { return FDevice; }
  void SetDevice(IDevice* device) { FDevice = device; }
  // Device pixels per unit of the coordinates the canvas is addressed in: 1 for a canvas
  // that draws where it is told, more for a window on a high-density screen
  // (TScaledCanvas). DeviceCanvas is the same surface addressed in its device pixels,
  // with the clip there: for what is drawn at the screen's own density, a page rendered
  // at the zoom times the ratio, the rulers' ticks and digits. This canvas itself unless
  // it scales.
  virtual double PixelRatio() const { return 1; }
  virtual TCanvas& DeviceCanvas() { return *this; }

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }
  const TPen& Pen() const { return FPen; }
  const TBrush& Brush() const { return FBrush; }
  const TFont& Font() const { return FFont; }

  // Drawing is limited to the clip rectangle (within the surface). A paint canvas has
  // the area being painted as its clip.
  const TRect& ClipRect() const { return FClipRect; }
  virtual void SetClipRect(const TRect& r);
  void ResetClipRect();
  virtual TRect SurfaceRect() const;

  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint p) { FPenPos = p; }
  void MoveTo(int32_t x, int32_t y) { FPenPos = {x, y}; }
  // From the pen position to (x, y), leaving out the last pixel; the pen moves there.
  virtual void LineTo(int32_t x, int32_t y);
  // Lines through the points, each point drawn once; the last point is left out.
  virtual void Polyline(const std::vector<TPoint>& points);
  // Outline with the pen, inside with the brush; both with the pen mode. Right and
  // Bottom lie outside, as for every rectangle here.
  virtual void Rectangle(const TRect& r);
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) { Rectangle(TRect{l, t, r, b}); }
  virtual void Ellipse(const TRect& r);
  // The closed figure through the points: inside (pixel centres, alternate rule) with
  // the brush, then the outline with the pen; both with the pen mode.
  virtual void Polygon(const std::vector<TPoint>& points);
  // The brush colour over the rectangle, copied (the pen mode does not apply).
  virtual void FillRect(const TRect& r);
  // A one-pixel frame in the brush colour, copied.
  virtual void FrameRect(const TRect& r);
  // Every RGB bit inverted, alpha kept: twice restores the pixels.
  virtual void InvertRect(const TRect& r);
  // A three-dimensional edge: light top-left and dark bottom-right (raised) or the
  // reverse (sunken), two pixels wide, on the rectangle's inner border.
  virtual void DrawEdge(const TRect& r, bool raised);

  // The bitmap with its own draw mode, combine mode and master alpha.
  virtual void Draw(int32_t x, int32_t y, const TBitmap32& source);
  // The bitmap scaled into the rectangle (nearest pixel), with its draw mode.
  virtual void StretchDraw(const TRect& dest, const TBitmap32& source);
  // The whole bitmap scaled into dest, its pixels copied as they are (alpha too, no
  // blending), with a smooth filter: an area mean when reducing, bilinear when
  // enlarging. Rows are read top-down; for the same size the copy is one to one.
  // This is how pages reach a device, so a printer canvas replaces it.
  virtual void StretchCopy(const TRect& dest, const TBitmap32& source);

  TColor32 Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, TColor c);

  // Text with its cell's top-left at (x, y) in the font colour; with a solid brush the
  // cell is filled with the brush colour first.
  virtual void TextOut(int32_t x, int32_t y, const std::u16string& text);
  void TextOut(int32_t x, int32_t y, const std::string& utf8);
  virtual TSize TextExtent(const std::u16string& text) const;
  // The width of the first i UTF-16 units of text for i = 0 .. length (caret positions).
  std::vector<int32_t> TextPrefixWidths(const std::u16string& text) const;
  TSize TextExtent(const std::string& utf8) const;
  int32_t TextWidth(const std::string& utf8) const { return TextExtent(utf8).cx; }
  int32_t TextHeight(const std::string& utf8) const { return TextExtent(utf8).cy; }

  // Painting from more than one thread takes the canvas lock.
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

protected:
  TCanvas();  // for canvases without a bitmap

  // One pixel with the pen's mode; dropped outside the clip. The step counter drives
  // the dash patterns along a figure.
  void PenPixel(int32_t x, int32_t y);
  bool PenOnAt(int32_t step) const;
  void PenLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& step);
  void ModeFill(const TRect& r, TColor32 color);  // brush fill through the pen mode
  // The brush over pixels first..last of row y through the pen mode: every pixel for a
  // solid brush, the hatch lines for a hatched one (the rest is left as it is), its
  // pattern bitmap tiled from the device origin for one that has a bitmap.
  void BrushSpan(int32_t y, int32_t first, int32_t last, TColor32 color);
  // The brush's pattern bitmap, or nullptr when it paints its colour or hatch.
  const TBitmap32* BrushPattern() const;
  // The brush's pixel at (x, y) of row over what is there, through the pen mode.
  void BrushPixel(TColor32* row, int32_t x, int32_t y, TColor32 color, const TBitmap32* pattern) const;

private:
  TBitmap32* FTarget = nullptr;
  IDevice* FDevice = nullptr;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TRect FClipRect;
  TPoint FPenPos;
  TColor32 FPenColor32 = 0;  // the pen colour resolved for the primitive being drawn
  std::recursive_mutex FLock;
};

}  // namespace orv

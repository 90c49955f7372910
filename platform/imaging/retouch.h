// The retouch workshop's operations on a 32-bit picture: the selection mask and what
// acts on it (red eye, making transparent), the magic wand and flood fill, and brush
// dabs for paint, clone, restore, erase and the retouch kinds. Every formula the tools
// use is written here, so that a reader can work a pixel by hand.
//
// Conventions. Channels are 0 .. 255; integer division truncates. A weight w is a byte
// (255 = full), read as w / 255 in the formulas. Mixing a channel c toward a target t by
// w is   Mix(c, t, w) = c + round((t - c) x w / 255)   (halves away from zero), so full
// weight gives t exactly and weight 0 leaves c. Targets are clamped to 0 .. 255.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"

namespace orv {

// The tolerance rule that wand and fill share: a colour matches the seed when each of
// |dR|, |dG|, |dB| <= round(t x 255 / 100), t the tolerance in per cent (0 .. 100,
// clamped). Alpha is not compared.
int ToleranceLevel(int tolerancePercent);
// Inline: the flood asks it of every pixel it looks at.
inline bool WithinTolerance(TColor32 a, TColor32 b, int level) {
  auto near = [level](int x, int y) { return (x > y ? x - y : y - x) <= level; };
  return near(RedComponent(a), RedComponent(b)) && near(GreenComponent(a), GreenComponent(b)) &&
         near(BlueComponent(a), BlueComponent(b));
}

// The distance between dabs along a stroke: 2 x radius with large steps, otherwise
// round(radius x 0.15), at least 1.
int DabStep(int radius, bool largeSteps);
// The brush transparency (0 opaque .. 255 invisible) of an opacity in per cent:
// (100 - opacity) x 255 / 100.
int OpacityToTransparency(int opacityPercent);

// c + round((t - c) w / 255) with halves away from zero is exactly this, which has no
// sign to test and divides a non-negative number by a constant.
inline uint8_t MixChannel(int c, int t, int w) { return static_cast<uint8_t>((c * (255 - w) + t * w + 127) / 255); }

// ---- Selection ----------------------------------------------------------------------

// An 8-bit mask of the picture's size: 0 outside, 255 fully inside, between on a
// feathered edge. Empty (no selection) until a shape is selected.
class TSelectionMask {
public:
  void SetSize(int32_t width, int32_t height);  // drops the selection
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool HasSelection() const { return FActive; }
  const TByteMap& Mask() const { return FMask; }
  uint8_t Value(int32_t x, int32_t y) const { return FActive ? FMask.Value(x, y) : 0; }
  // The smallest rectangle holding every non-zero value; empty without a selection.
  TRect Bounds() const;

  // Each replaces the selection. Rectangle: the pixels whose centres lie in r. Circle:
  // the ellipse inscribed in r. Lasso: the polygon through the points, even-odd, at
  // pixel centres. Wand: the pixels matching the colour at (x, y) by the tolerance
  // rule, those joined to it through matching pixels (4-neighbours) when contiguous,
  // otherwise every matching pixel of the picture.
  void SelectRectangle(const TRect& r);
  void SelectCircle(const TRect& r);
  void SelectLasso(const std::vector<TPoint>& points);
  void SelectWand(const TBitmap32& picture, int32_t x, int32_t y, int tolerancePercent, bool contiguous);

  // Moves or resizes a drawn selection: this becomes source's selection with source's
  // bounds stretched onto to (the nearest source pixel for each pixel, so a move
  // keeps every value); what falls outside the picture is cut off. Both masks have the
  // picture's size; source without a selection, or an empty to, leaves none.
  void PlaceFrom(const TSelectionMask& source, const TRect& to);

  // Softens the edge: a box blur of radius pixels, run twice (a tent), over the mask.
  void Feather(int radius);
  // 255 - value everywhere; an empty selection becomes the whole picture.
  void Invert();
  void Deselect();

private:
  void Activate();

  TByteMap FMask;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FActive = false;
};

// Red eye: inside the mask, where R > 1.5 x max(G, B), R moves toward (G + B) / 2 by the
// mask's value as weight; G, B and alpha stay. Returns the changed rectangle.
TRect RemoveRedEye(TBitmap32& picture, const TSelectionMask& mask);
// "Apply": alpha becomes alpha x (255 - m) / 255 (rounded) under mask value m, so the
// fully selected pixels turn transparent and a feathered edge fades.
TRect ApplySelectionTransparent(TBitmap32& picture, const TSelectionMask& mask);

// Fill: the pixels joined to (x, y) through 4-neighbours that match its colour by the
// tolerance rule take the colour (alpha included). Returns the changed rectangle
// (empty for a point outside the picture).
TRect FloodFill(TBitmap32& picture, int32_t x, int32_t y, TColor32 color, int tolerancePercent);

// ---- Dabs ---------------------------------------------------------------------------

// The tool codes of the paint engine.
enum TRetouchTool {
  rtPaint = 0, rtRestore = 1, rtClone = 2, rtErase = 4,
  rtBlur = 6, rtSharpen = 7, rtDodge = 8, rtBurn = 9, rtLighten = 10, rtDarken = 11,
  rtSaturate = 12, rtDesaturate = 13
};

// Paint's blend modes, per channel with P the paint and B the base (the result is then
// mixed into B by w):
//   Normal P;  Average (B + P) / 2;  Colorize P's hue and saturation with B's lightness
//   (HSL, lightness (max + min) / 2, each channel rounded);
//   Overlay 2BP / 255 for B < 128, else 255 - 2(255 - B)(255 - P) / 255;
//   Hardlight the same with B and P exchanged (decided by P < 128);
//   Multiply BP / 255;  Screen 255 - (255 - B)(255 - P) / 255;  Difference |B - P|.
enum TPaintBlend {
  pbNormal = 0, pbAverage, pbColorize, pbOverlay, pbHardlight, pbMultiply, pbScreen, pbDifference
};
// The blend of paint over base on R, G and B; the result keeps base's alpha.
TColor32 BlendPaint(TColor32 base, TColor32 paint, TPaintBlend mode);

// The retouch kinds at full weight on one pixel, s = strength / 255 (80 by default):
//   Blur: the 3 x 3 mean m (edge pixels repeated);  Sharpen: c + (c - m);
//   Dodge c + s(255 - c);  Burn c - s c;  Lighten c + 255 s;  Darken c - 255 s;
//   Saturate c + s(c - g) and Desaturate c + s(g - c), g the pixel's grey
//   (77R + 150G + 29B + 128) / 256; each rounded, then clamped. mean is the 3 x 3 mean
//   (used by blur and sharpen only). A dab mixes the pixel toward this by w, so Dodge
//   becomes c + w s (255 - c) and so on. Alpha stays.
TColor32 RetouchTarget(TRetouchTool tool, TColor32 c, TColor32 mean, int strength);

// What a dab does and with what.
struct TDabSettings {
  TRetouchTool Tool = rtPaint;
  TPaintBlend Blend = pbNormal;
  int Radius = 20;        // 1 .. 200
  int Feather = 80;       // 0 .. 100
  int Transparency = 0;   // 0 .. 255
  TColor32 Color = 0xFFFF0000;
  int Strength = 80;      // 0 .. 255
  bool PaintOnce = true;  // within a stroke a pixel takes its largest weight, not their sum
  bool AlphaEditing = true;
  // The brush picture's weights, 2 x Radius square (see BrushFromPicture); empty for
  // the round brush.
  TByteMap Brush;
  // With a brush picture: each dab turns the picture to the stroke's direction, as it
  // stands for a stroke to the right (the round brush looks the same either way).
  bool RotateBrush = false;
};

// The coverage of a dab at distance d from its centre, round brush: 255 inside
// (1 - feather / 100) x radius, falling linearly to 0 at the radius:
// round(255 x (radius - d) / (radius - inner)).
uint8_t RoundDabCoverage(double distance, int radius, int feather);
// A brush picture as weights: each pixel's grey (R + G + B) / 3 times its alpha / 255,
// resampled (Lanczos) to 2 x radius square.
TByteMap BrushFromPicture(const TBitmap32& picture, int radius);

// A dab's weight w = coverage x (255 - transparency) / 255, rounded.
//
// What each tool does with w on a pixel c of the picture:
//   paint    Mix toward BlendPaint(c, colour, blend) on R, G, B; alpha toward 255 when
//            alpha editing is on;
//   restore  Mix toward the starting picture's pixel, alpha included;
//   erase    alpha x (255 - w) / 255 (rounded); colours stay;
//   clone    Mix toward the clone snapshot's pixel at (x + offset) on R, G, B, and on
//            alpha when alpha editing is on; nothing where the source lies outside;
//   retouch  Mix toward RetouchTarget (alpha stays).
// With PaintOnce the stroke keeps the picture it started on and the largest weight each
// pixel got so far; a pixel is then always the start pixel mixed by that weight, so
// dabs that overlap along a line do not build up.
//
// A turned brush: a dab's coverage at (dx, dy) from its centre is the brush picture's at
// (dx cos a + dy sin a, -dx sin a + dy cos a), a the direction of the line the dab lies
// on (0 to the right, a quarter turn down), the picture's nearest pixel. The first dab
// of a stroke, before it has a direction, is unturned; later ones keep the last
// direction where the pointer did not move.
class TRetouchStroke {
public:
  // picture: what the dabs change; start: the picture as the workshop opened (restore);
  // source: the clone snapshot with the offset from a pixel to its source. start and
  // source may be nullptr for the tools that do not need them; all must outlive the
  // stroke and share the picture's size.
  TRetouchStroke(TBitmap32& picture, const TDabSettings& settings, const TBitmap32* start = nullptr,
                 const TBitmap32* source = nullptr, TPoint sourceOffset = {0, 0});

  // One dab at (x, y) in picture pixels.
  void Dab(int32_t x, int32_t y);
  // Dabs every step pixels along the line from the last dab (or the first point) to
  // (x, y); the remainder carries over to the next segment.
  void LineTo(int32_t x, int32_t y, int step);
  // Everything the stroke changed so far.
  const TRect& Changed() const { return FChanged; }

  // The direction the brush is turned to now, radians.
  double BrushAngle() const { return FBrushAngle; }

private:
  TColor32 ToolPixel(TColor32 c, int32_t x, int32_t y, const TBitmap32& from, TPoint fromOffset) const;
  // The dab's coverage and its rows' spans for the brush turned by angle.
  void BuildCoverage(double angle);
  // Turns the brush to angle before the next dab, where it turns at all.
  void TurnBrush(double angle);

  TBitmap32& FPicture;
  const TDabSettings& FSettings;
  const TBitmap32* FStart;
  const TBitmap32* FSource;
  TPoint FSourceOffset;
  TBitmap32 FBase;        // with PaintOnce: the picture the stroke started on
  TByteMap FWeights;      // with PaintOnce: the largest weight per pixel so far
  std::vector<uint8_t> FCoverage;  // the dab's coverage, FCoverageSize square (2r + 1, more when turned)
  int FCoverageSize = 0;
  // Per row of the coverage, its first covered column and one past its last (both 0 for
  // a row without any), so a dab's rows skip what the brush does not touch.
  struct TSpan {
    int16_t First = 0, End = 0;
  };
  std::vector<TSpan> FSpans;
  bool FHasLast = false;
  double FBrushAngle = 0;
  double FLastX = 0, FLastY = 0;
  double FCarry = 0;
  TRect FChanged{0, 0, 0, 0};
};

}  // namespace orv

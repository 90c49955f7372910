// The engine's small graphics helpers on top of the 32-bit bitmap: building and
// rounding points and rectangles, window colours and TColor32, hue, saturation and
// lightness, the bitmap's draw, combine and resampler settings, and temporary image
// files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/blend.h"  // BlendColor32, CombineColor32, BlendLine32, BlendLineEx32
#include "platform/gfx/color32.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/color.h"      // TColor

namespace orv {

// ---- Points and rectangles

constexpr TPoint MakeIntPoint(int32_t x, int32_t y) { return TPoint{x, y}; }
constexpr TFloatPoint MakeFloatPoint(float x, float y) { return TFloatPoint{x, y}; }
constexpr TFloatRect MakeFloatRect(float l, float t, float r, float b) { return TFloatRect{l, t, r, b}; }
// Each coordinate to the nearest integer, halves to even.
TPoint RoundFloatPoint(const TFloatPoint& p);
// 16.16: each coordinate x 65,536, rounded to nearest (halves to even).
TFixedPoint MakeFixedPoint(float x, float y);
TFixedPoint FloatToFixedPoint(const TFloatPoint& p);

void OffsetIntRect(TRect& r, int32_t dx, int32_t dy);
void OffsetFloatRect(TFloatRect& r, float dx, float dy);
// Left and top move out by dx and dy, right and bottom likewise.
void InflateFloatRect(TFloatRect& r, float dx, float dy);
constexpr TFloatRect FloatRectFromIntRect(const TRect& r) {
  return TFloatRect{float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)};
}
// dst := the overlap of a and b; true when right >= left and bottom >= top (an overlap
// of no area counts), else dst is all zero and the result false.
bool IntersectIntRect(TRect& dst, const TRect& a, const TRect& b);
bool IntersectFloatRect(TFloatRect& dst, const TFloatRect& a, const TFloatRect& b);
// dst := a, extended by b when b is not empty (left < right and top < bottom); true when
// dst is not empty, else dst is all zero and the result false.
bool UnionIntRect(TRect& dst, const TRect& a, const TRect& b);

// Copies count 32-bit values; the ranges may overlap.
void MoveLongwords(const void* src, void* dst, int64_t count);

// ---- Colours

// The opaque TColor32 of a window colour ($00BBGGRR, system colours resolved by the
// light scheme of platform/ui/color.h), and the window colour of a TColor32's RGB.
TColor32 WinColorToColor32(TColor c);
TColor Color32ToWinColor(TColor32 c);
constexpr TColor32 RGBAToColor32(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Color32(r, g, b, a); }
// The RGB of c with the alpha: above 255 taken as 255, negative as 0.
constexpr TColor32 SetColorAlpha(TColor32 c, int32_t alpha) {
  return (c & 0x00FFFFFF) | (static_cast<TColor32>(alpha > 255 ? 255 : alpha < 0 ? 0 : alpha) << 24);
}
constexpr uint8_t AlphaOf(TColor32 c) { return static_cast<uint8_t>(c >> 24); }
constexpr uint8_t BlueOf(TColor32 c) { return static_cast<uint8_t>(c); }

// value - divisor x trunc(value / divisor).
double FloatMod(double divisor, double value);

// Hue in degrees 0 to 360, saturation and value 0 to 1; greys have hue and saturation 0.
void Color32ToHSV(TColor32 c, float& h, float& s, float& v);
// The hue of a window colour (red in the lowest byte) by the same formula; 0 for greys.
float WinColorToHue(TColor c);
// Hue, saturation and lightness, each 0 to 1, and back (the result opaque).
void Color32ToHSL(TColor32 c, float& h, float& s, float& l);
TColor32 HSLToColor32(float h, float s, float l);

// ---- Bitmap settings

inline void SetBitmapDrawMode(TBitmap32& b, TDrawMode mode) { b.SetDrawMode(mode); }
inline void SetBitmapCombineMode(TBitmap32& b, TCombineMode mode) { b.SetCombineMode(mode); }
// 0 a Lanczos kernel resampler in dynamic kernel mode, 1 linear, 2 draft, 3 nearest;
// each installed only when the bitmap's resampler is not already of that kind. Other
// values change nothing.
void SetResamplerQuality(TBitmap32& b, int quality);

// ---- Files

// A new, empty, uniquely named file "~TMP..." in the temporary folder, left for the
// caller to use and delete. Raises EFCreateError naming the folder and the reason.
std::string GetTempImageFileName();

}  // namespace orv

// The render polygon of the vector shapes: contours of 16.16 fixed-point pixel
// coordinates, drawn filled (anti-aliased, even-odd or non-zero) and outlined (solid,
// dashed or dotted) onto a TBitmap32.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/rasterizer.h"

namespace orv {

// Line styles of DrawStyled (a shape's StippleSize).
constexpr float LineStyleDashed = 0.0f;  // dashes and gaps of 5 line widths
constexpr float LineStyleDotted = 1.0f;  // dashes and gaps of one line width
constexpr float LineStyleSolid = 2.0f;

class TPolygon32Ex {
public:
  TPolygon32Ex();  // one empty contour; Closed on

  void Clear();    // back to one empty contour
  void NewLine();  // starts a new, empty contour
  void Add(const TFixedPoint& point);  // appends to the last contour
  void AddPoints(const TFixedPoint* points, int32_t count);
  void SetPoints(TArrayOfArrayOfFixedPoint points);  // every contour at once (none: one empty)
  // Moves every point; a coordinate pushed past the 16.16 range stops at its end.
  void Offset(TFixed dx, TFixed dy);

  TPolyFillMode FillMode() const { return FFillMode; }
  void SetFillMode(TPolyFillMode mode) { FFillMode = mode; }
  // Kept for the shapes (their IsClosed); the drawing does not consult it.
  bool Closed() const { return FClosed; }
  void SetClosed(bool value) { FClosed = value; }
  const TArrayOfArrayOfFixedPoint& Points() const { return FPoints; }

  // Fill with the polygon's fill mode, and, when outlined and lineWidth > 0, every
  // contour outlined as a closed line of lineWidth pixels (mitred, limit 4, butt ends).
  // fillAfter puts the fill over the outline instead of under it.
  void Draw(TBitmap32& bitmap, TColor32 lineColor, TColor32 fillColor, float lineWidth, bool outlined,
            bool fillAfter, bool filled) const;
  // As Draw, for the polygon shapes: the fill is even-odd, and the outline (only from
  // 0.1 pixel wide) follows lineStyle: LineStyleDashed, LineStyleDotted, LineStyleSolid;
  // any other value draws none. Dashes run round the closing edge unless open is set;
  // a solid outline is always closed. scale is accepted and not used.
  void DrawStyled(TBitmap32& bitmap, TColor32 lineColor, TColor32 fillColor, float lineWidth, float lineStyle,
                  float scale, bool outlined, bool fillAfter, bool filled, bool open) const;

private:
  bool FClosed = true;
  TPolyFillMode FFillMode = pfAlternate;
  TArrayOfArrayOfFixedPoint FPoints;
};

// Every point as a float point (x 2^-16).
TArrayOfArrayOfFloatPoint FixedToFloatContours(const TArrayOfArrayOfFixedPoint& contours);

}  // namespace orv

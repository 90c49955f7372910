#include "engine/raster/polygon32ex.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/gfx/stroke.h"

namespace orv {

namespace {

// Outlines are filled non-zero: their pieces overlap at joins and wherever a contour
// crosses itself, and even-odd would punch holes there.
void FillOutline(TBitmap32& bitmap, const TFlatContours& outline, TColor32 color) {
  if (!outline.Empty()) FillPolyPolygon(bitmap, outline, color, pfWinding);
}

// The outline's buffer, kept per thread from stroke to stroke as the rasteriser keeps
// its own: the outline of a page of text is tens of megabytes, and fresh memory costs
// more to touch than the points cost to make.
TFlatContours& ScratchOutline() {
  static thread_local TFlatContours outline;
  outline.Clear();
  return outline;
}

void StrokeClosed(TBitmap32& bitmap, const TArrayOfArrayOfFloatPoint& contours, TColor32 color, float width) {
  TFlatContours& outline = ScratchOutline();
  for (const auto& c : contours) AppendPolylineOutline(outline, c.data(), c.size(), true, width, DefaultMiterLimit);
  FillOutline(bitmap, outline, color);
}

TFixed AddSaturated(TFixed a, TFixed b) {
  const int64_t s = int64_t(a) + b;
  return static_cast<TFixed>(std::clamp<int64_t>(s, std::numeric_limits<TFixed>::min(),
                                                 std::numeric_limits<TFixed>::max()));
}

}  // namespace

TPolygon32Ex::TPolygon32Ex() : FPoints(1) {}

void TPolygon32Ex::Clear() {
  FPoints.clear();
  FPoints.emplace_back();
}

void TPolygon32Ex::NewLine() { FPoints.emplace_back(); }

void TPolygon32Ex::Add(const TFixedPoint& point) { FPoints.back().push_back(point); }

void TPolygon32Ex::AddPoints(const TFixedPoint* points, int32_t count) {
  if (count <= 0 || points == nullptr) return;
  FPoints.back().insert(FPoints.back().end(), points, points + count);
}

void TPolygon32Ex::SetPoints(TArrayOfArrayOfFixedPoint points) {
  FPoints = std::move(points);
  if (FPoints.empty()) FPoints.emplace_back();
}

void TPolygon32Ex::Offset(TFixed dx, TFixed dy) {
  for (auto& contour : FPoints)
    for (auto& p : contour) {
      p.X = AddSaturated(p.X, dx);
      p.Y = AddSaturated(p.Y, dy);
    }
}

void TPolygon32Ex::Draw(TBitmap32& bitmap, TColor32 lineColor, TColor32 fillColor, float lineWidth, bool outlined,
                        bool fillAfter, bool filled) const {
  if (filled && !fillAfter) FillPolyPolygon(bitmap, FPoints, fillColor, FFillMode);
  if (lineWidth > 0 && outlined) StrokeClosed(bitmap, FixedToFloatContours(FPoints), lineColor, lineWidth);
  if (filled && fillAfter) FillPolyPolygon(bitmap, FPoints, fillColor, FFillMode);
}

void TPolygon32Ex::DrawStyled(TBitmap32& bitmap, TColor32 lineColor, TColor32 fillColor, float lineWidth,
                              float lineStyle, float /*scale*/, bool outlined, bool fillAfter, bool filled,
                              bool open) const {
  if (filled && !fillAfter) FillPolyPolygon(bitmap, FPoints, fillColor, pfAlternate);
  if (outlined && lineWidth >= 0.1f && lineWidth > 0) {
    if (lineStyle == LineStyleDashed || lineStyle == LineStyleDotted) {
      const float length = lineStyle == LineStyleDashed ? 5 * lineWidth : lineWidth;
      const std::vector<float> pattern{length, length};
      // Dashes are cut only where they can show: within the clip rectangle grown by
      // the farthest a mitred join reaches (limit 4 x half the width) and a pixel.
      const TRect& clip = bitmap.ClipRect();
      const float grow = 2 * lineWidth + 1;
      const TFloatRect area{clip.Left - grow, clip.Top - grow, clip.Right + grow, clip.Bottom + grow};
      TFlatContours& outline = ScratchOutline();
      for (const auto& contour : FixedToFloatContours(FPoints))
        for (const auto& piece : BuildDashedLine(contour, pattern, !open, 0, &area))
          AppendPolylineOutline(outline, piece.data(), piece.size(), false, lineWidth, DefaultMiterLimit);
      FillOutline(bitmap, outline, lineColor);
    } else if (lineStyle == LineStyleSolid) {
      StrokeClosed(bitmap, FixedToFloatContours(FPoints), lineColor, lineWidth);
    }
  }
  if (filled && fillAfter) FillPolyPolygon(bitmap, FPoints, fillColor, pfAlternate);
}

TArrayOfArrayOfFloatPoint FixedToFloatContours(const TArrayOfArrayOfFixedPoint& contours) {
  TArrayOfArrayOfFloatPoint out(contours.size());
  for (size_t i = 0; i < contours.size(); ++i) {
    out[i].reserve(contours[i].size());
    for (const TFixedPoint& p : contours[i]) out[i].push_back({FixedToFloat(p.X), FixedToFloat(p.Y)});
  }
  return out;
}

}  // namespace orv

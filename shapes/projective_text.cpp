/*
 * Warps the glyph outlines of a text into the quadrilateral spanned by four corner points in local
 * millimetres. The corners lead: FitToPoints derives the box from them, while a resize from
 * outside scales them first and then fits again. FFitting breaks this circle, since box and font
 * changes made while it is set leave the corners alone. Corner edits are recorded as one text
 * under "Corners", which SetValueByName replays.
 */
#include "shapes/projective_text.h"

#include <algorithm>
#include <sstream>

#include "shapes/corner_handles.h"
#include "engine/undo.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/strings.h"
#include "platform/xml/xml.h"

namespace orv {

namespace {

// 16.16 products and quotients that stop at the ends of the range.
TFixed SatMul(TFixed a, TFixed b) {
  return static_cast<TFixed>(std::clamp<int64_t>((int64_t(a) * b) >> 16, INT32_MIN, INT32_MAX));
}
// b must not be 0, which TransformText ensures by returning early on an empty extent. In 16.16,
// 3.0 / 2.0 is 196608 * 65536 / 131072 = 98304, or 1.5.
TFixed SatDiv(TFixed a, TFixed b) {
  return static_cast<TFixed>(std::clamp<int64_t>(int64_t(a) * 65536 / b, INT32_MIN, INT32_MAX));
}
TFixed SatAdd(TFixed a, TFixed b) { return static_cast<TFixed>(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX)); }

}  // namespace

TdtpProjectiveText::TdtpProjectiveText() {
  FFitToTransformed = false;
  SetAutoSize(false);
  // Written straight to the fields, so no resize scales the corners; these span the same 40 by 30
  // box.
  FDocWidth = 40;
  FDocHeight = 30;
  FPoints = {TFloatPoint{0, 0}, TFloatPoint{40, 0}, TFloatPoint{0, 30}, TFloatPoint{40, 30}};
}

TFloatPoint TdtpProjectiveText::GetPoints(int index) const {
  return index >= 0 && index < 4 ? FPoints[size_t(index)] : TFloatPoint{0, 0};
}

// Thirteen numbers in the order RestoreCornerState reads them: box, X and Y of each corner, then
// the stored FFontHeight rather than the height GetFontHeight derives from the corners.
std::string TdtpProjectiveText::CornerState() const {
  std::string s = FloatToStr(DocLeft()) + ";" + FloatToStr(DocTop()) + ";" + FloatToStr(DocWidth()) + ";" +
                  FloatToStr(DocHeight());
  for (const TFloatPoint& p : FPoints) s += ";" + FloatToStr(p.X) + ";" + FloatToStr(p.Y);
  return s + ";" + FloatToStr(FFontHeight);
}

void TdtpProjectiveText::RestoreCornerState(const std::string& text) {
  float v[13];
  std::stringstream in(text);
  std::string part;
  for (float& x : v) {
    if (!std::getline(in, part, ';')) return;  // a damaged record changes nothing
    x = TextToFloat(part);
  }
  // Recorded before anything changes and while undo is still on, so that the replay can itself be
  // reversed.
  AddPropertyUndo(ckPropertyValue, "Corners", CornerState());
  Invalidate();
  {
    // The box and the points come back together: the resize must not scale the points.
    TRestore<bool> fitting(FFitting, true);
    DisableUndo();
    TScopeExit enable([this] { EnableUndo(); });
    SetDocBounds(v[0], v[1], v[2], v[3]);
    for (int i = 0; i < 4; ++i) FPoints[size_t(i)] = {v[4 + 2 * i], v[5 + 2 * i]};
    FFontHeight = v[12];
    UpdateLayout();
  }
  UpdateShapeTree();
  Changed();
}

void TdtpProjectiveText::SetPoints(int index, TFloatPoint value) {
  if (index < 0 || index > 3) return;
  // One record for the corner and the box it gives: replaying them apart would let the
  // older size scale the newer points.
  AddPropertyUndo(ckPropertyValue, "Corners", CornerState());
  FPoints[size_t(index)] = value;
  Invalidate();
  FitToPoints();
  UpdateShapeTree();
  Changed();
}

// The mean height of the left and right sides: corner Ys of 0, 10, 30 and 30 give (30 + 20) / 2 =
// 25. Crossed corners can make it zero or negative.
float TdtpProjectiveText::GetFontHeight() const {
  return (FPoints[2].Y - FPoints[0].Y + FPoints[3].Y - FPoints[1].Y) / 2;
}

void TdtpProjectiveText::SetFontHeight(float v) {
  if (FFitting) {
    TdtpTransFormText::SetFontHeight(v);
    return;
  }
  const float current = GetFontHeight();
  if (v == current || current == 0) return;
  const float f = v / current;
  // The corners follow through DoSetSize: going from 30 to 15 halves a 40 by 30 box to 20 by 15.
  SetDocBounds(DocLeft(), DocTop(), DocWidth() * f, DocHeight() * f);
}

void TdtpProjectiveText::DoSetSize(float width, float height) {
  float fx, fy;
  // Taken before the base call, which changes the size the factors compare against.
  ResizeFactors(*this, width, height, fx, fy);
  TdtpTransFormText::DoSetSize(width, height);
  if (FFitting || (fx == 1 && fy == 1)) return;
  Invalidate();
  ScaleCorners(FPoints, fx, fy);
  FitToPoints();
  Changed();
}

void TdtpProjectiveText::FitToPoints() {
  if (FFitting) return;
  DisableUndo();
  FFitting = true;
  TScopeExit done([this] {
    FFitting = false;
    EnableUndo();
  });
  if (!(DocWidth() * DocHeight() > 0)) return;
  float minX = FPoints[0].X, maxX = minX, minY = FPoints[0].Y, maxY = minY;
  for (const TFloatPoint& p : FPoints) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  // Converted while the old box still defines local coordinates. Dragging the default top-left
  // corner to (-10, 5) gives minX -10, width 50 and height 30, and the corners become (0, 5), (50,
  // 0), (10, 30) and (50, 30).
  const TFloatPoint topLeft = LocalToParent({minX, minY});
  const float w = maxX - minX, h = maxY - minY;
  if (h == 0) return;
  for (TFloatPoint& p : FPoints) {
    p.X -= minX;
    p.Y -= minY;
  }
  // Must precede SetDocBounds, because the ratio needs the old height.
  if (h != DocHeight()) TdtpTransFormText::SetFontHeight(GetFontHeight() * h / DocHeight());
  else UpdateLayout();
  SetDocBounds(topLeft.X, topLeft.Y, w, h);
}

void TdtpProjectiveText::TransformText(TFixed width, TFixed height) {
  // A flat quadrilateral or an empty text has nothing to spread over.
  if (width <= 0 || height <= 0) return;
  TFixedPoint c[4];
  for (int i = 0; i < 4; ++i) c[i] = {FixedFromDouble(FPoints[size_t(i)].X), FixedFromDouble(FPoints[size_t(i)].Y)};
  auto lerp = [](TFixedPoint a, TFixedPoint b, TFixed t) {
    const TFixed s = FixedOne - t;
    return TFixedPoint{SatAdd(SatMul(a.X, s), SatMul(b.X, t)), SatAdd(SatMul(a.Y, s), SatMul(b.Y, t))};
  };
  for (auto& contour : FGlyphPolygon)
    for (TFixedPoint& p : contour) {
      // Bilinear: u runs along the top and bottom edges, v between them. With the default corners,
      // the middle of the text (u = v = 0.5) lands on (20, 15). Points outside the extent
      // extrapolate.
      const TFixed u = SatDiv(p.X, width), v = SatDiv(p.Y, height);
      p = lerp(lerp(c[0], c[1], u), lerp(c[2], c[3], u), v);
    }
}

void TdtpProjectiveText::UpdateHandles() { SetCornerHandles(*this, FPoints); }

void TdtpProjectiveText::ApplyTracking() {
  int index;
  TFloatPoint position;
  if (TrackedCorner(*this, index, position)) {
    Invalidate();
    SetPoints(index, position);
    return;
  }
  TdtpTransFormText::ApplyTracking();
}

void TdtpProjectiveText::SetValueByName(const std::string& name, const std::string& value) {
  TdtpTransFormText::SetValueByName(name, value);
  if (SameText(name, "Corners")) RestoreCornerState(value);
}

void TdtpProjectiveText::ReadShapeXml(TXmlNode node) {
  TdtpTransFormText::ReadShapeXml(node);
  if (!node) return;
  // Read after the base, so that stored corners replace whatever its reading left in FPoints; the
  // text is then laid out again.
  ReadCorners(node, FPoints);
  Relayout();
}

void TdtpProjectiveText::WriteShapeXml(TXmlNode node) {
  WriteCorners(node, FPoints);
  TdtpTransFormText::WriteShapeXml(node);
}

}  // namespace orv

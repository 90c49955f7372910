#include "shapes/freehand_shape.h"

#include "engine/document.h"
#include "engine/shape_properties.h"
#include "engine/undo.h"
#include "platform/xml/xml.h"

namespace orv {

namespace {

constexpr uint16_t kVkExecute = 0x2B;  // the Execute key, which some keyboards still send

}  // namespace

TdtpFreehandShape::TdtpFreehandShape() {
  SetStorePoints(true);
  SetIsClosed(false);
  SetUseFill(false);
}

void TdtpFreehandShape::NewContour() {
  if (!FContours.empty() && FContours.back().size() < 2) FContours.back().clear();
  else FContours.emplace_back();
}

void TdtpFreehandShape::AddCapturedPoint(TFloatPoint p) {
  AddPoint(p);
  const TFloatRect b = GetPointBounds();
  if (b.Width() > 0 && b.Height() > 0) {
    OffsetPoints(-b.Left, -b.Top);
    FLastPoint = {FLastPoint.X - b.Left, FLastPoint.Y - b.Top};
    // While the shape is edited its new size does not scale the points.
    SetDocBounds(FDocLeft + b.Left, FDocTop + b.Top, b.Width(), b.Height());
  }
  if (NeedsCache()) {
    UpdateShape();
  } else {
    UpdateCurbs();  // the outline's margins round the new point
    Invalidate();
  }
}

void TdtpFreehandShape::RecordContours() { AddPropertyUndo(ckPropertyValue, "Contours", ContoursToText(FContours)); }

void TdtpFreehandShape::BeginEdit() {
  if (!FDocument || FDrawingGroupOpen) return;
  FDocument->BeginUndo();
  FDrawingGroupOpen = true;
  // The points as placed: undone last, after the rectangle's changes have scaled the
  // drawn points into the placed rectangle, they bring back the placed shape exactly.
  RecordContours();
}

void TdtpFreehandShape::EndEdit(bool accept) {
  FCapturing = false;
  TdtpDocument* doc = FDocument;
  const bool wasOpen = FDrawingGroupOpen;
  FDrawingGroupOpen = false;
  if ((!accept || IsEmpty()) && doc) {
    if (wasOpen) doc->EndUndo();
    doc->ShapeRemove(this);  // frees this shape when it is on the current page
    return;
  }
  // Trailing strokes of a lone click leave; this can leave no contour at all.
  while (!FContours.empty() && FContours.back().size() < 2) FContours.pop_back();
  Invalidate();
  if (!wasOpen || !doc) return;
  // The drawn points once more, undone first: a redo that scales the points back
  // through the rectangle's changes then ends on them exactly.
  RecordContours();
  doc->EndUndo();
}

void TdtpFreehandShape::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (button != mbLeft) return;
  if (shift.Contains(ssRight)) {
    if (FDocument) FDocument->DoEditClose(true);
    return;
  }
  FCapturing = true;
  const TFloatPoint p = ScreenToLocal({float(x), float(y)});
  FLastPoint = p;
  NewContour();
  AddCapturedPoint(p);
}

void TdtpFreehandShape::MouseMove(TShiftState /*shift*/, int32_t x, int32_t y) {
  if (!FCapturing) return;
  const TFloatPoint p = ScreenToLocal({float(x), float(y)});
  const float dx = p.X - FLastPoint.X, dy = p.Y - FLastPoint.Y;
  if (dx * dx + dy * dy <= 0.25f) return;  // within half a millimetre
  FLastPoint = p;
  AddCapturedPoint(p);
}

void TdtpFreehandShape::MouseUp(TMouseButton /*button*/, TShiftState /*shift*/, int32_t x, int32_t y) {
  if (!FCapturing) return;
  const TFloatPoint p = ScreenToLocal({float(x), float(y)});
  if (p.X != FLastPoint.X || p.Y != FLastPoint.Y) AddCapturedPoint(p);
  FCapturing = false;
  if (!FDocument) return;
  if (FAutoRestart) NewContour();
  else FDocument->DoEditClose(true);
}

void TdtpFreehandShape::KeyDown(uint16_t& key, TShiftState /*shift*/) {
  if (!FDocument) return;
  switch (key) {
    case VK_CANCEL:
    case VK_ESCAPE:
      FDocument->DoEditClose(false);
      break;
    case VK_TAB:
    case VK_RETURN:
    case kVkExecute:
    case VK_F2:
      FDocument->DoEditClose(true);
      break;
    case VK_SPACE:
      SetIsClosed(true);  // recorded in the drawing's group
      FDocument->DoEditClose(true);
      break;
    default:
      break;
  }
}

void TdtpFreehandShape::PaintHandles(TCanvas& canvas) {
  if (IsEditing()) return;
  TdtpPolygonShape::PaintHandles(canvas);
}

const TShapeTable& TdtpFreehandShape::Properties() const { return ClassProperties(); }

const TShapeTable& TdtpFreehandShape::ClassProperties() {
  using P = TdtpFreehandShape;
  static const TShapeRow rows[] = {
      SetBy<&P::SetAutoRestart>(TShapeRows::Field<&P::FAutoRestart>("AutoRestart", pkBool, 0, pfNoSet)),
  };
  static const TShapeTable table{"TdtpFreehandShape", &TdtpPolygonShape::ClassProperties(), rows};
  return table;
}

void TdtpFreehandShape::ReadShapeXml(TXmlNode node) {
  TdtpPolygonShape::ReadShapeXml(node);
  ReadOwnRows(ClassProperties(), *this, node);
}

void TdtpFreehandShape::WriteShapeXml(TXmlNode node) {
  TdtpPolygonShape::WriteShapeXml(node);
  WriteOwnRows(ClassProperties(), *this, node);
}

}  // namespace orv

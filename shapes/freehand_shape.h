// A shape the user draws with the mouse while it is edited in place: every press of
// the left button starts a stroke (a contour), the pointer's path is sampled while the
// button is held, and keys end the drawing. One drawing is one undo group.
#pragma once

#include <string>

#include "shapes/polygon_shape.h"

namespace orv {

class TdtpFreehandShape : public TdtpPolygonShape {
public:
  TdtpFreehandShape();

  std::string ClassName() const override { return "TdtpFreehandShape"; }

  // On: releasing the button ends the stroke only; off: it ends the drawing.
  bool AutoRestart() const { return FAutoRestart; }
  void SetAutoRestart(bool v) { FAutoRestart = v; }
  // The last sampled point of the stroke, local mm; it moves with the points when the
  // rectangle follows the drawing, so that it stays where the pointer was.
  TFloatPoint LastPoint() const { return FLastPoint; }
  // A stroke is being sampled. Set on a new shape before it is placed at a click, so
  // that the moves after the placing click are sampled at once.
  bool Capturing() const { return FCapturing; }
  void SetCapturing(bool v) { FCapturing = v; }

  // Placed, it is drawn at once: the document starts its in-place editing.
  bool EditsOncePlaced() const override { return true; }
  // The points are the shape's data: nothing to rebuild.
  void BuildPoints() override {}
  // Reuses a last contour of fewer than two points instead of appending one.
  void NewContour() override;
  // The point to the last contour, the rectangle fitted to the points, a repaint.
  void AddCapturedPoint(TFloatPoint p);

  void BeginEdit() override;
  void EndEdit(bool accept) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  // None while the shape is being drawn.
  void PaintHandles(TCanvas& canvas) override;
  const TPropertyTable<TdtpShape>& Properties() const override;
  static const TPropertyTable<TdtpShape>& ClassProperties();
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

private:
  // The contours as they stand, as an undo record replayed by SetValueByName.
  void RecordContours();

  bool FAutoRestart = true;
  TFloatPoint FLastPoint{};
  bool FCapturing = false;
  bool FDrawingGroupOpen = false;
};

}  // namespace orv

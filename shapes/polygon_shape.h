// Vector shapes drawn from contours of float points in the shape's local millimetres:
// filled (even-odd) and outlined (solid, dashed or dotted) through the render polygon.
// The base with stored points is a free polygon; the five figures below rebuild their
// one contour from their size whenever it is needed.
#pragma once

#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "effects/effect_shape.h"
#include "engine/raster/polygon32ex.h"
#include "platform/gfx/rasterizer.h"

namespace orv {

// Contours as text, "x,y x,y;x,y" (";" between contours, an empty contour an empty
// part), for the undo records of drawn and dragged points. Text that does not parse
// gives no contour at all.
std::string ContoursToText(const TArrayOfArrayOfFloatPoint& contours);
TArrayOfArrayOfFloatPoint TextToContours(const std::string& text);

class TdtpPolygonShape : public TdtpEffectShape {
public:
  TdtpPolygonShape();
  ~TdtpPolygonShape() override;

  std::string ClassName() const override { return "TdtpPolygonShape"; }

  // ---- points (local mm) ------------------------------------------------------------
  const TArrayOfArrayOfFloatPoint& Contours() const { return FContours; }
  // Smallest rectangle around every point; (0, 0, 0, 0) without points. An empty first
  // contour starts it at the origin, which then counts as a point.
  virtual TFloatRect GetPointBounds() const;
  virtual void FitPointsToRect(const TFloatRect& r);
  // Rebuilds the contour of a fixed figure; nothing for a shape with its own points.
  virtual void BuildPoints() {}
  virtual void OffsetPoints(float dx, float dy);
  virtual void RotatePoints(float angle, float cx, float cy);
  virtual void ScalePoints(float sx, float sy);
  // The figure and its polygon in pixels through paint, a pass's paint transform.
  virtual void BuildRenderPolygon(const TdtpTransform& paint);
  virtual void AddPoint(TFloatPoint p);  // to the last contour
  virtual void AddPointXY(float x, float y) { AddPoint({x, y}); }
  virtual void ClearPoints();  // one empty contour
  virtual void NewContour();   // an empty contour appended
  // No contour, or one without points.
  bool IsEmpty() const;
  // Pixels per millimetre (along x) of the paint the figure was last built for, turned
  // or not.
  float GetPaintScale() const { return static_cast<float>(std::hypot(FFigureTransform.m00, FFigureTransform.m10)); }
  const TPolygon32Ex* RenderPolygon() const { return FRenderPolygon.get(); }
  bool PolygonDirty() const { return FPolygonDirty; }

  // ---- properties ---------------------------------------------------------------------
  bool IsClosed() const { return FIsClosed; }
  void SetIsClosed(bool v);
  float OutlineWidth() const { return FOutlineWidth; }
  void SetOutlineWidth(float w);
  int FillAlpha() const { return FFillAlpha; }
  void SetFillAlpha(int v);
  TColor FillColor() const { return FFillColor; }
  void SetFillColor(TColor v);
  TColor OutlineColor() const { return FOutlineColor; }
  void SetOutlineColor(TColor v);
  float StippleSize() const { return FStippleSize; }
  void SetStippleSize(float v);
  bool UseFill() const { return FUseFill; }
  void SetUseFill(bool v);
  bool UseOutline() const { return FUseOutline; }
  void SetUseOutline(bool v);
  bool UseStipple() const { return FUseStipple; }
  void SetUseStipple(bool v);
  bool StorePoints() const { return FStorePoints; }
  void SetStorePoints(bool v) { FStorePoints = v; }

  // ---- shape hooks ------------------------------------------------------------------
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override;
  // The figure, its outline and its stipple are built through the whole transform.
  bool PaintsTurned() const override { return true; }
  const TPropertyTable<TdtpShape>& Properties() const override;
  static const TPropertyTable<TdtpShape>& ClassProperties();
  void SetValueByName(const std::string& propName, const std::string& valueText) override;
  // One screen polygon per contour, even-odd across all of them.
  TPolygonRegion CreateShapeRegion() const override;
  bool HitTest(TPoint p) const override;
  void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
  void Clear() override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

protected:
  void DoSetSize(float width, float height) override;
  // UpdateShape, then the change notification.
  void Redraw();
  // The figure's contour for a computation that must not change the shape otherwise
  // (margins of a const shape): the contours are derived data of a fixed figure.
  void RebuildFigure() const;
  // Replaces the contours (the replay of a recorded point list).
  void SetContours(TArrayOfArrayOfFloatPoint contours);

  TArrayOfArrayOfFloatPoint FContours;

private:
  std::unique_ptr<TPolygon32Ex> FRenderPolygon;
  TdtpTransform FFigureTransform;  // the paint transform FRenderPolygon was built through
  // A fixed figure's points follow the scale of the paint that asks for them, and the
  // render polygon is built for it: two renders at once (the screen and an export)
  // take the figure one at a time, and so do the const reads that rebuild it.
  mutable std::recursive_mutex FFigureLock;
  bool FIsClosed = true;
  float FOutlineWidth = 0.5f;
  bool FPolygonDirty = false;
  int FFillAlpha = 255;
  TColor FFillColor = TColorFromBits(0xFF0000);  // blue
  TColor FOutlineColor = TColorFromBits(0);
  float FStippleSize = 2;
  bool FUseFill = true, FUseOutline = true, FUseStipple = false;
  bool FStorePoints = false;
};

class TdtpEllipseShape : public TdtpPolygonShape {
public:
  TdtpEllipseShape();
  std::string ClassName() const override { return "TdtpEllipseShape"; }
  void BuildPoints() override;
};

class TdtpRectangleShape : public TdtpPolygonShape {
public:
  TdtpRectangleShape();
  std::string ClassName() const override { return "TdtpRectangleShape"; }
  void BuildPoints() override;
};

class TdtpTriangleShape : public TdtpPolygonShape {
public:
  TdtpTriangleShape();
  std::string ClassName() const override { return "TdtpTriangleShape"; }
  void BuildPoints() override;
};

// A rectangle with elliptic corners; a yellow handle at (CornerWidth, CornerHeight)
// drags both radii.
class TdtpRoundRectShape : public TdtpPolygonShape {
public:
  TdtpRoundRectShape();
  std::string ClassName() const override { return "TdtpRoundRectShape"; }
  void BuildPoints() override;

  float CornerWidth() const { return FCornerWidth; }
  void SetCornerWidth(float v);
  float CornerHeight() const { return FCornerHeight; }
  void SetCornerHeight(float v);
  // Corners in per cent of the sides instead of millimetres (not recorded for undo).
  bool CornerPropertiesArePercentage() const { return FCornerPercentage; }
  void SetCornerPropertiesArePercentage(bool v);
  int CornerHandleIndex() const { return FCornerHandle; }

  void UpdateHandles() override;
  void PaintHandles(TCanvas& canvas) override;
  void ApplyTracking() override;
  const TPropertyTable<TdtpShape>& Properties() const override;
  static const TPropertyTable<TdtpShape>& ClassProperties();
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

private:
  float FCornerWidth, FCornerHeight;
  bool FCornerPercentage = false;
  int FCornerHandle = -1;
};

// A star of StarRamiona arms: outer radius DocWidth / StarOuter, inner radius
// StarInner per cent of half the width; a yellow handle below the centre drags the
// inner radius.
class TdtpStarShape : public TdtpPolygonShape {
public:
  TdtpStarShape();
  std::string ClassName() const override { return "TdtpStarShape"; }
  void BuildPoints() override;

  float StarOuter() const { return FStarOuter; }
  void SetStarOuter(float v);
  float StarInner() const { return FStarInner; }
  void SetStarInner(float v);
  float StarRamiona() const { return FStarRamiona; }
  void SetStarRamiona(float v);
  TFloatPoint HandlePoint() const { return FHandlePoint; }
  int InnerHandleIndex() const { return FInnerHandle; }

  void UpdateHandles() override;
  void PaintHandles(TCanvas& canvas) override;
  void ApplyTracking() override;
  const TPropertyTable<TdtpShape>& Properties() const override;
  static const TPropertyTable<TdtpShape>& ClassProperties();
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

private:
  float FStarOuter = 2, FStarInner = 50;
  TFloatPoint FHandlePoint{1, 1};
  float FStarRamiona = 5;
  int FInnerHandle = -1;
};

}  // namespace orv

// A straight line between two points with a decoration at each end (arrowheads, a
// diamond, an oval, a square), drawn as one filled contour: the line body of
// LineWidth with both ends. The points are kept as fractions of the shape's rectangle,
// which always spans them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shapes/polygon_shape.h"

namespace orv {

class TdtpLineShape;

// Styles of a line end, by index; the XML holds the name.
enum : uint8_t { asNoArrow, asArrow, asOpenArrow, asStealthArrow, asDiamond, asOval, asRectangle };

class TdtpArrow {
public:
  explicit TdtpArrow(TdtpLineShape* owner) : FOwner(owner) {}

  static const char* StyleName(uint8_t style);  // "NoArrow" .. "Rectangle"; "" beyond

  uint8_t Style() const { return FStyle; }
  void SetStyle(uint8_t v);
  // Full width across the line and length along it, mm.
  float Width() const { return FWidth; }
  void SetWidth(float v);
  float Length() const { return FLength; }
  void SetLength(float v);
  TdtpLineShape* Owner() const { return FOwner; }

  // "Style" as its name: a name that is not one of the seven exactly keeps the style.
  void ReadXml(TXmlNode node);
  void WriteXml(TXmlNode node) const;

private:
  void Changing();
  void Changed();

  uint8_t FStyle = asNoArrow;
  float FWidth = 5, FLength = 7;
  TdtpLineShape* FOwner;
};

class TdtpLineShape : public TdtpPolygonShape {
public:
  TdtpLineShape();
  ~TdtpLineShape() override;

  std::string ClassName() const override { return "TdtpLineShape"; }

  // Index 0 or 1; nullptr for any other.
  TdtpArrow* GetArrows(int index) const;
  int PointCount() const { return static_cast<int>(FPoints.size()); }
  // In parent coordinates; (0, 0) outside the list.
  TFloatPoint GetPoints(int index) const;
  // Only the two end points (index 0 or 1) move; the rectangle follows the points. The
  // old points are recorded with the rectangle's change, in one undo group.
  void SetPoints(int index, TFloatPoint value);
  // The points as fractions of the rectangle.
  const std::vector<TFloatPoint>& PointFractions() const { return FPoints; }
  float LineWidth() const { return FLineWidth; }
  void SetLineWidth(float w);

  // Both ends, with their decorations, as one contour from the points.
  void BuildPoints() override;
  // Appends one end (tip p, seen from q) to the last contour.
  void BuildLineEnd(const TdtpArrow& arrow, TFloatPoint p, TFloatPoint q);

  bool IsLineShape() const override { return true; }
  void UpdateHandles() override;
  void ApplyTracking() override;
  void DrawInsertFrame(TCanvas& canvas, const TRect& rect, TColor color) override;
  // Turns the points about the rectangle's top-left corner; the angle stays 0.
  void SetDocAngle(float v) override;
  // A rectangle dragged up or to the left starts the line where the drag started.
  void SetRectConstrained(const TFloatRect& r) override;
  const TPropertyTable<TdtpShape>& Properties() const override;
  static const TPropertyTable<TdtpShape>& ClassProperties();
  void SetValueByName(const std::string& propName, const std::string& valueText) override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

private:
  friend class TdtpArrow;
  // Takes the rectangle to the points' bounds (a flat side kept 1 mm deep) and the
  // points to fractions of it; recorded is false while reading, which records nothing.
  void UpdateBoundsFromPoints(bool recorded = true);
  // The old fractions for undo, before a change of the points.
  void RecordPoints(const std::vector<TFloatPoint>& old);

  std::unique_ptr<TdtpArrow> FArrows[2];
  std::vector<TFloatPoint> FPoints;
  float FLineWidth = 1;
};

}  // namespace orv

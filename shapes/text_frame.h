// The dotted frame around a text shape that is edited in place: four corners 1 mm
// outside its box, joined by four borders, drawn through the shape's transform on the
// document's canvas, so that it turns and follows the box with the shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/color.h"

namespace orv {

class TCanvas;
class TdtpTextBaseShape;

class TdtpCorner {
public:
  explicit TdtpCorner(TFloatPoint point = {}) : Point(point) {}
  TFloatPoint Point;  // local mm
};

class TdtpBorder {
public:
  TdtpBorder(int32_t startCorner = 0, int32_t endCorner = 0) : StartCorner(startCorner), EndCorner(endCorner) {}
  int32_t StartCorner, EndCorner;  // indices into the painter's corners
};

class TdtpBorderPainter {
public:
  TdtpBorderPainter() = default;  // both lists empty
  virtual ~TdtpBorderPainter() = default;
  TdtpBorderPainter(const TdtpBorderPainter&) = delete;
  TdtpBorderPainter& operator=(const TdtpBorderPainter&) = delete;

  int BorderCount() const { return static_cast<int>(FBorders.size()); }
  int CornerCount() const { return static_cast<int>(FCorners.size()); }
  TdtpBorder* GetBorders(int index) const;  // nullptr out of range
  TdtpCorner* GetCorners(int index) const;
  // New items at the end or the last ones deleted, until there are n (none below 0).
  void SetBorderCount(int n);
  void SetCornerCount(int n);

  // The frames text shape; not owned.
  TdtpTextBaseShape* TextShape = nullptr;

  // The document's HandleEdgeColor; 0 without a document.
  virtual TColor GetColor() const;
  // Corners (-1, -1), (-1, h + 1), (w + 1, h + 1), (w + 1, -1) of the shape's box and
  // the borders 0-1, 1-2, 2-3, 3-0. Raises without a text shape.
  virtual void Build();
  // Dotted one-pixel lines from corner to corner at their screen positions. Raises
  // without a text shape; nothing without borders.
  virtual void Paint(TCanvas& canvas);

private:
  void CheckTextShape() const;

  std::vector<std::unique_ptr<TdtpBorder>> FBorders;
  std::vector<std::unique_ptr<TdtpCorner>> FCorners;
};

}  // namespace orv

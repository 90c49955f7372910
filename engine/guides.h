// The construction lines of a page: straight guides in page millimetres that the
// user pulls out of a ruler, kept in creation order and stored in the page's XML.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/raster/transform.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/color.h"

namespace orv {

class TdtpShape;
class TXmlNode;
class TCanvas;

// One guide. Its orientation is not stored: equal Y at both ends makes it horizontal,
// anything else counts as vertical.
struct TdtpGuide {
  TFloatPoint StartPoint{0, 0};
  TFloatPoint EndPoint{0, 0};
  bool IsHorizontal() const { return StartPoint.Y == EndPoint.Y; }
};

// Each channel becomes 255 when it is 128 or less and 0 above: the pen colour that an
// inverting pen needs to show a guide of the given colour.
TColor ContrastColor(TColor c);

class TdtpPageGuides {
public:
  // A fresh guide's end point is nudged off the start by this much along the axis
  // the guide does not follow, so that its orientation is known before the first move.
  static constexpr float kNewGuideMarker = -0.001f;
  // How close (mm) a point must come to a guide to hit it, at every zoom.
  static constexpr float kHitTolerance = 0.25f;

  explicit TdtpPageGuides(TdtpShape* page);
  virtual ~TdtpPageGuides() = default;
  TdtpPageGuides(const TdtpPageGuides&) = delete;
  TdtpPageGuides& operator=(const TdtpPageGuides&) = delete;

  TdtpShape* Page() const { return FPage; }
  TColor PenColor() const { return FPenColor; }
  void SetColor(TColor guideColor) { FPenColor = ContrastColor(guideColor); }

  int Add(bool horizontal);
  void Delete(int index);  // ignored outside 0 .. Count - 1
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TdtpGuide* Items(int index) const;  // nullptr outside the list
  void SetGuide(int index, TFloatPoint startPoint, TFloatPoint endPoint);

  // The first guide passing within the tolerance of p, with its index; -1 for none.
  std::pair<TdtpGuide*, int> HitTest(TFloatPoint p) const;
  // Stretches every guide to the page's new size.
  void Resize(float pageHeight, float pageWidth);

  // Whether the guide still has the orientation marker of Add, i.e. was never placed.
  bool IsUnplaced(int index) const;
  // Ends a drag of the guide at index: it is deleted when it lies outside the page
  // (dropped back on a ruler) or was never placed. Returns whether it was deleted.
  bool DropGuide(int index, float pageWidth, float pageHeight);

  // Every guide with an inverting pen through map, the page's paint transform of the
  // pass, so that the same call shows and hides them (guides_paint.cpp). Raises "Page
  // must be assigned" for a list without a page.
  virtual void Paint(TCanvas& canvas, const TdtpTransform& map);
  void DrawGuide(TCanvas& canvas, const TdtpTransform& map, TFloatPoint startPoint, TFloatPoint endPoint);
  void DrawGuideAt(TCanvas& canvas, const TdtpTransform& map, int index);  // ignored outside the list
  // The pixels of a guide line between two unrounded pixel positions, a straight line
  // shortened to just past clip; false when it cannot be drawn (no finite place).
  static bool PixelSegment(TFloatPoint a, TFloatPoint b, const TRect& clip, TPoint& from, TPoint& to);
  static void ClampToClip(const TRect& clip, TPoint& from, TPoint& to);
  // The line between two pixels with the inverting pen (the end pixel left out).
  void DrawSegment(TCanvas& canvas, TPoint from, TPoint to) const;

  void WriteToXml(TXmlNode node) const;  // node is the "PageGuides" element
  void ReadFromXml(TXmlNode node);       // appends the guides stored under node

private:
  std::vector<std::unique_ptr<TdtpGuide>> FItems;
  TdtpShape* FPage;
  TColor FPenColor;
};

}  // namespace orv

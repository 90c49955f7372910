/*
 * Draws, hit-tests, resizes and stores figures made of contours in millimetres: an ellipse, a
 * rectangle, a triangle, a rounded rectangle and a star. A figure either stores its points, which
 * then scale with its size and go into the XML, or has BuildPoints make them again from its size
 * and properties when painting, regions or margins need them. Paint holds the figure lock while it
 * builds the points, maps them through the device's transform and draws them inside a narrowed
 * clip. The undoable field setters record the old value before they assign the new one, then
 * redraw.
 */
#include "shapes/polygon_shape.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/document.h"
#include "engine/raster/contours.h"
#include "engine/brackets.h"
#include "engine/handles.h"
#include "engine/shape_properties.h"
#include "engine/undo.h"
#include "platform/ui/cursors.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"
#include "platform/gfx/stroke.h"
#include "platform/xml/xml.h"

namespace orv {

// ---- contours as text ---------------------------------------------------------------

std::string ContoursToText(const TArrayOfArrayOfFloatPoint& contours) {
  // Contours are parted by semicolons, points by spaces and coordinates by commas, so a two-point
  // contour followed by a one-point contour reads 1,2 3,4;5,6. No contours and one empty contour
  // both give an empty text, which TextToContours reads back as one empty contour.
  std::string out;
  for (size_t c = 0; c < contours.size(); ++c) {
    if (c > 0) out += ';';
    for (size_t i = 0; i < contours[c].size(); ++i) {
      if (i > 0) out += ' ';
      out += FloatToStr(contours[c][i].X) + ',' + FloatToStr(contours[c][i].Y);
    }
  }
  return out;
}

// The inverse of ContoursToText. One pair without a comma or with an unreadable number discards
// the whole text and returns no contours, so the caller never gets half a figure.
TArrayOfArrayOfFloatPoint TextToContours(const std::string& text) {
  TArrayOfArrayOfFloatPoint contours(1);
  std::string pair;
  auto flush = [&]() {
    // Nothing collected is no error: it happens with doubled spaces, an empty contour or an empty
    // text.
    if (pair.empty()) return true;
    const size_t comma = pair.find(',');
    if (comma == std::string::npos) return false;
    const auto x = TryStrToFloat(pair.substr(0, comma)), y = TryStrToFloat(pair.substr(comma + 1));
    if (!x || !y) return false;
    contours.back().push_back({static_cast<float>(*x), static_cast<float>(*y)});
    pair.clear();
    return true;
  };
  for (char ch : text) {
    if (ch == ' ' || ch == ';') {
      if (!flush()) return {};
      // The pair before the semicolon has just been flushed into the old contour, so the new one
      // must be opened after it, not before.
      if (ch == ';') contours.emplace_back();
    } else {
      pair += ch;
    }
  }
  // The last pair has no separator behind it and would be lost without this flush.
  if (!flush()) return {};
  return contours;
}

// ---- TdtpPolygonShape ----------------------------------------------------------------

TdtpPolygonShape::TdtpPolygonShape() : FContours(1), FRenderPolygon(std::make_unique<TPolygon32Ex>()) {
  SetDocWidth(40);
  SetDocHeight(30);
}

TdtpPolygonShape::~TdtpPolygonShape() = default;

// With an empty first contour and a second one from 5,5 to 9,8 the result is 0,0 to 9,8, because
// the origin then counts as a corner.
TFloatRect TdtpPolygonShape::GetPointBounds() const {
  TFloatRect r{};
  bool first = true;
  for (const TArrayOfFloatPoint& contour : FContours) {
    for (const TFloatPoint& p : contour) {
      if (first) {
        r = {p.X, p.Y, p.X, p.Y};
        first = false;
        continue;
      }
      r.Left = std::min(r.Left, p.X);
      r.Top = std::min(r.Top, p.Y);
      r.Right = std::max(r.Right, p.X);
      r.Bottom = std::max(r.Bottom, p.Y);
    }
    // Bounds start at the first contour's first point, or at the origin when it has none.
    first = false;
  }
  return r;
}

// The points go to the origin first because ScalePoints scales about it. With bounds from 10 to 30
// and a target from 5 to 45, an X of 20 becomes 10, then 20, then 25. If either rectangle has no
// width or no height, the points are only moved.
void TdtpPolygonShape::FitPointsToRect(const TFloatRect& r) {
  const TFloatRect b = GetPointBounds();
  OffsetPoints(-b.Left, -b.Top);
  if (b.Width() > 0 && b.Height() > 0 && r.Width() > 0 && r.Height() > 0)
    ScalePoints(r.Width() / b.Width(), r.Height() / b.Height());
  OffsetPoints(r.Left, r.Top);
}

// Like RotatePoints and ScalePoints, this changes the contours alone: it records no undo, sets no
// dirty flag and does not redraw, so that is up to the caller.
void TdtpPolygonShape::OffsetPoints(float dx, float dy) {
  if (dx == 0 && dy == 0) return;
  for (TArrayOfFloatPoint& contour : FContours)
    for (TFloatPoint& p : contour) {
      p.X += dx;
      p.Y += dy;
    }
}

void TdtpPolygonShape::RotatePoints(float angle, float cx, float cy) {
  if (angle == 0) return;
  // The angle is in degrees and is brought into 0 to 360 first, so -90 becomes 270.
  const double a = (angle - std::floor(angle / 360.0) * 360.0) * M_PI / 180.0;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  for (TArrayOfFloatPoint& contour : FContours)
    for (TFloatPoint& p : contour) {
      // Both offsets are taken before p is overwritten, since each new coordinate needs both old
      // ones. At 90 degrees a point 1 to the right of the centre ends 1 below it.
      const float dx = p.X - cx, dy = p.Y - cy;
      p = {cx + dx * c - dy * s, cy + dx * s + dy * c};
    }
}

void TdtpPolygonShape::ScalePoints(float sx, float sy) {
  for (TArrayOfFloatPoint& contour : FContours)
    for (TFloatPoint& p : contour) {
      p.X *= sx;
      p.Y *= sy;
    }
}

void TdtpPolygonShape::BuildRenderPolygon(const TdtpTransform& paint) {
  FFigureTransform = paint;
  // Figures that do not store their points lose whatever FContours held and get it built anew
  // here; stored points pass through unchanged.
  if (!FStorePoints) BuildPoints();
  FRenderPolygon = PointsToPolygon32(FContours, FFigureTransform, FIsClosed);
  FPolygonDirty = false;
}

void TdtpPolygonShape::AddPoint(TFloatPoint p) {
  if (FContours.empty()) FContours.emplace_back();
  FContours.back().push_back(p);
}

// Leaves one empty contour, not an empty list: the builders write straight into FContours.back(),
// which needs an element to exist.
void TdtpPolygonShape::ClearPoints() { FContours.assign(1, {}); }

void TdtpPolygonShape::NewContour() { FContours.emplace_back(); }

// Only the list's shape is examined, so two contours without a point between them do not count as
// empty.
bool TdtpPolygonShape::IsEmpty() const {
  return FContours.empty() || (FContours.size() == 1 && FContours[0].empty());
}

// Const because the region and margin queries need current points too. It takes the lock that
// Paint holds from building to drawing, so another thread cannot replace the points in the middle
// of a paint. The mutex is recursive, so a thread that already holds it may call this.
void TdtpPolygonShape::RebuildFigure() const {
  std::lock_guard<std::recursive_mutex> lock(FFigureLock);
  if (!FStorePoints) const_cast<TdtpPolygonShape*>(this)->BuildPoints();
}

void TdtpPolygonShape::SetContours(TArrayOfArrayOfFloatPoint contours) {
  // Keeps at least one contour in the list, as ClearPoints does. A text that TextToContours
  // rejects therefore clears the figure.
  if (contours.empty()) contours.emplace_back();
  // Recorded even when nothing changes: a drawing's last record replays its own value,
  // and its redo must hold the points again to end on them exactly.
  AddPropertyUndo(ckPropertyValue, "Contours", ContoursToText(FContours));
  if (contours == FContours) return;
  // Called while the old points are still in place, so that the area they cover is repainted as
  // well.
  Invalidate();
  FContours = std::move(contours);
  FPolygonDirty = true;
  Redraw();
}

// ---- property writers -------------------------------------------------------------------

void TdtpPolygonShape::Redraw() {
  UpdateShape();
  Changed();
}

void TdtpPolygonShape::SetIsClosed(bool v) {
  if (v == FIsClosed) return;
  // The record must be made while the field still holds the old value. The other undoable setters
  // keep the same order.
  AddRowUndo(&FIsClosed);
  FIsClosed = v;
  // The closed flag goes into PointsToPolygon32, so the render polygon no longer fits. Colours and
  // alpha are applied only when drawing and leave the flag alone.
  FPolygonDirty = true;
  Redraw();
}

// The stored margin is half the width but at least 0.1: a width of 1 gives 0.5, and a width of 0
// gives 0.1.
void TdtpPolygonShape::SetOutlineWidth(float w) {
  // The margin follows the width even when the width stays: a caller uses this to
  // restore margins that something else changed.
  SetStoredCurb(std::max(w / 2, 0.1f));
  if (w == FOutlineWidth) return;
  AddRowUndo(&FOutlineWidth);
  Invalidate();
  FOutlineWidth = w;
  SetStoredCurb(std::max(w / 2, 0.1f));
  FPolygonDirty = true;
  Redraw();
}

void TdtpPolygonShape::SetFillAlpha(int v) {
  if (v == FFillAlpha) return;
  AddRowUndo(&FFillAlpha);
  // Kept as given, even outside 0 to 255. Paint clamps it, so 300 draws as 255 but reads back as
  // 300.
  FFillAlpha = v;
  Redraw();
}

void TdtpPolygonShape::SetFillColor(TColor v) {
  if (v == FFillColor) return;
  AddRowUndo(&FFillColor);
  FFillColor = v;
  Redraw();
}

void TdtpPolygonShape::SetOutlineColor(TColor v) {
  if (v == FOutlineColor) return;
  AddRowUndo(&FOutlineColor);
  FOutlineColor = v;
  Redraw();
}

// The value also selects the line style: Paint compares it with LineStyleSolid. Neither this
// setter nor SetUseStipple records an undo step.
void TdtpPolygonShape::SetStippleSize(float v) {
  if (v == FStippleSize) return;
  FStippleSize = v;
  Redraw();
}

void TdtpPolygonShape::SetUseFill(bool v) {
  if (v == FUseFill) return;
  AddRowUndo(&FUseFill);
  FUseFill = v;
  Redraw();
}

void TdtpPolygonShape::SetUseOutline(bool v) {
  if (v == FUseOutline) return;
  AddRowUndo(&FUseOutline);
  Invalidate();  // the outline's area, before it goes
  FUseOutline = v;
  FPolygonDirty = true;
  Redraw();
}

void TdtpPolygonShape::SetUseStipple(bool v) {
  if (v == FUseStipple) return;
  FUseStipple = v;
  Redraw();
}

// ---- shape hooks ----------------------------------------------------------------------

namespace {

// The pixels a render polygon can touch: its points' bounds grown by reach pixels.
TRect PolygonPixelBounds(const TPolygon32Ex& polygon, float reach) {
  // Marks whether a point has been seen, so the bounds start at a real point and not at the
  // origin. A polygon without points gives an empty rectangle, and Paint then draws nothing.
  bool any = false;
  TFixed x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const TArrayOfFixedPoint& contour : polygon.Points())
    for (const TFixedPoint& p : contour) {
      if (!any) {
        x0 = x1 = p.X;
        y0 = y1 = p.Y;
        any = true;
      }
      x0 = std::min(x0, p.X);
      x1 = std::max(x1, p.X);
      y0 = std::min(y0, p.Y);
      y1 = std::max(y1, p.Y);
    }
  if (!any) return {};
  // Two spare pixels are added to the reach. An infinite or NaN reach becomes 1e9, which keeps the
  // sums below finite.
  const double grow = std::isfinite(reach) ? std::min<double>(reach, 1e9) + 2 : 1e9;
  // Converting a double outside the int32_t range is undefined, so the value is clamped to 2e9 on
  // either side first, just inside that range.
  auto pixel = [](double v) { return static_cast<int32_t>(std::clamp(v, -2e9, 2e9)); };
  return {pixel(std::floor(FixedToFloat(x0) - grow)), pixel(std::floor(FixedToFloat(y0) - grow)),
          pixel(std::ceil(FixedToFloat(x1) + grow)), pixel(std::ceil(FixedToFloat(y1) + grow))};
}

// Narrows a bitmap's clip rectangle for a scope and puts the old one back.
class TClipScope {
public:
  // The old rectangle is saved before the clip is changed. Intersecting with it means the scope
  // can only narrow the clip, never open an area the caller had closed.
  TClipScope(TBitmap32& bitmap, const TRect& r) : FBitmap(bitmap), FOld(bitmap.ClipRect()) {
    bitmap.SetClipRect(IntersectOf(FOld, r));
  }
  ~TClipScope() { FBitmap.SetClipRect(FOld); }
  // A copy would restore the old clip a second time, at the end of its own life.
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;

private:
  TBitmap32& FBitmap;
  TRect FOld;
};

}  // namespace

void TdtpPolygonShape::Paint(TBitmap32& bitmap, TDeviceContext& device) {
  // Built for every paint: the figure's arcs have as many points as its scale needs.
  std::lock_guard<std::recursive_mutex> lock(FFigureLock);
  // Must come before the bounds below, which are measured on the render polygon it makes.
  BuildRenderPolygon(device.PaintTransform);
  const float scale = GetPaintScale();
  // The fill and the outline sweep only the rows and columns the figure can reach,
  // not the whole target (a page at print resolution is thousands of rows high).
  const TRect reach = IntersectOf(bitmap.ClipRect(), PolygonPixelBounds(*FRenderPolygon, 2 * FOutlineWidth * scale));
  if (reach.IsEmpty()) return;
  TClipScope clip(bitmap, reach);
  const TColor32 line = ColorToColor32(FOutlineColor);
  const TColor32 fill = WithAlpha(ColorToColor32(FFillColor), static_cast<uint8_t>(std::clamp(FFillAlpha, 0, 255)));
  const float lineWidth = FOutlineWidth * scale;
  // An open figure (a drawn stroke) is outlined open: the styled drawing closes every
  // solid outline, which would join the stroke's last point to its first.
  if (!FIsClosed && FUseOutline && FStippleSize == LineStyleSolid && lineWidth >= 0.1f) {
    // Draws the fill alone, with the outline switched off, so that the stroke built next lies on
    // top of it.
    FRenderPolygon->DrawStyled(bitmap, line, fill, lineWidth, FStippleSize, scale, false, false, FUseFill, true);
    const TArrayOfArrayOfFloatPoint stroke =
        BuildPolyPolylineOutline(FixedToFloatContours(FRenderPolygon->Points()), false, lineWidth);
    // The winding rule keeps the stroke solid where it crosses itself; an even-odd fill would
    // leave holes there. The points are already in pixels, which is why lineWidth is in pixels
    // too.
    FillPolyPolygon(bitmap, stroke, line, pfWinding);
    return;
  }
  FRenderPolygon->DrawStyled(bitmap, line, fill, lineWidth, FStippleSize, scale, FUseOutline, false, FUseFill,
                             FUseStipple || !FIsClosed);
}

// The points are no row: they replay from their own text form.
void TdtpPolygonShape::SetValueByName(const std::string& propName, const std::string& valueText) {
  // The base handles the names in the property tables first. Contours is handled here, and
  // SetContours records the points it replaces, which is what gives a replayed undo its redo.
  TdtpEffectShape::SetValueByName(propName, valueText);
  if (SameText(propName, "Contours")) SetContours(TextToContours(valueText));
}

const TShapeTable& TdtpPolygonShape::Properties() const { return ClassProperties(); }

// The table is built on the first call and shared by the instances. Each row ties a stored name to
// its field and setter, so renaming a row changes what the XML readers and writers look for.
const TShapeTable& TdtpPolygonShape::ClassProperties() {
  using R = TShapeRows;
  using P = TdtpPolygonShape;
  static const TShapeRow rows[] = {
      SetBy<&P::SetOutlineWidth>(R::Field<&P::FOutlineWidth>("OutlineWidth", pkMm, 0, pfUndo)),
      SetBy<&P::SetFillAlpha>(R::Field<&P::FFillAlpha>("FillAlpha", pkInt, 0, pfUndo)),
      SetBy<&P::SetFillColor>(WindowsColourRow<&P::FFillColor>("FillColor", 0, pfUndo)),
      SetBy<&P::SetOutlineColor>(WindowsColourRow<&P::FOutlineColor>("OutlineColor", 0, pfUndo)),
      SetBy<&P::SetUseFill>(R::Field<&P::FUseFill>("UseFill", pkBool, 0, pfUndo)),
      SetBy<&P::SetUseOutline>(R::Field<&P::FUseOutline>("UseOutline", pkBool, 0, pfUndo)),
      SetBy<&P::SetUseStipple>(R::Field<&P::FUseStipple>("UseStipple", pkBool, 0)),
      SetBy<&P::SetStippleSize>(R::Field<&P::FStippleSize>("StippleSize", pkMm, 2, pfNoSet)),
      SetBy<&P::SetIsClosed>(R::Field<&P::FIsClosed>("IsClosed", pkBool, 1, pfUndo)),
      SetBy<&P::SetStorePoints>(R::Field<&P::FStorePoints>("StorePoints", pkBool, 0, pfNoSet)),
  };
  static const TShapeTable table{"TdtpPolygonShape", &TdtpShape::ClassProperties(), rows};
  return table;
}

// Gives one polygon per contour in screen pixels, or an empty region without a document, as there
// is then nothing to place the figure on.
TPolygonRegion TdtpPolygonShape::CreateShapeRegion() const {
  if (!FDocument) return {};
  // A resize does not rebuild generated points, so they are brought up to date before they are
  // read.
  RebuildFigure();
  std::vector<std::vector<TPoint>> polygons;
  polygons.reserve(FContours.size());
  for (const TArrayOfFloatPoint& contour : FContours) {
    std::vector<TPoint>& poly = polygons.emplace_back();
    poly.reserve(contour.size());
    for (const TFloatPoint& p : contour) poly.push_back(RoundPoint(LocalToScreen(p)));
  }
  return TPolygonRegion(std::move(polygons));
}

bool TdtpPolygonShape::HitTest(TPoint p) const {
  // As the base does, without first asking whether the outline covers any pixel at
  // all: over thousands of corners (a large ellipse) that costs far more than the few
  // lookups, which an empty outline fails anyway.
  if (!CreateScreenRegion().Contains(p)) return false;
  // With a cache, its answer is final and the outline is not consulted.
  if (HasCache()) return HitTestCache(p);
  if (!FDocument) return false;
  // Built once and then probed at each offset from the document, so a click just beside a thin
  // figure can still hit it.
  const TPolygonRegion outline = CreateShapeRegion();
  for (const TPoint& d : FDocument->SmartHitPoints())
    if (outline.Contains(p.X + d.X, p.Y + d.Y)) return true;
  return false;
}

// Margins tell how far the figure reaches beyond its own rectangle. Points from 0 to 40 on a 40 mm
// wide shape with a 1 mm outline span -1 to 41, so left and right become at least 1. The values
// passed in are only ever raised here.
void TdtpPolygonShape::AdjustMargins(float& left, float& top, float& right, float& bottom) const {
  RebuildFigure();
  TFloatRect b = GetPointBounds();
  if (FUseOutline) {
    // At least half a millimetre is kept even for a hairline or zero-width outline.
    const float grow = std::max(FOutlineWidth, 0.5f);
    b = {b.Left - grow, b.Top - grow, b.Right + grow, b.Bottom + grow};
  }
  left = std::max(left, -b.Left);
  top = std::max(top, -b.Top);
  right = std::max(right, b.Right - FDocWidth);
  bottom = std::max(bottom, b.Bottom - FDocHeight);
  TdtpEffectShape::AdjustMargins(left, top, right, bottom);
}

void TdtpPolygonShape::Clear() {
  ClearPoints();
  TdtpEffectShape::Clear();
}

void TdtpPolygonShape::DoSetSize(float width, float height) {
  const float oldWidth = FDocWidth, oldHeight = FDocHeight;
  // The new size is read from the fields after this call, not from the arguments, so the scaling
  // follows what the base really set.
  TdtpEffectShape::DoSetSize(width, height);
  // Generated figures need no scaling, as they are rebuilt from the size at the next use. A zero
  // size on either side of the change is left out because the ratio would divide by zero or
  // flatten the stored points for good.
  if (!FStorePoints || !(oldWidth > 0 && oldHeight > 0 && FDocWidth > 0 && FDocHeight > 0)) return;
  // Stored points are built anew during editing and otherwise stretched: going from 40 to 80 mm
  // wide doubles each X.
  if (IsEditing()) BuildPoints();
  else ScalePoints(FDocWidth / oldWidth, FDocHeight / oldHeight);
  FPolygonDirty = true;
}

void TdtpPolygonShape::ReadShapeXml(TXmlNode node) {
  TdtpEffectShape::ReadShapeXml(node);
  // The rows come first because StorePoints is one of them and decides whether points are read or
  // built.
  ReadOwnRows(ClassProperties(), *this, node);
  if (FStorePoints) {
    ClearPoints();
    if (TXmlNode polygon = node.NodeByName("Polygon")) {
      bool first = true;
      for (TXmlNode line : polygon.NodesByName("Line")) {
        // ClearPoints has already left one contour for the first line; opening another for it
        // would put an empty contour in front of the figure.
        if (!first) NewContour();
        first = false;
        for (TXmlNode point : line.NodesByName("Point"))
          AddPointXY(static_cast<float>(point.ReadFloat("X", 0)), static_cast<float>(point.ReadFloat("Y", 0)));
      }
    }
  } else {
    BuildPoints();
  }
  FPolygonDirty = true;
  UpdateCurbs();
}

void TdtpPolygonShape::WriteShapeXml(TXmlNode node) {
  TdtpEffectShape::WriteShapeXml(node);
  if (!node) return;
  WriteOwnRows(ClassProperties(), *this, node);
  // Generated points are not written: the size and the rows are enough to build them again.
  if (!FStorePoints) return;
  TXmlNode polygon = node.NodeNew("Polygon");
  for (const TArrayOfFloatPoint& contour : FContours) {
    // An empty contour still gets its line, so the number of contours survives a round trip.
    TXmlNode line = polygon.NodeNew("Line");
    for (const TFloatPoint& p : contour) {
      TXmlNode point = line.NodeNew("Point");
      point.WriteFloat("X", p.X);
      point.WriteFloat("Y", p.Y);
    }
  }
}

// ---- the fixed figures -------------------------------------------------------------------

TdtpEllipseShape::TdtpEllipseShape() { InsertCursor = crDtpCrossEllipse; }

void TdtpEllipseShape::BuildPoints() {
  ClearPoints();
  const float w = FDocWidth, h = FDocHeight;
  // The arc's detail follows the larger side in pixels: 40 x 30 mm at 10 pixels per mm passes
  // about 2513.
  const TArrayOfFloatPoint arc = GetQuarterArc(GetPaintScale() * 2 * static_cast<float>(M_PI) * std::max(w, h));
  const size_t n = arc.size() - 1;
  TArrayOfFloatPoint& c = FContours.back();
  c.reserve(4 * n);
  auto u = [&](size_t i) { return arc[i].X * w / 2; };
  auto v = [&](size_t i) { return arc[i].Y * h / 2; };
  // The quarters mirror one arc and run it forwards and backwards in turn. Each leaves out one end
  // point, so the joints are not doubled and the contour has 4n points, 32 for n = 8.
  for (size_t i = 0; i < n; ++i) c.push_back({w / 2 + u(i), h / 2 + v(i)});
  for (size_t i = n; i >= 1; --i) c.push_back({w / 2 - u(i), h / 2 + v(i)});
  for (size_t i = 0; i < n; ++i) c.push_back({w / 2 - u(i), h / 2 - v(i)});
  for (size_t i = n; i >= 1; --i) c.push_back({w / 2 + u(i), h / 2 - v(i)});
}

TdtpRectangleShape::TdtpRectangleShape() { InsertCursor = crDtpCrossRectangle; }

void TdtpRectangleShape::BuildPoints() {
  ClearPoints();
  const float w = FDocWidth, h = FDocHeight;
  AddPointXY(0, 0);
  AddPointXY(0, h);
  AddPointXY(w, h);
  AddPointXY(w, 0);
}

TdtpTriangleShape::TdtpTriangleShape() { InsertCursor = crDtpCrossRectangle; }

void TdtpTriangleShape::BuildPoints() {
  ClearPoints();
  const float w = FDocWidth, h = FDocHeight;
  AddPointXY(0, h);
  AddPointXY(w, h);
  AddPointXY(w / 2, 0);
}

// ---- handles shared by the rounded rectangle and the star ---------------------------------

namespace {

// One more handle of the kind at the local position, after the inherited ones; its index.
int AddFigureHandle(TdtpHandlePainter& painter, uint8_t kind, TFloatPoint position) {
  // The old count is the new handle's index. Appending keeps the inherited handles' indexes valid,
  // so callers must run the inherited UpdateHandles first.
  const int index = painter.HandleCount();
  painter.SetHandleCount(index + 1);
  TdtpHandle& h = *painter.GetHandles(index);
  h.Kind = kind;
  // Both positions start equal, so a handle that has not been dragged reports the place where it
  // stands.
  h.Position = h.TrackedPosition = position;
  return index;
}

// The figure's own handle as a yellow disc over its square.
void PaintFigureHandle(TdtpShape& shape, TCanvas& canvas, int index) {
  TdtpHandlePainter* painter = shape.HandlePainter();
  if (!shape.Document() || !painter || !painter->GetHandles(index)) return;
  canvas.Pen().SetColor(painter->GetHandleEdgeColor());
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetMode(pmCopy);
  canvas.Brush().SetColor(clYellow);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Ellipse(painter->GetHandleRect(index));
}

// Where the figure's own handle was dragged to, when it is the one being tracked.
bool TrackedFigureHandle(const TdtpShape& shape, int index, TFloatPoint& p) {
  const TdtpHandlePainter* painter = shape.HandlePainter();
  // On false p is left untouched, and the callers pass the drag on to the inherited tracking.
  if (index < 0 || shape.TrackHandleIndex != index || !painter || !painter->GetHandles(index)) return false;
  p = painter->GetHandles(index)->TrackedPosition;
  return true;
}

}  // namespace

// ---- TdtpRoundRectShape ------------------------------------------------------------------

TdtpRoundRectShape::TdtpRoundRectShape() : FCornerWidth(FDocWidth / 4), FCornerHeight(FDocHeight / 4) {
  InsertCursor = crDtpCrossRectangle;
}

void TdtpRoundRectShape::BuildPoints() {
  ClearPoints();
  const float w = FDocWidth, h = FDocHeight;
  float rx, ry;
  // As percentages, 25 on a 40 mm width gives a 10 mm radius, and 80 gives 32, cut to 20. Radii
  // stop at half a side so that opposite corners cannot overlap. The cut applies to the drawing
  // only; the stored value stays.
  if (FCornerPercentage) {
    rx = std::min(w * FCornerWidth / 100, w / 2);
    ry = std::min(h * FCornerHeight / 100, h / 2);
  } else {
    rx = std::min(FCornerWidth, w / 2);
    ry = std::min(FCornerHeight, h / 2);
  }
  AddRoundRectPoints(FContours, 0, 0, w, h, rx, ry, GetPaintScale());
}

void TdtpRoundRectShape::SetCornerWidth(float v) {
  if (v == FCornerWidth) return;
  AddRowUndo(&FCornerWidth);
  FCornerWidth = v;
  Redraw();
}

void TdtpRoundRectShape::SetCornerHeight(float v) {
  if (v == FCornerHeight) return;
  AddRowUndo(&FCornerHeight);
  FCornerHeight = v;
  Redraw();
}

// Only the meaning of the two corner numbers changes, not the numbers: on a 40 mm width, 10 goes
// from 10 mm to 4 mm. No undo step is recorded.
void TdtpRoundRectShape::SetCornerPropertiesArePercentage(bool v) {
  if (v == FCornerPercentage) return;
  FCornerPercentage = v;
  Redraw();
}

void TdtpRoundRectShape::UpdateHandles() {
  TdtpPolygonShape::UpdateHandles();
  FCornerHandle = AddFigureHandle(*FHandlePainter, hkPoint, {FCornerWidth, FCornerHeight});
}

void TdtpRoundRectShape::PaintHandles(TCanvas& canvas) {
  TdtpPolygonShape::PaintHandles(canvas);
  PaintFigureHandle(*this, canvas, FCornerHandle);
}

void TdtpRoundRectShape::ApplyTracking() {
  TFloatPoint p;
  if (!TrackedFigureHandle(*this, FCornerHandle, p)) {
    TdtpPolygonShape::ApplyTracking();
    return;
  }
  // A drag that leaves the shape is ignored, so the corner stays at the last position inside.
  if (!(p.X >= 0 && p.X <= FDocWidth && p.Y >= 0 && p.Y <= FDocHeight)) return;
  // Groups the two setters so that one drag is undone as one step.
  TUndoGroup undo(*this);
  SetCornerWidth(p.X);
  SetCornerHeight(p.Y);
  undo.Close();
}

const TShapeTable& TdtpRoundRectShape::Properties() const { return ClassProperties(); }

const TShapeTable& TdtpRoundRectShape::ClassProperties() {
  using R = TShapeRows;
  using P = TdtpRoundRectShape;
  static const TShapeRow rows[] = {
      SetBy<&P::SetCornerWidth>(R::Field<&P::FCornerWidth>("CornerWidth", pkMm, 0, pfUndo)),
      SetBy<&P::SetCornerHeight>(R::Field<&P::FCornerHeight>("CornerHeight", pkMm, 0, pfUndo)),
      SetBy<&P::SetCornerPropertiesArePercentage>(
          R::Field<&P::FCornerPercentage>("CornerPropertiesArePercentage", pkBool, 0, pfNoSet)),
  };
  static const TShapeTable table{"TdtpRoundRectShape", &TdtpPolygonShape::ClassProperties(), rows};
  return table;
}

void TdtpRoundRectShape::ReadShapeXml(TXmlNode node) {
  TdtpPolygonShape::ReadShapeXml(node);
  ReadOwnRows(ClassProperties(), *this, node);
  // The inherited reader called UpdateCurbs before the corner rows were read, so it is called
  // again with the real values.
  UpdateCurbs();
}

void TdtpRoundRectShape::WriteShapeXml(TXmlNode node) {
  TdtpPolygonShape::WriteShapeXml(node);
  if (!node) return;
  WriteOwnRows(ClassProperties(), *this, node);
}

// ---- TdtpStarShape --------------------------------------------------------------------------

TdtpStarShape::TdtpStarShape() { InsertCursor = crDtpCrossRectangle; }

void TdtpStarShape::BuildPoints() {
  // Below half an arm the star rounds to none and has no figure: such values keep the
  // last contour, as zero and negative ones do.
  if (!(FStarOuter > 0 && FStarInner > 0 && FStarRamiona > 0)) return;
  // Under the default rounding mode halves go to the even number: 0.5 becomes 0, 2.5 becomes 2 and
  // 5.4 becomes 5.
  const float rounded = std::nearbyint(FStarRamiona);
  if (!(rounded >= 1)) return;
  // An arm count from a file can be anything; past this the contour stops growing.
  constexpr int kMaxArms = 4096;
  const int n = static_cast<int>(std::min<float>(rounded, kMaxArms));
  // Cleared only after the checks above, which is what lets a rejected value keep the last
  // contour.
  ClearPoints();
  const float w = FDocWidth, h = FDocHeight;
  // StarOuter divides the width, so 2 puts the tips at half the width and larger values shrink
  // them. StarInner is a percentage taken off the half width: 50 on 40 mm gives 10. Both radii use
  // the width, so a 40 x 30 shape does not flatten its star; the height only places the centre.
  const float ro = w / FStarOuter, ri = w / 2 - w / 200 * FStarInner;
  TArrayOfFloatPoint& c = FContours.back();
  c.reserve(2 * static_cast<size_t>(n));
  // For each arm j = 0 gives the inner point and j = 1 the outer one, half a step further. Five
  // arms take 72 degrees each with tips 36 degrees on, 10 points in all. The pass with i = 0 adds
  // none.
  for (int i = 0; i <= n; ++i) {
    for (int j = i == 0 ? 1 : 0; j <= 1; ++j) {
      const float theta = static_cast<float>((j * 0.5 + i) * 2 * M_PI / n);
      const float r = j == 1 ? ro : ri;
      const TFloatPoint p{w / 2 + r * std::sin(theta), h / 2 + r * std::cos(theta)};
      if (i > 0) c.push_back(p);
      // Here the angle is a full turn, so this is the inner point straight below the centre, where
      // UpdateHandles puts the handle.
      if (i == n && j == 0) FHandlePoint = p;
    }
  }
}

void TdtpStarShape::SetStarOuter(float v) {
  if (v == FStarOuter) return;
  AddRowUndo(&FStarOuter);
  FStarOuter = v;
  Redraw();
}

void TdtpStarShape::SetStarInner(float v) {
  if (v == FStarInner) return;
  AddRowUndo(&FStarInner);
  FStarInner = v;
  Redraw();
}

void TdtpStarShape::SetStarRamiona(float v) {
  if (v == FStarRamiona) return;
  AddRowUndo(&FStarRamiona);
  // Stored unrounded; only the drawing works with whole arms.
  FStarRamiona = v;
  Redraw();
}

void TdtpStarShape::UpdateHandles() {
  TdtpPolygonShape::UpdateHandles();
  FInnerHandle = AddFigureHandle(*FHandlePainter, hkBottom, FHandlePoint);
}

void TdtpStarShape::PaintHandles(TCanvas& canvas) {
  TdtpPolygonShape::PaintHandles(canvas);
  PaintFigureHandle(*this, canvas, FInnerHandle);
}

void TdtpStarShape::ApplyTracking() {
  TFloatPoint p;
  if (!TrackedFigureHandle(*this, FInnerHandle, p)) {
    TdtpPolygonShape::ApplyTracking();
    return;
  }
  const float half = FDocHeight / 2;
  // Only the vertical drag counts, as a percentage of the half height. On a 40 x 40 mm star, a
  // drag to Y = 28 gives 40, so StarInner becomes 60 and BuildPoints draws an inner radius of 8,
  // right under the pointer.
  const float v = (p.Y - half) * 100 / half;
  TUndoGroup undo(*this);
  // Drags above the centre, too close to it or beyond the lower edge change nothing. A zero height
  // makes v infinite or NaN, which fails the test too.
  if (v > 1 && v < 100) SetStarInner(100 - v);
  undo.Close();
}

const TShapeTable& TdtpStarShape::Properties() const { return ClassProperties(); }

const TShapeTable& TdtpStarShape::ClassProperties() {
  using R = TShapeRows;
  using P = TdtpStarShape;
  static const TShapeRow rows[] = {
      SetBy<&P::SetStarOuter>(R::Field<&P::FStarOuter>("StarOuter", pkFloat, 0, pfUndo)),
      SetBy<&P::SetStarInner>(R::Field<&P::FStarInner>("StarInner", pkFloat, 0, pfUndo)),
      SetBy<&P::SetStarRamiona>(R::Field<&P::FStarRamiona>("StarRamiona", pkFloat, 0, pfUndo)),
  };
  static const TShapeTable table{"TdtpStarShape", &TdtpPolygonShape::ClassProperties(), rows};
  return table;
}

void TdtpStarShape::ReadShapeXml(TXmlNode node) {
  TdtpPolygonShape::ReadShapeXml(node);
  ReadOwnRows(ClassProperties(), *this, node);
  // Repeated for the star's own rows, which the inherited reader had not yet seen.
  UpdateCurbs();
}

void TdtpStarShape::WriteShapeXml(TXmlNode node) {
  TdtpPolygonShape::WriteShapeXml(node);
  if (!node) return;
  WriteOwnRows(ClassProperties(), *this, node);
}

}  // namespace orv

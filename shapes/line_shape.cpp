/*
 * Draws a straight line, with or without a head at either end, as one closed, filled contour. The
 * end points are kept as fractions of the shape's rectangle, so they follow when it moves or
 * grows; dragging an end or turning the line changes the fractions first and then refits the
 * rectangle round them. BuildPoints makes the contour from the points, one BuildLineEnd call for
 * each end. The two arrows call back into the line that owns them when their style or size
 * changes.
 */
#include "shapes/line_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/handles.h"
#include "engine/shape_properties.h"
#include "engine/raster/contours.h"
#include "engine/undo.h"
#include "platform/rtl/strings.h"
#include "platform/ui/cursors.h"
#include "platform/xml/xml.h"

namespace orv {

namespace {

// Indexed by the arrow's style and written to XML as they stand, so a renamed entry would no
// longer match stored files and ReadXml would leave the style as it was.
const char* const kStyleNames[] = {"NoArrow", "Arrow", "OpenArrow", "StealthArrow", "Diamond", "Oval", "Rectangle"};
constexpr uint8_t kStyleCount = 7;

// Float vector arithmetic, all in Single as the contour is.
TFloatPoint operator+(TFloatPoint a, TFloatPoint b) { return {a.X + b.X, a.Y + b.Y}; }
TFloatPoint operator-(TFloatPoint a, TFloatPoint b) { return {a.X - b.X, a.Y - b.Y}; }
TFloatPoint operator*(TFloatPoint a, float k) { return {a.X * k, a.Y * k}; }
float Dot(TFloatPoint a, TFloatPoint b) { return a.X * b.X + a.Y * b.Y; }

}  // namespace

// ---- TdtpArrow ----------------------------------------------------------------------------

const char* TdtpArrow::StyleName(uint8_t style) { return style < kStyleCount ? kStyleNames[style] : ""; }

// Runs before the field is written, so that the area the old head covers is marked for repainting
// too.
void TdtpArrow::Changing() {
  if (FOwner) FOwner->Invalidate();
}

void TdtpArrow::Changed() {
  if (!FOwner) return;
  FOwner->UpdateShapeTree();
  FOwner->Changed();
}

void TdtpArrow::SetStyle(uint8_t v) {
  if (v == FStyle) return;
  Changing();
  FStyle = v;
  Changed();
}

void TdtpArrow::SetWidth(float v) {
  if (v == FWidth) return;
  Changing();
  FWidth = v;
  Changed();
}

void TdtpArrow::SetLength(float v) {
  if (v == FLength) return;
  Changing();
  FLength = v;
  Changed();
}

void TdtpArrow::ReadXml(TXmlNode node) {
  const std::string name = node.ReadString("Style", "");
  for (uint8_t i = 0; i < kStyleCount; ++i)
    if (name == kStyleNames[i]) SetStyle(i);
  SetWidth(static_cast<float>(node.ReadFloat("Width", 0)));
  SetLength(static_cast<float>(node.ReadFloat("Length", 0)));
}

void TdtpArrow::WriteXml(TXmlNode node) const {
  node.WriteString("Style", StyleName(FStyle));
  node.WriteFloat("Width", FWidth);
  node.WriteFloat("Length", FLength);
}

// ---- TdtpLineShape ----------------------------------------------------------------------

TdtpLineShape::TdtpLineShape() : FPoints{{0, 0}, {1, 1}} {
  FArrows[0] = std::make_unique<TdtpArrow>(this);
  FArrows[1] = std::make_unique<TdtpArrow>(this);
  SetFillColor(TColorFromBits(0));
  SetIsClosed(true);
  SetStorePoints(false);
  SetUseOutline(false);
  SetUseFill(true);
  InsertCursor = crDtpCrossLine;
  SetUseStipple(true);
}

TdtpLineShape::~TdtpLineShape() = default;

TdtpArrow* TdtpLineShape::GetArrows(int index) const {
  return index == 0 || index == 1 ? FArrows[index].get() : nullptr;
}

TFloatPoint TdtpLineShape::GetPoints(int index) const {
  if (index < 0 || index >= PointCount()) return {0, 0};
  const TFloatPoint& f = FPoints[static_cast<size_t>(index)];
  return {f.X * FDocWidth + FDocLeft, f.Y * FDocHeight + FDocTop};
}

// Call it after FPoints has its new values and before the rectangle changes: it records nothing
// when the two sets are equal, and the old fractions give the old places only together with the
// old rectangle.
void TdtpLineShape::RecordPoints(const std::vector<TFloatPoint>& old) {
  if (old != FPoints) AddPropertyUndo(ckPropertyValue, "Points", ContoursToText({old}));
}

void TdtpLineShape::SetPoints(int index, TFloatPoint value) {
  if ((index != 0 && index != 1) || index >= PointCount()) return;
  // The points and the rectangle change together; undone in one step, the rectangle
  // first and then the points, a line dragged across its other end comes back whole.
  TUndoGroup undo(*this);
  const std::vector<TFloatPoint> old = FPoints;
  // The value may lie outside the rectangle: with left 10 and width 20, X = 40 gives 1.5. With the
  // other end at 10, UpdateBoundsFromPoints then widens the rectangle to 30 and brings the
  // fractions back to 0 and 1.
  FPoints[static_cast<size_t>(index)] = {FDocWidth > 0 ? (value.X - FDocLeft) / FDocWidth : 0,
                                         FDocHeight > 0 ? (value.Y - FDocTop) / FDocHeight : 0};
  RecordPoints(old);
  UpdateBoundsFromPoints();
  UpdateShapeTree();
  Changed();
  undo.Close();
}

void TdtpLineShape::SetLineWidth(float w) {
  if (w == FLineWidth) return;
  FLineWidth = w;
  // At width 0 the contour's long edges coincide and enclose nothing, and stippling goes on;
  // another width turns it off, even if it was set separately.
  SetUseStipple(w == 0);
  UpdateShapeTree();
  Changed();
}

// Refits the rectangle to the points without moving them on the page. Their page positions are
// taken first, since GetPoints depends on the rectangle about to change. With recorded false the
// fields are written directly, as ReadShapeXml needs.
void TdtpLineShape::UpdateBoundsFromPoints(bool recorded) {
  if (FPoints.empty()) return;
  std::vector<TFloatPoint> parent(FPoints.size());
  for (size_t i = 0; i < FPoints.size(); ++i) parent[i] = GetPoints(static_cast<int>(i));
  float left = parent[0].X, right = left, top = parent[0].Y, bottom = top;
  for (const TFloatPoint& p : parent) {
    left = std::min(left, p.X);
    right = std::max(right, p.X);
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
  }
  // A level or upright line has no extent on one axis, and 1 stands in as the divisor. Points (5,
  // 5) and (15, 5) get height 1 and Y fractions of 0, which still give 5.
  if (right - left == 0) right = left + 1;
  if (bottom - top == 0) bottom = top + 1;
  const float w = right - left, h = bottom - top;
  for (size_t i = 0; i < FPoints.size(); ++i)
    FPoints[i] = {w > 0 ? (parent[i].X - left) / w : 0, h > 0 ? (parent[i].Y - top) / h : 0};
  if (recorded) {
    SetDocBounds(left, top, w, h);
  } else {
    FDocLeft = left;
    FDocTop = top;
    FDocWidth = w;
    FDocHeight = h;
    InvalidateCache();
  }
}

void TdtpLineShape::BuildPoints() {
  const TFloatPoint p0 = GetPoints(0), p1 = GetPoints(1);
  if (p0.X == p1.X && p0.Y == p1.Y) return;  // no direction: the last contour stays
  ClearPoints();
  BuildLineEnd(*FArrows[0], p0, p1);
  // Swapping the ends also reverses the side vector, so these points continue round the same
  // contour. A plain line from (0, 0) to (10, 0) of width 2 gives (0, 1), (0, -1), (10, -1), (10,
  // 1).
  BuildLineEnd(*FArrows[1], p1, p0);
  OffsetPoints(-FDocLeft, -FDocTop);
}

void TdtpLineShape::BuildLineEnd(const TdtpArrow& arrow, TFloatPoint p, TFloatPoint q) {
  if (!arrow.Owner()) return;
  const float lw = arrow.Owner()->LineWidth();
  const float d = std::sqrt(Dot(p - q, p - q));
  if (d == 0) return;
  const TFloatPoint u = (p - q) * (1 / d);  // towards the tip
  const TFloatPoint n{-u.Y, u.X};
  const TFloatPoint hw = n * (lw / 2);
  // An end is decorated only when it is wider than the line.
  const uint8_t style = arrow.Width() <= lw ? uint8_t(asNoArrow) : arrow.Style();
  float h = 0;
  TFloatPoint b = p;
  if (style != asNoArrow) {
    // A longer head is cut: on a line of 10, a length of 9 becomes 7, and the line's edges end at
    // b, 7 back from the tip.
    h = std::min(0.7f * d, arrow.Length());  // at most 70 per cent of the line
    b = p - u * h;
  }
  const TFloatPoint lp = b - hw, rp = b + hw;
  const TFloatPoint aw = n * (arrow.Width() / 2);
  if (FContours.empty()) FContours.emplace_back();
  TArrayOfFloatPoint& c = FContours.back();
  const float scale = GetPaintScale();

  switch (style) {
    case asArrow:
      c.insert(c.end(), {lp, b - aw, p, b + aw, rp});
      break;
    case asOpenArrow:
    case asStealthArrow: {
      // m: how far the barbs reach back along the line's edges.
      const float t = 2 * h / arrow.Width();
      // t is the slope of the head's outer edge, and the amount taken off h makes the open arrow's
      // barbs as thick as the line. With h 3, head width 8 and line width 1, t is 0.75 and m is 3
      // - (1.25 + 0.375) = 1.375. A head too short for this gets 0 and no notch.
      const float m = std::max(0.0f, h - (std::sqrt(t * t + 1) + t / 2) * lw);
      c.push_back(lp);
      if (style == asOpenArrow) {
        if (m > 0) c.insert(c.end(), {lp + u * m, lp - n * (m / t)});
        c.insert(c.end(), {b - aw, p, b + aw});
        if (m > 0) c.insert(c.end(), {rp + n * (m / t), rp + u * m});
      } else {
        TArrayOfFloatPoint arc;
        float k = 0;
        if (m > 0) {
          // At the arc's end (0, 1) the curved inner edge lies k + m / t, or half the head's width
          // less 0.75 lw, out from the line's edge: a quarter of the line width inside the head's
          // corner.
          k = arrow.Width() / 2 - 0.75f * lw - m / t;
          arc = GetQuarterArc(scale * m);
        }
        const size_t segments = arc.empty() ? 0 : arc.size() - 1;
        auto side = [&](size_t i) { return n * (k * arc[i].Y + (1 - arc[i].X) * m / t); };
        if (m > 0)
          for (size_t i = 0; i <= segments; ++i) c.push_back(lp + u * (m * arc[i].X) - side(i));
        c.insert(c.end(), {b - aw, p, b + aw});
        if (m > 0)
          for (size_t i = segments + 1; i-- > 0;) c.push_back(rp + u * (m * arc[i].X) + side(i));
      }
      c.push_back(rp);
      break;
    }
    case asDiamond:
      c.insert(c.end(), {lp, b + u * (h / 2) - aw, p, b + u * (h / 2) + aw, rp});
      break;
    case asOval: {
      // The ellipse centred at b + u a, half axes a along and bw across the line, from
      // the base through the tip and back; its points between the line's edges are left out.
      const float a = h / 2, bw = arrow.Width() / 2;
      const TArrayOfFloatPoint arc = GetQuarterArc(scale * std::max(a, bw));
      const size_t segments = arc.size() - 1;
      auto at = [&](size_t i, float along, float across) {
        return b + u * (a * (1 + along * arc[i].X)) + n * (across * bw * arc[i].Y);
      };
      c.push_back(lp);
      // The four quarters share their end points, so the loop bounds take the tip and each widest
      // point once and leave out the ellipse's point at the base, where lp and rp stand.
      for (size_t i = 1; i < segments; ++i) {
        const TFloatPoint pt = at(i, -1, -1);
        if (Dot(pt - lp, n) < 0) c.push_back(pt);
      }
      for (size_t i = segments; i >= 1; --i) c.push_back(at(i, 1, -1));
      for (size_t i = 0; i < segments; ++i) c.push_back(at(i, 1, 1));
      for (size_t i = segments; i >= 1; --i) {
        const TFloatPoint pt = at(i, -1, 1);
        if (Dot(pt - rp, n) > 0) c.push_back(pt);
      }
      c.push_back(rp);
      break;
    }
    case asRectangle:
      c.insert(c.end(), {lp, b - aw, p - aw, p + aw, b + aw, rp});
      break;
    default:  // a plain butt end
      c.insert(c.end(), {lp, rp});
      break;
  }
}

void TdtpLineShape::UpdateHandles() {
  EnsurePainter();
  TdtpHandlePainter& painter = *FHandlePainter;
  const int count = PointCount();
  painter.SetHandleCount(count);
  for (int i = 0; i < count; ++i) {
    TdtpHandle& h = *painter.GetHandles(i);
    const TFloatPoint p = GetPoints(i);
    float x = p.X - FDocLeft, y = p.Y - FDocTop;
    if (FFlipped) x = FDocWidth - x;
    if (FMirrored) y = FDocHeight - y;
    h.Kind = hkPoint;
    h.Position = h.TrackedPosition = {x, y};
  }
  // Two points are joined by one line; with no points the count is 0 rather than -1.
  painter.SetDragLineCount(std::max(0, count - 1));
  for (int i = 0; i + 1 < count; ++i) {
    TdtpDragLine& line = *painter.GetDragLines(i);
    line.FirstHandle = i;
    line.SecondHandle = i + 1;
    line.Visible = true;
    line.Kind = hkBody;
  }
}

void TdtpLineShape::ApplyTracking() {
  const TdtpHandle* h = FHandlePainter ? FHandlePainter->GetHandles(TrackHandleIndex) : nullptr;
  if (TrackHandleIndex < 0 || !h) {
    TdtpPolygonShape::ApplyTracking();
    return;
  }
  SetPoints(TrackHandleIndex, {h->TrackedPosition.X + FDocLeft, h->TrackedPosition.Y + FDocTop});
}

void TdtpLineShape::DrawInsertFrame(TCanvas& canvas, const TRect& rect, TColor color) {
  canvas.Pen().SetColor(color);
  canvas.Pen().SetStyle(psDot);
  canvas.Pen().SetMode(pmXor);
  canvas.Brush().SetStyle(bsClear);
  canvas.MoveTo(rect.Left, rect.Top);
  canvas.LineTo(rect.Right, rect.Bottom);
}

// The angle is not stored: the points themselves are turned about the rectangle's top-left corner,
// so successive calls add up. At 90, an end 20 to the right of that corner goes to 20 above it,
// before the rectangle is refitted.
void TdtpLineShape::SetDocAngle(float v) {
  if (v == 0) return;
  TUndoGroup undo(*this);
  const std::vector<TFloatPoint> old = FPoints;
  const double a = v * M_PI / 180;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  for (TFloatPoint& f : FPoints) {
    // Turned as lengths, since width and height can differ and turning bare fractions would then
    // distort the line.
    const float x = f.X * FDocWidth, y = f.Y * FDocHeight;
    const float tx = c * x + s * y, ty = -s * x + c * y;
    f = {FDocWidth != 0 ? tx / FDocWidth : 0, FDocHeight != 0 ? ty / FDocHeight : 0};
  }
  RecordPoints(old);
  UpdateBoundsFromPoints();
  UpdateShapeTree();
  Changed();
  undo.Close();
}

void TdtpLineShape::SetRectConstrained(const TFloatRect& r) {
  TUndoGroup undo(*this);
  if (PointCount() >= 2) {
    const std::vector<TFloatPoint> old = FPoints;
    // A rectangle dragged leftwards has Right below Left: from 50 to 20, the first point goes to
    // fraction 1 and the second to 0, which keeps the line's start on the side where the drag
    // began.
    if (r.Right < r.Left) {
      FPoints[0].X = 1;
      FPoints[1].X = 0;
    }
    if (r.Bottom < r.Top) {
      FPoints[0].Y = 1;
      FPoints[1].Y = 0;
    }
    RecordPoints(old);
  }
  TdtpPolygonShape::SetRectConstrained(r);
  undo.Close();
}

void TdtpLineShape::SetValueByName(const std::string& propName, const std::string& valueText) {
  TdtpPolygonShape::SetValueByName(propName, valueText);
  if (!SameText(propName, "Points")) return;
  const TArrayOfArrayOfFloatPoint parsed = TextToContours(valueText);
  // Takes only a single contour of fractions, the form RecordPoints writes. The rectangle is not
  // refitted here, because the fractions count from whatever rectangle is set beside them.
  if (parsed.size() != 1 || parsed[0] == FPoints) return;
  const std::vector<TFloatPoint> old = FPoints;
  Invalidate();
  FPoints = parsed[0];
  RecordPoints(old);
  UpdateShapeTree();
  Changed();
}

const TShapeTable& TdtpLineShape::Properties() const { return ClassProperties(); }

// The arrows and the points keep their own nested forms; the width is a row.
const TShapeTable& TdtpLineShape::ClassProperties() {
  using P = TdtpLineShape;
  static const TShapeRow rows[] = {
      SetBy<&P::SetLineWidth>(TShapeRows::Field<&P::FLineWidth>("LineWidth", pkMm, 0, pfNoSet)),
  };
  static const TShapeTable table{"TdtpLineShape", &TdtpPolygonShape::ClassProperties(), rows};
  return table;
}

void TdtpLineShape::ReadShapeXml(TXmlNode node) {
  TdtpPolygonShape::ReadShapeXml(node);
  if (TXmlNode a = node.NodeByName("Arrow0")) FArrows[0]->ReadXml(a);
  if (TXmlNode a = node.NodeByName("Arrow1")) FArrows[1]->ReadXml(a);
  // The constructor's two points go, so a node without points leaves the line with none; GetPoints
  // then gives (0, 0) for both ends and BuildPoints adds no contour.
  FPoints.clear();
  if (TXmlNode points = node.NodeByName("Points")) {
    // Each point is placed as SetPoints would place it, one after the other, with
    // nothing recorded: a point past the second stays at the rectangle's top-left.
    for (TXmlNode point : points.NodesByName("Point")) {
      FPoints.push_back({0, 0});
      const int index = PointCount() - 1;
      if (index > 1) continue;
      const float x = static_cast<float>(point.ReadFloat("X", 0)), y = static_cast<float>(point.ReadFloat("Y", 0));
      FPoints.back() = {FDocWidth > 0 ? (x - FDocLeft) / FDocWidth : 0, FDocHeight > 0 ? (y - FDocTop) / FDocHeight : 0};
      // Refitted at once, as the next point is placed by the new rectangle. From (10, 10) alone it
      // becomes 1 by 1; a second point (30, 20) then has fractions 20 and 10, and the rectangle
      // becomes 20 by 10.
      UpdateBoundsFromPoints(false);
    }
  }
  ReadOwnRows(ClassProperties(), *this, node);
  // A stored "UseStipple" stands: a new line has it on at width 1, and taking it from
  // the width alone would turn it off on every line read back. Without it the width says.
  if (!node.NodeByName("UseStipple")) SetUseStipple(FLineWidth == 0);
  UpdateCurbs();
}

void TdtpLineShape::WriteShapeXml(TXmlNode node) {
  if (!node) return;
  FArrows[0]->WriteXml(node.NodeNew("Arrow0"));
  FArrows[1]->WriteXml(node.NodeNew("Arrow1"));
  TXmlNode points = node.NodeNew("Points");
  for (int i = 0; i < PointCount(); ++i) {
    TXmlNode point = points.NodeNew("Point");
    // Written as page positions, not fractions, which is what ReadShapeXml expects.
    const TFloatPoint p = GetPoints(i);
    point.WriteFloat("X", p.X);
    point.WriteFloat("Y", p.Y);
  }
  WriteOwnRows(ClassProperties(), *this, node);
  TdtpPolygonShape::WriteShapeXml(node);
}

}  // namespace orv

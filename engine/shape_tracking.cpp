/*
 * Carries a drag on a shape's handles from the hit test to the new bounds. GetHandleAt turns a
 * screen point into a handle kind and notes the handle in TrackHandleIndex. TrackHandle takes the
 * kind and the drag offset and works out the Track fields and a matrix, leaving the shape's
 * position and angle alone, so the offset counts from where the shape still stands. ApplyTracking
 * then gives those fields to the shape, and so needs a TrackHandle before it. The handles
 * themselves belong to a painter made on demand.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/handles.h"
#include "engine/shape.h"

namespace orv {

namespace {

// The right and bottom edges are outside, so two adjoining rectangles never both hold a point.
bool Contains(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

double SegmentDistance(TPoint p, TPoint a, TPoint b) {
  const double vx = b.X - a.X, vy = b.Y - a.Y;
  const double wx = p.X - a.X, wy = p.Y - a.Y;
  const double len2 = vx * vx + vy * vy;
  double t = len2 > 0 ? (wx * vx + wy * vy) / len2 : 0;
  // Past an end the distance is taken to that end: for a (0,0), b (10,0) and p (13,4), t falls
  // from 1.3 to 1 and the result is 5. A segment of no length has t = 0, the distance to a.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(wx - t * vx, wy - t * vy);
}

// Kinds that change the size; they need AllowResize.
bool IsResizeKind(uint8_t kind) { return (kind >= hkTopLeft && kind <= hkTop) || kind == hkPoint; }

constexpr double DragLineReach = 3;  // pixels

}  // namespace

void TdtpShape::EnsurePainter() {
  if (!FHandlePainter && FDocument) FHandlePainter = FDocument->CreateHandlePainter(this);
  // Stands in when there is no document or the document gives no painter.
  if (!FHandlePainter) FHandlePainter = std::make_unique<TdtpHandlePainter>();
  FHandlePainter->SetShape(this);
}

void TdtpShape::UpdateHandles() {
  EnsurePainter();
  FHandlePainter->BuildResizeHandles();
}

void TdtpShape::PaintHandles(TCanvas& canvas) {
  if (!FDocument) return;
  UpdateHandles();
  FHandlePainter->Paint(canvas);
}

TRect TdtpShape::GetHandlesRect() {
  UpdateHandles();
  TRect r = GetScreenRect();
  if (FAllowSelect) {
    for (int i = 0; i < FHandlePainter->HandleCount(); ++i) r = UnionOf(r, FHandlePainter->GetHandleRect(i));
  }
  return r;
}

uint8_t TdtpShape::GetHandleAt(TPoint p) {
  if (!FSelected) return hkNone;
  // GetHandlesRect also rebuilds the handles, so the loops below read current positions.
  if (!Contains(GetHandlesRect(), p)) return hkNone;
  TrackHandleIndex = -1;
  const TdtpHandlePainter& painter = *FHandlePainter;
  uint8_t kind = hkNone;
  for (int i = 0; i < painter.HandleCount() && kind == hkNone; ++i) {
    if (!Contains(painter.GetHandleRect(i), p)) continue;
    const uint8_t k = painter.GetHandles(i)->Kind;
    // A locked resize handle is passed over rather than ending the search, so another handle under
    // the same point can still be hit.
    if (IsResizeKind(k) && !AllowResize) continue;
    kind = k;
    if (kind != hkNone) TrackHandleIndex = i;
  }
  // Lines are tried only when no handle was hit, and they leave TrackHandleIndex at -1.
  for (int i = 0; i < painter.DragLineCount() && kind == hkNone; ++i) {
    const TdtpDragLine& line = *painter.GetDragLines(i);
    const TdtpHandle* a = painter.GetHandles(line.FirstHandle);
    const TdtpHandle* b = painter.GetHandles(line.SecondHandle);
    if (!a || !b) continue;
    if (SegmentDistance(p, RoundPoint(LocalToScreen(a->Position)), RoundPoint(LocalToScreen(b->Position))) >=
        DragLineReach)
      continue;
    if (IsResizeKind(line.Kind) && !AllowResize) continue;
    kind = line.Kind;
  }
  if (kind == hkRotate && !AllowRotate) {
    kind = hkNone;
    TrackHandleIndex = -1;
  }
  return kind;
}

void TdtpShape::TrackHandle(TFloatPoint delta, bool altDown, uint8_t kind, TdtpTransform& matrix) {
  EnsurePainter();
  if (FHandlePainter->HandleCount() == 0) UpdateHandles();
  TdtpHandlePainter& painter = *FHandlePainter;

  double ox = 0, oy = 0, sx = 1, sy = 1, a = 0;
  // A drag on an empty side would divide by zero; lines may be flat, they keep it.
  if (!IsLineShape()) {
    if (FDocWidth == 0) FDocWidth = 1;
    if (FDocHeight == 0) FDocHeight = 1;
  }
  for (int i = 0; i < painter.HandleCount(); ++i) {
    TdtpHandle& h = *painter.GetHandles(i);
    h.TrackedPosition = h.Position;
  }
  // In the shape's own axes, so a turned shape is resized along its own sides.
  const TFloatPoint d = DocToLocalDelta(delta);
  const double dx = d.X, dy = d.Y;
  const double w = FDocWidth, h = FDocHeight;

  if (kind == hkBody) {
    ox = dx;
    oy = dy;
  } else if (kind >= hkTopLeft && kind <= hkTop) {
    // A flat line has no extent to scale on that axis: it keeps it.
    if (w != 0) {
      // Moving a left edge to the right shrinks the shape: w = 100 and dx = 20 give sx = 0.8, and
      // the ox of 20 set further down keeps the right edge still.
      if (kind == hkTopLeft || kind == hkLeft || kind == hkBottomLeft) sx = (w - dx) / w;
      if (kind == hkBottomRight || kind == hkRight || kind == hkTopRight) sx = (w + dx) / w;
    }
    if (h != 0) {
      if (kind == hkTopLeft || kind == hkTopRight || kind == hkTop) sy = (h - dy) / h;
      if (kind == hkBottomLeft || kind == hkBottom || kind == hkBottomRight) sy = (h + dy) / h;
    }
    float nw, nh;
    {
      // A photo's corners always keep its proportions, for this resize only.
      TRestore aspect(FPreserveAspect);
      if (GetName() == "Photo" &&
          (TrackHandleIndex == 0 || TrackHandleIndex == 2 || TrackHandleIndex == 4 || TrackHandleIndex == 6))
        FPreserveAspect = true;
      if (FPreserveAspect) {
        // The sides and the top corners follow the width, the other handles the height.
        if (kind == hkTopLeft || kind == hkLeft || kind == hkRight || kind == hkTopRight) sy = sx;
        else sx = sy;
      }
      // A drag past the opposite edge makes the factor negative; the side is held at 1 here
      // instead of turning over.
      nw = sx * w > 1 ? static_cast<float>(sx * w) : 1.0f;
      nh = sy * h > 1 ? static_cast<float>(sy * h) : 1.0f;
      ConstrainSize(nw, nh);
    }
    // The factors are taken again from the constrained size, so that the matrix and the Track
    // fields agree. An empty side stays empty and gets no offset.
    if (w != 0) sx = nw / w; else nw = 0;
    if (h != 0) sy = nh / h; else nh = 0;
    if (kind == hkTopLeft || kind == hkLeft || kind == hkBottomLeft) ox = w - nw;
    if (kind == hkTopLeft || kind == hkTopRight || kind == hkTop) oy = h - nh;
    // When a side handle also changes the other axis, that axis grows or shrinks evenly about its
    // middle: h = 50 and nh = 40 give oy = 5.
    if (kind == hkLeft || kind == hkRight) oy = (h - nh) / 2;
    if (kind == hkBottom || kind == hkTop) ox = (w - nw) / 2;
  } else if (kind == hkRotate) {
    // The grabbed handle, else the painter's rotation handle.
    const TdtpHandle* grabbed = painter.GetHandles(TrackHandleIndex);
    for (int i = 0; !grabbed && i < painter.HandleCount(); ++i)
      if (painter.GetHandles(i)->Kind == hkRotate) grabbed = painter.GetHandles(i);
    if (grabbed) {
      const double hx = grabbed->Position.X, hy = grabbed->Position.Y;
      // Old direction from the centre minus the new one. With y running down, a handle dragged
      // from straight above the centre to its right gives -90, so a clockwise turn is negative.
      a = (std::atan2(hy - h / 2, hx - w / 2) - std::atan2(hy + dy - h / 2, hx + dx - w / 2)) * 180 /
          std::numbers::pi;
      const float stepAngle = FDocument ? FDocument->StepAngle() : 0;
      // Alt reverses the snapping: it switches off a document's step, and without one it switches
      // on steps of 5 degrees.
      if ((stepAngle > 0) != altDown) {
        const double step = stepAngle > 0 ? stepAngle : 5;
        // The resulting angle is rounded, not the turn: at 3 degrees with a turn of 10 and a step
        // of 5, 13 becomes 15 and a becomes 12.
        a = std::nearbyint((FDocAngle + a) / step) * step - FDocAngle;
      }
    }
  } else if (kind == hkPoint) {
    if (TdtpHandle* grabbed = painter.GetHandles(TrackHandleIndex))
      grabbed->TrackedPosition = {static_cast<float>(grabbed->Position.X + dx),
                                  static_cast<float>(grabbed->Position.Y + dy)};
  }

  // The offset is turned from the shape's axes into its parent's: with FCos 0 and FSin 1, an ox of
  // 10 lowers the top by 10 and leaves the left as it is.
  TrackLeft = static_cast<float>(FDocLeft + FCos * ox + FSin * oy);
  TrackTop = static_cast<float>(FDocTop - FSin * ox + FCos * oy);
  TrackWidth = static_cast<float>(sx * w);
  TrackHeight = static_cast<float>(sy * h);
  TrackAngle = static_cast<float>(FDocAngle + a);

  // The order matters: the centre of the turn is given in the scaled size, and the offset applies
  // to the turned result.
  matrix.Clear();
  matrix.Scale(sx, sy);
  if (a != 0) matrix.Rotate(-a, TrackWidth / 2.0, TrackHeight / 2.0);
  matrix.Translate(ox, oy);
  if (kind >= hkBody && kind <= hkRotate) {
    for (int i = 0; i < painter.HandleCount(); ++i) {
      TdtpHandle& handle = *painter.GetHandles(i);
      matrix.Transform(handle.Position, handle.TrackedPosition);
    }
  }
}

void TdtpShape::PaintTracking(TCanvas& canvas) {
  EnsurePainter();
  FHandlePainter->ValidateShape(canvas);
}

void TdtpShape::ApplyTracking() {
  SetBoundsConstrained(TrackLeft, TrackTop, TrackWidth, TrackHeight);
  RotateAroundCenter(TrackAngle);
}

TFloatPoint TdtpShape::SnapPoint(TFloatPoint p) const {
  if (!FParent) return p;
  // Climbs from parent to parent, each step in that parent's coordinates, and converts the answer
  // back on the way down.
  return ParentToLocal(FParent->SnapPoint(LocalToParent(p)));
}

void TdtpShape::DrawInsertFrame(TCanvas& canvas, const TRect& rect, TColor color) {
  canvas.Pen().SetColor(color);
  canvas.Pen().SetStyle(psDot);
  // With XOR, drawing the same frame a second time restores the pixels; the clear brush leaves the
  // inside untouched.
  canvas.Pen().SetMode(pmXor);
  canvas.Brush().SetStyle(bsClear);
  canvas.Rectangle(rect);
}

void TdtpShape::BeginEdit() {
  DblClick();
  if (FDocument) FDocument->DoEditClose(false);
}

bool TdtpShape::IsEditing() const { return FDocument && FDocument->EditedShape() == this; }

}  // namespace orv

// The rectangle and rotation of a shape, how the children of a grouped shape follow
// it, and the size limits and locked aspect ratio that interactive edits respect.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/shape.h"
#include "engine/shape_registry.h"
#include "engine/undo.h"

namespace orv {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// [0, 360): A - floor(A / 360) x 360, with the one float case that lands on 360 folded.
float NormalizeAngle(float a) {
  // floor, not truncation, brings negatives up: -90 gives -90 + 360 = 270. A tiny negative such as
  // -1e-10 rounds to 360 as a float and is folded to 0 below.
  float r = static_cast<float>(a - std::floor(a / 360.0) * 360.0);
  if (r >= 360.0f || r < 0.0f) r = 0.0f;
  return r;
}

// One axis of a child of a grouped shape.
void AnchorAxis(bool posProp, bool sizeProp, bool nearLock, bool farLock, float oldGroupSize,
                float newGroupSize, float childPos, float childSize, float& newPos, float& newSize) {
  // A group of size 0 gives no ratio to scale by, so the child either fills from the near edge or
  // keeps its values.
  if (oldGroupSize == 0) {
    newPos = posProp || nearLock ? 0 : childPos;
    newSize = sizeProp || farLock ? newGroupSize : childSize;
    return;
  }
  const float r = newGroupSize / oldGroupSize;
  const float farGap = oldGroupSize - childPos - childSize;
  newPos = childPos;
  newSize = childSize;
  if (posProp) {
    if (sizeProp) newSize = childSize * r;
    // The child's centre is what scales. Group 100 to 200, child at 10 with size 20: the centre
    // goes from 20 to 40, so the child lands at 30, or at 20 when its size doubles to 40.
    newPos = (childPos + childSize / 2) * r - newSize / 2;
  } else if (nearLock && farLock) {
    newPos = childPos;
    // Both gaps hold and the size takes up the difference: in a group going from 100 to 200, a
    // child at 10 with size 20 has a far gap of 70 and becomes 120 wide.
    newSize = newGroupSize - farGap - newPos;
  } else if (nearLock) {
    newPos = childPos;
    if (sizeProp) newSize = childSize * r;
  } else if (farLock) {
    if (sizeProp) newSize = childSize * r;
    // Needs the new size first, since the position is counted back from the far edge: 200 - 70 -
    // 20 = 110 for the same child at a fixed size.
    newPos = newGroupSize - farGap - newSize;
  }
}

}  // namespace

// The single-value setters go through SetDocBounds, so that children, undo and repainting are
// handled in one place, SetGeometry.
void TdtpShape::SetDocLeft(float v) { if (v != FDocLeft) SetDocBounds(v, FDocTop, FDocWidth, FDocHeight); }
void TdtpShape::SetDocTop(float v) { if (v != FDocTop) SetDocBounds(FDocLeft, v, FDocWidth, FDocHeight); }
void TdtpShape::SetDocWidth(float v) { if (v != FDocWidth) SetDocBounds(FDocLeft, FDocTop, v, FDocHeight); }
void TdtpShape::SetDocHeight(float v) { if (v != FDocHeight) SetDocBounds(FDocLeft, FDocTop, FDocWidth, v); }

void TdtpShape::SetDocBounds(float left, float top, float width, float height) {
  SetGeometry(left, top, width, height, FDocAngle);
}

void TdtpShape::SetDocAngle(float v) {
  // Compared after folding into [0, 360), so -90 on a shape at 270 records nothing.
  const float angle = NormalizeAngle(v);
  if (angle == FDocAngle) return;
  // Recorded before the field changes, because undo needs the old angle.
  AddFloatUndo(ckPropertyValue, "DocAngle", FDocAngle);
  Invalidate();
  FDocAngle = angle;
  FCos = static_cast<float>(std::cos(angle * kDegToRad));
  FSin = static_cast<float>(std::sin(angle * kDegToRad));
  // The parent's cache holds this shape as it was drawn at the old angle.
  if (FParent) FParent->InvalidateCache();
  Invalidate();
  Changed();
}

// The angle turns a shape about its top left corner, so the corner is moved to hold the centre
// still. A 100 x 50 shape at (0, 0) turned from 0 to 90 has its centre at (50, 25) and ends with
// its corner at (25, 75).
void TdtpShape::RotateAroundCenter(float angle) {
  if (angle == FDocAngle) return;
  const double w = FDocWidth / 2.0, h = FDocHeight / 2.0;
  const double c0 = FCos, s0 = FSin;
  const double c1 = std::cos(angle * kDegToRad), s1 = std::sin(angle * kDegToRad);
  const float left = static_cast<float>(FDocLeft + (w * c0 + h * s0) - (w * c1 + h * s1));
  const float top = static_cast<float>(FDocTop + (-w * s0 + h * c0) - (-w * s1 + h * c1));
  SetGeometry(left, top, FDocWidth, FDocHeight, angle);
}

// Sets and records the values alone; SetGeometry does the invalidating and the notifying around
// it. Only a coordinate that differs gets an undo record.
void TdtpShape::DoSetPosition(float left, float top) {
  TUndoGroup undo(*this);
  if (left != FDocLeft) AddFloatUndo(ckPropertyValue, "DocLeft", FDocLeft);
  if (top != FDocTop) AddFloatUndo(ckPropertyValue, "DocTop", FDocTop);
  FDocLeft = left;
  FDocTop = top;
  undo.Close();
}

void TdtpShape::DoSetSize(float width, float height) {
  TUndoGroup undo(*this);
  if (width != FDocWidth) AddFloatUndo(ckPropertyValue, "DocWidth", FDocWidth);
  if (height != FDocHeight) AddFloatUndo(ckPropertyValue, "DocHeight", FDocHeight);
  FDocWidth = width;
  FDocHeight = height;
  InvalidateCache();
  undo.Close();
}

void TdtpShape::LayoutChildren(float newWidth, float newHeight) {
  for (size_t i = 0; i < FShapes.size(); ++i) {
    TdtpShape* child = FShapes[i].get();
    const float angle = child->DocAngle();
    try {
      // The layout gives up quietly, but the child keeps the angle it had.
      TScopeFailure keepAngle([child, angle] { child->SetDocAngle(angle); });
      // Laid out unrotated, so that the box CenterAt measures is the child's plain rectangle; the
      // saved angle returns at the end.
      child->SetDocAngle(0);
      const uint16_t a = child->Anchors();
      const bool byDefault = (a & anDefault) != 0;
      // Default anchoring scales the position, lets this group's AllowResize decide whether sizes
      // scale, and ignores the locks.
      const bool sizeProp = AllowResize;
      float left, width, top, height;
      // FDocWidth and FDocHeight must still hold the group's old size here, which is why
      // SetGeometry calls this before DoSetSize.
      AnchorAxis(byDefault || (a & anPosXProp), byDefault ? sizeProp : (a & anSizeXProp) != 0,
                 !byDefault && (a & anLeftLock), !byDefault && (a & anRightLock), FDocWidth, newWidth,
                 child->DocLeft(), child->DocWidth(), left, width);
      AnchorAxis(byDefault || (a & anPosYProp), byDefault ? sizeProp : (a & anSizeYProp) != 0,
                 !byDefault && (a & anTopLock), !byDefault && (a & anBottomLock), FDocHeight, newHeight,
                 child->DocTop(), child->DocHeight(), top, height);
      child->SetDocBounds(left, top, width, height);
      if (((a & anLeftLock) && (a & anRightLock)) || ((a & anTopLock) && (a & anBottomLock)))
        child->CenterAt(left + width / 2, top + height / 2);
      child->SetDocAngle(angle);
    } catch (...) {
      // Children after the failing one are not laid out, and SetGeometry still goes on to set the
      // group's own size.
      return;
    }
  }
}

void TdtpShape::SetGeometry(float left, float top, float width, float height, float angle) {
  if (left == FDocLeft && top == FDocTop && width == FDocWidth && height == FDocHeight && angle == FDocAngle)
    return;
  // Marks the place the shape is leaving; the call near the end marks the one it has taken.
  Invalidate();
  const bool sizeChanged = width != FDocWidth || height != FDocHeight;
  float sx = 1, sy = 1;
  // Taken while the old size is still in the fields. With a zero side there is no ratio, and the
  // skew points stay as they are.
  if (sizeChanged && FDocWidth * FDocHeight > 0) {
    sx = width / FDocWidth;
    sy = height / FDocHeight;
  }
  // A replay of undo or redo restores the children from their own records; laying
  // them out again would move them a second time.
  const bool replaying = FDocument && (FDocument->UndoRunning() || FDocument->RedoRunning());
  // The children's layout belongs to the same undo step as the shape's own values.
  TUndoGroup undo(*this);
  if (FGrouped && sizeChanged && !replaying) LayoutChildren(width, height);
  if (left != FDocLeft || top != FDocTop) DoSetPosition(left, top);
  if (sizeChanged) DoSetSize(width, height);
  if (angle != FDocAngle) SetDocAngle(angle);
  // Skew points stretch with the shape: a width going from 100 to 150 moves an X of 10 to 15.
  if (sizeChanged)
    for (auto& p : FSkewPoints) {
      p.X *= sx;
      p.Y *= sy;
    }
  undo.Close();
  Invalidate();
  Changed();
  // Called last, when the undo group is closed and all values are in place, so a handler sees the
  // finished geometry.
  if (sizeChanged && OnResize) OnResize(this);
}

void TdtpShape::InflateBy(float dx, float dy) {
  // Twice the margin goes on the size because both sides grow: at angle 0, left 5 and width 10
  // with dx 2 become left 3 and width 14.
  SetDocBounds(FDocLeft - dx, FDocTop - dy, FDocWidth + 2 * dx, FDocHeight + 2 * dy);
}

void TdtpShape::CenterAt(float x, float y) {
  TFloatRect b = GetBoundsRect(false);
  SetBoundsLeft(x - b.Width() / 2);
  // Measured again, since the horizontal step has already changed the shape.
  b = GetBoundsRect(false);
  SetBoundsTop(y - b.Height() / 2);
}

TFloatPoint TdtpShape::LocalToParent(TFloatPoint p) const {
  // Rotates about the shape's top left corner. Y grows downwards, so at 90 degrees the local point
  // (10, 0) lands 10 above that corner.
  return {FDocLeft + FCos * p.X + FSin * p.Y, FDocTop - FSin * p.X + FCos * p.Y};
}

TFloatRect TdtpShape::GetBoundsRect(bool withMargins) const {
  const TFloatRect r = withMargins ? GetCurbRect() : TFloatRect{0, 0, FDocWidth, FDocHeight};
  // All four corners are needed: once the shape is rotated, any of them may be the outermost.
  const TFloatPoint corners[4] = {LocalToParent({r.Left, r.Top}), LocalToParent({r.Right, r.Top}),
                                  LocalToParent({r.Left, r.Bottom}), LocalToParent({r.Right, r.Bottom})};
  TFloatRect b{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
  for (const auto& c : corners) {
    b.Left = std::min(b.Left, c.X);
    b.Top = std::min(b.Top, c.Y);
    b.Right = std::max(b.Right, c.X);
    b.Bottom = std::max(b.Bottom, c.Y);
  }
  return b;
}

TFloatPoint TdtpShape::GetSkewPoints(int index) const {
  return index >= 0 && index < 4 ? FSkewPoints[index] : TFloatPoint{};
}

void TdtpShape::SetSkewPoints(int index, TFloatPoint p) {
  if (index < 0 || index >= 4) return;
  FSkewPoints[index] = p;
  Invalidate();
  UpdateShapeTree();
}

// ---- constraints -----------------------------------------------------------------

bool TdtpShape::ConstrainSize(float& width, float& height) const {
  // A fixed size hands back the current one, and false tells the caller that the request was
  // dropped.
  if (!AllowResize) {
    width = FDocWidth;
    height = FDocHeight;
    return false;
  }
  const TFloatSizeConstraint& c = FConstraints;
  // A limit of 0 or less means no limit. The maximum is applied after the minimum and wins if they
  // cross: minimum 50 with maximum 40 gives 40.
  if (c.MinWidth > 0) width = std::max(width, c.MinWidth);
  if (c.MaxWidth > 0) width = std::min(width, c.MaxWidth);
  if (c.MinHeight > 0) height = std::max(height, c.MinHeight);
  if (c.MaxHeight > 0) height = std::min(height, c.MaxHeight);
  // Keeps both sides above zero, so the division for the aspect ratio below is defined.
  width = std::max(width, 0.1f);
  height = std::max(height, 0.1f);
  // A ratio of 0 or one that is not a number would divide by zero: no aspect step then.
  const float ratio = FAspectRatio;
  if (FPreserveAspect && ratio > 0 && std::isfinite(ratio)) {
    // The side that is too long is cut, never the other stretched: at ratio 2, 100 x 100 becomes
    // 100 x 50.
    if (width / height > ratio)
      width = height * ratio;
    else
      height = width / ratio;
    if (width < c.MinWidth) {
      width = c.MinWidth;
      height = c.MinWidth / ratio;
    }
    // A minimum broken by that cut is restored with the other side following: with a minimum
    // height of 60, 100 x 50 becomes 120 x 60.
    if (height < c.MinHeight) {
      height = c.MinHeight;
      width = c.MinHeight * ratio;
    }
  }
  return true;
}

bool TdtpShape::ConstrainPosition(float& left, float& top, float width, float height) const {
  // Only a pure move is refused. A resize from the left or top edge has to shift the corner, so
  // its position passes even when the result is false.
  if (!AllowMove && width == FDocWidth && height == FDocHeight) {
    left = FDocLeft;
    top = FDocTop;
  }
  return AllowMove;
}

void TdtpShape::SetBoundsConstrained(float left, float top, float width, float height) {
  // The size comes first, because ConstrainPosition compares the limited size with the current one
  // to tell a move from a resize.
  ConstrainSize(width, height);
  ConstrainPosition(left, top, width, height);
  SetDocBounds(left, top, width, height);
}

void TdtpShape::SetRectConstrained(const TFloatRect& r) {
  // Accepts a rectangle dragged backwards: from (50, 50) to (20, 10) gives left 20, top 10, width
  // 30, height 40.
  SetBoundsConstrained(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::fabs(r.Right - r.Left),
                       std::fabs(r.Bottom - r.Top));
}

void TdtpShape::CheckConstraints() {
  float w = FDocWidth, h = FDocHeight;
  ConstrainSize(w, h);
  SetDocBounds(FDocLeft, FDocTop, w, h);
}

void TdtpShape::LockAspectRatio() {
  FPreserveAspect = true;
  // A shape without height has no ratio yet; it keeps the one it had.
  if (FDocHeight != 0) FAspectRatio = FDocWidth / FDocHeight;
}

// ---- children --------------------------------------------------------------------

TFloatRect TdtpShape::GetChildrenBounds() const {
  if (FShapes.empty()) return {};
  TFloatRect b = FShapes[0]->GetBoundsRect(false);
  for (const auto& child : FShapes) b = UnionOf(b, child->GetBoundsRect(false));
  return b;
}

void TdtpShape::FitToChildren() {
  if (FShapes.empty()) return;
  const float l = FDocLeft, t = FDocTop;
  const TFloatRect b = GetChildrenBounds();
  for (auto& child : FShapes) child->MoveTo(child->DocLeft() + l - b.Left, child->DocTop() + t - b.Top);
  // With grouping off, SetGeometry does not lay the children out again while the frame is fitted
  // around them. The scope guard turns it back on even if the resize throws.
  FGrouped = false;
  TScopeExit regroup([this] { SetGrouped(true); });
  SetBoundsConstrained(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
  regroup.Close();
  for (auto& child : FShapes)
    if (child->PreserveAspect()) {
      // One child that keeps its ratio is enough to lock the whole group, at the ratio of the size
      // just fitted.
      LockAspectRatio();
      break;
    }
  for (auto& child : FShapes) {
    child->SetSelected(false);
    child->SetAllowSelect(false);
  }
}

void TdtpShape::AddPlaceHolder() {
  std::unique_ptr<TdtpShape> created = CreatePlaceHolder();
  if (!created) return;
  // The plain pointer is taken before ownership moves into InsertShape. Index 0 matters:
  // SetPlaceHolderVisible looks for the holder there.
  TdtpShape* holder = created.get();
  InsertShape(0, std::move(created));
  holder->DoSetSize(40, 30);
  // Near edges locked and sizes proportional: the holder keeps its left and top, and scales with
  // the group.
  holder->SetAnchors(anSizeXProp | anSizeYProp | anLeftLock | anTopLock);
  holder->BuiltIn = true;
  FitToChildren();
}

void TdtpShape::SetPlaceHolderVisible(bool value) {
  if (TdtpShape* first = GetShapes(0); first && first->ClassName() == "TdtpPlaceHolder") first->SetVisible(value);
}

}  // namespace orv

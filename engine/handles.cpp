/*
 * Lays out and paints the grips around a shape in two styles: a plain painter with corner handles
 * and an alternative one with eight handles on the frame. BuildResizeHandles fills the shared
 * lists of handles and drag lines from the shape's document size, in the shape's own coordinates.
 * Paint then reads those lists, maps each position through LocalToScreen, and draws the lines
 * first and the handles over their ends. Lines name their handles by index, so the order of the
 * handle list is part of the layout. Stored positions keep the old size and AllowRotate state
 * until the next build.
 */
#include "engine/handles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/document.h"
#include "engine/shape.h"
#include "platform/ui/canvas.h"

namespace orv {

namespace {

// The colours of the alternative painter (Windows colours, blue in the high byte).
constexpr TColor W2K3Edge = 0x888888;
constexpr TColor W2K3Fill = 0xEEEEEE;
// Red and blue are equal in each of these five values, so the byte order makes no difference to
// them.
constexpr TColor W2K3RotateFill = 0x88EE88;
constexpr TColor W2K3PointFill = 0xEE33EE;
constexpr TColor W2K3Line = 0x808080;

}  // namespace

// ---- plain painter ------------------------------------------------------------------

TdtpDocument* TdtpHandlePainter::GetDocument() const { return FShape ? FShape->Document() : nullptr; }

// Without a shape or document the colour falls back to 0, black, where RequireShape would throw.
TColor TdtpHandlePainter::GetHandleColor() const {
  const TdtpDocument* doc = GetDocument();
  return doc ? doc->HandleColor() : 0;
}

TColor TdtpHandlePainter::GetHandleEdgeColor() const {
  const TdtpDocument* doc = GetDocument();
  return doc ? doc->HandleEdgeColor() : 0;
}

// Half the side in pixels, the same for every index; GetHandleRect adds it after the mapping to
// the screen, so zoom does not change it.
int32_t TdtpHandlePainter::GetHandleSize(int) const { return 4; }

TdtpShape& TdtpHandlePainter::RequireShape() const {
  if (!FShape) throw EHandleError("Shape object must be assigned");
  return *FShape;
}

void TdtpHandlePainter::SetHandleCount(int n) {
  // A negative count would keep the first loop popping an already empty list. Growing and
  // shrinking happen at the back, so the remaining handles stay the same objects with their
  // tracked positions.
  if (n < 0) n = 0;
  while (HandleCount() > n) FHandles.pop_back();
  while (HandleCount() < n) FHandles.push_back(std::make_unique<TdtpHandle>());
}

void TdtpHandlePainter::SetDragLineCount(int n) {
  if (n < 0) n = 0;
  while (DragLineCount() > n) FDragLines.pop_back();
  while (DragLineCount() < n) FDragLines.push_back(std::make_unique<TdtpDragLine>());
}

TdtpHandle* TdtpHandlePainter::GetHandles(int index) const {
  return index >= 0 && index < HandleCount() ? FHandles[size_t(index)].get() : nullptr;
}

TdtpDragLine* TdtpHandlePainter::GetDragLines(int index) const {
  return index >= 0 && index < DragLineCount() ? FDragLines[size_t(index)].get() : nullptr;
}

TRect TdtpHandlePainter::GetHandleRect(int index) const {
  const TdtpShape& shape = RequireShape();
  const TdtpHandle* handle = GetHandles(index);
  if (!handle) return {};
  const TFloatPoint c = shape.LocalToScreen(handle->Position);
  const float h = static_cast<float>(GetHandleSize(index));
  // The extra 1 makes up for the right and bottom edges being exclusive. With size 4 and a centre
  // at 100 the rectangle runs from 96 to 105, which is 9 pixels with the centre in the middle.
  return {RoundPixel(c.X - h), RoundPixel(c.Y - h), RoundPixel(c.X + h + 1), RoundPixel(c.Y + h + 1)};
}

void TdtpHandlePainter::BuildResizeHandles() {
  const TdtpShape& shape = RequireShape();
  const float w = shape.DocWidth(), h = shape.DocHeight();
  // Kind and position only: the tracked positions belong to a drag in progress.
  auto set = [this](int i, float x, float y, uint8_t kind) {
    FHandles[size_t(i)]->Position = {x, y};
    FHandles[size_t(i)]->Kind = kind;
  };
  // The list must have its full size before set runs, since set indexes it unchecked.
  SetHandleCount(shape.AllowRotate ? 5 : 4);
  set(0, 0, 0, hkTopLeft);
  set(1, 0, h, hkBottomLeft);
  set(2, w, h, hkBottomRight);
  set(3, w, 0, hkTopRight);
  // The rotation handle sits 3 percent of the width outside the right edge: at width 100, x is
  // 103. Being last, it leaves the corner indices 0 to 3 unchanged for the lines.
  if (shape.AllowRotate) set(4, 1.03f * w, h / 2, hkRotate);

  SetDragLineCount(4);
  const uint8_t kinds[4] = {hkLeft, hkBottom, hkRight, hkTop};
  for (int i = 0; i < 4; ++i) *FDragLines[size_t(i)] = {i, (i + 1) % 4, kinds[i], true};
}

// Draws with whatever pen the caller has set, which lets Paint run it twice with different pens.
void TdtpHandlePainter::PaintDragLines(TCanvas& canvas) {
  const TdtpShape& shape = RequireShape();
  for (const auto& line : FDragLines) {
    if (!line->Visible) continue;
    const TdtpHandle* a = GetHandles(line->FirstHandle);
    const TdtpHandle* b = GetHandles(line->SecondHandle);
    // A line whose index is outside the handle list is skipped.
    if (!a || !b) continue;
    const TPoint p = RoundPoint(shape.LocalToScreen(a->Position));
    const TPoint q = RoundPoint(shape.LocalToScreen(b->Position));
    canvas.MoveTo(p.X, p.Y);
    canvas.LineTo(q.X, q.Y);
  }
}

void TdtpHandlePainter::ValidateShape(TCanvas&) {
  // A missing shape raises EHandleError only when there are drag lines to draw.
  if (!FDragLines.empty()) RequireShape();
}

void TdtpHandlePainter::PaintHandle(TCanvas& canvas, int index) {
  const TdtpShape& shape = RequireShape();
  const TdtpHandle* handle = GetHandles(index);
  if (!handle) return;
  // Pen and brush are set again for each handle because Paint arrives here with a dotted pen and a
  // clear brush.
  canvas.Pen().SetColor(GetHandleEdgeColor());
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  canvas.Brush().SetColor(GetHandleColor());
  canvas.Brush().SetStyle(bsSolid);
  if (handle->Kind == hkRotate) {
    if (shape.AllowRotate) canvas.Ellipse(GetHandleRect(index));
  } else if (shape.AllowResize) {
    canvas.Rectangle(GetHandleRect(index));
  }
}

void TdtpHandlePainter::Paint(TCanvas& canvas) {
  RequireShape();
  // A white band under a dotted line shows on light and dark pictures alike.
  canvas.Brush().SetStyle(bsClear);
  // Pen mode persists on a canvas, and the page guides draw in pmXor; PaintHandle does not set the
  // mode itself and relies on this line.
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetColor(clWhite);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(3);
  PaintDragLines(canvas);
  canvas.Pen().SetColor(GetHandleEdgeColor());
  canvas.Pen().SetStyle(psDot);
  canvas.Pen().SetWidth(1);
  PaintDragLines(canvas);
  for (int i = 0; i < HandleCount(); ++i) PaintHandle(canvas, i);
}

// ---- alternative painter ------------------------------------------------------------

void TdtpW2K3HandlePainter::BuildResizeHandles() {
  const TdtpShape& shape = RequireShape();
  const float w = shape.DocWidth(), h = shape.DocHeight();
  struct Spec { float x, y; uint8_t kind; };
  // Clockwise from the top left: corners have even indices, edge middles odd ones, and 8 is the
  // rotation handle, 2 units below the top edge. The lines below depend on this order: the stem
  // joins 1, the top middle, to 8.
  const Spec specs[9] = {
    {0, 0, hkTopLeft},     {w / 2, 0, hkTop},       {w, 0, hkTopRight},
    {w, h / 2, hkRight},   {w, h, hkBottomRight},   {w / 2, h, hkBottom},
    {0, h, hkBottomLeft},  {0, h / 2, hkLeft},      {w / 2, 2, hkRotate},
  };
  SetHandleCount(9);
  for (int i = 0; i < 9; ++i) {
    FHandles[size_t(i)]->Position = {specs[i].x, specs[i].y};
    FHandles[size_t(i)]->Kind = specs[i].kind;
  }
  // The outline is drawn by the shape's own frame; only the rotation stem shows.
  SetDragLineCount(5);
  *FDragLines[0] = {0, 2, hkNone, false};
  *FDragLines[1] = {2, 4, hkNone, false};
  *FDragLines[2] = {4, 6, hkNone, false};
  *FDragLines[3] = {6, 0, hkNone, false};
  *FDragLines[4] = {1, 8, hkNone, shape.AllowRotate};
}

void TdtpW2K3HandlePainter::PaintHandle(TCanvas& canvas, int index) {
  const TdtpShape& shape = RequireShape();
  const TdtpHandle* handle = GetHandles(index);
  if (!handle) return;
  TColor fill;
  // The range test depends on the order of the hk constants: a kind placed between hkBody and
  // hkTop gets this fill. Kinds matching no branch, and hkRotate without AllowRotate, draw nothing
  // although the handle stays in the list.
  if (handle->Kind >= hkBody && handle->Kind <= hkTop)
    fill = W2K3Fill;
  else if (handle->Kind == hkRotate && shape.AllowRotate)
    fill = W2K3RotateFill;
  else if (handle->Kind == hkPoint)
    fill = W2K3PointFill;
  else
    return;
  canvas.Pen().SetColor(W2K3Edge);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  canvas.Brush().SetColor(fill);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Ellipse(GetHandleRect(index));
  canvas.Brush().SetColor(clWhite);
}

void TdtpW2K3HandlePainter::Paint(TCanvas& canvas) {
  RequireShape();
  canvas.Brush().SetStyle(bsClear);
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetColor(W2K3Line);
  canvas.Pen().SetStyle(psDot);
  canvas.Pen().SetWidth(1);
  PaintDragLines(canvas);
  for (int i = 0; i < HandleCount(); ++i) PaintHandle(canvas, i);
}

}  // namespace orv

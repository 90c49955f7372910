/*
 * Lays a rectangle around a text shape and strokes it. Build stores the corners in the shape's
 * local millimetres, from its size at that moment. Paint maps them to the screen anew on each
 * call, so a moved or turned shape needs no rebuilding, but a resized one keeps its old frame
 * until Build runs again.
 */
#include "shapes/text_frame.h"

#include "engine/document.h"
#include "platform/rtl/exception.h"
#include "platform/ui/canvas.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

template <class T> void ResizeOwning(std::vector<std::unique_ptr<T>>& list, int n) {
  // With a negative n the first loop would go on popping an already empty list.
  if (n < 0) n = 0;
  while (static_cast<int>(list.size()) > n) list.pop_back();
  while (static_cast<int>(list.size()) < n) list.push_back(std::make_unique<T>());
}

template <class T> T* ItemAt(const std::vector<std::unique_ptr<T>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[size_t(index)].get() : nullptr;
}

}  // namespace

TdtpBorder* TdtpBorderPainter::GetBorders(int index) const { return ItemAt(FBorders, index); }
TdtpCorner* TdtpBorderPainter::GetCorners(int index) const { return ItemAt(FCorners, index); }
void TdtpBorderPainter::SetBorderCount(int n) { ResizeOwning(FBorders, n); }
void TdtpBorderPainter::SetCornerCount(int n) { ResizeOwning(FCorners, n); }

void TdtpBorderPainter::CheckTextShape() const {
  if (!TextShape) throw Exception("TextShape object must be assigned");
}

TColor TdtpBorderPainter::GetColor() const {
  TdtpDocument* doc = TextShape ? TextShape->Document() : nullptr;
  return doc ? doc->HandleEdgeColor() : 0;
}

void TdtpBorderPainter::Build() {
  CheckTextShape();
  const float w = TextShape->DocWidth(), h = TextShape->DocHeight();
  // A box 40 wide and 10 high gives (-1, -1), (-1, 11), (41, 11), (41, -1).
  const TFloatPoint corners[4] = {{-1, -1}, {-1, h + 1}, {w + 1, h + 1}, {w + 1, -1}};
  SetCornerCount(4);
  for (int i = 0; i < 4; ++i) FCorners[size_t(i)]->Point = corners[i];
  SetBorderCount(4);
  // Overwrites the items in place, so pointers from GetBorders survive a second Build; the modulo
  // leads the last border back to corner 0.
  for (int i = 0; i < 4; ++i) *FBorders[size_t(i)] = TdtpBorder(i, (i + 1) % 4);
}

void TdtpBorderPainter::Paint(TCanvas& canvas) {
  CheckTextShape();
  if (FBorders.empty()) return;
  canvas.Pen().SetColor(GetColor());
  canvas.Pen().SetStyle(psDot);
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetWidth(1);
  for (const auto& border : FBorders) {
    const TdtpCorner* a = GetCorners(border->StartCorner);
    const TdtpCorner* b = GetCorners(border->EndCorner);
    if (!a || !b) continue;  // a border whose corner is gone draws nothing
    const TPoint p = RoundPoint(TextShape->LocalToScreen(a->Point));
    const TPoint q = RoundPoint(TextShape->LocalToScreen(b->Point));
    // Each border sets its own start, so a skipped one leaves a gap, not a stray line.
    canvas.MoveTo(p.X, p.Y);
    canvas.LineTo(q.X, q.Y);
  }
}

}  // namespace orv

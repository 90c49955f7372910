#include "engine/handles.h"

#include "engine/shape.h"

namespace orv {

TdtpDocument* TdtpHandlePainter::GetDocument() const { return FShape ? FShape->Document() : nullptr; }
TColor TdtpHandlePainter::GetHandleColor() const { return 0; }
TColor TdtpHandlePainter::GetHandleEdgeColor() const { return 0; }
int32_t TdtpHandlePainter::GetHandleSize(int) const { return 4; }
void TdtpHandlePainter::PaintDragLines(TCanvas&) {}
void TdtpHandlePainter::BuildResizeHandles() {}
void TdtpHandlePainter::ValidateShape(TCanvas&) {}
void TdtpHandlePainter::PaintHandle(TCanvas&, int) {}
void TdtpHandlePainter::Paint(TCanvas&) {}
void TdtpHandlePainter::SetHandleCount(int) {}
void TdtpHandlePainter::SetDragLineCount(int) {}
TdtpHandle* TdtpHandlePainter::GetHandles(int) const { return nullptr; }
TdtpDragLine* TdtpHandlePainter::GetDragLines(int) const { return nullptr; }
TRect TdtpHandlePainter::GetHandleRect(int) const { return {}; }
TdtpShape& TdtpHandlePainter::RequireShape() const { return *FShape; }
void TdtpW2K3HandlePainter::BuildResizeHandles() {}
void TdtpW2K3HandlePainter::PaintHandle(TCanvas&, int) {}
void TdtpW2K3HandlePainter::Paint(TCanvas&) {}

}  // namespace orv

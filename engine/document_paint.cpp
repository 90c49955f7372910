#include "engine/document.h"

namespace orv {

void TdtpDocument::InvalidateShape(TdtpShape*) { if (!IsPrinting()) Invalidate(); }
TFloatPoint TdtpDocument::DocToScreen(TFloatPoint p) const { return p; }
TFloatPoint TdtpDocument::ScreenToDoc(TFloatPoint p) const { return p; }
TRect TdtpDocument::DocRectToScreen(TFloatPoint, TFloatPoint) const { return {}; }
void TdtpDocument::Paint(TCanvas& canvas, const TRect& clip) { TControl::Paint(canvas, clip); }
void TdtpDocument::PaintBuffered(TCanvas&, const TRect&) {}
void TdtpDocument::PaintHandles(TCanvas&) {}
TDeviceContext TdtpDocument::ScreenDeviceContext() const { return {}; }

}  // namespace orv

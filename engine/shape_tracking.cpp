#include "engine/handles.h"
#include "engine/shape.h"

namespace orv {

void TdtpShape::EnsurePainter() {}
void TdtpShape::UpdateHandles() {}
void TdtpShape::PaintHandles(TCanvas&) {}
TRect TdtpShape::GetHandlesRect() { return {}; }
uint8_t TdtpShape::GetHandleAt(TPoint) { return 0; }
void TdtpShape::TrackHandle(TFloatPoint, bool, uint8_t, TdtpTransform&) {}
void TdtpShape::PaintTracking(TCanvas&) {}
void TdtpShape::ApplyTracking() {}
TFloatPoint TdtpShape::SnapPoint(TFloatPoint p) const { return p; }
void TdtpShape::DrawInsertFrame(TCanvas&, const TRect&, TColor) {}
void TdtpShape::BeginEdit() {}
bool TdtpShape::IsEditing() const { return false; }

}  // namespace orv

#include "engine/shape.h"

namespace orv {

TFloatPoint TdtpShape::ParentToLocal(TFloatPoint p) const { return p; }
TFloatPoint TdtpShape::LocalToDoc(TFloatPoint p) const { return p; }
TFloatPoint TdtpShape::DocToLocal(TFloatPoint p) const { return p; }
TFloatPoint TdtpShape::DocToLocalDelta(TFloatPoint d) const { return d; }
TFloatPoint TdtpShape::LocalToScreen(TFloatPoint p) const { return p; }
TFloatPoint TdtpShape::ScreenToLocal(TFloatPoint p) const { return p; }
std::array<TFloatPoint, 4> TdtpShape::GetScreenCorners() const { return {}; }
TRect TdtpShape::GetScreenRect() const { return {}; }
TPolygonRegion TdtpShape::CreateScreenRegion() const { return {}; }
TPolygonRegion TdtpShape::CreateShapeRegion() const { return {}; }
bool TdtpShape::IntersectsScreenRect(const TRect&) const { return false; }
bool TdtpShape::HitTest(TPoint) const { return false; }
bool TdtpShape::HitTestCache(TPoint) const { return false; }
bool TdtpShape::FindShapeAt(TPoint, TdtpShape*& shape) { shape = nullptr; return false; }

}  // namespace orv

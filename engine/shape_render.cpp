#include "engine/shape.h"

namespace orv {

void TdtpShape::FreeCache() { FCache.reset(); FCacheDPM = 0; }
void TdtpShape::Render(TBitmap32&, const TFloatRect&, TDeviceContext&, bool) {}
bool TdtpShape::NeedsCache() const { return false; }
void TdtpShape::RenderEffects(TBitmap32&, TDeviceContext&) {}
void TdtpShape::PaintTo(TBitmap32&, const TFloatRect&, TDeviceContext&) {}
void TdtpShape::SetPaintTransform(const TdtpTransform& m) { FPaintTransform = m; }
TFloatPoint TdtpShape::TransformPoint(TFloatPoint p) const { return p; }
TPoint TdtpShape::MapToPaint(TFloatPoint) const { return {}; }
int32_t TdtpShape::PaintX(float) const { return 0; }
int32_t TdtpShape::PaintY(float) const { return 0; }
TRect TdtpShape::GetPaintRect() const { return {}; }
TFloatPoint TdtpShape::LocalToCache(TFloatPoint) const { return {-1, -1}; }
TFloatPoint TdtpShape::ScreenToCache(TFloatPoint) const { return {-1, -1}; }
void TdtpShape::Rerender() { FCacheDPM = 0; }
std::unique_ptr<TBitmap32> TdtpShape::RenderToBitmap(int32_t, int32_t, int32_t, TDeviceType) { return nullptr; }

}  // namespace orv

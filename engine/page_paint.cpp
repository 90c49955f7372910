#include "engine/page.h"

namespace orv {

void TdtpPage::Paint(TBitmap32&, TDeviceContext&) {}
void TdtpPage::PaintAfterChildren(TBitmap32&, TDeviceContext&) {}
void TdtpPage::PaintTo(TBitmap32& bitmap, const TFloatRect& rect, TDeviceContext& device) { TdtpShape::PaintTo(bitmap, rect, device); }
TBitmap32* TdtpPage::GetThumbnail() { return nullptr; }
void TdtpPage::SetThumbnail(const TBitmap32*) {}
void TdtpPage::UpdateThumbnail() {}

}  // namespace orv

#include "engine/guides.h"

#include "platform/ui/canvas.h"

namespace orv {

void TdtpPageGuides::Paint(TCanvas&) {}
void TdtpPageGuides::DrawGuide(TCanvas&, TFloatPoint, TFloatPoint) {}
void TdtpPageGuides::DrawGuideAt(TCanvas&, int) {}

}  // namespace orv

// The rulers the document is given: followed while they exist, let go when they go,
// and the current page, and only it, taking their mouse input. What they show follows
// the view (the interaction's UpdateRulers).
#include "engine/document.h"
#include "engine/page.h"

namespace orv {

void TdtpDocument::ReleaseRuler(TdtpRsBaseRuler* ruler) {
  if (!ruler) return;
  ruler->RemoveFreeNotification(this);
  if (auto* r = dynamic_cast<TdtpRsRuler*>(ruler)) r->OnRulerMessage = nullptr;
}

void TdtpDocument::ReconnectRulers() {
  // The page that had the rulers may be gone: its handlers are cleared without it.
  for (TdtpRsRuler* r : {FRulerLeft, FRulerTop})
    if (r) r->OnRulerMessage = nullptr;
  FRulerPage = CurrentPage();
  if (FRulerPage) FRulerPage->ConnectRulers(true);
}

template <class TRuler> void TdtpDocument::AttachRuler(TRuler*& slot, TRuler* ruler) {
  if (ruler == slot) return;
  ReleaseRuler(slot);
  slot = ruler;
  if (ruler) ruler->AddFreeNotification(this, [&slot] { slot = nullptr; });
  ReconnectRulers();
  UpdateRulers();
}

void TdtpDocument::SetRulerTop(TdtpRsRuler* v) { AttachRuler(FRulerTop, v); }
void TdtpDocument::SetRulerLeft(TdtpRsRuler* v) { AttachRuler(FRulerLeft, v); }
void TdtpDocument::SetRulerCorner(TdtpRsRulerCorner* v) { AttachRuler(FRulerCorner, v); }

void TdtpDocument::SetRulerUnits(TRulerUnit v) {
  FRulerUnits = v;
  UpdateRulers();
}

}  // namespace orv

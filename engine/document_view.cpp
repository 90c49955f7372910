// The document's ticks: the 50 ms animation tick with its automatic thumbnail updates,
// and the removal of shapes posted for later. The hint, hot-zone and edit timers are the
// interaction's.
#include <cstdlib>

#include "engine/document.h"
#include "engine/interaction/interaction.h"
#include "engine/page.h"
#include "platform/ui/time_source.h"

namespace orv {

void TdtpDocument::AutoUpdatePages() {
  if (!FAutoPageUpdate || !CurrentPage()) return;
  const uint32_t now = TimeSource().TickCount();
  if (MouseOperationInProgress()) FLastChangeTick = now;
  const int64_t quiet = std::abs(int64_t(static_cast<int32_t>(now - FLastChangeTick)));
  if (quiet < FPageUpdateInterval) return;
  // One page a tick: the window keeps answering between pages, and nothing runs the
  // event loop from inside this walk (where a handler could free the pages).
  for (auto& page : FPages)
    if (page->ThumbnailDirty()) {
      try {
        page->UpdateThumbnail();
      } catch (const std::exception&) {
        // A page with a shape that fails to draw has no thumbnail until it changes
        // again, rather than failing out of the timer at every tick.
        page->SetThumbnail(nullptr);
      }
      return;
    }
}

void TdtpDocument::TimerFired(int32_t id) {
  if (id != AnimationTimerId) {
    FInteraction->TimerFired(id);
    return;
  }
  if (FAnimating) return;
  FAnimating = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FAnimating};
  AutoUpdatePages();
  if (OnAnimate) OnAnimate(this);
  for (int i = 0; i < ShapeCount(); ++i)
    if (TdtpShape* s = GetShapes(i)) s->Animate();
}

void TdtpDocument::PostDeleteShape(const TdtpShape* shape) {
  if (shape) PostDeferred(DeleteShapeCallId, shape->ShapeId());
}

void TdtpDocument::DeferredCall(int32_t id, int64_t arg) {
  if (id != DeleteShapeCallId || !FAutoDeleteShape) return;
  // Looked up again now: the shape may have been freed since the call was posted.
  for (int i = 0; i < ShapeCount(); ++i) {
    TdtpShape* s = GetShapes(i);
    if (s && s->ShapeId() == arg) {
      ShapeRemove(s);
      return;
    }
  }
}

}  // namespace orv

#include "panels/retouch/workshop_call.h"

#include <cstring>

#include "panels/retouch/workshop.h"
#include "platform/gfx/bitmap32.h"

namespace orv {

TWorkshopRun& WorkshopRun() {
  static TWorkshopRun run = [](TBitmap32& picture, int button, IPanelHost& host, QWidget* parent) {
    TRDWorkshop workshop(host, parent);
    workshop.SetPicture(picture);
    if (button == 4) workshop.DownRTButton(1);
    workshop.DownButton(button);
    // "Changed" is what the pixels say, not the history: a tool pressed and left
    // unused records steps but must not make the caller embed an untouched picture.
    if (!workshop.Execute() || !workshop.PictureDiffers()) return false;
    const TBitmap32& edited = workshop.Picture();
    picture.SetSize(edited.Width(), edited.Height());
    if (!edited.Empty()) std::memcpy(picture.Bits(), edited.Bits(), size_t(edited.PixelCount()) * sizeof(TColor32));
    picture.Changed();
    return true;
  };
  return run;
}

}  // namespace orv

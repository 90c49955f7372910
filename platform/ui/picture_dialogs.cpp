#include "platform/ui/picture_dialogs.h"

namespace orv {

namespace {
IPictureDialogs* gInstalled = nullptr;
}

IPictureDialogs& PictureDialogs() {
  static IPictureDialogs none;
  return gInstalled ? *gInstalled : none;
}

void SetPictureDialogs(IPictureDialogs* dialogs) { gInstalled = dialogs; }

}  // namespace orv

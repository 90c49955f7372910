#include "panels/retouch/workshop_call.h"

namespace orv {

TWorkshopRun& WorkshopRun() {
  static TWorkshopRun run = [](TBitmap32&, int, IPanelHost&, QWidget*) { return false; };
  return run;
}

}  // namespace orv

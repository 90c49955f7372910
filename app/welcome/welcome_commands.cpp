// The welcome dialog at start and after New, and the once-per-run update check.
#include "app/shell/main_window.h"

namespace orv {

void TfrmMain::ShowWelcome() {}

void TfrmMain::CheckForUpdate() {}

}  // namespace orv

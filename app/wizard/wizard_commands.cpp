// The design wizard: a new project from a template, its photos and a background.
#include "app/shell/main_window.h"

namespace orv {

bool TfrmMain::RunDesignWizard() { return false; }

}  // namespace orv

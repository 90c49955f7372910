// The small toolbars above a selected text or photo.
#include "app/shell/main_window.h"

namespace orv {

void TfrmMain::HideToolbars() {}

void TfrmMain::ToolbarsFollowPointer(int /*x*/, int /*y*/) {}

}  // namespace orv

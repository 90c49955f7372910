#include "app/shell/main_window.h"

namespace orv {

// Every document is untitled until projects are opened and saved: the title and the
// file's status panel stay as the window was built.
void TfrmMain::RefreshTitle() {}

}  // namespace orv

// The page list on the Page tab and the page tabs under the document.
#include "app/shell/main_window.h"

namespace orv {

void TfrmMain::DocumentPageChanged(TdtpPage* /*page*/) {}

bool TfrmMain::DropFileOnPageList(const QString& /*file*/, const QPoint& /*global*/) { return false; }

}  // namespace orv

// The application's own screen cursors, drawn here and entered in the cursor table at
// start: the drag cursors 101 to 106 (copy, move and link, and each over a scroll
// area) and the zoom cursors 1001 to 1005.
#pragma once

#include <QPixmap>

#include "platform/ui/cursors.h"

namespace orv {

constexpr TCursor crDtCopy = 101, crDtMove = 102, crDtLink = 103, crDtCopySc = 104, crDtMoveSc = 105, crDtLinkSc = 106;

// The picture of one of the cursors above (32 x 32), a null pixmap for another number.
QPixmap ApplicationCursorPicture(TCursor id);
// Enters all of them in the host's cursor table.
void LoadApplicationCursors();

}  // namespace orv

// The window system's cursor for each of the controls' cursor numbers: the standard
// shapes by their Qt names, the document's own from the pictures drawn in platform/ui.
#pragma once

#include <QCursor>

#include "platform/ui/cursors.h"

namespace orv {

QCursor QtCursor(TCursor id);

}  // namespace orv

// The window system's cursor for each of the controls' cursor numbers: the standard
// shapes by their Qt names, the document's own from the pictures drawn in platform/ui.
#pragma once

#include <QCursor>

#include "platform/ui/cursors.h"

namespace orv {

QCursor QtCursor(TCursor id);

// Adds a cursor of the application's own (its drag and zoom cursors) under a number;
// QtCursor gives it from then on.
void RegisterCursor(TCursor id, const QCursor& cursor);

}  // namespace orv

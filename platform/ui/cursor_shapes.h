// The pictures of the document's own cursors (-30 rotation, -31 copy, -32 to -38 the
// insertion crosses, -39 and -40 the guides), drawn here: black strokes with a white
// edge around them on a transparent 32 x 32 ground, so that each shows on dark and
// light pages alike. A host turns them into its window system's cursors.
#pragma once

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/cursors.h"

namespace orv {

struct TCursorPicture {
  TPoint HotSpot;  // the pixel that points
};

// Draws cursor c into picture (resized to 32 x 32, ARGB); false for a number that is
// not one of the document's cursors (the picture is left as it was).
bool DrawDocumentCursor(TCursor c, TBitmap32& picture, TCursorPicture& info);

}  // namespace orv

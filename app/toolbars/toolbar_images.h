// The pictures of the floating toolbars' buttons, drawn here on a 24-unit square at the
// size a button asks for.
#pragma once

#include <QIcon>

namespace orv {

enum TToolbarImage : int {
  tiCrop,
  tiRotate,
  tiMirror,
  tiFlip,
  tiFitToPage,
  tiFrame,
  tiMask,
  tiRemoveEffects,
  tiShadow,
  tiClose,
  tiImageCount
};

// An empty icon for an unknown index.
QIcon ToolbarImage(int index);

}  // namespace orv

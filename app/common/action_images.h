// The pictures of the main window's commands, drawn here at whatever size the tool bar
// asks for, so that they stay sharp at 20 and at 24 pixels. An action names its picture
// by index (its "ImageIndex" property), as a button that repeats another action takes
// that action's index.
#pragma once

#include <QIcon>

class QAction;

namespace orv {

enum TActionImage : int {
  aiNone = -1,
  aiSave,
  aiDelete,
  aiUndo,
  aiRedo,
  aiCut,
  aiCopy,
  aiPaste,
  aiAlignLeft,
  aiAlignCenter,
  aiAlignRight,
  aiAlignTop,
  aiAlignMiddle,
  aiAlignBottom,
  aiZoomIn,
  aiZoomOut,
  aiImageCount
};

// The picture of an index; an empty icon for aiNone or an unknown index.
QIcon ActionImage(int index);

// The index an action shows (aiNone without one), and setting it with its picture.
int ImageIndex(const QAction* action);
void SetImageIndex(QAction* action, int index);

}  // namespace orv

/*
 * Opens the QMenu at a screen point while it still exists.
 */
#include "qtbridge/qt_popup_menu.h"

namespace orv {

void TQtPopupMenu::Popup(TPoint screenPos) {
  if (FMenu) FMenu->popup(QPoint(screenPos.X, screenPos.Y));
}

}  // namespace orv

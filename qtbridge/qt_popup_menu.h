// A control's popup menu over a QMenu that the window builds with its actions.
#pragma once

#include <QMenu>
#include <QPointer>

#include "platform/ui/popup_menu.h"

namespace orv {

class TQtPopupMenu : public TPopupMenu {
public:
  explicit TQtPopupMenu(QMenu* menu) : FMenu(menu) {}  // not owned; once it is gone nothing shows
  QMenu* Menu() const { return FMenu; }
  // Returns at once; the menu stays open and runs the chosen action from the event loop.
  void Popup(TPoint screenPos) override;

private:
  QPointer<QMenu> FMenu;
};

}  // namespace orv

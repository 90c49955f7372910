// A context menu as a control sees it: something to show at a screen point. The host
// side builds the menu and its commands (a QMenu in qtbridge/); a control only holds
// one, not owned, and shows it when its right button is released.
#pragma once

#include "platform/gfx/geometry.h"

namespace orv {

class TPopupMenu {
public:
  virtual ~TPopupMenu() = default;
  // Shows the menu with its top-left corner at the point (screen pixels) and returns;
  // the chosen command runs later, from the host's event loop.
  virtual void Popup(TPoint screenPos) = 0;
};

}  // namespace orv

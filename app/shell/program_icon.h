// How the program names itself to the desktop: its desktop entry ("orvelle", which a
// Wayland compositor and the task bar match the window with) and its icon.
#pragma once

#include <QIcon>

namespace orv {

// The icon theme's "orvelle" (what an installed program finds in the hicolor theme),
// else the same pictures built into the program, 16 to 256 pixels.
QIcon ProgramIcon();

// Sets the application's desktop file name and window icon.
void IntroduceToTheDesktop();

}  // namespace orv

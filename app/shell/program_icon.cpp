#include "app/shell/program_icon.h"

#include <QGuiApplication>

// The pictures live in a static library: nothing would pull them into the program unless
// something calls their initialiser, which has to be named outside a namespace.
static void InitProgramIcon() { Q_INIT_RESOURCE(program_icon); }

namespace orv {

QIcon ProgramIcon() {
  static const bool initialised = (InitProgramIcon(), true);
  (void)initialised;
  QIcon builtIn;
  for (const int size : {16, 24, 32, 48, 64, 128, 256})
    builtIn.addFile(QString(":/orvelle/orvelle-%1.png").arg(size), QSize(size, size));
  return QIcon::fromTheme("orvelle", builtIn);
}

void IntroduceToTheDesktop() {
  QGuiApplication::setDesktopFileName("orvelle");
  QGuiApplication::setWindowIcon(ProgramIcon());
}

}  // namespace orv

#include "app/common/controller.h"

#include <QTabWidget>

namespace orv {

TController::TController(IShellHost& shell, const char* name)
    : Shell(shell),
      Document(shell.Document()),
      LanguageManager(shell.LanguageManager()),
      Folders(shell.Folders()),
      Drag(shell.Drag()) {
  setObjectName(name);
}

QWidget* TController::EditTab(const char* name) const { return Shell.EditTabs().findChild<QWidget*>(name); }

}  // namespace orv

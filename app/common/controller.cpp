#include "app/common/controller.h"

#include <QMainWindow>
#include <QTabWidget>

namespace orv {

TController::TController(IShellHost& shell, const char* name)
    : Shell(shell), Document(shell.Document()), LanguageManager(shell.LanguageManager()), Folders(shell.Folders()), Drag(shell.Drag()) {
  setObjectName(name);
}

QMenuBar* TController::menuBar() const { return Shell.Window().menuBar(); }

QWidget* TController::EditTab(const char* name) const { return Shell.EditTabs().findChild<QWidget*>(name); }

}  // namespace orv

#include "app/common/controller.h"

#include <QBoxLayout>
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

QBoxLayout* TController::SettingsButtonRow() const {
  QWidget* tsUser = EditTab("tsUser");
  auto* lines = tsUser ? qobject_cast<QBoxLayout*>(tsUser->layout()) : nullptr;
  if (!lines) return nullptr;
  if (auto* row = lines->findChild<QHBoxLayout*>("lySettingsButtons", Qt::FindDirectChildrenOnly)) return row;
  auto* row = new QHBoxLayout;
  row->setObjectName("lySettingsButtons");
  lines->addLayout(row);
  return row;
}

}  // namespace orv

// Small helpers the window's commands and dialogs share.
#pragma once

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QString>

#include <algorithm>
#include <string>

namespace orv {

// Waits with the event loop running, as the progress window's pauses do; what the user
// does meanwhile waits too, so that no command starts in the middle of another.
inline void WaitProcessing(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, std::max<int>(1, ms - int(clock.elapsed())));
}

// The hourglass for as long as it lives.
class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A folder with its trailing "/"; an empty one stays empty.
inline QString WithSlash(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  return folder;
}

// What a picture file that gave no picture is told by: "<file>: <reason>", the file by
// its name.
inline QString PictureRefusal(const QString& file, const std::string& reason) {
  return QFileInfo(file).fileName() + ": " + QString::fromStdString(reason);
}

// A command item named name before the first separator of menu (at its end without
// one), so that the items several controllers give one menu keep their places.
inline QAction* AddBeforeSeparator(QMenu* menu, const QString& caption, const char* name) {
  QAction* before = nullptr;
  for (QAction* item : menu->actions())
    if (item->isSeparator()) {
      before = item;
      break;
    }
  auto* action = new QAction(caption, menu);
  action->setObjectName(name);
  menu->insertAction(before, action);
  return action;
}

}  // namespace orv

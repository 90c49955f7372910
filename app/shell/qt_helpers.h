// Small helpers the window's commands and dialogs share.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>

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

}  // namespace orv

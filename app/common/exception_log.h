// The in-memory log of the exceptions that reach the event loop: each becomes one line
// (the receiver's class, the focused control, the message, an error code where the
// exception has one, date, time, computer and user) between two lines of one blank,
// and the user sees nothing unless ShowException is set. An existing
// "VelloranLog.log" is read into the log at start (its last part only).
#pragma once

#include <QApplication>
#include <QStringList>

#include <exception>
#include <string>

#include "platform/rtl/exception.h"

namespace orv {

// An exception that carries an operating-system error code.
class EOSError : public Exception {
public:
  EOSError(const std::string& message, int code) : Exception(message), FCode(code) {}
  int ErrorCode() const { return FCode; }

private:
  int FCode;
};

class TExceptionHandler {
public:
  static constexpr const char* LogFileName = "VelloranLog.log";

  // Loads logFileDir + LogFileName (the current folder when logFileDir is empty).
  explicit TExceptionHandler(const QString& logFileDir = {});

  bool Active = true;
  bool ShowException = false;
  QString LogFileDir;
  const QStringList& Log() const { return FLog; }

  QString FormatLogLine(const QObject* sender, const std::exception& e) const;
  void HandleException(const QObject* sender, const std::exception& e);

private:
  QStringList FLog;
};

// The application object: what an event handler throws is handed to the installed
// exception handler instead of ending the program.
class TOrvelleApplication : public QApplication {
public:
  TOrvelleApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  TExceptionHandler* ExceptionHandler = nullptr;  // not owned

  // The program's title, which message boxes carry. Not Qt's display name: that would be
  // appended to every window's caption ("Orvelle [ card.ort ] - Orvelle").
  static inline QString Title = "Orvelle";
};

}  // namespace orv

#include "app/common/exception_log.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QSysInfo>
#include <QTime>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

#include "platform/rtl/log_file.h"

namespace orv {

namespace {

QString UserName() {
  if (const passwd* pw = getpwuid(getuid())) return QString::fromLocal8Bit(pw->pw_name).left(253);
  return qEnvironmentVariable("USER").left(253);
}

}  // namespace

TExceptionHandler::TExceptionHandler(const QString& logFileDir) : LogFileDir(logFileDir) {
  const QString file = logFileDir.isEmpty() ? QDir::current().filePath(LogFileName) : logFileDir + LogFileName;
  for (const std::string& line : LoadLogTail(QDir::toNativeSeparators(file).toStdString()))
    FLog << QString::fromStdString(line);
}

QString TExceptionHandler::FormatLogLine(const QObject* sender, const std::exception& e) const {
  const QWidget* focus = QApplication::focusWidget();
  const QString from = sender ? QString::fromLatin1(sender->metaObject()->className()) : QString();
  const QString control = focus ? focus->objectName() : QString();
  const QString message = QString::fromUtf8(e.what());
  const QLocale locale;
  const QString date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
  const QString time = locale.toString(QTime::currentTime(), QLocale::LongFormat);
  // The computer name as a 16-character buffer holds it.
  const QString computer = QSysInfo::machineHostName().left(15);
  if (const auto* os = dynamic_cast<const EOSError*>(&e))
    return QString("TExceptionHandler->From:%1->Active Control:%2-> with message:%3->Errorcode:%4-> Date:%5 Time:%6->ComputerName:%7 UserName:%8")
        .arg(from, control, message, QString::number(os->ErrorCode()), date, time, computer, UserName());
  return QString("TExceptionHandler->From:%1->Active Control:%2-> with message:%3->Date:%4 Time:%5->ComputerName:%6 UserName:%7")
      .arg(from, control, message, date, time, computer, UserName());
}

void TExceptionHandler::HandleException(const QObject* sender, const std::exception& e) {
  const QString line = FormatLogLine(sender, e);
  if (Active) FLog << " " << line << " ";
  if (ShowException) QMessageBox::critical(QApplication::activeWindow(), TOrvelleApplication::Title, line);
}

TOrvelleApplication::TOrvelleApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TOrvelleApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (!ExceptionHandler) throw;
    ExceptionHandler->HandleException(receiver, e);
  }
  return false;
}

}  // namespace orv

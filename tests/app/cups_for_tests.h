// The CUPS server the print tests print on (scripts/cups-for-tests.sh, started by CTest
// before them): its socket, the PDF queue and the folder its files land in, read from
// the file the script wrote; queues of a test's own; and what the server says of a job.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <functional>
#include <map>

#include "platform/rtl/scope.h"
#include "tests/app/app_fixture.h"

namespace orv::test {

// Answers the next modal dialog as TDialogWatch does, and closes it where the answer left
// it open (a check that failed), so that the test goes on.
class TDialogAnswer {
public:
  explicit TDialogAnswer(std::function<void(QWidget*)> action)
      : FWatch([action = std::move(action)](QWidget* dialog) {
          const TScopeExit close([dialog] {
            if (auto* d = qobject_cast<QDialog*>(dialog); d && d->isVisible()) d->reject();
          });
          action(dialog);
        }) {}

private:
  TDialogWatch FWatch;
};

struct TCupsForTests {
  bool Present = false;
  QString Server;  // the socket of a server of the tests' own; empty for the system's
  QString Queue;   // the PDF queue (cups-pdf)
  QString Out;     // where its files land
};

inline QString RunTool(const QString& tool, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess p;
  p.start(tool, arguments);
  if (!p.waitForFinished(120000)) return {};
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads ORVELLE_CUPS_ENV and points this process's print system at the server, before
// anything here asks it for printers.
inline TCupsForTests CupsForTests() {
  TCupsForTests cups;
  QFile file(ORVELLE_CUPS_ENV);
  if (!file.open(QIODevice::ReadOnly)) return cups;
  std::map<QString, QString> values;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) values[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
  }
  if (values["ORVELLE_CUPS"] == "absent" || values["ORVELLE_CUPS_QUEUE"].isEmpty()) return cups;
  cups.Present = true;
  cups.Server = values["CUPS_SERVER"];
  cups.Queue = values["ORVELLE_CUPS_QUEUE"];
  cups.Out = values["ORVELLE_CUPS_OUT"];
  if (cups.Server.isEmpty()) qunsetenv("CUPS_SERVER");
  else qputenv("CUPS_SERVER", cups.Server.toLocal8Bit());
  return cups;
}

// Where the print tests stand without CUPS: skipped, except in CI, where it must be there.
#define ORVELLE_REQUIRE_CUPS(cups)                                                               \
  do {                                                                                           \
    if (!(cups).Present) {                                                                       \
      if (qgetenv("CI") == "true") QFAIL("No CUPS server for the print tests (cups-for-tests.sh)"); \
      QSKIP("No CUPS server for the print tests (scripts/cups-for-tests.sh)");                  \
    }                                                                                            \
  } while (false)

// The name of the test's own office printer (office.ppd): "Office" on a server of the tests'
// own, one of this process's on the system's.
inline QString OfficeQueueName(const TCupsForTests& cups) {
  return cups.Server.isEmpty() ? QString("orvelle-office-%1").arg(QCoreApplication::applicationPid()) : QString("Office");
}

// A queue of the test's own from one of its PPDs, printing to device; false when the
// server would not take it.
inline bool AddQueue(const QString& name, const QString& ppd, const QString& device = "file:/dev/null") {
  int rc = -1;
  RunTool("lpadmin", {"-p", name, "-E", "-v", device, "-P", ppd}, &rc);
  return rc == 0;
}

inline void RemoveQueue(const QString& name) { RunTool("lpadmin", {"-x", name}); }

// True once the queue holds no job that is still to print.
inline bool QueueIdle(const QString& queue) { return RunTool("lpstat", {"-o", queue}).trimmed().isEmpty(); }

// The newest job of the queue that has ended, 0 when none has.
inline int LastJob(const QString& queue) {
  int last = 0;
  const QRegularExpression id("^" + QRegularExpression::escape(queue) + "-(\\d+)\\s");
  for (const QString& line : RunTool("lpstat", {"-W", "completed", "-o", queue}).split('\n'))
    if (const QRegularExpressionMatch m = id.match(line); m.hasMatch()) last = std::max(last, m.captured(1).toInt());
  return last;
}

// The job's attributes as the server keeps them (ipptool's get-job-attributes), by name.
inline std::map<QString, QString> JobAttributes(const TCupsForTests& cups, const QString& queue, int job) {
  const QString host = cups.Server.isEmpty() ? QString("localhost") : QString::fromLatin1(QUrl::toPercentEncoding(cups.Server));
  const QString uri = "ipp://" + host + "/printers/" + queue;
  const QString out = RunTool("ipptool", {"-t", "-v", "-d", QString("job_id=%1").arg(job), uri,
                                          QString(ORVELLE_PRINT_FIXTURES) + "/job-attributes.test"});
  std::map<QString, QString> attributes;
  const QRegularExpression line("^\\s+([A-Za-z][\\w-]*) \\([^)]*\\) = (.*)$");
  for (const QString& l : out.split('\n'))
    if (const QRegularExpressionMatch m = line.match(l); m.hasMatch()) attributes[m.captured(1)] = m.captured(2);
  return attributes;
}

// The PDFs in the queue's folder, newest last.
inline QStringList PdfsIn(const QString& folder) {
  return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Time | QDir::Reversed);
}

}  // namespace orv::test

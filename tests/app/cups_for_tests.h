// The CUPS server of the print tests' own (scripts/cups-for-tests.sh, started by CTest
// before them): its socket, the PDF queue, the folder its files land in and the device
// that prints there, read from the file the script wrote; queues of a test's own; and
// what the server says of its jobs.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cups/cups.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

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
  QString Server;  // its socket
  QString Queue;   // the PDF queue (cups-pdf)
  QString Out;     // where its files land
  QString Device;  // the cups-pdf device and PPD of the PDF queue, for more queues printing to Out
  QString Ppd;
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
  if (values["ORVELLE_CUPS"] == "absent" || values["ORVELLE_CUPS_QUEUE"].isEmpty() || values["CUPS_SERVER"].isEmpty())
    return cups;
  cups.Present = true;
  cups.Server = values["CUPS_SERVER"];
  cups.Queue = values["ORVELLE_CUPS_QUEUE"];
  cups.Out = values["ORVELLE_CUPS_OUT"];
  cups.Device = values["ORVELLE_CUPS_DEVICE"];
  cups.Ppd = values["ORVELLE_CUPS_PPD"];
  qputenv("CUPS_SERVER", cups.Server.toLocal8Bit());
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

// The test's own office printer (office.ppd), which sorts before "PDF".
inline const QString OfficeQueue = "Office";

// A queue of the test's own from one of its PPDs, printing to device, with options
// ("media=Letter") as its defaults; false when the server would not take it.
inline bool AddQueue(const QString& name, const QString& ppd, const QString& device = "file:/dev/null",
                     const QStringList& options = {}) {
  QStringList arguments{"-p", name, "-E", "-v", device, "-P", ppd};
  for (const QString& option : options) arguments << "-o" << option;
  int rc = -1;
  RunTool("lpadmin", arguments, &rc);
  return rc == 0;
}

inline void RemoveQueue(const QString& name) { RunTool("lpadmin", {"-x", name}); }

// A queue of the test's own like the PDF queue, printing into its folder.
inline bool AddPdfQueue(const TCupsForTests& cups, const QString& name, const QStringList& options = {}) {
  return AddQueue(name, cups.Ppd, cups.Device, options);
}

// Answers the message boxes that show while it lives with answer (or the box's only
// button), keeping their texts; other modal dialogs are left to their own answers.
class TMessageBoxAnswer {
public:
  explicit TMessageBoxAnswer(QMessageBox::StandardButton answer = QMessageBox::Ok) {
    QObject::connect(&FTimer, &QTimer::timeout, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box == FLast || !box->isVisible()) return;
      FLast = box;
      Shown << box->text();
      if (OnShow) OnShow(box);
      QAbstractButton* button = box->button(answer);
      if (!button && box->buttons().size() == 1) button = box->buttons().front();
      if (button) button->click();
      else box->reject();
    });
    FTimer.start(10);
  }
  QStringList Shown;
  std::function<void(QMessageBox*)> OnShow;  // before it is answered

private:
  QPointer<QMessageBox> FLast;
  QTimer FTimer;
};

struct TQueueJob {
  int Id = 0;
  ipp_jstate_t State = IPP_JSTATE_PENDING;
};

// The queue's jobs as the server lists them (cupsGetJobs2), every user's, oldest first.
inline std::vector<TQueueJob> QueueJobs(const QString& queue, int which = CUPS_WHICHJOBS_ALL) {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, which);
  std::vector<TQueueJob> list;
  for (int i = 0; i < count; ++i) list.push_back({jobs[i].id, jobs[i].state});
  cupsFreeJobs(count, jobs);
  std::sort(list.begin(), list.end(), [](const TQueueJob& a, const TQueueJob& b) { return a.Id < b.Id; });
  return list;
}

// The id of the queue's newest job in any state, 0 when it has none.
inline int NewestJob(const QString& queue) {
  const std::vector<TQueueJob> jobs = QueueJobs(queue);
  return jobs.empty() ? 0 : jobs.back().Id;
}

// True once the queue holds no job that is still to print.
inline bool QueueIdle(const QString& queue) { return QueueJobs(queue, CUPS_WHICHJOBS_ACTIVE).empty(); }

// The newest job of the queue that has ended, 0 when none has.
inline int LastJob(const QString& queue) {
  const std::vector<TQueueJob> done = QueueJobs(queue, CUPS_WHICHJOBS_COMPLETED);
  return done.empty() ? 0 : done.back().Id;
}

// The job's attributes as the server keeps them (ipptool's get-job-attributes), by name.
inline std::map<QString, QString> JobAttributes(const TCupsForTests& cups, const QString& queue, int job) {
  const QString host = QString::fromLatin1(QUrl::toPercentEncoding(cups.Server));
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

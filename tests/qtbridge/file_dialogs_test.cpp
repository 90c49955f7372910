// The save dialog as a user meets it: a timer plays the user, types a name that exists,
// answers No to the question about replacing it (the dialog stays open), then types a
// new name without extension and gets the default one added.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "qtbridge/qt_file_dialogs.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/temp_dir.h"

namespace orv::test {
namespace file_dialogs_test {

class FileDialogsTest : public QObject {
  Q_OBJECT

private slots:
  void saveAsksBeforeOverwritingAndAddsTheExtension() {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    {
      QFile existing(folder + "/trip.ort");
      QVERIFY(existing.open(QIODevice::WriteOnly));
    }
    TSaveDialogOptions options;
    options.Caption = "Save As";
    options.Filters = {{"Orvelle", {"*.ort"}}, {"All files", {"*"}}};
    options.DefaultExtension = ".ort";
    options.Folder = folder.toStdString();
    options.FileName = "trip";

    // The user, step by step; each step waits for the window it needs.
    int step = 0;
    QString question;
    bool stayedOpen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer user;
    user.setInterval(50);
    connect(&user, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (clock.elapsed() > 20000) {  // a step that never came: close up rather than hang
        if (modal) modal->close();
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      auto* box = qobject_cast<QMessageBox*>(modal);
      auto* edit = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
      if (step == 0 && dialog && edit) {
        QCOMPARE(edit->text(), QString("trip"));  // the proposed name
        step = 1;
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);  // "trip" becomes "trip.ort", which exists
      } else if (step == 1 && box) {
        question = box->text();
        step = 2;
        box->button(QMessageBox::No)->click();
      } else if (step == 2 && dialog && edit) {
        stayedOpen = dialog->isVisible();
        // Typed as a user types it: in the focused field, so that the dialog lets go of
        // the file it had picked for the proposed name.
        QApplication::setActiveWindow(dialog);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "holiday");
        step = 3;
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      }
    });
    user.start();
    const std::optional<TSaveDialogResult> result = TQtSaveDialog().Execute(options);
    user.stop();

    QCOMPARE(step, 3);
    QVERIFY2(question.contains("trip.ort"), qPrintable(question));
    QVERIFY(stayedOpen);
    QVERIFY(result.has_value());
    QCOMPARE(QString::fromStdString(result->FileName), folder + "/holiday.ort");
    QCOMPARE(result->FilterIndex, 0);
    QVERIFY(QFile::exists(folder + "/trip.ort"));  // the dialog itself writes nothing
  }

  // Asked to start in a documents folder that was never made, the dialog opens in home
  // and proposes the name it was given, or none: never the missing folder's last part.
  void aMissingFolderOpensHome() {
    TempDir dir;
    const QString home = QString::fromStdString(dir.Path().string());
    const QByteArray before = qgetenv("HOME");
    qputenv("HOME", home.toLocal8Bit());
    for (const char* proposed : {"card", ""}) {
      TSaveDialogOptions options;
      options.Caption = "Export as Image";
      options.Filters = {{"JPEG", {"*.jpg"}}};
      options.Folder = (home + "/Documents").toStdString();
      options.FileName = proposed;
      QString opened, name = "(not seen)";
      QElapsedTimer clock;
      clock.start();
      QTimer watch;
      watch.setInterval(20);
      connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!edit) {
          if (modal && clock.elapsed() > 20000) modal->close();  // not the widget dialog: give up
          return;
        }
        watch.stop();
        opened = dialog->directory().absolutePath();
        name = edit->text();
        dialog->reject();
      });
      watch.start();
      QVERIFY(!TQtSaveDialog().Execute(options));
      QCOMPARE(opened, home);
      QCOMPARE(name, QString(proposed));
    }
    qputenv("HOME", before);
  }
};

}  // namespace file_dialogs_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.FileDialogs, orv::test::RunQtTestMain<orv::test::file_dialogs_test::FileDialogsTest>);
#include "file_dialogs_test.moc"

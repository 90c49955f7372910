// Every save onto a full disk, through the window's own commands: the project, the
// export in each format and the CMYK export. The target's folder is a small tmpfs with
// no room left (mounted here: the tests run as root in CI), else an ordinary folder
// with the process's file size limit below what the save writes. The message names the
// target once with the system's reason, the file that was there keeps every byte, and
// nothing is left beside it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/output/export_cmyk.h"
#include "app/output/export_controller.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"
#include "tests/app/full_folder.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace disk_full_qtest {

class DiskFullTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;
  std::unique_ptr<TFakePictureDialogs> FDialogs;

  QString Home(const QString& name = {}) const { return FHome->path() + "/" + name; }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QVERIFY(MakeColourProfileHome(*FHome, FProgram, ORVELLE_SRGB_PROFILE));
    QVERIFY(QFile::copy("/usr/share/color/icc/ghostscript/default_cmyk.icc", Home("data/icc/press.icc")));
    FDialogs = std::make_unique<TFakePictureDialogs>();
  }
  void cleanup() {
    FDialogs.reset();
    FHome.reset();
  }

  void aSaveOntoAFullDisk_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("project") << "project" << "card.ort";
    QTest::newRow("JPEG") << "export" << "card.jpg";
    QTest::newRow("PNG") << "export" << "card.png";
    QTest::newRow("TIFF") << "export" << "card.tif";
    QTest::newRow("PDF") << "export" << "card.pdf";
    QTest::newRow("PostScript") << "export" << "card.ps";
    QTest::newRow("CMYK") << "cmyk" << "card.jpg";
  }
  void aSaveOntoAFullDisk() {
    QFETCH(QString, kind);
    QFETCH(QString, file);
    TFullFolder full(Home("full"));
    if (!full.Mounted && kind == "cmyk")
      QSKIP("the converter's own files would pass the size limit too: this row needs a tmpfs (root)");
    const QString target = full.Folder + "/" + file;
    const QByteArray old = "the file that was there";
    Spit(target, old);

    auto main = std::make_unique<TfrmMain>(FProgram);
    MakeCard(main->Document);
    TExportCMYK* cmyk = nullptr;
    if (kind == "cmyk") {
      cmyk = &ExportCMYK(main->Export());
      cmyk->show();
      QVERIFY(cmyk->sButton1->isEnabled());
    }
    QVERIFY(full.Fill());
    TMessageWatch watch;
    if (kind == "project") {
      QVERIFY(!main->Project().SaveProjectFile(target));
    } else {
      FDialogs->SaveAnswers.push_back(TSaveDialogResult{target.toStdString(), -1});
      if (cmyk) cmyk->sButton1Click();
      else main->Export().ExportImageAtDpi(300);
    }
    full.Lift();
    QTRY_COMPARE(watch.Shown.size(), 1);
    const QString said = watch.Shown[0];
    QVERIFY2(said.count(target) == 1, qPrintable(said));
    QVERIFY2(said.contains(full.Reason()), qPrintable(said));
    QCOMPARE(Slurp(target), old);
    QCOMPARE(full.Left(), QStringList{file});
  }
};

}  // namespace disk_full_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.DiskFull, orv::test::RunAppTest<orv::test::disk_full_qtest::DiskFullTest>);

#include "disk_full_qtest.moc"

// The image index's controller without the main window: its upkeep commands at the end
// of Tools, a folder walk that fills the strip and keeps the index current, the use
// counts on the strip's thumbnails, old mode that only reads, and the walk that stops
// once the window has closed.
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <memory>

#include "app/index/index_controller.h"
#include "app/io/image_index.h"
#include "engine/page.h"
#include "engine/resources/bitmap_resource.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/bitmap_shape.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace index_controller_qtest {

class IndexControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;
  QString FFolder;

  // Two pictures and a text file in a folder of the test's own.
  void MakePictures() {
    FFolder = FShell->Home.path() + "/pictures/";
    QDir().mkpath(FFolder);
    for (const char* name : {"a.jpg", "b.jpg"}) {
      QImage picture(40, 30, QImage::Format_RGB32);
      picture.fill(Qt::darkCyan);
      QVERIFY(picture.save(FFolder + name));
    }
    QFile text(FFolder + "notes.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
  }

private slots:
  void init() {
    FShell = std::make_unique<TFakeShell>();
    MakePictures();
  }
  void cleanup() { FShell.reset(); }

  void theUpkeepCommandsEndTools() {
    TIndexController index(*FShell);
    QMenu* tools = FShell->Frame.findChild<QMenu*>("mniTools1");
    index.BuildIndexCommands(tools);
    const QList<QAction*> items = tools->actions();
    QCOMPARE(items.size(), 3);
    QVERIFY(items[0]->isSeparator());
    QCOMPARE(items[1], index.mniBuildIndex);
    QCOMPARE(items[2], index.mniCompactRebuildImageIndex);
    QCOMPARE(index.mniBuildIndex->text(), QString("Build Image Index"));
    // The window's to find by name, as the language files caption them.
    QCOMPARE(FShell->Action("mniCompactRebuildImageIndex"), index.mniCompactRebuildImageIndex);
  }

  // The strip lists the folder's pictures and the index learns them; the document's
  // use of a picture shows on its thumbnail.
  void aWalkFillsTheStripAndCountsUses() {
    TIndexController index(*FShell);
    index.InstallNoImage();
    QVERIFY(QFile::exists(index.NoImageFileName()));
    index.OpenImageIndex();
    QVERIFY(index.dbDatabase->Writable());
    TThumbnailView strip;
    index.ImageEnMView1 = &strip;
    QStringList told;
    index.OnFillImage = [&](const QString& folder, const QString& mode) { told << folder + " " + mode; };
    index.FStopFill = false;
    index.FillImage(&strip, FFolder, "viewdir");
    QCOMPARE(told, QStringList{FFolder + " viewdir"});
    QCOMPARE(strip.Count(), 2);
    QVERIFY(index.FStopFill);  // a listing ends with its stop mark set
    QCOMPARE(index.dbDatabase->FileRows().size(), size_t(2));

    auto photo = std::make_unique<TdtpBitmapShape>();
    photo->Resource().SetFilename((FFolder + "b.jpg").toStdString());
    FShell->Doc.CurrentPage()->AddShape(std::move(photo));
    index.Refresh();
    for (int i = 0; i < strip.Count(); ++i)
      QCOMPARE(strip.TopText(i), QString(strip.InfoText(i).endsWith("b.jpg") ? "1" : "0"));
  }

  void oldModeOnlyReadsAndAClosedWindowStopsTheWalk() {
    FShell->Old = true;
    TIndexController index(*FShell);
    index.OpenImageIndex();
    TThumbnailView strip;
    index.FStopFill = false;
    index.FillImage(&strip, FFolder, "viewdir");
    QCOMPARE(strip.Count(), 2);
    QVERIFY(!index.dbDatabase->Writable());
    QVERIFY(!QFile::exists(FShell->Folders().SettingsFolder + "images.adb"));

    // After the close a walk hands over no more than the entry it was at.
    FShell->IsClosed = true;
    TThumbnailView late;
    index.FStopFill = false;
    QVERIFY(!index.PumpFill());
    index.FillImage(&late, FFolder, "viewdir");
    QVERIFY(late.Count() < 2);
  }
};

}  // namespace index_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.IndexController, orv::test::RunAppTest<orv::test::index_controller_qtest::IndexControllerTest>);

#include "index_controller_qtest.moc"

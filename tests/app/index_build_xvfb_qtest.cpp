// Tools > Build Image Index on a real X server (Xvfb): while the walk reads a photo
// library, the server shows the dialog painted over the disabled main window, its stage,
// counter and bar moving. The whole screen at that moment goes to index-build.png in the
// folder ORVELLE_INDEX_SHOTS names, when it names one (which is how docs/index-build.png
// is made).
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "app/index/database_dialog.h"
#include "app/index/index_controller.h"
#include "app/library/library_controller.h"
#include "app/shell/main_window.h"
#include "app/shell/status_bar.h"
#include "platform/imaging/image_codec.h"
#include "tests/app/app_test_main.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace index_build_xvfb_qtest {

namespace {

// A photo of our own: bands of sky and land in colours that drift with the seed.
void WritePhoto(const QString& file, int w, int h, int seed) {
  TBitmap32 picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double ridge = h * (0.6 + 0.1 * std::sin(x * 0.01 + seed));
      const int shade = (x * 7 + y * 13 + seed * 31) % 23;
      picture.SetPixel(x, y, y < ridge ? Color32(uint8_t(80 + seed * 9 % 100), uint8_t(140 + shade), 220)
                                       : Color32(uint8_t(60 + shade), uint8_t(120 + seed * 5 % 90), 60));
    }
  QDir().mkpath(QFileInfo(file).path());
  EncodeImageFile(picture, ifJpeg, file.toStdString());
}

}  // namespace

class IndexBuildOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void theDialogShowsOnTheServerDuringTheWalk() {
    QTemporaryDir library;
    const QString root = library.path() + "/Photos/";
    const char* folders[] = {"Summer", "Garden", "Winter"};
    for (int f = 0; f < 3; ++f)
      for (int i = 0; i < 8; ++i) WritePhoto(root + folders[f] + QString("/p%1.jpg").arg(i), 1200, 800, f * 8 + i);

    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TProgramSettings& s = main.Settings();
    s.srphoto = root.toStdString();
    s.srframe.clear();
    s.srback.clear();
    s.srmask.clear();
    s.srclip.clear();

    TIndexController& index = main.Index();
    index.frmDatabase = std::make_unique<TfrmDatabase>(index);
    TfrmDatabase& dialog = *index.frmDatabase;
    QImage shown;
    QRect bar, stage;
    dialog.OnProgress = [&] {
      // Well into the second folder: what the server shows was painted by the walk's
      // own turns of the window's loop, the last one after the picture before.
      if (!shown.isNull() || dialog.sProgressBar1->value() != 12) return;
      shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
      bar = QRect(dialog.sProgressBar1->mapToGlobal(QPoint(0, 0)), dialog.sProgressBar1->size());
      stage = QRect(dialog.sLabel1->mapToGlobal(QPoint(0, 0)), dialog.sLabel1->size());
    };
    index.mniBuildIndex->trigger();
    QVERIFY(!shown.isNull());
    const QString folder = qEnvironmentVariable("ORVELLE_INDEX_SHOTS");
    if (!folder.isEmpty()) {
      QDir().mkpath(folder);
      QVERIFY(shown.save(folder + "/index-build.png", "PNG"));
    }

    // The bar, 11 of 24 files along: its filled start unlike its empty end.
    const int y = bar.center().y();
    const QRgb filled = shown.pixel(bar.left() + bar.width() / 20, y), empty = shown.pixel(bar.right() - bar.width() / 20, y);
    QVERIFY2(filled != empty, qPrintable(QString("bar %1 and %2").arg(filled, 0, 16).arg(empty, 0, 16)));
    // The stage's bold text: dark pixels on the dialog's light face.
    int dark = 0;
    for (int yy = stage.top(); yy <= stage.bottom(); ++yy)
      for (int xx = stage.left(); xx <= stage.right(); ++xx) dark += qGray(shown.pixel(xx, yy)) < 100;
    QVERIFY2(dark > 50, qPrintable(QString("%1 dark pixels in the stage text").arg(dark)));
    QCOMPARE(main.sbMain->PanelText(1), QString("Build Image Index: 24 pictures in 3 folders indexed"));
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace index_build_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.IndexBuildOnAnXServer,
                    orv::test::RunAppTest<orv::test::index_build_xvfb_qtest::IndexBuildOnAnXServer>);

#include "index_build_xvfb_qtest.moc"

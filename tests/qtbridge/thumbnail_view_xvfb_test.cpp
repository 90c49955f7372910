// The thumbnail grid on a real X server (Xvfb), as the photo browser shows a folder of
// landscapes: pictures decoded on the workers, captions, a multiple selection, check
// marks and the skin's colours. The window as the server shows it is written to
// ORVELLE_THUMBNAIL_SHOT when that names a file (which is how docs/thumbnail-view.png
// is made) and must match the view's own picture.
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTest>

#include "qtbridge/thumbnail_view.h"
#include "tests/qtbridge/scenic_pictures.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/temp_dir.h"

namespace orv::test {
namespace thumbnail_view_xvfb_test {

class ThumbnailViewOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void aFolderOfPhotosAsTheServerShowsIt() {
    TempDir dir;
    const QStringList files = WriteScenes(QString::fromStdString(dir.Path().string()), 30, 1600);

    TThumbnailView view;
    view.setWindowTitle("Orvelle");
    // The skin's background and font colours, as the welcome dialog hands them over.
    TThumbnailColors colours = TThumbnailColors::FromSkin(QColor(0x2B, 0x2F, 0x36), QColor(0xE6, 0xE8, 0xEB));
    colours.Selection = QColor(0xE0, 0x30, 0x30);
    view.SetSkinColors(colours);
    view.SetThumbnailSize(150);
    view.LockPaint();
    for (int i = 0; i < files.size(); ++i) {
      const QString name = QFileInfo(files[i]).fileName();
      view.AppendFile(files[i], i % 4 == 0 ? QString::number(i % 3 + 1) : QString("0"), name, files[i]);
    }
    for (int i : {1, 4, 5}) view.SetChecked(i, true);
    view.UnlockPaint();
    view.resize(820, 600);
    view.move(0, 0);
    view.SetSelectedIndex(6);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    const auto allInViewLoaded = [&view] {
      const auto range = view.VisibleRange();
      for (int i = range.first; i < range.second; ++i)
        if (!view.Loaded(i)) return false;
      return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allInViewLoaded(), 20000);
    QCOMPARE(view.Selection(), (std::vector<int>{6, 7, 8}));
    QTest::qWait(300);  // the last tiles' repaints have reached the server

    const QImage own = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area(view.mapToGlobal(QPoint(0, 0)), view.size());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QByteArray shot = qgetenv("ORVELLE_THUMBNAIL_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    shown.save(QStringLiteral(ORVELLE_TEST_OUTPUT "/qtbridge_thumbnail_view.png"), "PNG");
    QCOMPARE(shown.size(), own.size());
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) differ += own.pixel(x, y) != shown.pixel(x, y);
    QVERIFY2(differ == 0, qPrintable(QString("%1 pixels differ from the view's own picture").arg(differ)));
  }
};

}  // namespace thumbnail_view_xvfb_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.ThumbnailViewOnAnXServer,
                    orv::test::RunQtTestMain<orv::test::thumbnail_view_xvfb_test::ThumbnailViewOnAnXServer>);
#include "thumbnail_view_xvfb_test.moc"

// The main window on a real X server (Xvfb), maximised as the program shows it: the
// picture the server shows is the one the window drew (and is written to
// ORVELLE_MAIN_WINDOW_SHOT when that names a file, which is how docs/main-window.png
// is made).
#include <QApplication>
#include <QScreen>
#include <QTest>

#include "app/shell/main_window.h"
#include "tests/app/app_test_main.h"

namespace orv::test {

class MainWindowOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void theServerShowsTheMaximisedWindow() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTest::qWait(300);
    QVERIFY(main.width() >= 800);
    QCOMPARE(QString::fromStdString(main.Document.GetPages(0)->GetName()), QString("Page 1"));
    const QImage own = main.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area(main.mapToGlobal(QPoint(0, 0)), main.size());
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QByteArray shot = qgetenv("ORVELLE_MAIN_WINDOW_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    QCOMPARE(shown.size(), own.size());
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) differ += own.pixel(x, y) != shown.pixel(x, y);
    QVERIFY2(differ < own.width() * own.height() / 100, qPrintable(QString("%1 pixels differ").arg(differ)));
    QVERIFY(main.close());
  }
};

}  // namespace orv::test

int main(int argc, char** argv) { return orv::test::RunAppTest<orv::test::MainWindowOnAnXServer>(argc, argv); }

#include "main_window_xvfb_qtest.moc"

// The card in the document window on an X server at QT_SCALE_FACTOR=2, as a person sees
// it there: the server's pixels are the window's device pixels, with the rulers' digits
// and the text sharp at single pixels (written to ORVELLE_HIDPI_SHOT when that names a
// file, which is how docs/hidpi.png is made).
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "engine/page.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace hidpi_xvfb_test {

class HiDpiXServerTest : public QObject {
  Q_OBJECT

private slots:
  void theServerShowsTheRulersAndTheTextSharp() {
    TDocumentWindow window;
    window.setWindowTitle("Orvelle");
    window.BuildCard();
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatioF(), 2.0);
    QTest::qWait(200);  // the exposures painted and on the server
    const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QByteArray shot = qgetenv("ORVELLE_HIDPI_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    QCOMPARE(shown.size(), window.size() * 2);
    const auto device = [](const QRect& r) { return QRect(r.topLeft() * 2, r.size() * 2); };
    const QPoint client = window.DocWidget->pos() + window.DocWidget->ClientArea().topLeft();
    const TRect t = window.Doc.GetShapes(1)->GetScreenRect();
    const QRect text = QRect(t.Left, t.Top, t.Width(), t.Height()).translated(client);
    const int rulers = UnevenBlocks(shown, device(window.TopWidget->geometry()), 2) +
                       UnevenBlocks(shown, device(window.LeftWidget->geometry()), 2);
    const int letters = UnevenBlocks(shown, device(text), 2);
    QVERIFY2(rulers > 400, qPrintable(QString::number(rulers)));
    QVERIFY2(letters > 400, qPrintable(QString::number(letters)));
  }
};

}  // namespace hidpi_xvfb_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.HiDpiOnAnXServer,
                    orv::test::RunQtTest<orv::test::hidpi_xvfb_test::HiDpiXServerTest>);

#include "hidpi_xvfb_test.moc"

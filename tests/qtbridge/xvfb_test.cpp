// The Qt host on a real X server (Xvfb): the window as the server shows it, grabbed from
// the server (and written to ORVELLE_CONTROL_SHOT when that names a file, which is how
// docs/control.png is made), and a copied selection handed to another program, xclip,
// while our event loop runs to answer it.
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "engine/page.h"
#include "tests/qtbridge/document_window.h"

namespace orv::test {

class XServerTest : public QObject {
  Q_OBJECT

private slots:
  void init() {
    FWindow = std::make_unique<TDocumentWindow>();
    FWindow->setWindowTitle("Orvelle");
    FWindow->resize(720, 520);
    FWindow->BuildScene();
    FWindow->move(0, 0);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
  }
  void cleanup() { FWindow.reset(); }

  void theServerShowsWhatThePaintsDrew() {
    // The pointer over the page, so that the rulers show their hair lines; then settled:
    // the exposures are painted and have reached the server.
    QTest::mouseMove(FWindow->DocWidget, QPoint(420, 300));
    QTest::qWait(200);
    QVERIFY(FWindow->Top.HairLinePos() >= 0);
    const QImage own = FWindow->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area(FWindow->mapToGlobal(QPoint(0, 0)), FWindow->size());
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QByteArray shot = qgetenv("ORVELLE_CONTROL_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    shown.save(QStringLiteral(ORVELLE_TEST_OUTPUT "/qtbridge_x_server.png"), "PNG");
    QCOMPARE(shown.size(), own.size());
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) differ += own.pixel(x, y) != shown.pixel(x, y);
    QVERIFY2(differ == 0, qPrintable(QString("%1 pixels differ from the window's own picture").arg(differ)));
  }

  void aCopyIsPastedByAnotherProgram() {
    const QString xclip = QStandardPaths::findExecutable("xclip");
    if (xclip.isEmpty()) QSKIP("xclip is not installed (scripts/install-deps.sh installs it)");
    TdtpDocument& doc = FWindow->Doc;
    doc.ClearSelection();
    doc.GetShapes(1)->SetSelected(true);
    doc.Copy();
    QProcess reader;
    QEventLoop loop;
    connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    reader.start(xclip, {"-o", "-selection", "clipboard"});
    loop.exec();  // our event loop answers the server's request for the selection
    QCOMPARE(reader.state(), QProcess::NotRunning);
    QCOMPARE(reader.exitCode(), 0);
    const QByteArray text = reader.readAllStandardOutput();
    QVERIFY2(text.startsWith("<?xml"), text.left(80).constData());
    QVERIFY(text.contains("<Selection>"));
  }

private:
  std::unique_ptr<TDocumentWindow> FWindow;
};

}  // namespace orv::test

int main(int argc, char** argv) { return orv::test::RunQtTest<orv::test::XServerTest>(argc, argv); }

#include "xvfb_test.moc"

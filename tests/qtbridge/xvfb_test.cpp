// The Qt host on a real X server (Xvfb): the window as the server shows it, grabbed from
// the server (and written to ORVELLE_CONTROL_SHOT when that names a file, which is how
// docs/control.png is made), a copied selection and a copied picture handed to another
// program, xclip, while our event loop runs to answer it, and a picture taken from it.
#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "engine/page.h"
#include "tests/qtbridge/document_window.h"

namespace orv::test {

namespace {

// Every channel varies on its own and alpha runs through all its values, so that a
// premultiplied step anywhere on the way shows as changed colours.
void StraightAlphaPattern(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y * 2 + x / 3), uint8_t(x ^ y), uint8_t(x + y * 5)));
}

// The first pixel that differs, as text; empty when the two agree in size and pixels.
QString FirstDifference(const QImage& image, const TBitmap32& b) {
  if (image.width() != b.Width() || image.height() != b.Height())
    return QString("size %1 x %2, expected %3 x %4").arg(image.width()).arg(image.height()).arg(b.Width()).arg(b.Height());
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (argb.pixel(x, y) != b.Pixel(x, y))
        return QString("pixel %1, %2 is %3, expected %4").arg(x).arg(y).arg(argb.pixel(x, y), 8, 16).arg(b.Pixel(x, y), 8, 16);
  return QString();
}

}  // namespace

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

  void aCopiedPictureIsReadByAnotherProgramAsPng() {
    const QString xclip = QStandardPaths::findExecutable("xclip");
    if (xclip.isEmpty()) QSKIP("xclip is not installed (scripts/install-deps.sh installs it)");
    TBitmap32 picture;
    StraightAlphaPattern(picture, 600, 400);
    Clipboard().SetPicture(picture);
    QVERIFY(Clipboard().HasPicture());
    QVERIFY(!Clipboard().HasText());
    QProcess reader;
    QEventLoop loop;
    connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    reader.start(xclip, {"-selection", "clipboard", "-t", "image/png", "-o"});
    loop.exec();  // our event loop converts the picture and answers the request
    QCOMPARE(reader.state(), QProcess::NotRunning);
    QCOMPARE(reader.exitCode(), 0);
    const QByteArray png = reader.readAllStandardOutput();
    QVERIFY2(png.startsWith("\x89PNG"), png.left(16).toHex().constData());
    const QImage read = QImage::fromData(png, "PNG");
    QVERIFY(!read.isNull());
    const QString diff = FirstDifference(read, picture);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  void aPictureAnotherProgramOffersIsPastedPixelForPixel() {
    const QString xclip = QStandardPaths::findExecutable("xclip");
    if (xclip.isEmpty()) QSKIP("xclip is not installed (scripts/install-deps.sh installs it)");
    Clipboard().SetText("before");  // ours first, so that xclip's offer is seen as a change
    TBitmap32 picture;
    StraightAlphaPattern(picture, 333, 217);
    QImage source(picture.Width(), picture.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, picture.Pixel(x, y));
    QByteArray png;
    {
      QBuffer buffer(&png);
      QVERIFY(buffer.open(QIODevice::WriteOnly));
      QVERIFY(source.save(&buffer, "PNG"));
    }
    // In the foreground, so that the test ends it; it owns the selection once it has
    // read all its input.
    QProcess owner;
    owner.start(xclip, {"-quiet", "-i", "-selection", "clipboard", "-t", "image/png"});
    QVERIFY(owner.waitForStarted());
    owner.write(png);
    owner.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(Clipboard().HasPicture(), 15000);
    QVERIFY(!Clipboard().HasText());
    TBitmap32 pasted;
    QVERIFY(Clipboard().GetPicture(pasted));
    owner.kill();
    owner.waitForFinished();
    QCOMPARE(pasted.Width(), picture.Width());
    QCOMPARE(pasted.Height(), picture.Height());
    int differ = 0;
    for (int32_t y = 0; y < picture.Height(); ++y)
      for (int32_t x = 0; x < picture.Width(); ++x) differ += pasted.Pixel(x, y) != picture.Pixel(x, y);
    QCOMPARE(differ, 0);
  }

private:
  std::unique_ptr<TDocumentWindow> FWindow;
};

}  // namespace orv::test

int main(int argc, char** argv) { return orv::test::RunQtTest<orv::test::XServerTest>(argc, argv); }

#include "xvfb_test.moc"

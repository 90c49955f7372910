// The Qt host on a real X server (Xvfb): the window as the server shows it, grabbed from
// the server (and written to ORVELLE_CONTROL_SHOT when that names a file, which is how
// docs/control.png is made), a copied selection and a copied picture handed to another
// program, xclip, while our event loop runs to answer it, a picture taken from it, and
// a file dragged from another window through the X server's drag-and-drop protocol.
#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QMimeData>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "engine/page.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/temp_dir.h"

namespace orv::test {
namespace xvfb_test {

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

// A window of its own that starts a drag of one file when pressed, as a file manager
// would: QDrag::exec runs its loop inside the press.
class TFileDragSource : public QWidget {
public:
  QString File;
  Qt::DropAction Result = Qt::IgnoreAction;

protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(File)});
    drag->setMimeData(mime);
    Result = drag->exec(Qt::CopyAction);
  }
};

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

  // The drag runs through the protocol the X server carries between windows; the
  // pointer is moved over the document and released there while the drag's loop runs.
  void aFileDraggedFromAnotherWindowIsDroppedWithItsPath() {
    TempDir dir;
    const QString file = QString::fromStdString(dir.File("dragged photo.png"));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(file, "PNG"));
    TdtpDocument& doc = FWindow->Doc;
    std::vector<TDragState> states;
    std::vector<TDragInfo> drops;
    doc.OnDragOver = [&](TControl*, const TDragInfo& info, TDragState state, bool& accept) {
      states.push_back(state);
      accept = info.Files.size() == 1;
    };
    doc.OnDragDrop = [&](TControl*, const TDragInfo& info) { drops.push_back(info); };
    FWindow->move(260, 0);
    TFileDragSource source;
    source.File = file;
    source.setWindowTitle("Files");
    source.resize(160, 160);
    source.move(0, 300);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    QTRY_COMPARE(FWindow->mapToGlobal(QPoint(0, 0)), QPoint(260, 0));

    QWidget* target = FWindow->DocWidget;
    const QPoint client(220, 160);
    const QPoint drop = client + FWindow->DocWidget->ClientArea().topLeft();
    const QPoint path[] = {drop - QPoint(120, 60), drop - QPoint(40, 20), drop};
    int step = 0;
    QTimer driver;
    driver.setInterval(60);
    connect(&driver, &QTimer::timeout, this, [&] {
      if (step < int(std::size(path))) {
        QTest::mouseMove(target, path[step++]);
      } else {
        driver.stop();
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, drop);
      }
    });
    driver.start();
    QTest::mousePress(&source, Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));  // returns when the drag ends
    driver.stop();
    QTRY_COMPARE(drops.size(), size_t(1));
    QCOMPARE(drops[0].Files, std::vector<std::string>{QFile::encodeName(file).toStdString()});
    QCOMPARE(drops[0].Point, (TPoint{client.x(), client.y()}));
    QVERIFY(drops[0].HasPagePoint);
    QVERIFY(!states.empty());
    QCOMPARE(states.front(), dsDragEnter);
    QCOMPARE(source.Result, Qt::CopyAction);
  }

private:
  std::unique_ptr<TDocumentWindow> FWindow;
};

}  // namespace xvfb_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.OnAnXServer, orv::test::RunQtTest<orv::test::xvfb_test::XServerTest>);

#include "xvfb_test.moc"

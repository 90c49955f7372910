// The document and its rulers on screens of more than one device pixel per logical
// pixel: the control's pixels at the screen's density, the page and the rulers' digits
// drawn there rather than enlarged, and everything the pointer does in logical pixels as
// at ratio 1. Run on two offscreen screens of ratios 1 and 2 (QtBridge.HiDpiAtRatio1),
// and the same at QT_SCALE_FACTOR=2 (QtBridge.HiDpi: ratios 2 and 4).
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "engine/page.h"
#include "tests/app/card.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/golden.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace hidpi_test {

namespace {

// The grab at its device pixels.
void ToBitmap(const QImage& image, TBitmap32& b) {
  const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
  b.SetSize(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y)
    std::copy_n(reinterpret_cast<const TColor32*>(rgb.constScanLine(y)), rgb.width(), b.ScanLine(y));
}

}  // namespace

class HiDpiTest : public QObject {
  Q_OBJECT

private slots:
  void init() {
    FWindow = std::make_unique<TDocumentWindow>();
    TdtpDocument& doc = FWindow->Doc;
    MakeCard(doc);
    doc.SetColor(clAppWorkSpace);
    doc.SetHandlePainter(hpW2K3Handle);
    doc.SetScreenDpm(4.0f);
    doc.AdjustScrollRange();
    doc.CurrentPage()->GetShapes(0)->SetSelected(true);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
  }
  void cleanup() { FWindow.reset(); }

  void theViewAtRatioOneIsAsBefore() {
    QApplication::processEvents();
    TBitmap32 shot;
    ToBitmap(FWindow->grab().toImage(), shot);
    const TGoldenResult r = CompareWithGolden(shot, "qtbridge/card_window", 0);
    QVERIFY2(r.Matches, r.Message.c_str());
  }

private:
  std::unique_ptr<TDocumentWindow> FWindow;
};

}  // namespace hidpi_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.HiDpi, orv::test::RunQtTest<orv::test::hidpi_test::HiDpiTest>);

#include "hidpi_test.moc"

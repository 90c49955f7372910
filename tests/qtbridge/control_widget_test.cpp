// The document, its rulers and corner in one Qt window under the offscreen platform:
// the scroll bars follow the control and scroll it, the wheel turns angles into notches,
// Tab reaches the control, a guide is pulled out of a ruler with the mouse, the window
// looks as stored, and selections travel through the system clipboard.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include "engine/page.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/golden.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace control_widget_test {

namespace {

// A name in UTF-8 with Cyrillic, Latin-1 and a symbol outside Latin-1.
const char* const kName = "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xC2\xAB" "caf\xC3\xA9\xC2\xBB \xE2\x9C\x93";

// The middle of the slider's thumb, in the bar's coordinates.
QPoint ThumbCentre(QScrollBar* bar) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.subControls = QStyle::SC_All;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar).center();
}

void Wheel(QWidget* w, int delta) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(w, &e);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

class ControlWidgetTest : public QObject {
  Q_OBJECT

private slots:
  void init() {
    FWindow = std::make_unique<TDocumentWindow>();
    QVERIFY(FWindow->ShowScene());
  }
  void cleanup() { FWindow.reset(); }

  void barsFollowTheControlAndDraggingOneScrolls() {
    TdtpDocument& doc = FWindow->Doc;
    QScrollBar* bar = FWindow->DocWidget->ScrollBar(sbVertical);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->pageStep(), doc.ClientHeight());
    QCOMPARE(bar->maximum(), doc.ScrollHeight() - doc.ClientHeight() + 1);
    doc.ScrollBy(0, 90);
    QCOMPARE(bar->value(), 90);
    // The client area and the bar share the window: the client ends where the bar begins.
    QCOMPARE(FWindow->DocWidget->ClientArea().right() + 1, bar->geometry().left());

    const QPoint from = ThumbCentre(bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QTest::mouseMove(bar, from + QPoint(0, 60));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, 60));
    QVERIFY2(doc.ScrollY() > 90 + 60, qPrintable(QString::number(doc.ScrollY())));
    QCOMPARE(bar->value(), doc.ScrollY());
    QCOMPARE(doc.WindowTop(), doc.ScrollY() / doc.ScreenDpm());
  }

  void oneNotchOrEightSmallStepsScrollAHundredAndTwenty() {
    TdtpDocument& doc = FWindow->Doc;
    QCOMPARE(QApplication::wheelScrollLines(), 3);
    const int y = doc.ScrollY();
    Wheel(FWindow->DocWidget, -120);
    QCOMPARE(doc.ScrollY(), y + 120);
    for (int i = 0; i < 7; ++i) Wheel(FWindow->DocWidget, -15);
    QCOMPARE(doc.ScrollY(), y + 120);  // not a notch yet
    Wheel(FWindow->DocWidget, -15);
    QCOMPARE(doc.ScrollY(), y + 240);
    Wheel(FWindow->DocWidget, 120);
    QCOMPARE(doc.ScrollY(), y + 120);
  }

  void tabAndArrowsReachKeyDownAndRepeatsEndOnce() {
    std::vector<uint16_t> downs, ups;
    FWindow->Doc.OnKeyDown = [&](TControl*, uint16_t& key, TShiftState) { downs.push_back(key); };
    FWindow->Doc.OnKeyUp = [&](TControl*, uint16_t& key, TShiftState) { ups.push_back(key); };
    FWindow->DocWidget->setFocus();
    QTest::keyClick(FWindow->DocWidget, Qt::Key_Tab);
    QTest::keyClick(FWindow->DocWidget, Qt::Key_Left);
    QTest::keyClick(FWindow->DocWidget, Qt::Key_A);
    QCOMPARE(downs, (std::vector<uint16_t>{VK_TAB, VK_LEFT, VK_A}));
    QVERIFY(FWindow->DocWidget->hasFocus());  // Tab stayed with the control
    // A held key: presses that repeat, each with a release the window system adds; only
    // the last release is the key's.
    downs.clear();
    ups.clear();
    for (bool last : {false, false, true}) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), !downs.empty());
      QApplication::sendEvent(FWindow->DocWidget, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), !last);
      QApplication::sendEvent(FWindow->DocWidget, &release);
    }
    QCOMPARE(downs, (std::vector<uint16_t>{VK_RIGHT, VK_RIGHT, VK_RIGHT}));
    QCOMPARE(ups, (std::vector<uint16_t>{VK_RIGHT}));
  }

  void aGuideIsPulledOutOfARuler() {
    TdtpDocument& doc = FWindow->Doc;
    TdtpPageGuides& guides = *doc.CurrentPage()->Guides();
    const int before = guides.Count();
    QWidget* ruler = FWindow->TopWidget;
    const QPoint press(200, 20);
    // Down into the document: 150 pixels below the ruler's top, in the ruler's terms.
    const QPoint drop(200, 150);
    Mouse(ruler, QEvent::MouseButtonPress, press, Qt::LeftButton);
    QCOMPARE(FWindow->TopWidget->CurrentCursor(), crDtpHorizGuide);
    Mouse(ruler, QEvent::MouseMove, QPoint(200, 90), Qt::LeftButton);
    Mouse(ruler, QEvent::MouseMove, drop, Qt::LeftButton);
    QVERIFY(!FWindow->DocWidget->Pixels().MarksEmpty());  // the line being dragged
    Mouse(ruler, QEvent::MouseButtonRelease, drop, Qt::NoButton);
    QCOMPARE(guides.Count(), before + 1);
    QVERIFY(FWindow->DocWidget->Pixels().MarksEmpty());
    // Where the pointer was, in page millimetres.
    const QPoint client = FWindow->DocWidget->mapFromGlobal(ruler->mapToGlobal(drop)) -
                          FWindow->DocWidget->ClientArea().topLeft();
    const TFloatPoint p = doc.CurrentPage()->ScreenToLocal({float(client.x()), float(client.y())});
    QCOMPARE(guides.Items(before)->StartPoint.Y, p.Y);
    QVERIFY(guides.Items(before)->IsHorizontal());
    QCOMPARE(FWindow->TopWidget->CurrentCursor(), crDefault);
  }

  void theWindowLooksAsStored() {
    QApplication::processEvents();
    TBitmap32 shot;
    ToBitmap(FWindow->grab().toImage(), shot);
    const TGoldenResult r = CompareWithGolden(shot, "qtbridge/document_window", 8);
    QVERIFY2(r.Matches, r.Message.c_str());
  }

  void selectionsTravelThroughTheSystemClipboard() {
    TdtpDocument& from = FWindow->Doc;
    TdtpDocument to;
    from.ClearSelection();
    TdtpShape* s = from.GetShapes(2);
    s->SetName(kName);
    s->SetSelected(true);
    from.Copy();
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("<?xml"));
    QVERIFY(to.HasPasteData());
    to.Paste();
    QCOMPARE(to.ShapeCount(), 1);
    QCOMPARE(to.GetShapes(0)->Name(), std::string(kName));
    QCOMPARE(to.GetShapes(0)->DocLeft(), s->DocLeft());  // another page: the same place

    QGuiApplication::clipboard()->setText("<?xm");
    QVERIFY(!to.HasPasteData());
    QGuiApplication::clipboard()->setText("<?xml version=\"1.0\"?><Selection><shape>@@@</shape>");
    QVERIFY(to.HasPasteData());
    to.Paste();
    QCOMPARE(to.ShapeCount(), 1);
  }

  // Pictures come in whatever format the other side chose; each arrives as straight
  // $AARRGGBB. The expected pixel is what the format can hold of (r 200, g 100, b 50, a 128).
  void picturesArriveFromEveryImageFormatWithStraightAlpha() {
    struct Case { QImage::Format format; QRgb expected; } cases[] = {
        {QImage::Format_ARGB32, qRgba(200, 100, 50, 128)},
        {QImage::Format_ARGB32_Premultiplied, 0},  // un-premultiplied: within a step of the colour
        {QImage::Format_RGBA8888, qRgba(200, 100, 50, 128)},
        {QImage::Format_RGB32, qRgb(200, 100, 50)},
        {QImage::Format_RGB888, qRgb(200, 100, 50)},
        {QImage::Format_Grayscale8, 0},
    };
    for (const Case& c : cases) {
      QImage source(3, 2, QImage::Format_ARGB32);
      source.fill(QColor(200, 100, 50, QImage::toPixelFormat(c.format).alphaUsage() == QPixelFormat::UsesAlpha ? 128 : 255));
      const QImage image = source.convertToFormat(c.format);
      TBitmap32 b;
      QVERIFY(QImageToPicture(image, b));
      QCOMPARE(b.Width(), 3);
      QCOMPARE(b.Height(), 2);
      const TColor32 p = b.Pixel(2, 1);
      if (c.format == QImage::Format_ARGB32_Premultiplied) {
        QCOMPARE(int(AlphaComponent(p)), 128);
        QVERIFY(std::abs(RedComponent(p) - 200) <= 2 && std::abs(GreenComponent(p) - 100) <= 2 &&
                std::abs(BlueComponent(p) - 50) <= 2);
      } else if (c.format == QImage::Format_Grayscale8) {
        QCOMPARE(int(AlphaComponent(p)), 255);
        QVERIFY(RedComponent(p) == GreenComponent(p) && GreenComponent(p) == BlueComponent(p));
      } else {
        QCOMPARE(p, TColor32(c.expected));
      }
    }
    TBitmap32 untouched(1, 1);
    QVERIFY(!QImageToPicture(QImage(), untouched));
    QCOMPARE(untouched.Width(), 1);
    QVERIFY(PictureToQImage(TBitmap32()).isNull());
  }

  void thePictureClipboardHoldsOneThingAtATime() {
    TBitmap32 picture(5, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) picture.SetPixel(x, y, Color32(uint8_t(x * 50), uint8_t(y * 60), 7, uint8_t(10 + x * y * 10)));
    IClipboard& clip = Clipboard();
    clip.SetText("hello");
    clip.SetPicture(picture);
    QVERIFY(clip.HasPicture());
    QVERIFY(!clip.HasText());
    TBitmap32 back;
    QVERIFY(clip.GetPicture(back));
    QCOMPARE(back.Width(), 5);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) QCOMPARE(back.Pixel(x, y), picture.Pixel(x, y));
    QVERIFY(!FWindow->Doc.HasPasteData());
    clip.SetText("<?xml version=\"1.0\"?>");
    QVERIFY(!clip.HasPicture());
    QVERIFY(!clip.GetPicture(back));
    QCOMPARE(back.Width(), 5);  // left as it was
    clip.SetPicture(picture);
    clip.Clear();
    QVERIFY(!clip.HasPicture());
    QVERIFY(!clip.HasText());
  }

private:
  std::unique_ptr<TDocumentWindow> FWindow;
};

}  // namespace control_widget_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.ControlWidget, orv::test::RunQtTest<orv::test::control_widget_test::ControlWidgetTest>);

#include "control_widget_test.moc"

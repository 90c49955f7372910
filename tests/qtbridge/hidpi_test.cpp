// The document and its rulers on screens of more than one device pixel per logical
// pixel: the control's pixels at the screen's density, the page and the rulers' digits
// drawn there rather than enlarged, everything the pointer does in logical pixels as at
// ratio 1, and the pixels made again on a screen of another ratio. It runs on two
// offscreen screens of ratios 1 and 2 (QtBridge.HiDpiAtRatio1) and on the same at
// QT_SCALE_FACTOR=2 (QtBridge.HiDpi: ratios 2 and 4), starting on the first.
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <cmath>

#include "engine/page.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/golden.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace hidpi_test {

namespace {

// The mean difference per channel between a picture and another one ratio times its
// size, taken down to the first's size by the mean of each block.
double MeanDifference(const QImage& small, const QImage& large, int ratio) {
  const QImage a = small.convertToFormat(QImage::Format_RGB32), b = large.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      int r = 0, g = 0, bl = 0;
      for (int dy = 0; dy < ratio; ++dy)
        for (int dx = 0; dx < ratio; ++dx) {
          const QRgb q = b.pixel(x * ratio + dx, y * ratio + dy);
          r += qRed(q), g += qGreen(q), bl += qBlue(q);
        }
      const int n = ratio * ratio;
      sum += std::abs(qRed(p) - r / n) + std::abs(qGreen(p) - g / n) + std::abs(qBlue(p) - bl / n);
    }
  return sum / (3.0 * a.width() * a.height());
}

QImage Grab(QWidget& w) {
  QApplication::processEvents();
  return w.grab().toImage();
}

}  // namespace

class HiDpiTest : public QObject {
  Q_OBJECT

private slots:
  void init() {
    QCOMPARE(QGuiApplication::screens().size(), 2);  // tests/qtbridge/two_screens.json
    FWindow = std::make_unique<TDocumentWindow>();
    FWindow->BuildCard();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    FRatio = FWindow->devicePixelRatioF();
  }
  void cleanup() { FWindow.reset(); }

  void eachControlsPixelsAreTheScreensAndFollowItToAnother() {
    const auto check = [this](double ratio) {
      for (TControlWidget* w : {FWindow->DocWidget, FWindow->TopWidget, FWindow->LeftWidget, FWindow->CornerWidget}) {
        QCOMPARE(w->PixelRatio(), ratio);
        QCOMPARE(w->Pixels().Width(), int(w->ClientArea().width() * ratio));
        QCOMPARE(w->Pixels().Height(), int(w->ClientArea().height() * ratio));
        const QImage shown = w->Shown();
        QCOMPARE(shown.devicePixelRatio(), ratio);
        QCOMPARE(shown.size(), w->ClientArea().size() * ratio);
      }
    };
    check(FRatio);
    // What the view says of itself is in logical pixels, at any ratio.
    TdtpDocument& doc = FWindow->Doc;
    doc.ScrollBy(30, 40);
    const auto view = [&doc, this] {
      const QScrollBar* bar = FWindow->DocWidget->ScrollBar(sbVertical);
      return QList<double>{doc.ZoomPercent(), doc.ScreenDpm(), double(doc.ScrollX()), double(doc.ScrollY()),
                           double(doc.ClientWidth()), double(bar->maximum()), double(bar->pageStep())};
    };
    const QList<double> logical = view();
    const QImage before = Grab(*FWindow);
    // Moved onto the other screen, as a user drags a window across.
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* other = screens[0] == FWindow->screen() ? screens[1] : screens[0];
    FWindow->move(other->geometry().topLeft() + QPoint(40, 40));
    QTRY_COMPARE(FWindow->devicePixelRatioF(), 2 * FRatio);
    check(2 * FRatio);
    QCOMPARE(view(), logical);
    // Painted again whole at the new ratio: the same view, nothing left of the old pixels.
    const QImage after = Grab(*FWindow);
    QCOMPARE(after.size(), before.size() * 2);
    const double difference = MeanDifference(before, after, 2);
    QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
  }

  void theViewIsAsBeforeAtRatioOneAndFinerAbove() {
    const QImage shot = Grab(*FWindow);
    if (FRatio == 1) {
      TBitmap32 b;
      ToBitmap(shot, b);
      const TGoldenResult r = CompareWithGolden(b, "qtbridge/card_window", 0);
      QVERIFY2(r.Matches, r.Message.c_str());
      return;
    }
    // Not the picture at ratio 1 enlarged: the rulers' digits and the photo have detail
    // at single device pixels; and yet the same view.
    const int n = int(FRatio);
    const QRect ruler = FWindow->TopWidget->geometry();
    const QPoint client = FWindow->DocWidget->pos() + FWindow->DocWidget->ClientArea().topLeft();
    const TRect p = FWindow->Doc.GetShapes(0)->GetScreenRect();
    const QRect photoArea = QRect(p.Left, p.Top, p.Width(), p.Height()).translated(client);
    const auto device = [n](const QRect& r) { return QRect(r.topLeft() * n, r.size() * n); };
    const int rulerDetail = UnevenBlocks(shot, device(ruler), n), photoDetail = UnevenBlocks(shot, device(photoArea), n);
    QVERIFY2(rulerDetail > 200, qPrintable(QString::number(rulerDetail)));
    QVERIFY2(photoDetail > photoArea.width() * photoArea.height() / 4, qPrintable(QString::number(photoDetail)));
    QImage golden(QString(ORVELLE_GOLDEN) + "/qtbridge/card_window.png");
    QVERIFY(!golden.isNull());
    const double difference = MeanDifference(golden, shot, n);
    QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
  }

  // Presses, drags and releases at logical points: what they select, and where a drag
  // of a handle or of the photo takes it, are the same at every ratio.
  void thePointerActsInLogicalPixels() {
    TdtpDocument& doc = FWindow->Doc;
    const float dpm = doc.ScreenDpm();
    struct Case {
      const char* Name;
      int Shape;           // pressed on the photo (0) or the text (1) at (X, Y) of its size; -1 the bare paper
      float X, Y;
      TPoint By;
      int Selected;        // the shape selected afterwards; -1 for none
      float Left, Top, Width, Height;  // the photo's change, in pixels
    } cases[] = {
      {"a click on the photo", 0, 0.5f, 0.5f, {0, 0}, 0, 0, 0, 0, 0},
      {"a click on the text", 1, 0.5f, 0.5f, {0, 0}, 1, 0, 0, 0, 0},
      {"a click on the bare paper", -1, 0, 0, {0, 0}, -1, 0, 0, 0, 0},
      {"the right handle dragged", 0, 1, 0.5f, {24, 0}, 0, 0, 0, 24, 0},
      {"the bottom handle dragged", 0, 0.5f, 1, {0, 12}, 0, 0, 0, 0, 12},
      {"the photo dragged", 0, 0.3f, 0.3f, {16, 8}, 0, 16, 8, 0, 0},
    };
    for (const Case& c : cases) {
      TdtpShape* photo = doc.GetShapes(0);
      doc.ClearSelection();
      photo->SetSelected(true);  // its handles are there to be taken
      const float left = photo->DocLeft(), top = photo->DocTop(), width = photo->DocWidth(), height = photo->DocHeight();
      const TPoint from = c.Shape < 0 ? RoundPoint(doc.CurrentPage()->LocalToScreen({140, 5})) : [&] {
        TdtpShape* s = doc.GetShapes(c.Shape);
        return RoundPoint(s->LocalToScreen({s->DocWidth() * c.X, s->DocHeight() * c.Y}));
      }();
      Drag(from, c.By);
      QVERIFY2(c.Selected < 0 ? doc.SelectedCount() == 0
                              : doc.SelectedCount() == 1 && doc.GetShapes(c.Selected)->Selected(), c.Name);
      const float tolerance = 0.75f / dpm;
      QVERIFY2(std::abs(photo->DocLeft() - left - c.Left / dpm) < tolerance, c.Name);
      QVERIFY2(std::abs(photo->DocTop() - top - c.Top / dpm) < tolerance, c.Name);
      QVERIFY2(std::abs(photo->DocWidth() - width - c.Width / dpm) < tolerance, c.Name);
      QVERIFY2(std::abs(photo->DocHeight() - height - c.Height / dpm) < tolerance, c.Name);
    }
  }

private:
  // A press at a client point of the document, moves in five steps and the release.
  void Drag(TPoint from, TPoint by) {
    TControlWidget& w = *FWindow->DocWidget;
    const auto send = [&w](QEvent::Type type, TPoint p, Qt::MouseButtons held) {
      const QPointF at = QPointF(p.X, p.Y) + QPointF(w.ClientArea().topLeft());
      QMouseEvent e(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                    Qt::NoModifier);
      QApplication::sendEvent(&w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i) send(QEvent::MouseMove, {from.X + by.X * i / 5, from.Y + by.Y * i / 5}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {from.X + by.X, from.Y + by.Y}, Qt::NoButton);
  }

  std::unique_ptr<TDocumentWindow> FWindow;
  double FRatio = 1;
};

}  // namespace hidpi_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.HiDpi, orv::test::RunQtTest<orv::test::hidpi_test::HiDpiTest>);

#include "hidpi_test.moc"

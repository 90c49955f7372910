// The colour box: its integer HSV, its clamped setters, drags in the square and on the
// bar, boxes too small to pick in, and markers that erase themselves.
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "panels/colour/hsv_box.h"
#include "tests/panels/colour_kit.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace hsv_box_qtest {

namespace {

void Send(QWidget* w, QEvent::Type type, QPoint at) {
  const bool held = type != QEvent::MouseButtonRelease;
  QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

}  // namespace

class HSVBoxTest : public QObject {
  Q_OBJECT
private slots:
  void hsvToRgb() {
    struct Case {
      int h, s, v;
      uint8_t r, g, b;
    } cases[] = {
        {0, 99, 99, 255, 0, 0},
        {120, 99, 99, 0, 255, 0},
        {240, 99, 99, 0, 0, 255},
        {0, 0, 50, 129, 129, 129},   // grey: Round(50 / 99 x 255)
        {-120, 99, 99, 0, 0, 255},   // one turn back
        {480, 99, 99, 0, 255, 0},
        {60, 150, 200, 255, 255, 0}, // saturation and value clamped to 99
    };
    for (const auto& c : cases) {
      uint8_t r, g, b;
      THSVBoxEx::HSVToRGB(c.h, c.s, c.v, r, g, b);
      QCOMPARE(QList<int>({r, g, b}), QList<int>({c.r, c.g, c.b}));
    }
  }

  void rgbToHsv() {
    struct Case {
      uint8_t r, g, b;
      int h, s, v;
    } cases[] = {{255, 255, 255, 0, 0, 99}, {255, 0, 0, 0, 99, 99}, {0, 0, 255, 240, 99, 99}, {0, 0, 0, 0, 0, 0},
                 {255, 0, 128, 330, 99, 99}};  // a negative hue turned once
    for (const auto& c : cases) {
      int h, s, v;
      THSVBoxEx::RGBToHSV(c.r, c.g, c.b, h, s, v);
      QCOMPARE(QList<int>({h, s, v}), QList<int>({c.h, c.s, c.v}));
    }
  }

  void settersClampAndStayQuiet() {
    THSVBoxEx box;
    QSignalSpy changes(&box, &THSVBoxEx::OnChange);
    box.SetHue(400);
    box.SetSat(-5);
    box.SetVal(99);
    QCOMPARE(box.Hue(), 359);
    QCOMPARE(box.Sat(), 0);
    QCOMPARE(Hex(box.Color()), "FFFFFF");
    box.SelectColor(clRed);
    QCOMPARE(QList<int>({box.Hue(), box.Sat(), box.Val()}), QList<int>({0, 99, 99}));
    box.SelectColor(clBtnFace);  // kept as given, drawn resolved
    QCOMPARE(box.Color(), clBtnFace);
    QCOMPARE(int(box.Red()), int(ColorToRGB(clBtnFace) & 0xFF));
    QCOMPARE(changes.count(), 0);
  }

  // The default box: a square 80 wide, a gap of 5, a bar of 20.
  void dragsKeepToTheirArea() {
    THSVBoxEx box;
    QSignalSpy changes(&box, &THSVBoxEx::OnChange);
    Send(&box, QEvent::MouseButtonPress, {10, 10});
    QCOMPARE(changes.count(), 1);
    Send(&box, QEvent::MouseMove, {300, 300});  // past the right and bottom edges
    Send(&box, QEvent::MouseButtonRelease, {300, 300});
    QCOMPARE(box.Sat(), 99);
    QCOMPARE(box.Val(), 0);

    Send(&box, QEvent::MouseButtonPress, {95, 50});
    Send(&box, QEvent::MouseMove, {-40, -50});  // above the bar, and left of it
    Send(&box, QEvent::MouseButtonRelease, {-40, -50});
    QCOMPARE(box.Hue(), 359);
    QCOMPARE(box.Sat(), 99);  // the square kept its point

    const int before = changes.count();
    Send(&box, QEvent::MouseButtonPress, {82, 50});  // in the gap
    Send(&box, QEvent::MouseMove, {10, 10});
    Send(&box, QEvent::MouseButtonRelease, {10, 10});
    QCOMPARE(changes.count(), before);
    QCOMPARE(box.Hue(), 359);
  }

  // Too narrow for a square of two columns, or one row high (where a point's value
  // would divide by zero): no markers, and the mouse changes nothing.
  void tooSmallBoxesIgnoreTheMouse() {
    for (const QSize size : {QSize(5 + 20 + 1, 60), QSize(60, 1)}) {
      THSVBoxEx box;
      box.resize(size);
      box.show();  // a hidden widget is resized only when it shows
      QCOMPARE(box.Buffer().size(), size);
      box.SelectColor(clRed);
      const QImage drawn = box.Buffer().copy();
      box.DrawMarkers();
      QCOMPARE(box.Buffer(), drawn);
      QSignalSpy changes(&box, &THSVBoxEx::OnChange);
      for (const int x : {0, size.width() - 1}) {
        Send(&box, QEvent::MouseButtonPress, {x, 0});
        Send(&box, QEvent::MouseMove, {x, 30});
        Send(&box, QEvent::MouseButtonRelease, {x, 30});
      }
      QCOMPARE(changes.count(), 0);
      QCOMPARE(QList<int>({box.Hue(), box.Sat(), box.Val()}), QList<int>({0, 99, 99}));
    }
  }

  void markersInvertAndEraseThemselves() {
    THSVBoxEx box;
    box.SelectColor(0x80FF40);
    const QImage shown = box.Buffer().copy();
    box.DrawMarkers();
    const QImage erased = box.Buffer().copy();
    QVERIFY(erased != shown);
    box.DrawMarkers();
    QCOMPARE(box.Buffer(), shown);
    // Erased, the square's marked pixel is the colour of its column and row.
    const int x = qRound(box.Sat() / 99.0 * 79) - 3, y = 104 - qRound(104 * box.Val() / 99.0);
    QCOMPARE(QColor(shown.pixel(x, y)).rgb() ^ 0x00FFFFFF, QColor(erased.pixel(x, y)).rgb());
  }
};

}  // namespace hsv_box_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.Colour.hsv_box, orv::test::RunQtTestMain<orv::test::hsv_box_qtest::HSVBoxTest>);
#include "hsv_box_qtest.moc"

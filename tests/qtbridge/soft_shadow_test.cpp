// The soft drop shadow: where it falls around the picture's rectangle, how far its
// blurred edge reaches, and that it draws nothing for an empty size or a clear colour.
#include <QImage>
#include <QPainter>
#include <QTest>

#include "qtbridge/soft_shadow.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace soft_shadow_test {

class SoftShadowTest : public QObject {
  Q_OBJECT

  static QImage Drawn(const QColor& colour, int w, int h) {
    QImage image(240, 220, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawSoftShadow(painter, 50, 40, colour, w, h);
    return image;
  }
  static int Grey(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

private slots:
  void whereTheShadowFalls() {
    // The picture covers 50..149 x 40..119; the shadow's rectangle 45..164 x 35..134.
    const QImage image = Drawn(Qt::black, 100, 80);
    const int r = SoftShadowRadius;
    struct Spot { int x, y; bool dark; const char* where; } spots[] = {
      {100, 127, true, "below the picture"},
      {157, 80, true, "right of the picture"},
      {100, 80, true, "under the picture (hidden by it)"},
      {45 - r - 1, 80, false, "left, past the blurred edge"},
      {100, 35 - r - 1, false, "above, past the blurred edge"},
      {164 + r + 1, 80, false, "right, past the blurred edge"},
      {100, 134 + r + 1, false, "below, past the blurred edge"},
    };
    for (const Spot& s : spots) {
      const int grey = Grey(image, s.x, s.y);
      QVERIFY2(s.dark ? grey < 200 : grey == 255, qPrintable(QString("%1: grey %2").arg(s.where).arg(grey)));
    }
    // Soft: the edge fades rather than steps.
    QVERIFY(Grey(image, 164 + r / 2, 80) > Grey(image, 157, 80));
  }

  void nothingForAnEmptySizeOrAClearColour() {
    const QImage white = Drawn(Qt::black, 0, 0);
    const QImage clear = Drawn(QColor(0, 0, 0, 0), 100, 80);
    for (const QImage* image : {&white, &clear})
      for (int y = 0; y < image->height(); y += 5)
        for (int x = 0; x < image->width(); x += 5) QCOMPARE(Grey(*image, x, y), 255);
  }
};

}  // namespace soft_shadow_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.SoftShadow, orv::test::RunQtTestGuiless<orv::test::soft_shadow_test::SoftShadowTest>);
#include "soft_shadow_test.moc"

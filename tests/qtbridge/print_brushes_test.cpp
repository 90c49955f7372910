// The print canvas's brushes: FillRect and Rectangle paint a hatch as the screen canvas
// lays it (its lines from the device origin, the pixels between left as they were) and
// a pattern bitmap tiled from there; they painted both as the brush's plain colour.
#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>

#include "platform/gfx/hatch.h"
#include "qtbridge/qt_printer.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace print_brushes_test {

constexpr QRgb kGround = 0xFF102030;

class PrintBrushesTest : public QObject {
  Q_OBJECT

  // The figure drawn by the print canvas onto a 32 x 32 image of the ground colour.
  static QImage Drawn(const std::function<void(TQtPainterCanvas&)>& setUp, bool rectangle) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(kGround);
    QPainter painter(&image);
    TQtPainterCanvas canvas;
    canvas.SetPainter(&painter);
    canvas.Pen().SetStyle(psClear);
    canvas.Brush().SetColor(clRed);
    setUp(canvas);
    if (rectangle) canvas.Rectangle({3, 2, 29, 27});
    else canvas.FillRect({3, 2, 29, 27});
    painter.end();
    return image;
  }
  static bool Inside(int x, int y) { return x >= 3 && x < 29 && y >= 2 && y < 27; }

private slots:
  void hatchedBrushesPaintTheirLines() {
    const QRgb red = 0xFF000000 | (ColorToColor32(clRed) & 0xFFFFFF);
    for (TBrushStyle style : {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross})
      for (bool rectangle : {false, true}) {
        const QImage image = Drawn([&](TQtPainterCanvas& c) { c.Brush().SetStyle(style); }, rectangle);
        const auto hatch = static_cast<THatch>(style - bsHorizontal);
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x) {
            const QRgb want = Inside(x, y) && HatchCovers(hatch, x, y) ? red : kGround;
            if (image.pixel(x, y) != want)
              QFAIL(qPrintable(QString("style %1%2 at %3,%4: %5")
                                   .arg(int(style))
                                   .arg(rectangle ? " (rectangle)" : "")
                                   .arg(x)
                                   .arg(y)
                                   .arg(image.pixel(x, y), 8, 16)));
          }
      }
  }

  void patternBitmapsTileFromTheOrigin() {
    TBitmap32 tile(3, 2);
    const TColor32 colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (int i = 0; i < 6; ++i) tile.SetPixel(i % 3, i / 3, colours[i]);
    for (bool rectangle : {false, true}) {
      const QImage image = Drawn([&](TQtPainterCanvas& c) { c.Brush().SetBitmap(&tile); }, rectangle);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const QRgb want = Inside(x, y) ? colours[(y % 2) * 3 + x % 3] : kGround;
          if (image.pixel(x, y) != want)
            QFAIL(qPrintable(QString("%1 at %2,%3").arg(rectangle ? "rectangle" : "fill").arg(x).arg(y)));
        }
    }
  }

  void aClearBrushPaintsNothing() {
    const QImage image = Drawn([](TQtPainterCanvas& c) { c.Brush().SetStyle(bsClear); }, false);
    QCOMPARE(image.pixel(16, 16), kGround);
  }
};

}  // namespace print_brushes_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.PrintBrushes, orv::test::RunQtTestGuiless<orv::test::print_brushes_test::PrintBrushesTest>);
#include "print_brushes_test.moc"

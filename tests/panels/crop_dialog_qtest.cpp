// The crop dialog under the offscreen platform: the band dragged by its corner and
// by its body through Qt mouse events, held by the shape's rule, read back as a crop.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "panels/crop_dialog.h"
#include "shapes/crop_area.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace crop_dialog_qtest {

namespace {

void Send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

void Drag(QWidget* w, QPointF from, QPointF to) {
  Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) Send(w, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::LeftButton);
  Send(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

}  // namespace

class CropDialogTest : public QObject {
  Q_OBJECT
private slots:
  void DragsTheBandAndReadsTheCrop() {
    TBitmap32 picture;
    MakeSmoothPicture(picture, 400, 300);
    TCropArea area{400, 300, 60};
    TfrmCropBitmap dialog;
    dialog.OnResizing = [&area](const TFloatRect& old, TFloatRect& now) { area.ConstrainCrop(old, now); };
    dialog.OnPaintOverlay = [&area](TBitmap32& buffer, const TFloatRect& band) { area.PaintOverlay(buffer, band); };
    dialog.SetImage(picture, {50, 0, 350, 300});
    dialog.SetReplaceVisible(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.ReplaceButton()->isVisible());
    TCropView* view = dialog.View();

    // The corner outward by more across than down: the band grows by the larger
    // factor, stays square, and stops at the picture plus the margin (420 high).
    const double z = view->Zoom();
    Drag(view, view->PictureToView(350, 300), view->PictureToView(350, 300) + QPointF(60 * z, 10 * z));
    TRect crop = area.GetCropRect(dialog.Location());
    QCOMPARE(crop.Left, 50);
    QCOMPARE(crop.Top, 0);
    QVERIFY2(std::abs(crop.Width() - 360) <= 1, std::to_string(crop.Width()).c_str());
    QCOMPARE(crop.Width(), crop.Height());

    // Its body far to the left and up: held at the margin.
    const QPointF middle = view->PictureToView(200, 150);
    Drag(view, middle, middle - QPointF(400 * z, 400 * z));
    crop = area.GetCropRect(dialog.Location());
    QCOMPARE(crop.Left, -60);
    QCOMPARE(crop.Top, -60);
    QVERIFY(std::abs(crop.Width() - 360) <= 1);

    // Outside the band the view shows the picture at half its brightness, inside as it is.
    const QImage shot = view->grab().toImage();
    auto grey = [&](int x, int y) {
      const TColor32 c = picture.Pixel(x, y);
      return qGray(int(RedComponent(c)), int(GreenComponent(c)), int(BlueComponent(c)));
    };
    QVERIFY(std::abs(qGray(shot.pixel(view->PictureToView(100, 100).toPoint())) - grey(100, 100)) <= 12);
    QVERIFY(std::abs(qGray(shot.pixel(view->PictureToView(390, 290).toPoint())) - grey(390, 290) / 2) <= 12);
  }
};

}  // namespace crop_dialog_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.CropDialog, orv::test::RunQtTest<orv::test::crop_dialog_qtest::CropDialogTest>);

#include "crop_dialog_qtest.moc"

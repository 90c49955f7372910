// Decorating a photo on a real X server (Xvfb): a photo dropped from the library strip,
// then a mask and a frame double-clicked from their tabs onto it, and a curved text put
// beside it, as the server shows the window (written to ORVELLE_DECORATE_SHOT when that
// names a file, which is how docs/decorate.png is made).
#include <QApplication>
#include <QMimeData>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "app/common/shell_host.h"
#include "app/library/library_controller.h"
#include "app/shell/add_shapes.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"
#include "tests/app/app_test_main.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace adding_xvfb_qtest {

class AddingOnAnXServer : public QObject {
  Q_OBJECT

  static void ShowTab(TfrmMain& main, const char* sheet, const QString& file) {
    for (int i = 0; i < main.Library().sPageControl1->count(); ++i)
      if (main.Library().sPageControl1->widget(i)->objectName() == sheet) main.Library().sPageControl1->setCurrentIndex(i);
    if (auto* delay = main.findChild<QTimer*>("ShellTreeDelay")) QTRY_VERIFY(!delay->isActive());
    QTest::qWait(20);
    main.Library().ImageEnMView1->Clear();
    main.Library().ImageEnMView1->AppendFile(file);
    main.ShellHost().Drag().FDragIndex = 0;
  }

private slots:
  void aPhotoWithAFrameAMaskAndAText() {
    QTemporaryDir dir;
    const QString photoFile = dir.path() + "/photo.jpg";
    TBitmap32 picture;
    MakePhotoLike(picture, 1200, 800, 7);
    EncodeImageFile(picture, ifJpeg, photoFile.toStdString());

    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 740);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTest::qWait(200);
    TdtpDocument& doc = main.Document;
    doc.ZoomToFit();

    // The photo, dropped from the strip's own record at the page's upper part.
    ShowTab(main, "sTabSheet1", photoFile);
    {
      std::unique_ptr<QMimeData> mime(main.Library().StripDragData(0));
      TDragInfo info;
      QVERIFY(TControlWidget::ReadDragData(mime.get(), info));
      const TFloatPoint p = doc.CurrentPage()->LocalToScreen({30, 30});
      info.Point = {int(p.X), int(p.Y)};
      QVERIFY(doc.DispatchDragOver(info, dsDragMove));
      doc.DispatchDragDrop(info);
    }
    auto* photo = dynamic_cast<TdtpCropBitmap*>(doc.FocusedShape());
    QVERIFY(photo);
    photo->SetDocBounds(10, 12, 84, 63);

    ShowTab(main, "sTabSheet5", main.ProgramFolder + "masks/rounded-rectangle.png");
    main.Library().ImageEnMView1DblClick();
    QVERIFY(photo->FindEffectOfClass<TdtpMaskEffect>());
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    ShowTab(main, "sTabSheet3", main.ProgramFolder + "frames/gold bevel.png");
    // A drop of the frame onto the one selected photo: its frame effect.
    {
      std::unique_ptr<QMimeData> mime(main.Library().StripDragData(0));
      TDragInfo info;
      QVERIFY(TControlWidget::ReadDragData(mime.get(), info));
      const TFloatPoint p = doc.CurrentPage()->LocalToScreen({50, 40});
      info.Point = {int(p.X), int(p.Y)};
      QVERIFY(doc.DispatchDragOver(info, dsDragMove));
      doc.DispatchDragDrop(info);
    }
    QVERIFY(photo->FindEffectOfClass<TdtpFrameEffect>());

    main.Shapes().acShapeAddCurvedText->trigger();
    const TFloatPoint t = doc.CurrentPage()->LocalToScreen({14, 80});
    doc.DispatchMouseDown(mbLeft, ssLeft, int(t.X), int(t.Y));
    doc.DispatchMouseUp(mbLeft, {}, int(t.X), int(t.Y));
    QVERIFY(dynamic_cast<TdtpCurvedText*>(doc.GetShapes(doc.ShapeCount() - 1)));
    doc.ClearSelection();
    main.Edit().Action("acZoomPage")->trigger();
    QTest::qWait(500);

    const QImage shown = ShownOnScreen(main);
    const QByteArray shot = qgetenv("ORVELLE_DECORATE_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    // The photo's middle shows its picture, not the page's white.
    const TRect r = photo->GetScreenRect();
    const QPoint middle = main.DocumentWidget->mapTo(&main, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QVERIFY(QColor(shown.pixel(middle)) != QColor(Qt::white));
    doc.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace adding_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.AddingOnAnXServer, orv::test::RunAppTest<orv::test::adding_xvfb_qtest::AddingOnAnXServer>);

#include "adding_xvfb_qtest.moc"

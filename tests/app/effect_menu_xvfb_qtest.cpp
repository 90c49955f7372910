// The Effect menu open over a chosen photo on a real X server (Xvfb), each kind with
// its picture as the server shows it. The window's picture is written as
// effect-menu.png into the folder ORVELLE_EFFECT_MENU_SHOTS names, which is how
// docs/effect-menu.png is made.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include <memory>

#include "app/shell/main_window.h"
#include "app/shell/style_view.h"
#include "engine/page.h"
#include "shapes/crop_bitmap.h"
#include "tests/app/app_test_main.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace effect_menu_xvfb_qtest {

class EffectMenuOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void theMenuShowsAPicturePerKind() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 700);
    main.move(0, 0);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto photo = std::make_unique<TdtpCropBitmap>();
    photo->SetDocBounds(20, 15, 120, 80);
    TBitmap32 picture;
    MakePhotoLike(picture, 600, 400, 3);
    photo->Resource().LoadFromBitmap(&picture, ".png");
    TdtpCropBitmap* shape = photo.get();
    main.Document.ShapeAdd(std::move(photo));
    shape->SetCropRect(shape->FitCropRect());
    shape->SetSelected(true);
    main.Document.SetFocusedShape(shape);

    QMenu* menu = main.Styles().mniEfekty;
    main.menuBar()->setActiveAction(menu->menuAction());
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::qWait(300);  // the server's copy of the menu's first paint
    const QImage shown = ShownOnScreen(*menu);
    // Each item's picture stands left of its caption in colours of its own.
    for (QAction* item : menu->actions()) {
      const QRect row = menu->actionGeometry(item);
      QSet<QRgb> colours;
      for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
        for (int x = 2; x < 30; ++x) colours.insert(shown.pixel(x, y));
      QVERIFY2(colours.size() > 12, qPrintable(QString("%1: %2 colours").arg(item->objectName()).arg(colours.size())));
    }
    if (const QString folder = qEnvironmentVariable("ORVELLE_EFFECT_MENU_SHOTS"); !folder.isEmpty()) {
      QDir().mkpath(folder);
      // The window and the menu over it, as far as the menu reaches.
      const QRect area = main.frameGeometry().united(menu->geometry());
      QVERIFY(QGuiApplication::primaryScreen()
                  ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                  .save(folder + "/effect-menu.png", "PNG"));
    }
    menu->close();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace effect_menu_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.EffectMenuOnAnXServer,
                    orv::test::RunAppTest<orv::test::effect_menu_xvfb_qtest::EffectMenuOnAnXServer>);

#include "effect_menu_xvfb_qtest.moc"

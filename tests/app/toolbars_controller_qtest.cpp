// The floating toolbars' controller without the main window: the text toolbar shown as
// the pointer comes near a selected text's top edge and dimmed as it goes away, the
// image toolbar over a photo with its effect list filled once, none while the photo
// browser has the window, and both hidden on request.
#include <QComboBox>
#include <QTest>

#include <memory>

#include "app/toolbars/image_settings.h"
#include "app/toolbars/text_settings.h"
#include "app/toolbars/toolbars_controller.h"
#include "engine/page.h"
#include "shapes/bitmap_shape.h"
#include "shapes/outline_text.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace toolbars_controller_qtest {

class ToolbarsControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;
  std::unique_ptr<TToolbarsController> FToolbars;

  // shape on the page, alone selected; the client point of its top left corner.
  TPoint Select(std::unique_ptr<TdtpShape> owned) {
    TdtpShape* shape = owned.get();
    shape->SetDocBounds(20, 40, 40, 20);
    FShell->Doc.CurrentPage()->AddShape(std::move(owned));
    shape->SetSelected(true);
    FShell->Doc.SetFocusedShape(shape);
    const TFloatPoint corner = shape->LocalToScreen({0, 0});
    return {int(corner.X), int(corner.Y)};
  }

private slots:
  void init() {
    FShell = std::make_unique<TFakeShell>();
    FShell->Frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&FShell->Frame));
    FToolbars = std::make_unique<TToolbarsController>(*FShell);
  }
  void cleanup() {
    FToolbars.reset();
    FShell.reset();
  }

  void theTextToolbarFollowsThePointer() {
    const TPoint corner = Select(std::make_unique<TdtpCurvedText>());
    FToolbars->ToolbarsFollowPointer(corner.X, corner.Y);
    QVERIFY(FToolbars->FToolbarShown);
    TfrmTextSettings& text = FToolbars->frmTextSettings();
    QVERIFY(text.isVisible());
    QVERIFY(!FToolbars->FImageSettings);
    FToolbars->ToolbarsFollowPointer(corner.X, corner.Y + 400);  // far below: faint
    QVERIFY(!FToolbars->FToolbarShown);
    QVERIFY(!text.FadingIn());
    FToolbars->HideToolbars();
    QVERIFY(!text.isVisible());
  }

  void theImageToolbarWaitsForTheBrowserToClose() {
    const TPoint corner = Select(std::make_unique<TdtpBitmapShape>());
    bool browsing = true;
    int fills = 0;
    FToolbars->BrowserMode = [&] { return browsing; };
    FToolbars->FillEffectList = [&] {
      ++fills;
      FToolbars->frmImageSettings().sEfektLista1->addItem("Effect");
    };
    FToolbars->ToolbarsFollowPointer(corner.X, corner.Y);
    QVERIFY(!FToolbars->FToolbarShown);
    browsing = false;
    FToolbars->ToolbarsFollowPointer(corner.X, corner.Y);
    QVERIFY(FToolbars->FToolbarShown);
    QVERIFY(FToolbars->frmImageSettings().isVisible());
    FToolbars->HideToolbars();
    FToolbars->ToolbarsFollowPointer(corner.X, corner.Y);
    QCOMPARE(fills, 1);  // the list is filled once
  }
};

}  // namespace toolbars_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.ToolbarsController,
                    orv::test::RunAppTest<orv::test::toolbars_controller_qtest::ToolbarsControllerTest>);

#include "toolbars_controller_qtest.moc"

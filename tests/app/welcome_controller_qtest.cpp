// The welcome's controller without the main window: Help > "Check for updates" before
// the Help menu's separator; the dialog only where the start asks for it, shown over the
// disabled window, which it gives back when it closes; the update check once painted;
// the skin's colours sampled and handed to the window's views and rulers.
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "app/index/index_controller.h"
#include "app/library/library_controller.h"
#include "app/toolbars/toolbars_controller.h"
#include "app/welcome/welcome_controller.h"
#include "app/welcome/welcome_dialog.h"
#include "app/wizard/wizard_controller.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace welcome_controller_qtest {

class WelcomeControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;
  std::unique_ptr<TIndexController> FIndex;
  std::unique_ptr<TToolbarsController> FToolbars;
  std::unique_ptr<TLibraryController> FLibrary;
  std::unique_ptr<TWizardController> FWizard;
  std::unique_ptr<TWelcomeController> FWelcome;

private slots:
  void init() {
    FShell = std::make_unique<TFakeShell>();
    for (const char* name : {"acFileNew", "acFileOpen"}) FShell->File->addAction(name)->setObjectName(name);
    FIndex = std::make_unique<TIndexController>(*FShell);
    FToolbars = std::make_unique<TToolbarsController>(*FShell);
    FLibrary = std::make_unique<TLibraryController>(*FShell, *FIndex, *FToolbars);
    FWizard = std::make_unique<TWizardController>(*FShell, *FLibrary);
    FWelcome = std::make_unique<TWelcomeController>(*FShell, *FIndex, *FWizard);
    FWelcome->Build();
  }
  void cleanup() {
    FWelcome.reset();
    FWizard.reset();
    FLibrary.reset();
    FToolbars.reset();
    FIndex.reset();
    FShell.reset();
  }

  void checkForUpdatesBeforeTheSeparator() {
    const QList<QAction*> help = FShell->Frame.findChild<QMenu*>("mniHelp1")->actions();
    QCOMPARE(help.size(), 2);
    QCOMPARE(help[0], FWelcome->mniCheckUpdate);
    QCOMPARE(help[0]->objectName(), QString("mniCheckUpdate"));
    QVERIFY(help[1]->isSeparator());
  }

  void theDialogOverTheDisabledWindow() {
    FShell->Frame.show();
    FWelcome->ShowWelcome();
    QVERIFY(!FWelcome->frmWelcome);  // a window made for itself goes straight to the editor
    FWelcome->WelcomeEnabled = true;
    FWelcome->ShowWelcome();
    QVERIFY(FWelcome->frmWelcome && FWelcome->frmWelcome->isVisible());
    QVERIFY(!FShell->Frame.isEnabled());
    // Painted, it runs the update check: with automatic checking off it asks nothing.
    QTRY_VERIFY(FWelcome->FUpdateChecked);
    QVERIFY(FWelcome->FSkinBackgroundColor.isValid());
    QCOMPARE(FShell->ShownSkinColours.size(), size_t(1));
    QTest::mouseClick(FWelcome->frmWelcome->sBitBtn3, Qt::LeftButton);
    QTRY_VERIFY(!FWelcome->frmWelcome->isVisible());
    QVERIFY(FShell->Frame.isEnabled());
  }
};

}  // namespace welcome_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.WelcomeController,
                    orv::test::RunAppTest<orv::test::welcome_controller_qtest::WelcomeControllerTest>);

#include "welcome_controller_qtest.moc"

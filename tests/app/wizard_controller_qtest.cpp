// The design wizard's controller without the main window: the wizard made once and
// kept, shown over the disabled window with no parent of its own (so that it stays
// enabled), its captions taken from the window's commands, and Cancel giving the window
// back with no project.
#include <QAction>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "app/index/index_controller.h"
#include "app/library/library_controller.h"
#include "app/toolbars/toolbars_controller.h"
#include "app/wizard/creator.h"
#include "app/wizard/wizard_controller.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace wizard_controller_qtest {

class WizardControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;

private slots:
  void init() { FShell = std::make_unique<TFakeShell>(); }
  void cleanup() { FShell.reset(); }

  void shownOverTheDisabledWindowAndLeftWithCancel() {
    TIndexController index(*FShell);
    TToolbarsController toolbars(*FShell);
    TLibraryController library(*FShell, index, toolbars);
    TWizardController wizard(*FShell, library);
    FShell->Frame.show();
    auto* open = new QAction("Open", &FShell->Frame);
    open->setObjectName("acFileOpen");
    open->setToolTip("Open a project of yours");
    TfrmCreator& creator = wizard.Creator();
    QCOMPARE(&wizard.Creator(), &creator);  // made once
    QCOMPARE(creator.parent(), nullptr);
    bool disabled = false;
    QString caption;
    TDialogWatch watch([&](QWidget* dialog) {
      disabled = !FShell->Frame.isEnabled();
      caption = creator.sBitBtn4->text();
      QCOMPARE(dialog, static_cast<QWidget*>(&creator));
      QTest::mouseClick(creator.sBitBtn3, Qt::LeftButton);
    });
    QVERIFY(!wizard.RunDesignWizard());
    QVERIFY(disabled);
    QCOMPARE(caption, QString("Open a project of yours"));
    QVERIFY(FShell->Frame.isEnabled());
    QVERIFY(FShell->OpenedProjects.isEmpty());
    QCOMPARE(wizard.frmCreator.get(), &creator);
  }
};

}  // namespace wizard_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.WizardController,
                    orv::test::RunAppTest<orv::test::wizard_controller_qtest::WizardControllerTest>);

#include "wizard_controller_qtest.moc"

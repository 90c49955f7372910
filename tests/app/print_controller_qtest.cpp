// The printing controller without the main window: the print preview under File
// before the recent projects, as a tool button and as the settings tab's button, all
// enabled while there is a printer to choose (the file entry is always there); the tool
// button only on a narrow window; the captions following the command's after a language
// change.
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

#include "app/output/export_controller.h"
#include "app/print/print_controller.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace print_controller_qtest {

class PrintControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;

private slots:
  void init() { FShell = std::make_unique<TFakeShell>(); }
  void cleanup() { FShell.reset(); }

  void thePreviewIsUnderFileOnTheToolBarAndTheSettingsTab() {
    TExportController exports(*FShell);
    TPrintController print(*FShell, exports);
    print.Build();
    const QList<QAction*> file = FShell->File->actions();
    QCOMPARE(file.indexOf(print.acPrintPreview) + 1, file.indexOf(FShell->Action("mniNone")));
    QCOMPARE(FShell->History.Position(), int(file.indexOf(FShell->Action("mniNone"))) + 1);
    QCOMPARE(print.ToolButton21->parentWidget(), FShell->Frame.findChild<QToolBar*>("ToolBar1"));
    QCOMPARE(print.ssprint1->parentWidget(), FShell->Tabs->findChild<QWidget*>("tsUser"));
    QVERIFY(print.acPrintPreview->isEnabled() && print.ssprint1->isEnabled());
    QCOMPARE(FShell->Action("acPrintPage"), print.acPrintPage);

    FShell->Frame.show();
    FShell->Frame.resize(1000, 700);
    print.PrintButtonsResize();
    QVERIFY(!print.ToolButton21Place->isVisible());
    FShell->Frame.resize(800, 700);
    print.PrintButtonsResize();
    QVERIFY(print.ToolButton21Place->isVisible());

    print.acPrintPreview->setText("Druckvorschau");
    print.Translate(false);
    QCOMPARE(print.ToolButton21->toolTip(), QString("Druckvorschau"));
    QCOMPARE(print.ssprint1->text(), QString("Druckvorschau"));
  }
};

}  // namespace print_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PrintController, orv::test::RunAppTest<orv::test::print_controller_qtest::PrintControllerTest>);

#include "print_controller_qtest.moc"

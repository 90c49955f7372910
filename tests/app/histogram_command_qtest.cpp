// Tools > Histogram in the main window: offered with a chosen shape, it opens the
// dialog modally for the focused shape and frees it when closed; an effect added there
// stays on the shape.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "effects/colour_effects.h"
#include "engine/page.h"
#include "panels/histogram_dialog.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace histogram_command_qtest {

// Runs the histogram command through its menu action on a rectangle placed on the current page,
// first with nothing chosen, then with the shape selected and focused. Each test gets its own
// temporary home from init, which cleanup deletes once the test's local window is gone. Triggering
// the action blocks until the dialog closes, so the dialog is checked and operated from a watch
// callback set up beforehand.
class HistogramCommandTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
  }
  void cleanup() { FHome.reset(); }

  void opensTheDialogForTheFocusedShapeAndFreesIt() {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->resize(1000, 700);
    main->show();
    TdtpDocument& doc = main->Document;
    auto owned = std::make_unique<TdtpRectangleShape>();
    owned->SetDocBounds(20, 20, 30, 30);
    // The page takes ownership on the next line; this plain pointer stays usable while the page
    // keeps the shape.
    TdtpRectangleShape* shape = owned.get();
    doc.CurrentPage()->AddShape(std::move(owned));
    main->UpdateActionStates();
    QVERIFY(!main->Edit().Action("acToolHistogram")->isEnabled());
    QVERIFY(main->findChild<QMenu*>("mniTools1")->actions().contains(main->Edit().Action("acToolHistogram")));

    shape->SetSelected(true);
    doc.SetFocusedShape(shape);
    main->UpdateActionStates();
    QVERIFY(main->Edit().Action("acToolHistogram")->isEnabled());
    // Doubles as the index of the effect to come: with n effects before, the new one sits at index
    // n.
    const int effects = shape->EffectCount();
    bool seen = false;
    TDialogWatch watch([&](QWidget* w) {
      auto* dialog = qobject_cast<TfmHistogram*>(w);
      // Set before the early return, so a different dialog leaves it false and the check after the
      // trigger fails.
      seen = dialog && dialog->parent() == nullptr && dialog->isModal();
      if (!dialog) return;
      // A histogram left empty sums to 0 here and fails.
      QCOMPARE(dialog->Histogram().Red[0] + dialog->Histogram().Red[255] > 0, true);
      QTest::mouseClick(dialog->chbAutoLevels, Qt::LeftButton);
      QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    main->Edit().Action("acToolHistogram")->trigger();
    QVERIFY(seen);
    QCOMPARE(shape->EffectCount(), effects + 1);
    QVERIFY(dynamic_cast<TdtpBrightContrEffect*>(shape->GetEffects(effects)));
    // The list includes hidden windows, so a dialog that was only hidden, not deleted, would still
    // be found.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return qobject_cast<TfmHistogram*>(w); }));
  }
};

}  // namespace histogram_command_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.HistogramCommand,
                    orv::test::RunAppTest<orv::test::histogram_command_qtest::HistogramCommandTest>);

#include "histogram_command_qtest.moc"

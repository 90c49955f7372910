// The paper's controller without the main window: the paper table seeded from the
// program's list at the first showing, a photo format and an orientation applied to
// every page with the shapes scaled, the unit buttons with the rulers and the captions,
// and the paper keys a project keeps in its index.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "app/paper/paper_controller.h"
#include "engine/page.h"
#include "panels/io/display_unit.h"
#include "platform/xml/xml.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace paper_controller_qtest {

class PaperControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;
  std::unique_ptr<TPaperController> FPaper;
  QWidget* FForm = nullptr;

private slots:
  void init() {
    FShell = std::make_unique<TFakeShell>();
    QVERIFY(QFile::copy(ORVELLE_DATA "/paper.txt", FShell->Folders().ProgramFolder + "paper.txt"));
    FPaper = std::make_unique<TPaperController>(*FShell);
    FForm = new QWidget(FShell->Tabs->findChild<QWidget*>("tsUser"));
    FPaper->BuildPaperControls(new QVBoxLayout(FForm));
  }
  void cleanup() {
    FPaper.reset();
    FShell.reset();
  }

  void theFirstShowingSeedsTheTable() {
    FPaper->PaperFormShow();
    QVERIFY(QFile::exists(FShell->Folders().DataFolder + "/paper.adb"));
    QCOMPARE(FPaper->sPaperName->itemText(0), QString("A3"));
    QCOMPARE(FPaper->sPaperName->count(), int(FPaper->FPaperIds.size()));
    QVERIFY(FPaper->sformat7->isEnabled());
    FPaper->ClosePaperTable();
  }

  // 13 x 18 in landscape, then in portrait: every page takes it, a shape scales with it.
  void aFormatGoesToEveryPageAndScalesTheShapes() {
    TdtpDocument& doc = FShell->Doc;
    doc.SetPageCount(2);
    doc.SetCurrentPageIndex(0);
    auto rectangle = std::make_unique<TdtpRectangleShape>();
    rectangle->SetDocBounds(10, 10, 20, 20);
    TdtpShape* shape = rectangle.get();
    doc.CurrentPage()->AddShape(std::move(rectangle));
    doc.ClearUndo();
    FPaper->sformat2->click();  // the first format from no page size of its own
    const float before = shape->DocWidth();
    FPaper->sformat3->click();
    QCOMPARE(FPaper->FPaperSizeName, std::string("sformat3"));
    QCOMPARE(FPaper->FPaperOrientation, std::string("sori1"));
    for (int i = 0; i < doc.PageCount(); ++i) {
      QCOMPARE(doc.GetPages(i)->PageWidth(), 177.8f);
      QCOMPARE(doc.GetPages(i)->PageHeight(), 127.0f);
    }
    QVERIFY(FPaper->sformat3->isChecked() && !FPaper->sformat2->isChecked());
    QVERIFY(qAbs(shape->DocWidth() - before * 177.8f / 152.4f) < 0.01f);
    FPaper->sori2->click();
    QCOMPARE(doc.GetPages(1)->PageWidth(), 127.0f);
    QCOMPARE(doc.GetPages(1)->PageHeight(), 177.8f);
    QVERIFY(FShell->Fades >= 3);
    QVERIFY(doc.UndoCount() == 0);  // the paper is never recorded
  }

  void theUnitButtonsSetUnitRulersAndCaptions() {
    struct Case {
      QRadioButton* TPaperController::*button;
      TDisplayUnitKind kind;
      TRulerUnit rulers;
      bool inches;
      const char* caption;
    } cases[] = {
        {&TPaperController::sRadioButton1, duInch, ruInch, true, "5\" x 4\""},
        {&TPaperController::sRadioButton2, duMillimetre, ruMilli, false, "127 x 89 (mm)"},
        {&TPaperController::sRadioButton3, duCentimetre, ruCenti, false, "13 x 9 (cm)"},
    };
    for (const Case& c : cases) {
      (FPaper.get()->*c.button)->click();
      QCOMPARE(FShell->Unit.Kind(), c.kind);
      QCOMPARE(FShell->Doc.RulerUnits(), c.rulers);
      QCOMPARE(FShell->Prefs.CMorINCH, c.inches);
      QCOMPARE(FPaper->sformat1->text(), QString(c.caption));
    }
  }

  void aProjectKeepsItsPaperKeys() {
    FPaper->FPaperSizeName = "sformat7";
    FPaper->FPaperOrientation = "sori2";
    FPaper->sPaperName->addItem("Letter");
    FPaper->sformat7->setChecked(true);
    TNativeXml xml;
    TXmlNode node = xml.Root();
    FPaper->DocumentSaveAdditionalInfo(node);
    TPaperController again(*FShell);
    again.DocumentLoadAdditionalInfo(node);
    QCOMPARE(again.FPaperSizeName, std::string("sformat7"));
    QCOMPARE(again.FPaperOrientation, std::string("sori2"));
    QCOMPARE(again.FPaperCustomName, std::string("Letter"));
    // A project from before the keys reads them empty.
    TNativeXml older;
    again.DocumentLoadAdditionalInfo(older.Root());
    QCOMPARE(again.FPaperSizeName, std::string());
  }
};

}  // namespace paper_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PaperController, orv::test::RunAppTest<orv::test::paper_controller_qtest::PaperControllerTest>);

#include "paper_controller_qtest.moc"

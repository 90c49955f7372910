// The paper in the main window under the offscreen platform: the seeded list, the
// formats and orientations scaling every page and shape, the captions in each display
// unit, the paper keys of projects (with and without them), and the paper dialog.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>

#include "app/common/message_dialog.h"
#include "app/io/paper_table.h"
#include "app/io/project_file.h"
#include "app/paper/paper_controller.h"
#include "app/paper/paper_dialog.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "engine/page.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace paper_qtest {

namespace {

bool Near(double a, double b, double eps = 1e-3) { return std::fabs(a - b) <= eps; }

struct TBox {
  float L, T, W, H;
};
TBox BoxOf(const TdtpShape* s) { return {s->DocLeft(), s->DocTop(), s->DocWidth(), s->DocHeight()}; }

// Runs action on the next shown message box (not on a dialog already open beneath it).
void AnswerNextMessage(std::function<void(TMessageForm*)> action) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
    if (auto* box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      action(box);
    } else if (clock->hasExpired(30000)) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

void ClickButton(QWidget* dialog, const QString& text) {
  for (auto* b : dialog->findChildren<QPushButton*>())
    if (b->text().remove(QChar(0x26)) == text) return b->click();
  QFAIL(qPrintable("no button " + text));
}

}  // namespace

class PaperTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

  QString DataFolder() const { return FHome->path() + "/data/Tarnwick/Orvelle/data"; }
  std::unique_ptr<TfrmMain> Start() {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->resize(1000, 700);
    main->show();
    return main;
  }
  // A project file of a document of its own; keys are written as the program writes them.
  QString WriteProject(const QString& name, float w, float h, const std::function<void(TXmlNode)>& keys) {
    TdtpDocument doc;
    doc.SetPageCount(1);
    doc.GetPages(0)->SetPageWidth(w);
    doc.GetPages(0)->SetPageHeight(h);
    doc.SetDefaultPageWidth(w);
    doc.SetDefaultPageHeight(h);
    doc.ShapeAdd(MakeShape(10, 10, 20, 10, "Box"));
    if (keys) doc.OnSaveAdditionalInfo = [keys](TdtpDocument*, TXmlNode node) { keys(node); };
    const QString file = FHome->path() + "/" + name;
    SaveProjectFile(doc, file.toStdString());
    return file;
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
  }
  void cleanup() { FHome.reset(); }

  void seededListAndTheStart() {
    QVERIFY(QFile::copy(QString(ORVELLE_DATA) + "/paper.txt", FProgram + "paper.txt"));
    auto main = Start();
    // Copied beside the table once, and imported into the empty table.
    QVERIFY(QFile::exists(DataFolder() + "/paper.txt"));
    QVERIFY(QFile::exists(DataFolder() + "/paper.adb"));
    QCOMPARE(main->Paper().sPaperName->count(), 10);
    QCOMPARE(main->Paper().sPaperName->itemText(0), QString("A3"));
    QCOMPARE(main->Paper().sPaperName->itemText(3), QString("Letter"));
    QVERIFY(main->Paper().sformat7->isEnabled());
    // No stored paper: the first photo format, landscape.
    QCOMPARE(QString::fromStdString(main->Paper().FPaperSizeName), QString("sformat2"));
    QCOMPARE(QString::fromStdString(main->Paper().FPaperOrientation), QString("sori1"));
    QVERIFY(main->Paper().sformat2->isChecked() && main->Paper().sori1->isChecked() && !main->Paper().sformat1->isChecked());
    QCOMPARE(main->Document.PageWidth(), 152.4f);
    QCOMPARE(main->Document.PageHeight(), 101.6f);
    QCOMPARE(main->Paper().sLabHeight1->text(), QString("1800 x 1200"));
    QVERIFY(main->close());

    // A second start finds the table filled and leaves it as it is.
    QFile::remove(DataFolder() + "/paper.txt");
    auto again = Start();
    QCOMPARE(again->Paper().sPaperName->count(), 10);
  }

  void formatAndOrientationScaleEveryPage() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.SetPageCount(2);
    TdtpPage* first = doc.GetPages(0);
    TdtpPage* second = doc.GetPages(1);
    first->AddShape(MakeShape(15.24f, 10.16f, 30.48f, 20.32f, "Box"));
    auto memo = std::make_unique<TdtpPolygonMemo>();
    memo->SetDocBounds(50, 50, 40, 20);
    memo->SetFontSizePt(12);
    TdtpPolygonMemo* text = memo.get();
    second->AddShape(std::move(memo));
    auto photo = std::make_unique<TdtpCropBitmap>();
    photo->SetName("Photo");
    photo->SetDocBounds(0, 0, 60, 60);
    TBitmap32 picture;
    MakePicture(picture, 600, 400);
    photo->Resource().LoadFromBitmap(&picture, ".png");
    photo->SetCropRect(photo->FitCropRect());
    TdtpCropBitmap* shown = photo.get();
    first->AddShape(std::move(photo));
    QCOMPARE(doc.CurrentPageIndex(), 0);
    doc.ClearUndo();

    // Portrait first: 101.6 x 152.4, then the 13 x 18 format stands the same way.
    main->Paper().sori2->click();
    QCOMPARE(doc.PageWidth(), 101.6f);
    QCOMPARE(doc.PageHeight(), 152.4f);
    const TBox box = BoxOf(first->GetShapes(0));
    const float size = text->GetFontSizePt();
    main->Paper().sformat3->click();
    for (TdtpPage* page : {first, second}) {
      QCOMPARE(page->PageWidth(), 127.0f);
      QCOMPARE(page->PageHeight(), 177.8f);
    }
    QCOMPARE(doc.DefaultPageWidth(), 127.0f);
    const double sx = 127 / 101.6, sy = 177.8 / 152.4;
    const TBox now = BoxOf(first->GetShapes(0));
    QVERIFY(Near(now.L, box.L * sx) && Near(now.T, box.T * sy));
    QVERIFY(Near(now.W, box.W * sx) && Near(now.H, box.H * sy));
    QVERIFY(Near(text->GetFontSizePt(), size * sy));  // points divided by ry
    // The photo's crop takes the shape's new proportions.
    const TRect crop = shown->CropRect();
    QVERIFY(Near(double(crop.Width()) / crop.Height(), shown->DocWidth() / shown->DocHeight(), 0.01));
    QVERIFY(main->Paper().sformat3->isChecked() && main->Paper().sori2->isChecked() && !main->Paper().sformat2->isChecked());
    QCOMPARE(doc.UndoCount(), 0);
    QCOMPARE(main->Paper().sLabHeight1->text(), QString("1500 x 2100"));

    // The chosen button again changes nothing, and stays down.
    main->Paper().sformat3->click();
    main->Paper().sori2->click();
    QVERIFY(main->Paper().sformat3->isChecked() && main->Paper().sori2->isChecked());
    QCOMPARE(doc.PageWidth(), 127.0f);
    const TBox same = BoxOf(first->GetShapes(0));
    QCOMPARE(same.L, now.L);
    QCOMPARE(same.W, now.W);
  }

  void captionsInEveryUnit() {
    auto main = Start();
    // Centimetres at the start, whole numbers halves to even: 30.5 is 30.
    QCOMPARE(main->Paper().sformat1->text(), QString("13 x 9 (cm)"));
    QCOMPARE(main->Paper().sformat5->text(), QString("30 x 20 (cm)"));
    QCOMPARE(main->Paper().sformat6->text(), QString("46 x 30 (cm)"));
    main->Paper().sRadioButton2->click();
    QCOMPARE(main->Paper().sformat2->text(), QString("152.4 x 101.6 (mm)"));
    QCOMPARE(main->Paper().sformat6->text(), QString("457 x 305 (mm)"));
    QCOMPARE(int(main->Document.RulerUnits()), int(ruMilli));
    main->Paper().sRadioButton1->click();
    QCOMPARE(main->Paper().sformat1->text(), QString("5\" x 4\""));
    QCOMPARE(main->Paper().sformat4->text(), QString("8\" x 6\""));
    QCOMPARE(main->Paper().sformat6->text(), QString("18\" x 12\""));
    QVERIFY(main->Settings().CMorINCH);

    // The ruler corner steps through the three buttons and back, from inches.
    struct Step {
      QRadioButton* button;
      TRulerUnit ruler;
      TDisplayUnitKind kind;
    } steps[] = {{main->Paper().sRadioButton2, ruMilli, duMillimetre},
                 {main->Paper().sRadioButton3, ruCenti, duCentimetre},
                 {main->Paper().sRadioButton1, ruInch, duInch}};
    for (const Step& s : steps) {
      main->Edit().rsrCornerClick();
      QVERIFY(s.button->isChecked());
      QCOMPARE(int(main->Document.RulerUnits()), int(s.ruler));
      QCOMPARE(int(main->DisplayUnit().Kind()), int(s.kind));
    }
    QCOMPARE(main->Paper().sformat2->text(), QString("6\" x 4\""));
    QVERIFY(main->close());
    // Inches are remembered.
    auto again = Start();
    QVERIFY(again->Paper().sRadioButton1->isChecked());
    QCOMPARE(int(again->Document.RulerUnits()), int(ruInch));
  }

  void customPaperAndItsCaptions() {
    Spit(FProgram + "paper.txt", "Paper;Width;Height;Units\nLetter;8,5;11;inch\nA5;148;210;mm\n");
    auto main = Start();
    // Before one is applied the label tells the size of the paper the combo shows (in
    // the pattern of the last step that wrote it).
    QComboBox* papers = main->Paper().sPaperName;
    auto shows = [&main](const char* w, const char* h) {
      const QString text = main->Paper().sLPaperName->text();
      return text.startsWith(QString(w)) && text.contains(QString(" x ") + h) ? QString() : text;
    };
    papers->setCurrentIndex(papers->findText("Letter"));
    QCOMPARE(shows("21.59", "27.94"), QString());
    papers->setCurrentIndex(papers->findText("A5"));
    QCOMPARE(shows("14.8", "21"), QString());
    QVERIFY(!main->Paper().sformat7->isChecked());
    papers->setCurrentIndex(papers->findText("Letter"));
    main->Paper().sformat7->click();
    QCOMPARE(main->Paper().sLPaperName->text(), QString("Letter 8.5 x 11"));
    QVERIFY(Near(main->Document.PageWidth(), 215.9) && Near(main->Document.PageHeight(), 279.4));
    QVERIFY(main->Paper().sformat7->isChecked());
    struct Case {
      QRadioButton* button;
      QString caption;
    } cases[] = {{main->Paper().sRadioButton2, "215.9 x 279.4 (mm)"},
                 {main->Paper().sRadioButton3, "21.59 x 27.94 (cm)"},
                 {main->Paper().sRadioButton1, "8.5\" x 11\""}};
    for (const Case& c : cases) {
      c.button->click();
      QCOMPARE(main->Paper().sLPaperName->text(), c.caption);
    }

    // Saved with the custom paper named, and opened again on it.
    const QString file = FHome->path() + "/custom.ort";
    QVERIFY(main->Project().SaveProjectFile(file));
    main->Paper().sformat1->click();
    QVERIFY(main->Paper().FPaperCustomName.empty());
    main->Project().OpenProjectFile(file);
    QCOMPARE(QString::fromStdString(main->Paper().FPaperSizeName), QString("sformat7"));
    QCOMPARE(QString::fromStdString(main->Paper().FPaperCustomName), QString("Letter"));
    QVERIFY(main->Paper().sformat7->isChecked());
    QVERIFY(Near(main->Document.PageWidth(), 215.9) && Near(main->Document.PageHeight(), 279.4));
  }

  void projectKeys() {
    // A custom paper this machine's table does not have: made from the project's size,
    // in pixels, and the project opens at that size.
    const QString letter = WriteProject("letter.ort", 215.9f, 279.4f, [](TXmlNode node) {
      node.WriteString("PaperSizeName", "sformat7");
      node.WriteString("PaperOrientation", "sori1");
      node.WriteString("PaperCustomName", "Letter");
    });
    // Without the keys: a file from a tool or an older version.
    const QString bare = WriteProject("bare.ort", 100, 50, nullptr);

    auto main = Start();
    QCOMPARE(main->Paper().sPaperName->count(), 0);  // no seed file here
    QVERIFY(!main->Paper().sformat7->isEnabled());
    main->Project().OpenProjectFile(letter);
    TdtpDocument& doc = main->Document;
    QVERIFY(Near(doc.PageWidth(), 215.9, 1e-3) && Near(doc.PageHeight(), 279.4, 1e-3));
    QCOMPARE(main->Paper().sPaperName->count(), 1);
    QCOMPARE(main->Paper().sPaperName->currentText(), QString("Letter"));
    QVERIFY(main->Paper().sformat7->isChecked() && main->Paper().sformat7->isEnabled());
    {
      TPaperTable table;
      table.Open((DataFolder() + "/paper.adb").toStdString());
      const auto record = table.FindByName("Letter");
      QVERIFY(record);
      QCOMPARE(record->Units, std::optional<std::string>("pixels"));
      QCOMPARE(record->Width, std::optional<double>(2550));
      QCOMPARE(record->Height, std::optional<double>(3300));
    }

    main->Project().OpenProjectFile(bare);
    QCOMPARE(doc.PageWidth(), 100.0f);
    QCOMPARE(doc.PageHeight(), 50.0f);
    QCOMPARE(BoxOf(doc.GetShapes(0)).W, 20.0f);
    for (QToolButton* b : {main->Paper().sformat1, main->Paper().sformat2, main->Paper().sformat7, main->Paper().sori1, main->Paper().sori2})
      QVERIFY(!b->isChecked());
    QVERIFY(main->Paper().FPaperSizeName.empty());
    // Saved, it keeps its empty keys and opens the same way again.
    const QString again = FHome->path() + "/again.ort";
    QVERIFY(main->Project().SaveProjectFile(again));
    main->Project().OpenProjectFile(letter);
    main->Project().OpenProjectFile(again);
    QCOMPARE(doc.PageWidth(), 100.0f);
    QCOMPARE(doc.PageHeight(), 50.0f);
    QVERIFY(main->Paper().FPaperSizeName.empty() && main->Paper().FPaperCustomName.empty());
    // A format chosen now scales from the project's own size.
    main->Paper().sformat2->click();
    QCOMPARE(doc.PageWidth(), 152.4f);
    QVERIFY(Near(BoxOf(doc.GetShapes(0)).W, 20 * 1.524));
  }

  void paperDialog() {
    Spit(FProgram + "paper.txt", "Paper;Width;Height;Units\nA4;210;297;mm\nA5;148;210;mm\nLetter;8,5;11;inch\n");
    auto main = Start();
    main->Paper().sformat1->click();
    main->Paper().sPaperName->setCurrentIndex(2);
    bool ran = false;
    TDialogWatch watch([&](QWidget* widget) {
      auto* dialog = qobject_cast<TfrmPaper*>(widget);
      if (!dialog) return;
      const auto closeAnyway = qScopeGuard([dialog] { dialog->reject(); });
      ran = true;
      TPaperModel* model = dialog->Model();
      QCOMPARE(model->rowCount(), 3);
      QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Name"));
      QCOMPARE(dialog->windowTitle(), QString("Paper formats"));
      // Add: a new row with its name typed into the grid.
      dialog->nbInsert->click();
      QCOMPARE(model->rowCount(), 4);
      QTRY_VERIFY(dialog->DBGrid1->viewport()->findChild<QLineEdit*>());
      QTest::keyClicks(dialog->DBGrid1->viewport()->findChild<QLineEdit*>(), "Mine");
      dialog->nbPost->click();
      QCOMPARE(model->Record(3).Paper, std::optional<std::string>("Mine"));
      QVERIFY(model->setData(model->index(3, TPaperModel::colWidth), "12,5"));
      QVERIFY(!model->setData(model->index(3, TPaperModel::colHeight), "abc"));  // refused, still empty
      QVERIFY(model->setData(model->index(3, TPaperModel::colHeight), "10"));
      // Units from the pick list the click on the cell opens.
      const QModelIndex units = model->index(3, TPaperModel::colUnits);
      dialog->DBGrid1->setCurrentIndex(units);
      QTest::mouseClick(dialog->DBGrid1->viewport(), Qt::LeftButton, {},
                        dialog->DBGrid1->visualRect(units).center());
      QTRY_VERIFY(dialog->DBGrid1->findChild<QComboBox*>("cbUnits"));
      auto* list = dialog->DBGrid1->findChild<QComboBox*>("cbUnits");
      QTRY_VERIFY(list->view()->isVisible());
      list->hidePopup();
      list->setCurrentIndex(list->findText("cm"));
      emit list->activated(list->currentIndex());
      QCOMPARE(model->Record(3).Units, std::optional<std::string>("cm"));
      // A width of 0 typed in is kept here, and is gone at the refresh.
      dialog->nbInsert->click();
      dialog->nbPost->click();
      QVERIFY(model->setData(model->index(4, 0), "Zero"));
      QVERIFY(model->setData(model->index(4, 1), "0"));
      QVERIFY(model->setData(model->index(4, 2), "5"));
      QVERIFY(model->setData(model->index(4, 3), "mm"));
      // Delete after the question: No keeps the record, Yes deletes it.
      dialog->DBGrid1->setCurrentIndex(model->index(0, 0));
      QString asked;
      AnswerNextMessage([&asked](TMessageForm* box) {
        asked = box->findChild<QLabel*>("Message")->text();
        ClickButton(box, "No");
      });
      dialog->nbDelete->click();
      QCOMPARE(model->rowCount(), 5);
      QCOMPARE(asked, "Delete " + QString::fromStdString(*model->Record(0).Paper) + "?");
      AnswerNextMessage([](TMessageForm* box) { ClickButton(box, "Yes"); });
      dialog->nbDelete->click();
      QCOMPARE(model->rowCount(), 4);
      QCOMPARE(model->Record(0).Paper, std::optional<std::string>("A5"));
      dialog->sBitBtn1->click();
    });
    main->Paper().sBitBtn2->click();
    QVERIFY(ran);
    QCOMPARE(main->Paper().sPaperName->count(), 3);
    QCOMPARE(main->Paper().sPaperName->itemText(0), QString("A5"));
    QCOMPARE(main->Paper().sPaperName->itemText(2), QString("Mine"));
    // The remembered third entry is still there: chosen again, the format unchanged.
    QCOMPARE(main->Paper().sPaperName->currentIndex(), 2);
    QCOMPARE(QString::fromStdString(main->Paper().FPaperSizeName), QString("sformat1"));

    // Fewer papers than the remembered place: the first photo format is chosen, not applied.
    TDialogWatch shrink([&](QWidget* widget) {
      auto* dialog = qobject_cast<TfrmPaper*>(widget);
      if (!dialog) return;
      const auto closeAnyway = qScopeGuard([dialog] { dialog->reject(); });
      for (int i = 0; i < 2; ++i) {
        dialog->DBGrid1->setCurrentIndex(dialog->Model()->index(0, 0));
        AnswerNextMessage([](TMessageForm* box) { ClickButton(box, "Yes"); });
        dialog->nbDelete->click();
      }
      dialog->accept();
    });
    main->Paper().sBitBtn2->click();
    QCOMPARE(main->Paper().sPaperName->count(), 1);
    QCOMPARE(QString::fromStdString(main->Paper().FPaperSizeName), QString("sformat2"));
    QCOMPARE(QString::fromStdString(main->Paper().FPaperOrientation), QString("sori1"));
    QCOMPARE(main->Document.PageWidth(), 127.0f);  // still the 9 x 13 format
    QVERIFY(main->Paper().sformat1->isChecked());
  }
};

}  // namespace paper_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.Paper, orv::test::RunAppTest<orv::test::paper_qtest::PaperTest>);

#include "paper_qtest.moc"

// The print preview on a real X server (Xvfb): a card of two photos on an A4 sheet, on
// the window's colour with the sheet's soft shadow and the dimension lines, as the
// server shows it (written to ORVELLE_PRINT_PREVIEW_SHOT when that names a file, which
// is how docs/print-preview.png is made); and on the CUPS server of the print tests, its
// printer menu with the server's printers (ORVELLE_PRINT_PRINTERS_SHOT) and the
// printer's settings dialog opened again after its settings came back
// (ORVELLE_PRINT_SETTINGS_SHOT); the preview on a Letter queue, a refusing queue's
// message and the copies kept across a restart (ORVELLE_PRINT_LETTER_SHOT,
// ORVELLE_PRINT_REFUSED_SHOT, ORVELLE_PRINT_COPIES_SHOT).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/print/print_controller.h"
#include "app/print/print_preview.h"
#include "app/shell/main_window.h"
#include "engine/page.h"
#include "panels/crop_dialog.h"
#include "platform/rtl/scope.h"
#include "shapes/crop_bitmap.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/cups_for_tests.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace print_xvfb_qtest {

namespace {

// The PDF entry alone, whatever printers the machine has.
class TPdfOnly : public IPrinterList {
public:
  TPdfOnly() { SetPrinterList(this); }
  ~TPdfOnly() override { SetPrinterList(nullptr); }
  std::vector<std::string> Names() const override { return {PrintToFileName}; }
  int SystemCount() const override { return 0; }
  int DefaultIndex() const override { return 0; }
  std::unique_ptr<IPrintTarget> Open(int index) override { return index == 0 ? OpenPrintToFile() : nullptr; }
};

void AddPhoto(TdtpDocument& doc, float x, float y, float w, float h, int seed) {
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(x, y, w, h);
  TBitmap32 picture;
  MakePhotoLike(picture, 600, 800, seed);
  photo->Resource().LoadFromBitmap(&picture, ".jpg");
  TdtpCropBitmap* shown = photo.get();
  doc.ShapeAdd(std::move(photo));
  shown->SetCropRect(shown->FitCropRect());
}

// A portrait card of 130 x 180 mm with two photos, one above the other's side, for the
// preview on the printer of that name at natural size.
void MakeCard(TfrmMain& main, const std::string& printer) {
  main.Settings().PrinterName = printer;
  main.Settings().marginx = main.Settings().marginy = 0;
  main.Settings().AdjustPrinter = false;
  TdtpDocument& doc = main.Document;
  doc.SetPageWidth(130);
  doc.SetPageHeight(180);
  doc.CurrentPage()->SetPageWidth(130);
  doc.CurrentPage()->SetPageHeight(180);
  doc.CurrentPage()->SetPageColor(TColorFromBits(0xE8F0F8));
  AddPhoto(doc, 8, 10, 55, 75, 3);
  AddPhoto(doc, 67, 95, 55, 75, 11);
}

// True once the screen shows what the widget paints (its own window, or drawn over
// others): the server has put it up.
bool OnScreen(QWidget& widget) {
  return QTest::qWaitFor([&] {
    const QImage painted = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = ShownOnScreen(widget);
    if (painted.size() != shown.size()) return false;
    int64_t diff = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) diff += std::abs(qGray(shown.pixel(x, y)) - qGray(painted.pixel(x, y)));
    return diff < int64_t(shown.width()) * shown.height();  // a level a pixel on average
  }, 10000);
}

void SaveShot(const QImage& shot, const char* variable) {
  const QByteArray file = qgetenv(variable);
  if (!file.isEmpty()) QVERIFY(shot.save(QString::fromLocal8Bit(file), "PNG"));
}

}  // namespace

class PrintOnAnXServer : public QObject {
  Q_OBJECT

private:
  TCupsForTests FCups;

private slots:
  // Before anything asks the print system, which then keeps the server it found.
  void initTestCase() { FCups = CupsForTests(); }

  void thePreviewShowsTheSheetWithItsShadowAndSizes() {
    TPdfOnly printers;
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 740);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    MakeCard(main, PrintToFileName);
    TfrmPrint form(main.Print());
    form.resize(1000, 740);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(300);

    const QImage shown = ShownOnScreen(form);
    const QByteArray shot = qgetenv("ORVELLE_PRINT_PREVIEW_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));

    QVERIFY(!form.impreview1->Sheet().isNull());
    QVERIFY(!form.impreview1->Captions().SheetWidth.empty());
    QVERIFY(!form.impreview1->Captions().PageHeight.empty());
    // The view's middle is the sheet or the page on it, never the window's colour; well
    // below the sheet's bottom edge the window's colour shows again.
    const QPoint middle = form.impreview1->mapTo(&form, form.impreview1->rect().center());
    const QColor window = form.impreview1->palette().window().color();
    QVERIFY(QColor(shown.pixel(middle)) != window);
    form.close();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // On the CUPS server: the printer menu lists its printers; the office printer's
  // settings dialog confirmed with long-edge two-sided printing, grey, 600 dpi and the
  // second tray brings "600 DPI" to the printer's line, and opened again shows them.
  void thePrintersAndTheirSettingsOnTheScreen() {
    const TCupsForTests& cups = FCups;
    ORVELLE_REQUIRE_CUPS(cups);
    const QString office = OfficeQueue;
    QVERIFY(AddQueue(office, QString(ORVELLE_PRINT_FIXTURES) + "/office.ppd"));
    const TScopeExit removeQueue([&] { RemoveQueue(office); });
    SetPrinterList(nullptr);
    TQtPictureDialogs dialogs;
    TfrmMain main(ORVELLE_PROGRAM);
    MakeCard(main, office.toStdString());
    TfrmPrint form(main.Print());
    form.resize(1000, 740);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.labprinter1->text(), office);
    form.PrinterButton->click();
    QTRY_VERIFY(form.printers1->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(form.printers1));
    QVERIFY(OnScreen(*form.printers1));
    QVERIFY(form.printers1->findChild<QAction*>("printerpopupmenu0"));
    QStringList listed;
    for (QAction* item : form.printers1->actions()) listed << item->text();
    QVERIFY2(listed.contains(cups.Queue) && listed.contains(office) && listed.contains(PrintToFileName),
             qPrintable(listed.join(", ")));
    SaveShot(ShownOnScreen(form), "ORVELLE_PRINT_PRINTERS_SHOT");
    form.printers1->hide();

    {
      TDialogAnswer watch([&](QWidget* d) {
        QVERIFY(qobject_cast<QPrintDialog*>(d));
        d->findChild<QRadioButton*>("duplexLong")->click();
        TDialogAnswer properties([](QWidget* p) {
          for (QComboBox* box : p->findChildren<QComboBox*>())
            for (const char* choice : {"600 DPI", "Tray 2", "Grayscale"})
              if (box->findText(choice) >= 0 && box->property("_q_ppd_option").isValid())
                box->setCurrentIndex(box->findText(choice));
          p->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        d->findChild<QAbstractButton*>("properties")->click();
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      });
      form.SetupButton->click();
    }
    QVERIFY2(form.labust1->text().startsWith("600 DPI"), qPrintable(form.labust1->text()));

    // Opened again: the Options tab with long-edge printing, and beside it the properties'
    // driver choices (moved aside so that both show).
    bool shown = false;
    TDialogAnswer again([&](QWidget* d) {
      QVERIFY(qobject_cast<QPrintDialog*>(d));
      QVERIFY(QTest::qWaitForWindowExposed(d));
      QVERIFY(d->findChild<QRadioButton*>("duplexLong")->isChecked());
      d->move(form.mapToGlobal(QPoint(10, 160)));
      QVERIFY(OnScreen(*d));
      TDialogAnswer properties([&](QWidget* p) {
        auto* tabs = p->findChild<QTabWidget*>("tabs");
        QVERIFY(tabs && p->findChild<QWidget*>("cupsPropertiesPage"));
        tabs->setCurrentWidget(p->findChild<QWidget*>("cupsPropertiesPage"));
        QStringList choices;
        for (QComboBox* box : p->findChildren<QComboBox*>())
          if (box->property("_q_ppd_option").isValid()) choices << box->currentText();
        QCOMPARE(choices, (QStringList{"Grayscale", "600 DPI", "Tray 2"}));
        p->resize(420, 300);
        p->move(form.mapToGlobal(QPoint(form.width() - p->width() - 10, form.height() - p->height() - 10)));
        QVERIFY(QTest::qWaitForWindowExposed(p));
        QVERIFY(OnScreen(*p));
        SaveShot(ShownOnScreen(form), "ORVELLE_PRINT_SETTINGS_SHOT");
        shown = true;
      });
      d->findChild<QAbstractButton*>("properties")->click();
    });
    form.SetupButton->click();
    QVERIFY(shown);
    form.close();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // On the CUPS server, as the screen shows them: the preview on a queue whose paper is
  // Letter (ORVELLE_PRINT_LETTER_SHOT), the message of a queue that takes no jobs
  // (ORVELLE_PRINT_REFUSED_SHOT), and after a restart the print dialog with the two
  // copies the last job had (ORVELLE_PRINT_COPIES_SHOT).
  void theLetterSheetARefusalAndTheKeptCopiesOnTheScreen() {
    ORVELLE_REQUIRE_CUPS(FCups);
    QVERIFY(AddPdfQueue(FCups, "Letter", {"media=Letter"}));
    QVERIFY(AddPdfQueue(FCups, "Lab"));
    const TScopeExit removeQueues([] {
      RemoveQueue("Letter");
      RemoveQueue("Lab");
    });
    RunTool("cupsreject", {"-r", "Out of paper in tray 1", "Lab"});
    SetPrinterList(nullptr);
    TQtPictureDialogs dialogs;
    QTemporaryDir home;
    const QString program = MakeProgramHome(home, ORVELLE_DATA);
    const auto item = [](TfrmPrint& form, const QString& name) {
      for (QAction* a : form.printers1->actions())
        if (a->text() == name) return a;
      return static_cast<QAction*>(nullptr);
    };
    {
      TfrmMain main(program);
      MakeCard(main, "Letter");
      TfrmPrint form(main.Print());
      form.resize(1000, 740);
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      QCOMPARE(form.labprinter1->text(), QString("Letter"));
      const TPrintDevice d = form.Device();
      QVERIFY(std::abs(std::max(d.SheetWidth, d.SheetHeight) * 25.4 / d.Dpi - 279.4) < 0.3);
      QVERIFY(OnScreen(form));
      SaveShot(ShownOnScreen(form), "ORVELLE_PRINT_LETTER_SHOT");

      QVERIFY(item(form, "Lab"));
      item(form, "Lab")->trigger();
      TMessageBoxAnswer boxes;
      boxes.OnShow = [&](QMessageBox* box) {
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(OnScreen(*box));
        SaveShot(ShownOnScreen(form), "ORVELLE_PRINT_REFUSED_SHOT");
      };
      {
        TDialogAnswer print([](QWidget* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); });
        form.PrintButton->click();
      }
      QCOMPARE(boxes.Shown, QStringList{"Lab is not accepting jobs.\nThe printer says: Out of paper in tray 1"});

      item(form, "Letter")->trigger();
      const int before = LastJob("Letter");
      {
        TDialogAnswer print([](QWidget* d) {
          d->findChild<QSpinBox*>("copies")->setValue(2);
          d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        form.PrintButton->click();
      }
      QVERIFY(QTest::qWaitFor([&] { return QueueIdle("Letter") && LastJob("Letter") > before; }, 60000));
      form.close();
      main.Document.SetModified(false);
      QVERIFY(main.close());
    }

    TfrmMain main(program);  // after a restart
    MakeCard(main, main.Settings().PrinterName);
    TfrmPrint form(main.Print());
    form.resize(1000, 740);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.labprinter1->text(), QString("Letter"));
    bool shown = false;
    TDialogAnswer again([&](QWidget* d) {
      QVERIFY(QTest::qWaitForWindowExposed(d));
      QCOMPARE(d->findChild<QSpinBox*>("copies")->value(), 2);
      // Qt's dialog opens folded: its options (the copies among them) unfolded.
      auto* buttons = d->findChild<QDialogButtonBox*>();
      for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::ResetRole) button->click();
      auto* tabs = d->findChild<QTabWidget*>("tabs");
      QVERIFY(tabs);
      tabs->setCurrentWidget(d->findChild<QWidget*>("copiesTab"));
      QVERIFY(d->findChild<QSpinBox*>("copies")->isVisible());
      QVERIFY(OnScreen(*d));
      SaveShot(ShownOnScreen(form), "ORVELLE_PRINT_COPIES_SHOT");
      shown = true;
    });
    form.PrintButton->click();
    QVERIFY(shown);
    form.close();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace print_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PrintOnAnXServer, orv::test::RunAppTest<orv::test::print_xvfb_qtest::PrintOnAnXServer>);

#include "print_xvfb_qtest.moc"

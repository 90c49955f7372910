// Printing through the print system (CUPS) as the program prints: the preview over the
// system's printer list, Qt's print and settings dialogs as they come, answered by a
// dialog watch, and what reaches the server and its PDF printer (cups-pdf) read back with
// pdfinfo, pdftoppm and ipptool. A second printer of the test's own (office.ppd: 12
// points unprintable a side, two-sided, colour or grey, 300 or 600 dpi, two trays)
// prints to /dev/null.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cmath>
#include <functional>
#include <memory>

#include "app/print/print_controller.h"
#include "app/print/print_preview.h"
#include "app/shell/main_window.h"
#include "app/shell/status_bar.h"
#include "engine/page.h"
#include "panels/crop_dialog.h"
#include "platform/rtl/scope.h"
#include "platform/ui/printer_setup.h"
#include "qtbridge/printer_list.h"
#include "qtbridge/qt_printer_list.h"
#include "platform/rtl/exception.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/cups_for_tests.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace print_cups_qtest {

namespace {

constexpr double CardWidth = 152.4, CardHeight = 101.6;  // a 6 x 4 inch card
constexpr double MarkSize = 10;                          // mm, the magenta square at its top left

// The card: a blue page of two photos with a magenta square in its top left corner, so
// that a sheet turned by the print system can be turned back.
void MakeCard(TdtpDocument& doc) {
  doc.SetPageWidth(CardWidth);
  doc.SetPageHeight(CardHeight);
  TdtpPage& page = *doc.CurrentPage();
  page.SetPageWidth(CardWidth);
  page.SetPageHeight(CardHeight);
  page.SetPageColor(TColorFromBits(0xC8DCF0));
  int seed = 3;
  for (const float x : {20.0f, 82.0f}) {
    auto photo = std::make_unique<TdtpCropBitmap>();
    photo->SetDocBounds(x, 20, 50, 66);
    TBitmap32 picture;
    MakePhotoLike(picture, 300, 400, seed += 4);
    photo->Resource().LoadFromBitmap(&picture, ".jpg");
    TdtpCropBitmap* shown = photo.get();
    doc.ShapeAdd(std::move(photo));
    shown->SetCropRect(shown->FitCropRect());
  }
  auto mark = std::make_unique<TdtpRectangleShape>();
  mark->SetDocBounds(0, 0, float(MarkSize), float(MarkSize));
  mark->SetFillColor(TColorFromBits(0xFF00FF));
  mark->SetOutlineWidth(0);
  page.AddShape(std::move(mark));
}

bool Magenta(QRgb p) { return qRed(p) > 190 && qBlue(p) > 190 && qGreen(p) < 90; }
bool Ink(QRgb p) { return qRed(p) < 245 || qGreen(p) < 245 || qBlue(p) < 245; }

QRect BoxOf(const QImage& image, const std::function<bool(QRgb)>& which) {
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (which(row[x])) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The sheet as printed, at 300 dpi, turned so that the card's mark is at its top left:
// the print system may turn a landscape job a quarter for a portrait sheet. As a PPM:
// packing a PNG of the sheet took pdftoppm most of its time.
QImage UprightSheet(const QString& pdf, const QString& stem) {
  RunTool("pdftoppm", {"-r", "300", "-singlefile", pdf, stem});
  QImage sheet = QImage(stem + ".ppm").convertToFormat(QImage::Format_RGB32);
  for (int turn = 0; turn < 4 && !sheet.isNull(); ++turn) {
    const QRect card = BoxOf(sheet, Ink), mark = BoxOf(sheet, Magenta);
    if (!mark.isNull() && std::abs(mark.left() - card.left()) <= 3 && std::abs(mark.top() - card.top()) <= 3) break;
    sheet = sheet.transformed(QTransform().rotate(90));
  }
  return sheet;
}

QSizeF PageSizePoints(const QString& pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(RunTool("pdfinfo", {pdf}));
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Whether the PDF's page is of that size, in points, either way round.
bool PageIs(const QString& pdf, double longSide, double shortSide) {
  const QSizeF points = PageSizePoints(pdf);
  const bool is = std::abs(std::max(points.width(), points.height()) - longSide) < 1.5 &&
                  std::abs(std::min(points.width(), points.height()) - shortSide) < 1.5;
  if (!is) qWarning("the page is %g x %g pt", points.width(), points.height());
  return is;
}

QAbstractButton* OkOf(QWidget* dialog) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

// In Qt's properties dialog, the box of a driver choice that offers text, set to it.
bool ChooseInProperties(QWidget* properties, const QString& text) {
  for (QComboBox* box : properties->findChildren<QComboBox*>()) {
    const int i = box->findText(text);
    if (i >= 0 && box->property("_q_ppd_option").isValid()) {
      box->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

}  // namespace

class PrintThroughCups : public QObject {
  Q_OBJECT

private:
  TCupsForTests FCups;
  QString FOffice;  // the test's own printer
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;
  std::unique_ptr<TQtPictureDialogs> FDialogs;

  QString Home(const QString& name = {}) const { return FHome->path() + "/" + name; }

  std::unique_ptr<TfrmMain> Start() {
    auto main = std::make_unique<TfrmMain>(FProgram);
    MakeCard(main->Document);
    main->Settings().marginx = main->Settings().marginy = 0;
    main->Settings().AdjustPrinter = false;
    return main;
  }

  static int IndexOf(const std::string& name) {
    const std::vector<std::string> names = PrinterList().Names();
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : int(at - names.begin());
  }

  // Prints through the preview's Print button; watch answers Qt's print dialog.
  void PrintWith(TfrmPrint& window, std::function<void(QPrintDialog*)> answer) {
    bool answered = false;
    TDialogAnswer watch([&](QWidget* dialog) {
      auto* print = qobject_cast<QPrintDialog*>(dialog);
      QVERIFY2(print, dialog->metaObject()->className());
      answer(print);
      answered = true;
    });
    window.PrintButton->click();
    QVERIFY(answered);
  }

  // The file the PDF queue (or another printing into its folder) wrote for the job just
  // sent.
  QString QueuePdf(const QStringList& before, const QString& queue = {}) {
    QString pdf;
    const auto written = [&] {
      if (!QueueIdle(queue.isEmpty() ? FCups.Queue : queue)) return false;
      for (const QString& f : PdfsIn(FCups.Out))
        if (!before.contains(f)) pdf = FCups.Out + "/" + f;
      return !pdf.isEmpty();
    };
    if (!QTest::qWaitFor(written, 90000)) return {};
    return pdf;
  }

private slots:
  void initTestCase() {
    FCups = CupsForTests();
    ORVELLE_REQUIRE_CUPS(FCups);
    FOffice = OfficeQueue;
    QVERIFY(AddQueue(FOffice, QString(ORVELLE_PRINT_FIXTURES) + "/office.ppd"));
  }
  void cleanupTestCase() {
    if (!FOffice.isEmpty()) RemoveQueue(FOffice);
  }
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    FDialogs = std::make_unique<TQtPictureDialogs>();
    SetPrinterList(nullptr);
  }
  void cleanup() {
    FDialogs.reset();
    FHome.reset();
  }

  // The printable area is the driver's: the whole sheet on the PDF queue and the file
  // entry, 12 points in from every edge on the office printer, either way round.
  void theDeviceIsTheDrivers() {
    struct TCase {
      std::string Name;
      double Margin;  // points
    };
    for (const TCase& c : {TCase{FCups.Queue.toStdString(), 0}, TCase{PrintToFileName, 0}, TCase{FOffice.toStdString(), 12}}) {
      const int index = IndexOf(c.Name);
      QVERIFY2(index >= 0, c.Name.c_str());
      std::unique_ptr<IPrintTarget> target = PrinterList().Open(index);
      QVERIFY(target);
      for (const bool portrait : {true, false}) {
        target->SetPortrait(portrait);
        const TPrintDevice d = PrintDeviceOf(target->Device());
        QCOMPARE(d.Dpi, 300);  // the drivers' default; the file entry's
        const int margin = int(std::lround(c.Margin / 72 * d.Dpi));
        const QString what = QString("%1 %2").arg(c.Name.c_str()).arg(portrait ? "portrait" : "landscape");
        QVERIFY2(std::abs(d.OffsetX - margin) <= 1 && std::abs(d.OffsetY - margin) <= 1, qPrintable(what));
        QVERIFY2(std::abs(d.PrintableWidth - (d.SheetWidth - 2 * margin)) <= 1, qPrintable(what));
        QVERIFY2(std::abs(d.PrintableHeight - (d.SheetHeight - 2 * margin)) <= 1, qPrintable(what));
        QCOMPARE(d.SheetWidth > d.SheetHeight, !portrait);
      }
    }
  }

  // The card on A4 through the preview and Qt's print dialog as it comes, on the PDF
  // queue and on the file entry (which the dialog shows chosen, the queue present): the
  // sheet is A4 and the card within 0.3 mm of where the preview draws it, at natural
  // size and fitted to the sheet.
  void theCardLandsWhereThePreviewShowsIt_data() {
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("fit");
    QTest::newRow("queue, natural size") << false << false;
    QTest::newRow("queue, fit") << false << true;
    QTest::newRow("file, natural size") << true << false;
    QTest::newRow("file, fit") << true << true;
  }
  void theCardLandsWhereThePreviewShowsIt() {
    QFETCH(bool, toFile);
    QFETCH(bool, fit);
    auto main = Start();
    main->Settings().PrinterName = toFile ? PrintToFileName : FCups.Queue.toStdString();
    main->Settings().AdjustPrinter = fit;
    TfrmPrint window(main->Print());
    window.show();
    QCOMPARE(window.labprinter1->text(), toFile ? QString(PrintToFileName) : FCups.Queue);
    const TPrintDevice device = window.Device();
    const TPreviewLayout layout = PreviewLayout(device, {CardWidth, CardHeight, 0, 0, fit});
    const double mmPerPreview = layout.Divisor * 25.4 / device.Dpi;

    const QString file = Home("card.pdf");
    const QStringList before = PdfsIn(FCups.Out);
    PrintWith(window, [&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      QVERIFY(printers);
      QCOMPARE(printers->currentText(), toFile ? QString(PrintToFileName) : FCups.Queue);
      if (toFile) dialog->findChild<QLineEdit*>("filename")->setText(file);
      OkOf(dialog)->click();
    });
    const QString pdf = toFile ? file : QueuePdf(before);
    QVERIFY2(QFileInfo::exists(pdf), qPrintable(pdf));

    const QSizeF points = PageSizePoints(pdf);
    QVERIFY2(std::abs(std::max(points.width(), points.height()) - 842) < 1.5 &&
                 std::abs(std::min(points.width(), points.height()) - 595) < 1.5,
             qPrintable(QString("%1 x %2 pt").arg(points.width()).arg(points.height())));
    const QImage sheet = UprightSheet(pdf, Home("card"));
    QVERIFY(!sheet.isNull());
    QCOMPARE(sheet.width() > sheet.height(), true);  // the card's sheet is across
    const QRect card = BoxOf(sheet, Ink);
    const double px = 25.4 / 300;
    const auto near = [](double a, double b) { return std::abs(a - b) <= 0.3; };
    const QString seen = QString("card at %1,%2 mm, %3 x %4 mm; the preview has %5,%6, %7 x %8")
                             .arg(card.left() * px).arg(card.top() * px).arg(card.width() * px).arg(card.height() * px)
                             .arg(layout.PageBox.Left * mmPerPreview).arg(layout.PageBox.Top * mmPerPreview)
                             .arg(layout.PageBox.Width() * mmPerPreview).arg(layout.PageBox.Height() * mmPerPreview);
    qInfo("%s", qPrintable(seen));
    QVERIFY2(near(card.left() * px, layout.PageBox.Left * mmPerPreview) &&
                 near(card.top() * px, layout.PageBox.Top * mmPerPreview) &&
                 near(card.width() * px, layout.PageBox.Width() * mmPerPreview) &&
                 near(card.height() * px, layout.PageBox.Height() * mmPerPreview),
             qPrintable(seen));
    if (fit) {  // the sheet's length filled, the card's proportions kept
      QVERIFY(near(card.width() * px, 297));
      QVERIFY(std::abs(card.width() / double(card.height()) - CardWidth / CardHeight) < 0.01);
    } else {
      QVERIFY(near(card.width() * px, CardWidth) && near(card.height() * px, CardHeight));
    }
    main->Document.SetModified(false);
  }

  // From the file entry, the PDF queue picked in the print dialog prints the job and is
  // the preview's printer afterwards.
  void aPrinterPickedInTheDialogPrintsAndStays() {
    auto main = Start();
    main->Settings().PrinterName = PrintToFileName;
    TfrmPrint window(main->Print());
    window.show();
    QCOMPARE(window.labprinter1->text(), QString(PrintToFileName));
    const QStringList before = PdfsIn(FCups.Out);
    PrintWith(window, [&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      QVERIFY(printers);
      printers->setCurrentIndex(printers->findText(FCups.Queue));
      OkOf(dialog)->click();
    });
    QVERIFY(!QueuePdf(before).isEmpty());
    QCOMPARE(window.labprinter1->text(), FCups.Queue);
    QVERIFY(window.Target() && !window.Target()->IsFile());
    QCOMPARE(main->Settings().PrinterName, FCups.Queue.toStdString());
    QCOMPARE(main->Settings().printerdefault, IndexOf(FCups.Queue.toStdString()));
    main->Document.SetModified(false);
  }

  // The file entry's settings dialog: the dialog on the file entry, fixed to it; A5
  // picked under its properties comes back and is kept.
  void theFileEntrysSettings() {
    auto main = Start();
    main->Settings().PrinterName = PrintToFileName;
    TfrmPrint window(main->Print());
    window.show();
    bool confirmed = false;
    TDialogAnswer watch([&](QWidget* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      QVERIFY(printers && !printers->isEnabled());
      QCOMPARE(printers->currentText(), QString(PrintToFileName));
      TDialogAnswer properties([&](QWidget* p) {
        auto* sizes = p->findChild<QComboBox*>("pageSizeCombo");
        QVERIFY(sizes && sizes->findText("A5") >= 0);
        sizes->setCurrentIndex(sizes->findText("A5"));
        OkOf(p)->click();
      });
      dialog->findChild<QAbstractButton*>("properties")->click();
      OkOf(dialog)->click();
      confirmed = true;
    });
    window.SetupButton->click();
    QVERIFY(confirmed);
    QCOMPARE(window.Target()->Mode().PageSizeId, int(QPageSize::A5));
    QVERIFY(QFileInfo::exists(PrinterSetupFileName(main->SettingsFolder.toStdString(), PrintToFileName).c_str()));
    const TPrintDevice device = window.Device();
    QVERIFY(std::abs(std::max(device.SheetWidth, device.SheetHeight) - 210 * 300 / 25.4) < 2);
    main->Document.SetModified(false);
  }

  // The printer's settings dialog confirmed with long-edge two-sided printing, grey,
  // 600 dpi and the second tray: the printer's file holds them, the preview's line says
  // 600 DPI, a fresh preview starts from them and its print dialog shows them, and a
  // job of two copies reaches the server with them. A version 1 file written before
  // still loads.
  void theDriversSettingsComeBackAndPrint() {
    auto main = Start();
    const std::string office = FOffice.toStdString();
    main->Settings().PrinterName = office;
    const QString file = PrinterSetupFileName(main->SettingsFolder.toStdString(), office).c_str();
    {
      TPrinterModeRecord old;  // short-edge, as an older program kept it
      old.PageSizeId = int(QPageSize::A4);
      old.PageWidthMm = 210;
      old.PageHeightMm = 297;
      old.Duplex = 3;
      std::vector<uint8_t> v1 = EncodePrinterMode(old);
      v1.resize(TPrinterModeRecord::FixedSize);
      v1[0] = 1;
      const std::vector<uint8_t> bytes = EncodePrinterSetup({office, "", "", v1});
      Spit(file, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    auto window = std::make_unique<TfrmPrint>(main->Print());
    window->show();
    QVERIFY(window->Target());
    QCOMPARE(window->Target()->Mode().Duplex, 3);
    QVERIFY(window->labust1->text().startsWith("300 DPI"));

    bool confirmed = false;
    TDialogAnswer watch([&](QWidget* dialog) {
      auto* settings = qobject_cast<QPrintDialog*>(dialog);
      QVERIFY(settings);
      QCOMPARE(OkOf(dialog)->text(), QString("OK"));
      QVERIFY(!dialog->findChild<QComboBox*>("printers")->isEnabled());
      QVERIFY(dialog->findChild<QRadioButton*>("duplexShort")->isChecked());
      QVERIFY(dialog->findChild<QRadioButton*>("duplexLong")->isVisible());
      dialog->findChild<QRadioButton*>("duplexLong")->click();
      bool propertiesSet = false;
      TDialogAnswer properties([&](QWidget* p) {
        propertiesSet = ChooseInProperties(p, "600 DPI") && ChooseInProperties(p, "Tray 2") &&
                        ChooseInProperties(p, "Grayscale");
        OkOf(p)->click();
      });
      dialog->findChild<QAbstractButton*>("properties")->click();
      QVERIFY(propertiesSet);
      OkOf(dialog)->click();
      confirmed = true;
    });
    window->SetupButton->click();
    QVERIFY(confirmed);

    QVERIFY(window->labust1->text().startsWith("600 DPI"));
    const QByteArray saved = Slurp(file);
    const TPrinterDeviceMode kept =
        DecodePrinterSetup("", reinterpret_cast<const uint8_t*>(saved.constData()), size_t(saved.size()));
    QCOMPARE(kept.Device, office);
    const TPrinterModeRecord mode = DecodePrinterMode("", kept.DevMode);
    QCOMPARE(mode.Duplex, int(QPrinter::DuplexLongSide));
    QCOMPARE(mode.ColorMode, 0);
    QCOMPARE(mode.Resolution, 600);
    const auto choice = [&](const TPrinterModeRecord& m, const std::string& name) {
      for (const auto& [n, v] : m.Options)
        if (n == name) return v;
      return std::string();
    };
    QCOMPARE(choice(mode, "Resolution"), std::string("600dpi"));
    QCOMPARE(choice(mode, "InputSlot"), std::string("Tray2"));
    QCOMPARE(choice(mode, "ColorModel"), std::string("Gray"));

    window.reset();
    window = std::make_unique<TfrmPrint>(main->Print());
    window->show();
    QVERIFY(window->labust1->text().startsWith("600 DPI"));
    const TPrinterModeRecord fresh = window->Target()->Mode();
    QCOMPARE(fresh.Duplex, mode.Duplex);
    QCOMPARE(fresh.ColorMode, 0);
    QCOMPARE(choice(fresh, "InputSlot"), std::string("Tray2"));

    // Two copies through the print dialog as it comes, then once more with its properties
    // opened, which show the printer's choices: both jobs carry them.
    for (const bool properties : {false, true}) {
      const int jobsBefore = LastJob(FOffice);
      PrintWith(*window, [&](QPrintDialog* dialog) {
        QVERIFY(dialog->findChild<QRadioButton*>("duplexLong")->isChecked());
        dialog->findChild<QSpinBox*>("copies")->setValue(2);
        if (properties) {
          QStringList shown;
          TDialogAnswer watch([&](QWidget* p) {
            for (QComboBox* box : p->findChildren<QComboBox*>())
              if (box->property("_q_ppd_option").isValid()) shown << box->currentText();
            OkOf(p)->click();
          });
          dialog->findChild<QAbstractButton*>("properties")->click();
          QCOMPARE(shown, (QStringList{"Grayscale", "600 DPI", "Tray 2"}));
        }
        OkOf(dialog)->click();
      });
      QVERIFY(QTest::qWaitFor([&] { return QueueIdle(FOffice) && LastJob(FOffice) > jobsBefore; }, 60000));
      std::map<QString, QString> job = JobAttributes(FCups, FOffice, LastJob(FOffice));
      QString seen;
      for (const auto& [k, v] : job) seen += k + "=" + v + " ";
      QVERIFY2(job["copies"] == "2" && job["sides"] == "two-sided-long-edge" && job["print-color-mode"] == "monochrome" &&
                   job["Resolution"] == "600dpi" && job["InputSlot"] == "Tray2" && job["ColorModel"] == "Gray",
               qPrintable(seen));
    }
    main->Document.SetModified(false);
  }

  // A queue that takes no jobs stops the print before anything is sent, with what the
  // queue says; a job sent to it all the same comes back with the print system's own
  // reason. A paused queue says that the job will wait: sent, it waits in the queue's
  // list, its id in the status bar, and prints once the queue is resumed; kept back,
  // nothing is sent.
  void aRefusingOrPausedQueueIsTold_data() {
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("send");  // the answer to the paused queue's message
    QTest::newRow("refusing") << false << true;
    QTest::newRow("paused, sent") << true << true;
    QTest::newRow("paused, kept back") << true << false;
  }
  void aRefusingOrPausedQueueIsTold() {
    QFETCH(bool, paused);
    QFETCH(bool, send);
    const QString lab = "Lab";
    QVERIFY(AddPdfQueue(FCups, lab));
    const TScopeExit remove([&] { RemoveQueue(lab); });
    int rc = -1;
    RunTool(paused ? "cupsdisable" : "cupsreject", {"-r", "Toner low", lab}, &rc);
    QCOMPARE(rc, 0);
    auto main = Start();
    main->Settings().PrinterName = lab.toStdString();
    TfrmPrint window(main->Print());
    window.show();
    QCOMPARE(window.labprinter1->text(), lab);

    const QStringList before = PdfsIn(FCups.Out);
    // The server keeps the jobs of a queue of that name from the rows before.
    const auto jobsSince = [&, first = NewestJob(lab)](int which) {
      std::vector<TQueueJob> jobs = QueueJobs(lab, which);
      std::erase_if(jobs, [&](const TQueueJob& j) { return j.Id <= first; });
      return jobs;
    };
    TMessageBoxAnswer boxes(send ? QMessageBox::Ok : QMessageBox::Cancel);
    PrintWith(window, [](QPrintDialog* dialog) { OkOf(dialog)->click(); });
    const std::vector<TQueueJob> jobs = jobsSince(CUPS_WHICHJOBS_ALL);
    const QString status = main->sbMain->PanelText(1);
    if (!paused) {
      QCOMPARE(boxes.Shown, QStringList{"Lab is not accepting jobs.\nThe printer says: Toner low"});
      QVERIFY(jobs.empty());
      // Past the preview's look at the queue: the print system's refusal, whole.
      std::unique_ptr<IPrintTarget> target = PrinterList().Open(IndexOf(lab.toStdString()));
      QVERIFY(target);
      QString refusal;
      try {
        SendJob(main->Print(), *target, [&] {
          target->Job().BeginDoc("Orvelle");
          target->Job().Canvas().FillRect({0, 0, 100, 100});
          target->Job().EndDoc();
        });
      } catch (const Exception& e) {
        refusal = QString::fromStdString(e.Message());
      }
      QCOMPARE(refusal, QString("Lab refused the job: Destination \"Lab\" is not accepting jobs.\nThe printer says: Toner low"));
      QVERIFY(jobsSince(CUPS_WHICHJOBS_ALL).empty());
      QVERIFY(status.isEmpty());
    } else {
      QCOMPARE(boxes.Shown, QStringList{"Lab is paused: the job will wait until it is resumed\nThe printer says: Toner low"});
      if (!send) {
        QVERIFY(jobs.empty());
        QVERIFY(status.isEmpty());
      } else {
        QCOMPARE(jobs.size(), size_t(1));
        QVERIFY2(jobs[0].State == IPP_JSTATE_PENDING || jobs[0].State == IPP_JSTATE_HELD, qPrintable(QString::number(jobs[0].State)));
        QCOMPARE(status, QString("Sent to Lab as job %1").arg(jobs[0].Id));
        QCOMPARE(PdfsIn(FCups.Out), before);
        RunTool("cupsenable", {lab}, &rc);
        QCOMPARE(rc, 0);
        const QString pdf = QueuePdf(before, lab);
        QVERIFY(!pdf.isEmpty());
        const std::vector<TQueueJob> done = jobsSince(CUPS_WHICHJOBS_COMPLETED);
        QVERIFY(done.size() == 1 && done[0].Id == jobs[0].Id);
        QVERIFY(PageIs(pdf, 842, 595));
      }
    }
    main->Document.SetModified(false);
  }

  // A queue whose default paper is Letter: the preview's sheet is Letter with the queue's
  // printable area as soon as it is chosen in place of the A4 one, and the job is printed
  // on Letter.
  void theQueuesOwnPaperIsTheSheet_data() {
    QTest::addColumn<bool>("pdf");         // the PDF printer's PPD, else the office printer's
    QTest::addColumn<double>("margin");    // points unprintable a side
    QTest::newRow("PDF printer") << true << 0.0;
    QTest::newRow("office printer") << false << 12.0;
  }
  void theQueuesOwnPaperIsTheSheet() {
    QFETCH(bool, pdf);
    QFETCH(double, margin);
    const QString letter = "Letter";
    QVERIFY(pdf ? AddPdfQueue(FCups, letter, {"media=Letter"})
                : AddQueue(letter, QString(ORVELLE_PRINT_FIXTURES) + "/office.ppd", "file:/dev/null", {"media=Letter"}));
    const TScopeExit remove([&] { RemoveQueue(letter); });
    auto main = Start();
    main->Settings().PrinterName = FCups.Queue.toStdString();
    TfrmPrint window(main->Print());
    window.show();
    const auto sheetIs = [&](double longMm, double shortMm) {
      const TPrintDevice d = window.Device();
      const double mm = 25.4 / d.Dpi;
      return std::abs(std::max(d.SheetWidth, d.SheetHeight) * mm - longMm) < 0.3 &&
             std::abs(std::min(d.SheetWidth, d.SheetHeight) * mm - shortMm) < 0.3;
    };
    QVERIFY(sheetIs(297, 210));
    const QSize a4 = window.impreview1->Sheet().size();

    QAction* item = nullptr;
    for (QAction* a : window.printers1->actions())
      if (a->text() == letter) item = a;
    QVERIFY(item);
    item->trigger();
    QCOMPARE(window.labprinter1->text(), letter);
    QVERIFY(sheetIs(279.4, 215.9));
    const TPrintDevice d = window.Device();
    const int edge = int(std::lround(margin / 72 * d.Dpi));
    QVERIFY(std::abs(d.OffsetX - edge) <= 1 && std::abs(d.OffsetY - edge) <= 1);
    QVERIFY(std::abs(d.PrintableWidth - (d.SheetWidth - 2 * edge)) <= 1);
    QVERIFY(std::abs(d.PrintableHeight - (d.SheetHeight - 2 * edge)) <= 1);
    QCOMPARE(window.labust1->text().toStdString(), PrinterCaption(d, main->Document.RulerUnits()));
    // The preview lays the card on the Letter sheet: wider and lower than A4's.
    const QSize shown = window.impreview1->Sheet().size();
    QVERIFY2(shown.width() < a4.width() && shown.height() > a4.height(),
             qPrintable(QString("%1 x %2 after %3 x %4").arg(shown.width()).arg(shown.height()).arg(a4.width()).arg(a4.height())));
    QVERIFY(std::abs(shown.width() / double(shown.height()) - 11 / 8.5) < 0.01);

    const QStringList before = PdfsIn(FCups.Out);
    const int jobsBefore = LastJob(letter);
    PrintWith(window, [](QPrintDialog* dialog) { OkOf(dialog)->click(); });
    QVERIFY(QTest::qWaitFor([&] { return QueueIdle(letter) && LastJob(letter) > jobsBefore; }, 60000));
    if (pdf) {  // whose PPD names the size "AnsiA" first
      const QString file = QueuePdf(before, letter);
      QVERIFY(!file.isEmpty());
      QVERIFY(PageIs(file, 792, 612));
    } else {
      QCOMPARE(JobAttributes(FCups, letter, LastJob(letter))["media"], QString("Letter"));
    }
    main->Document.SetModified(false);
  }

  // The printer is kept by its queue's name: a first start opens on the server's default
  // destination ("PDF", after "Office" in the list, so an index of 0 would miss it) and
  // writes it by name to the settings file; a queue added before it in the list leaves
  // it chosen, and the job goes to it.
  void thePrinterIsKeptByItsName() {
    QVERIFY(IndexOf(FOffice.toStdString()) < IndexOf(FCups.Queue.toStdString()));
    QString settingsFile;
    {
      auto main = Start();
      QVERIFY(main->Settings().PrinterName.empty());
      QCOMPARE(main->Settings().printerdefault, 0);
      TfrmPrint window(main->Print());
      window.show();
      QCOMPARE(window.labprinter1->text(), FCups.Queue);
      window.close();
      settingsFile = main->SettingsFolder + "Orvelle.ini";
      main->Document.SetModified(false);
    }
    const QString kept = QString::fromUtf8(Slurp(settingsFile));
    QVERIFY2(kept.contains("\nPrinterName=" + FCups.Queue + "\n") &&
                 kept.contains(QString("\nprinterdefault=%1\n").arg(IndexOf(FCups.Queue.toStdString()))),
             qPrintable(kept));

    const QString annex = "Annex";
    QVERIFY(AddQueue(annex, QString(ORVELLE_PRINT_FIXTURES) + "/office.ppd"));
    const TScopeExit remove([&] { RemoveQueue(annex); });
    QCOMPARE(IndexOf(annex.toStdString()), 0);
    auto main = Start();
    TfrmPrint window(main->Print());
    window.show();
    QCOMPARE(window.labprinter1->text(), FCups.Queue);
    QCOMPARE(main->Settings().printerdefault, IndexOf(FCups.Queue.toStdString()));
    const QStringList before = PdfsIn(FCups.Out);
    const size_t done = QueueJobs(FCups.Queue, CUPS_WHICHJOBS_COMPLETED).size();
    PrintWith(window, [](QPrintDialog* dialog) { OkOf(dialog)->click(); });
    const QString pdf = QueuePdf(before);
    QVERIFY(!pdf.isEmpty());
    QVERIFY(PageIs(pdf, 842, 595));
    QCOMPARE(QueueJobs(FCups.Queue, CUPS_WHICHJOBS_COMPLETED).size(), done + 1);
    QVERIFY(QueueJobs(annex).empty());
    main->Document.SetModified(false);
  }

  // What the print dialog confirmed is the printer's from then on, in its settings file
  // beside what its settings dialog confirmed (600 dpi): two copies, driver choices made
  // under the dialog's properties, and on the office printer long-edge two-sided
  // printing. The job carries them all, the file holds them, and after a restart the
  // print dialog shows them.
  void theDialogsChoicesAreKeptPerPrinter_data() {
    QTest::addColumn<bool>("office");
    QTest::addColumn<QStringList>("choices");  // picked under the print dialog's properties
    QTest::addColumn<QStringList>("job");      // what the job then carries, name=value
    QTest::newRow("PDF") << false << QStringList{"1.4"} << QStringList{"copies=2", "Resolution=600dpi", "PDFVer=1.4"};
    QTest::newRow("Office") << true << QStringList{"Grayscale", "Tray 2"}
                            << QStringList{"copies=2", "Resolution=600dpi", "sides=two-sided-long-edge",
                                           "ColorModel=Gray", "InputSlot=Tray2"};
  }
  void theDialogsChoicesAreKeptPerPrinter() {
    QFETCH(bool, office);
    QFETCH(QStringList, choices);
    QFETCH(QStringList, job);
    const QString queue = office ? FOffice : FCups.Queue;
    const auto propertiesShown = [](QWidget* p) {
      QStringList shown;
      for (QComboBox* box : p->findChildren<QComboBox*>())
        if (box->property("_q_ppd_option").isValid()) shown << box->currentText();
      return shown;
    };
    QStringList chosen;  // the properties' choices as the job's dialog left them
    {
      auto main = Start();
      main->Settings().PrinterName = queue.toStdString();
      TfrmPrint window(main->Print());
      window.show();
      TDialogAnswer settings([&](QWidget* dialog) {
        TDialogAnswer properties([&](QWidget* p) {
          QVERIFY(ChooseInProperties(p, "600 DPI"));
          OkOf(p)->click();
        });
        dialog->findChild<QAbstractButton*>("properties")->click();
        OkOf(dialog)->click();
      });
      window.SetupButton->click();
      QVERIFY(window.labust1->text().startsWith("600 DPI"));

      const int jobsBefore = LastJob(queue);
      PrintWith(window, [&](QPrintDialog* dialog) {
        dialog->findChild<QSpinBox*>("copies")->setValue(2);
        if (office) dialog->findChild<QRadioButton*>("duplexLong")->click();
        TDialogAnswer properties([&](QWidget* p) {
          for (const QString& choice : choices) QVERIFY2(ChooseInProperties(p, choice), qPrintable(choice));
          chosen = propertiesShown(p);
          OkOf(p)->click();
        });
        dialog->findChild<QAbstractButton*>("properties")->click();
        OkOf(dialog)->click();
      });
      QVERIFY(chosen.contains("600 DPI"));  // the settings dialog's choice, shown again
      QVERIFY(QTest::qWaitFor([&] { return QueueIdle(queue) && LastJob(queue) > jobsBefore; }, 60000));
      const std::map<QString, QString> attributes = JobAttributes(FCups, queue, LastJob(queue));
      for (const QString& pair : job) {
        const QStringList nv = pair.split('=');
        const auto at = attributes.find(nv[0]);
        QVERIFY2(at != attributes.end() && at->second == nv[1], qPrintable(pair));
      }

      const QByteArray saved = Slurp(QString::fromStdString(PrinterSetupFileName(main->SettingsFolder.toStdString(), queue.toStdString())));
      const TPrinterModeRecord mode = DecodePrinterMode(
          "", DecodePrinterSetup("", reinterpret_cast<const uint8_t*>(saved.constData()), size_t(saved.size())).DevMode);
      QCOMPARE(mode.Copies, 2);
      QCOMPARE(mode.Resolution, 600);
      QCOMPARE(mode.Duplex, office ? int(QPrinter::DuplexLongSide) : 0);
      QCOMPARE(mode.ColorMode, office ? 0 : 1);
      main->Document.SetModified(false);
    }

    auto main = Start();  // the settings file says which printer
    TfrmPrint window(main->Print());
    window.show();
    QCOMPARE(window.labprinter1->text(), queue);
    bool shown = false;
    TDialogAnswer again([&](QWidget* dialog) {
      QCOMPARE(dialog->findChild<QSpinBox*>("copies")->value(), 2);
      QCOMPARE(dialog->findChild<QRadioButton*>("duplexLong")->isChecked(), office);
      TDialogAnswer properties([&](QWidget* p) {
        QCOMPARE(propertiesShown(p), chosen);
        p->close();
      });
      dialog->findChild<QAbstractButton*>("properties")->click();
      shown = true;
    });
    window.PrintButton->click();
    QVERIFY(shown);
    main->Document.SetModified(false);
  }
};

}  // namespace print_cups_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PrintThroughCups, orv::test::RunAppTest<orv::test::print_cups_qtest::PrintThroughCups>);

#include "print_cups_qtest.moc"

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
#include "engine/page.h"
#include "panels/crop_dialog.h"
#include "platform/rtl/scope.h"
#include "platform/ui/printer_setup.h"
#include "qtbridge/printer_list.h"
#include "qtbridge/qt_printer_list.h"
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
// the print system may turn a landscape job a quarter for a portrait sheet.
QImage UprightSheet(const QString& pdf, const QString& stem) {
  RunTool("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, stem});
  QImage sheet = QImage(stem + ".png").convertToFormat(QImage::Format_RGB32);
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
    window.sBitBtn6->click();
    QVERIFY(answered);
  }

  // The file the PDF queue wrote for the job just sent.
  QString QueuePdf(const QStringList& before) {
    QString pdf;
    const auto written = [&] {
      if (!QueueIdle(FCups.Queue)) return false;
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
    FOffice = OfficeQueueName(FCups);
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
    main->Settings().printerdefault = IndexOf(toFile ? PrintToFileName : FCups.Queue.toStdString());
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
    main->Settings().printerdefault = IndexOf(PrintToFileName);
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
    QCOMPARE(main->Settings().printerdefault, IndexOf(FCups.Queue.toStdString()));
    main->Document.SetModified(false);
  }

  // The file entry's settings dialog: the dialog on the file entry, fixed to it; A5
  // picked under its properties comes back and is kept.
  void theFileEntrysSettings() {
    auto main = Start();
    main->Settings().printerdefault = IndexOf(PrintToFileName);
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
    window.sSpeedButton2->click();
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
    main->Settings().printerdefault = IndexOf(office);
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
    window->sSpeedButton2->click();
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
};

}  // namespace print_cups_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PrintThroughCups, orv::test::RunAppTest<orv::test::print_cups_qtest::PrintThroughCups>);

#include "print_cups_qtest.moc"

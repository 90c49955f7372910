// The print preview under the offscreen platform, over a scripted printer list: fake
// printers that keep their sheets as bitmaps, and the real PDF entry, whose files are
// read back with poppler's tools. Each test has home, settings and colour folders of
// its own.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <lcms2.h>

#include <functional>
#include <memory>
#include <set>

#include "app/library/library_controller.h"
#include "app/print/print_controller.h"
#include "app/print/print_preview.h"
#include "app/shell/main_window.h"
#include "app/io/program_settings.h"
#include "app/io/project_file.h"
#include "effects/cmyk_effect.h"
#include "engine/page.h"
#include "platform/ui/printer_setup.h"
#include "platform/xml/xml.h"
#include "qtbridge/printer_list.h"
#include "qtbridge/qt_printer_list.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_printer.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace print_qtest {

namespace {

// A fake printer that lets a test look at the document as each job starts.
class TWatchedPrinter : public FakePrinter {
public:
  using FakePrinter::FakePrinter;
  std::function<void()> OnBeginDoc;
  void BeginDoc(const std::string& title) override {
    if (OnBeginDoc) OnBeginDoc();
    FakePrinter::BeginDoc(title);
  }
};

struct TScriptedPrinter {
  std::string Name;
  int Dpi = 30;
  size_t FailOnSheet = 0;
};

TPrinterModeRecord Defaults(int dpi) {
  TPrinterModeRecord r;
  r.PageSizeId = 0;
  r.PageWidthMm = 210;
  r.PageHeightMm = 297;
  r.Resolution = dpi;
  return r;
}

class TFakeTarget : public IPrintTarget {
public:
  explicit TFakeTarget(TScriptedPrinter spec) : FSpec(std::move(spec)) { ResetDeviceMode(); }
  std::string Name() const override { return FSpec.Name; }
  bool IsFile() const override { return false; }
  IPrinter& Job() override { return *Printer; }
  void ResetDeviceMode() override {
    const int d = FSpec.Dpi;  // an A4 sheet with a 1/6 inch unprintable border
    Printer = std::make_unique<TWatchedPrinter>(d * 2480 / 300, d * 3508 / 300, d / 6, d / 6,
                                                d * 2480 / 300 - d / 3, d * 3508 / 300 - d / 3, d);
    Printer->FailOnSheet = FSpec.FailOnSheet;
    FMode = Defaults(d);
  }
  void SetPortrait(bool portrait) override { FMode.Orientation = portrait ? 0 : 1; }
  TPrinterDeviceMode GetPrinter() const override { return {FSpec.Name, "fake", "fake0", EncodePrinterMode(FMode)}; }
  void SetPrinter(const TPrinterDeviceMode& mode) override {
    FMode = DecodePrinterMode(mode.Device, mode.DevMode);
    ++Applied;
  }
  TPrinterModeRecord Mode() const override { return FMode; }
  void SetMode(const TPrinterModeRecord& mode) override { FMode = mode; }
  void SetOutputFile(const std::string&) override {}

  std::unique_ptr<TWatchedPrinter> Printer;
  TPrinterModeRecord FMode;
  int Applied = 0;

private:
  TScriptedPrinter FSpec;
};

// The fake printers, then the real PDF entry.
class TScriptedList : public IPrinterList {
public:
  explicit TScriptedList(std::vector<TScriptedPrinter> printers) : Printers(std::move(printers)) {
    SetPrinterList(this);
  }
  ~TScriptedList() override { SetPrinterList(nullptr); }
  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    for (const auto& p : Printers) names.push_back(p.Name);
    names.push_back(PrintToFileName);
    return names;
  }
  int SystemCount() const override { return int(Printers.size()); }
  int DefaultIndex() const override { return 0; }
  std::unique_ptr<IPrintTarget> Open(int index) override {
    Last = nullptr;
    if (index == int(Printers.size())) return OpenPrintToFile();
    if (index < 0 || index > int(Printers.size())) return nullptr;
    auto target = std::make_unique<TFakeTarget>(Printers[index]);
    Last = target.get();
    if (OnOpen) OnOpen(*target);
    return target;
  }
  std::vector<TScriptedPrinter> Printers;
  TFakeTarget* Last = nullptr;  // the fake opened last, while the window keeps it
  std::function<void(TFakeTarget&)> OnOpen;
};

QString Run(const QString& tool, const QStringList& arguments) {
  QProcess p;
  p.start(tool, arguments);
  if (!p.waitForFinished(120000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The top left corner of the first dark pixel in reading order of columns and rows.
QPoint DarkCorner(const QImage& image) {
  int left = image.width(), top = image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 64) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
  return {left, top};
}

TdtpRectangleShape* AddMark(TdtpPage& page, const std::string& name, float x, float y, float size) {
  auto mark = std::make_unique<TdtpRectangleShape>();
  mark->SetName(name);
  mark->SetDocBounds(x, y, size, size);
  mark->SetFillColor(TColorFromBits(0x000000));
  mark->SetOutlineWidth(0);
  TdtpRectangleShape* shown = mark.get();
  page.AddShape(std::move(mark));
  return shown;
}

std::string EffectXml(TdtpEffect& effect) {
  TNativeXml xml("effect");
  effect.WriteEffectXml(xml.Root());
  return xml.WriteToString();
}

int CMYKEffects(const TdtpEffectShape& shape) {
  int n = 0;
  for (int i = 0; i < shape.EffectCount(); ++i) n += dynamic_cast<TdtpCMYKEffect*>(shape.GetEffects(i)) != nullptr;
  return n;
}

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;
  std::unique_ptr<TFakePictureDialogs> FDialogs;

  QString Home(const QString& name = {}) const { return FHome->path() + "/" + name; }
  // An RGB printer profile of the output class, made where the program finds profiles;
  // its file name, empty when it could not be written.
  QByteArray MakePrinterProfile() const {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    const QByteArray file = Home("data/icc/printer.icc").toLocal8Bit();
    const bool saved = cmsSaveProfileToFile(profile, file.constData());
    cmsCloseProfile(profile);
    return saved ? file : QByteArray();
  }

  // A main window over pages of 100 x 150 mm, each with a black 10 mm square in its top
  // left corner.
  std::unique_ptr<TfrmMain> Start(int pages) {
    auto main = std::make_unique<TfrmMain>(FProgram);
    TdtpDocument& doc = main->Document;
    doc.SetPageWidth(100);
    doc.SetPageHeight(150);
    doc.SetPageCount(pages);
    for (int i = 0; i < doc.PageCount(); ++i) {
      doc.GetPages(i)->SetPageWidth(100);
      doc.GetPages(i)->SetPageHeight(150);
      AddMark(*doc.GetPages(i), "mark", 0, 0, 10);
    }
    doc.SetCurrentPageIndex(0);
    return main;
  }

  TPrintDialogSettings Range(int from, int to, const QString& file = {}) {
    TPrintDialogSettings s;
    s.AllPages = false;
    s.FromPage = from;
    s.ToPage = to;
    s.PrintToFile = !file.isEmpty();
    s.OutputFile = file.toStdString();
    return s;
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QVERIFY(MakeColourProfileHome(*FHome, FProgram, ORVELLE_SRGB_PROFILE));
    FDialogs = std::make_unique<TFakePictureDialogs>();
  }
  void cleanup() {
    FDialogs.reset();
    FHome.reset();
  }

  // Without a system printer the list still holds the PDF entry: the preview opens on
  // it and can print, and printing the current page says there is no printer.
  void onlyThePdfEntryWithOnePage() {
    TScriptedList list({});
    auto main = Start(1);
    QVERIFY(main->Print().acPrintPreview->isEnabled());
    {
      TfrmPrint window(main->Print());
      window.show();
      QCOMPARE(window.printers1->actions().size(), 1);
      QCOMPARE(window.labprinter1->text(), QString(PrintToFileName));
      QVERIFY(window.labust1->text().startsWith("300 DPI"));
      QVERIFY(window.PrintButton->isEnabled());
      QVERIFY(!window.PreviousPageButton->isEnabled());
      QVERIFY(!window.NextPageButton->isEnabled());
      QVERIFY(!main->Document.UndoEnabled());
      QVERIFY(window.CloseButton->isVisible());
      QCOMPARE(window.CloseButton->text(), QString("Close"));  // the language file's caption
      window.CloseButton->click();
      QVERIFY(!window.isVisible());
    }
    QString said;
    TDialogWatch watch([&](QWidget* dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) said = box->text();
      dialog->close();
    });
    main->Print().acPrintPage->trigger();
    QCOMPARE(said, main->Constant("print"));
  }

  // Pages 2 and 3 of five into a PDF: two pages, the progress bar up to 3 through 2 and
  // 3; each page's mark where its rectangle puts it, at natural size, 5 mm further with
  // margins, and in the printable area's centre when fitted.
  void pagesTwoToThreeIntoAPdf() {
    TScriptedList list({{"Office", 30, 0}});
    auto main = Start(5);
    main->Settings().printerdefault = 1;  // the PDF entry
    TfrmPrint window(main->Print());
    window.show();
    std::vector<int> positions;
    connect(window.sg1, &QProgressBar::valueChanged, [&](int v) {
      if (window.sg1->maximum() == 3) positions.push_back(v);
    });
    const TPrintDevice device = window.Device();
    QCOMPARE(device.Dpi, 300);

    struct TCase {
      const char* Name;
      double Margin;
      bool Fit;
    };
    for (const TCase& c : {TCase{"natural", 0, false}, TCase{"margins", 5, false}, TCase{"fit", 0, true}}) {
      const QString pdf = Home(QString(c.Name) + ".pdf");
      window.sdx1->setValue(c.Margin);
      window.sdy1->setValue(c.Margin);
      window.sDopasuj1->setChecked(c.Fit);
      positions.clear();
      FDialogs->PrintAnswers.push_back(Range(2, 3, pdf));
      window.PrintButton->click();
      QVERIFY2(QFile::exists(pdf), c.Name);
      QVERIFY(Run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\n")));
      QCOMPARE(positions, (std::vector<int>{2, 3, 0}));
      QCOMPARE(window.sg1->value(), 0);

      Run("pdftoppm", {"-r", "300", "-gray", "-f", "1", "-l", "2", pdf, Home(c.Name)});
      const TPrintPlacement placement{100, 150, c.Margin, c.Margin, c.Fit};
      TRect box = PrintTarget(device, placement);
      if (c.Fit) {
        const double s = std::min(box.Width() / 100.0, box.Height() / 150.0);
        const int w = int(100 * s + 0.5), h = int(150 * s + 0.5);
        box = {box.Left + (box.Width() - w) / 2, box.Top + (box.Height() - h) / 2, 0, 0};
      }
      const QPoint expected(int(device.OffsetX) + box.Left, int(device.OffsetY) + box.Top);
      for (const char* sheet : {"-1.pgm", "-2.pgm"}) {
        const QImage image(Home(QString(c.Name) + sheet));
        QVERIFY2(!image.isNull(), sheet);
        const QPoint corner = DarkCorner(image);
        QVERIFY2(std::abs(corner.x() - expected.x()) <= 1 && std::abs(corner.y() - expected.y()) <= 1,
                 qPrintable(QString("%1: mark at %2,%3, expected %4,%5")
                                .arg(c.Name).arg(corner.x()).arg(corner.y()).arg(expected.x()).arg(expected.y())));
      }
    }
    // On a printer that keeps its sheets: two sheets, so one new sheet between them.
    window.printers1->actions()[0]->trigger();
    QVERIFY(list.Last);
    FDialogs->PrintAnswers.push_back(Range(2, 3));
    window.PrintButton->click();
    QCOMPARE(list.Last->Printer->Jobs, 1);
    QCOMPARE(list.Last->Printer->Sheets.size(), size_t(2));
  }

  // A file gets the copies the dialog asked for written into it (a printer's job leaves
  // them to the print system): three of pages 1 and 2 are six sheets.
  void copiesOfAFileAreWritten() {
    TScriptedList list({});
    auto main = Start(2);
    TfrmPrint window(main->Print());
    window.show();
    const QString pdf = Home("copies.pdf");
    TPrintDialogSettings answer = Range(1, 2, pdf);
    answer.Copies = 3;
    answer.Collate = false;
    FDialogs->PrintAnswers.push_back(answer);
    window.PrintButton->click();
    QVERIFY(Run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+6\\n")));
  }

  // A page not read yet is printed with the same conversion: the run reads it first.
  void colourManagementReachesPagesNotReadYet() {
    QVERIFY(!MakePrinterProfile().isEmpty());
    TScriptedList list({{"Office", 30, 0}});
    auto main = Start(2);
    AddMark(*main->Document.GetPages(1), "second", 20, 20, 10);
    const std::string project = Home("two.ort").toStdString();
    SaveProjectFile(main->Document, project);
    LoadProjectFile(main->Document, project);
    QVERIFY(!main->Document.GetPages(1)->IsLoaded());
    main->Settings().EnableColorMgmt = true;
    main->Settings().printerdefault = 0;
    TfrmPrint window(main->Print());
    window.show();
    window.scmykprofil->setCurrentIndex(0);
    QVERIFY(list.Last);
    int converted = -1;
    list.Last->Printer->OnBeginDoc = [&] {
      TdtpPage* second = main->Document.GetPages(1);
      auto* shape = second->IsLoaded() && second->GetShapeCount() > 0
                        ? dynamic_cast<TdtpEffectShape*>(second->GetShapes(second->GetShapeCount() - 1)) : nullptr;
      converted = shape ? CMYKEffects(*shape) : -1;
    };
    FDialogs->PrintAnswers.push_back(Range(1, 2));
    window.PrintButton->click();
    QCOMPARE(converted, 1);
  }

  // Colour management converts every shape for the run through marked effects: a
  // shape's own CMYK effect is only switched off meanwhile and keeps its XML after a
  // print, a cancelled dialog and a printer failing on sheet 2; "obwdnow" gets none.
  void colourManagementLeavesTheUsersEffects() {
    const QByteArray file = MakePrinterProfile();
    QVERIFY(!file.isEmpty());

    TScriptedList list({{"Office", 30, 0}});
    auto main = Start(2);
    TdtpPage& page = *main->Document.GetPages(0);
    TdtpRectangleShape* own = AddMark(page, "own", 20, 20, 10);
    auto* effect = static_cast<TdtpCMYKEffect*>(own->AddEffectOfClass(EffectClassOf<TdtpCMYKEffect>(), true));
    effect->SetIntentProfile("1");
    effect->SetDestProfile("/somewhere/proof.icc");
    effect->SetProofing(true);
    const std::string ownXml = EffectXml(*effect);
    TdtpRectangleShape* backdrop = AddMark(page, "obwdnow", 40, 40, 10);
    TdtpRectangleShape* plain = AddMark(page, "plain", 60, 60, 10);
    main->Settings().EnableColorMgmt = true;
    main->Settings().printerdefault = 0;
    main->Document.SetModified(false);

    TfrmPrint window(main->Print());
    window.show();
    QVERIFY(window.sEnabledCmyk1->isChecked());
    QCOMPARE(window.scmykprofil->count(), 1);
    window.scmykprofil->setCurrentIndex(0);
    QVERIFY(list.Last);

    int runs = 0;
    const auto watch = [&] {
      list.Last->Printer->OnBeginDoc = [&] {
        ++runs;
        QCOMPARE(CMYKEffects(*plain), 1);
        QCOMPARE(CMYKEffects(*backdrop), 0);
        QCOMPARE(CMYKEffects(*own), 2);
        QVERIFY(!effect->Enabled());
        auto* added = dynamic_cast<TdtpCMYKEffect*>(plain->GetEffects(plain->EffectCount() - 1));
        QVERIFY(added);
        QCOMPARE(added->DestProfile(), file.toStdString());
        QCOMPARE(added->SrcProfile(), (FProgram + "icc/sRGB.icc").toStdString());
        QVERIFY(!added->Proofing());
      };
    };
    const auto check = [&](const char* what) {
      QVERIFY2(CMYKEffects(*own) == 1 && own->GetEffects(0) == effect, what);
      QCOMPARE(EffectXml(*effect), ownXml);
      QCOMPARE(CMYKEffects(*plain), 0);
      QCOMPARE(CMYKEffects(*backdrop), 0);
      QVERIFY(!main->Document.Modified());
    };

    watch();
    FDialogs->PrintAnswers.push_back(Range(1, 2));
    window.PrintButton->click();
    QCOMPARE(runs, 1);
    QCOMPARE(list.Last->Printer->Sheets.size(), size_t(2));
    check("printed");

    FDialogs->PrintAnswers.push_back(std::nullopt);
    window.PrintButton->click();
    check("cancelled");

    list.Printers[0].FailOnSheet = 2;
    window.printers1->actions()[0]->trigger();  // opened again, failing on sheet 2
    watch();
    FDialogs->PrintAnswers.push_back(Range(1, 2));
    TDialogWatch closeError([](QWidget* dialog) { dialog->close(); });
    window.PrintButton->click();
    QCOMPARE(runs, 2);
    QVERIFY(list.Last->Printer->Aborted());
    check("failed");
  }

  // A QPrinter's settings survive the record, and the PDF entry's survive its file: the
  // sheet of a fresh entry that reads it is A5 across.
  void qtPrinterSettingsThroughTheFile() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDuplex(QPrinter::DuplexLongSide);
    printer.setColorMode(QPrinter::GrayScale);
    printer.setResolution(600);
    const TPrinterModeRecord record = PrinterModeOf(printer);
    QCOMPARE(record.PageSizeId, int(QPageSize::A5));
    QCOMPARE(record.Orientation, 1);
    QPrinter other(QPrinter::HighResolution);
    other.setOutputFormat(QPrinter::PdfFormat);
    ApplyPrinterMode(other, record);
    QCOMPARE(PrinterModeOf(other), record);

    std::unique_ptr<IPrintTarget> entry = OpenPrintToFile();
    TPrinterModeRecord a5 = entry->Mode();
    a5.PageSizeId = int(QPageSize::A5);
    a5.Orientation = 1;
    entry->SetMode(a5);
    const std::string file = Home("printer.dat").toStdString();
    SavePrinterSetup(file, *entry);
    std::unique_ptr<IPrintTarget> fresh = OpenPrintToFile();
    QVERIFY(fresh->Device().PhysicalHeight() > 3000);  // A4 upright
    LoadPrinterSetup(file, *fresh, PrintToFileName);
    QCOMPARE(fresh->Device().PhysicalWidth(), entry->Device().PhysicalWidth());
    QCOMPARE(fresh->Device().PhysicalHeight(), entry->Device().PhysicalHeight());
    QVERIFY(fresh->Device().PhysicalHeight() < 1800);  // A5 across: 148 mm high at 300 dpi
    // A block that is no record of ours leaves the entry as it was.
    TPrinterDeviceMode damaged = fresh->GetPrinter();
    damaged.DevMode.resize(10);
    QVERIFY_THROWS_EXCEPTION(EPrinterSetup, fresh->SetPrinter(damaged));
    QCOMPARE(fresh->Device().PhysicalHeight(), entry->Device().PhysicalHeight());
  }

  // The printer the preview opens on: the one kept by its name wherever the list puts
  // it now; for settings that keep only an index, that index; else (a name no longer
  // listed, an index of 0, which a start keeps before any choice, or none at all) the
  // system's default destination.
  void theKeptPrinter() {
    const std::vector<std::string> names = {"Annex", "Office", "PDF", PrintToFileName};
    const int systemDefault = 2;
    struct TCase {
      const char* What;
      std::string Name;
      int Index;
      int Chosen;
    };
    for (const TCase& c : {TCase{"by name", "Annex", 2, 0}, TCase{"by name, its old index another's", "Office", 2, 1},
                           TCase{"a name gone", "Lab", 1, systemDefault}, TCase{"an older file's index", "", 3, 3},
                           TCase{"index 0", "", 0, systemDefault}, TCase{"index past the end", "", 4, systemDefault},
                           TCase{"index -1", "", -1, systemDefault}}) {
      TProgramSettings settings;
      settings.PrinterName = c.Name;
      settings.printerdefault = c.Index;
      QVERIFY2(KeptPrinterIndex(settings, names, systemDefault) == c.Chosen, c.What);
    }
  }

  // Printing the current page goes to the preview's printer, with its kept settings.
  void theCurrentPageGoesToThePreviewsPrinter() {
    TScriptedList list({{"Office", 30, 0}, {"Lab", 60, 0}});
    auto main = Start(1);
    main->Settings().PrinterName = "Lab";
    {
      TfrmPrint window(main->Print());
      window.show();
      QCOMPARE(window.labprinter1->text(), QString("Lab"));
      FDialogs->PageSetupAnswers.push_back(TPageSetupSettings{"Lab", false, Defaults(60), {}});
      window.SetupButton->click();
    }
    std::string printedOn;
    int applied = -1;
    list.OnOpen = [&](TFakeTarget& target) {
      target.Printer->OnBeginDoc = [&, opened = &target] {
        printedOn = opened->Name();
        applied = opened->Applied;
      };
    };
    main->Print().acPrintPage->trigger();
    QCOMPARE(printedOn, std::string("Lab"));
    QCOMPARE(applied, 1);
    main->Document.SetModified(false);
  }

  // The tool bar's preview button shows on narrow windows only; the settings tab's
  // button opens the preview too.
  void theCommandsInTheMainWindow() {
    TScriptedList list({});
    auto main = Start(1);
    main->show();
    main->resize(800, 600);
    QTRY_VERIFY(main->Print().ToolButton21->isVisible());
    main->resize(1200, 800);
    QTRY_VERIFY(!main->Print().ToolButton21->isVisible());
    QVERIFY(main->Print().ssprint1->isEnabled());
    bool opened = false;
    TDialogWatch watch([&](QWidget* dialog) {
      opened = qobject_cast<TfrmPrint*>(dialog) != nullptr;
      dialog->close();
    });
    main->Print().ssprint1->click();
    QVERIFY(opened);
    main->Document.SetModified(false);
  }

  // Undo is off while the window is open and back on once it is gone.
  void undoComesBackAfterTheWindow() {
    TScriptedList list({{"Office", 30, 0}});
    auto main = Start(1);
    QVERIFY(main->Document.UndoEnabled());
    bool offMeanwhile = false;
    TDialogWatch watch([&](QWidget* dialog) {
      offMeanwhile = !main->Document.UndoEnabled();
      dialog->close();
    });
    main->Print().acPrintPreview->trigger();
    QVERIFY(offMeanwhile);
    QVERIFY(main->Document.UndoEnabled());
  }

  // The driver's dialog confirmed writes the printer's file, and choosing the printer
  // again applies it; cancelled, nothing changes; a damaged file leaves the defaults,
  // with the printer's values shown and Print on.
  void driverSettingsAreKeptPerPrinter() {
    TScriptedList list({{"Office", 30, 0}, {"Lab", 60, 0}});
    auto main = Start(1);
    main->Settings().printerdefault = 0;
    TfrmPrint window(main->Print());
    window.show();
    const QString file = main->SettingsFolder + "printerOffice.dat";
    QVERIFY(!QFile::exists(file));
    QCOMPARE(list.Last->Applied, 0);

    TPageSetupSettings a5{"Office", false, Defaults(30), {}};
    a5.Mode.PageSizeId = 9;
    a5.Mode.PageWidthMm = 148;
    a5.Mode.PageHeightMm = 210;
    FDialogs->PageSetupAnswers.push_back(a5);
    window.SetupButton->click();
    QVERIFY(QFile::exists(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();
    QCOMPARE(saved.size(), qsizetype(PrinterSetupHeaderSize + TPrinterModeRecord::FixedSize + 4));

    window.printers1->actions()[1]->trigger();
    QCOMPARE(window.labprinter1->text(), QString("Lab"));
    QCOMPARE(list.Last->FMode, Defaults(60));
    window.printers1->actions()[0]->trigger();
    QCOMPARE(list.Last->Applied, 1);
    QCOMPARE(list.Last->FMode.PageSizeId, 9);
    QCOMPARE(list.Last->FMode.PageWidthMm, 148.0);
    QCOMPARE(main->Settings().printerdefault, 0);

    FDialogs->PageSetupAnswers.push_back(std::nullopt);
    window.SetupButton->click();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), saved);
    f.close();

    Spit(file, QByteArray(6156, '\0'));
    window.printers1->actions()[0]->trigger();
    QCOMPARE(list.Last->Applied, 0);
    QCOMPARE(list.Last->FMode.PageSizeId, 0);
    QCOMPARE(window.labust1->text().toStdString(), PrinterCaption(window.Device(), main->Document.RulerUnits()));
    QVERIFY(window.PrintButton->isEnabled());
  }
};

}  // namespace print_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.Print, orv::test::RunAppTest<orv::test::print_qtest::PrintTest>);

#include "print_qtest.moc"

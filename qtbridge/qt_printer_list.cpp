/*
 * Lists the system's printers with a print-to-file entry after them, and opens an entry as a
 * target that owns a QPrinter and the job object on it. Settings travel as a TPrinterModeRecord:
 * PrinterModeOf reads one from a QPrinter and ApplyPrinterMode writes one back, with the driver's
 * own choices carried as name and value pairs. After a change of settings the target brings
 * resolution and margins into line with it. The list in use can be replaced by an installed one.
 */
#include "qtbridge/qt_printer_list.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "qtbridge/qt_print_queue.h"
#include "qtbridge/qt_printer.h"

namespace orv {

namespace {

// Where Qt's print engine for the print system keeps the driver's choices it sends with
// a job: alternately a name and its value.
constexpr auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A known id gives Qt's own named size; Custom or an id out of range falls back to the width and
// height in millimetres.
QPageSize PageSizeOf(const TPrinterModeRecord& r) {
  if (r.PageSizeId >= 0 && r.PageSizeId <= int(QPageSize::LastPageSize) && r.PageSizeId != int(QPageSize::Custom))
    return QPageSize(QPageSize::PageSizeId(r.PageSizeId));
  return QPageSize(QSizeF(r.PageWidthMm, r.PageHeightMm), QPageSize::Millimeter);
}

// A "Resolution" choice as drivers name theirs: "600dpi", or "300x600dpi" (horizontal by
// vertical, of which the vertical is the one the page is laid out with); 0 for others.
int ResolutionOfChoice(const std::string& value) {
  static const QRegularExpression pattern("^(\\d{1,5})(?:x(\\d{1,5}))?dpi$");
  const QRegularExpressionMatch m = pattern.match(QString::fromStdString(value));
  if (!m.hasMatch()) return 0;
  // The second number counts when present: "600dpi" and "300x600dpi" both give 600. "99999dpi"
  // fits the pattern but exceeds 9600, so it gives 0.
  const int dpi = (m.capturedLength(2) ? m.captured(2) : m.captured(1)).toInt();
  return dpi >= 1 && dpi <= 9600 ? dpi : 0;
}

// One opened entry, with the QPrinter that holds its settings and the job that prints on it.
// ResetDeviceMode replaces both, so a reference got from Job() is dead after it; the other setters
// change the same QPrinter in place.
class TQtPrintTarget : public IPrintTarget {
public:
  // A system printer, or the file entry without info.
  explicit TQtPrintTarget(std::optional<QPrinterInfo> info) : FInfo(std::move(info)) {
    // Must be known before ResetDeviceMode, which reads it through Follow.
    if (FInfo) FDefaultDpi = DefaultResolutionOf(FInfo->printerName());
    ResetDeviceMode();
  }

  std::string Name() const override { return FInfo ? FInfo->printerName().toStdString() : PrintToFileName; }
  bool IsFile() const override { return !FInfo; }
  IPrinter& Job() override { return *FJob; }

  void ResetDeviceMode() override {
    // The job refers to the printer, so it goes first; its destructor may still end a painter on
    // that printer.
    FJob.reset();
    FFileCopies = 1;
    FFileCollate = true;
    FPrinter = NewPrinter(FInfo ? FInfo->printerName() : QString());
    if (!FInfo) FPrinter->setOutputFileName(QString::fromStdString(FOutputFile));
    Follow();
    FJob = std::make_unique<TQtPrinter>(*FPrinter);
  }

  void SetPortrait(bool portrait) override {
    FPrinter->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Turning the sheet can change which margins the driver needs, so they are taken anew.
    Follow();
  }

  TPrinterDeviceMode GetPrinter() const override {
    TPrinterDeviceMode mode;
    mode.Device = Name();
    if (FInfo) {
      mode.Driver = FInfo->makeAndModel().toStdString();
      mode.Port = FInfo->location().toStdString();
    }
    mode.DevMode = EncodePrinterMode(PrinterModeOf(*FPrinter));
    return mode;
  }

  void SetPrinter(const TPrinterDeviceMode& mode) override { SetMode(DecodePrinterMode(mode.Device, mode.DevMode)); }

  TPrinterModeRecord Mode() const override {
    TPrinterModeRecord mode = PrinterModeOf(*FPrinter);
    // The printer itself is held at one copy for a file, so the number asked for comes from the
    // fields SetMode filled.
    if (!FInfo) {
      mode.Copies = FFileCopies;
      mode.Collate = FFileCollate;
    }
    return mode;
  }

  void SetMode(const TPrinterModeRecord& mode) override {
    ApplyPrinterMode(*FPrinter, mode);
    if (!FInfo) {
      // The preview writes a file's copies itself: Qt's PDF writer would write one.
      FFileCopies = mode.Copies;
      FFileCollate = mode.Collate;
      FPrinter->setCopyCount(1);
    }
    // For a system printer this can override the resolution just applied from the record, when a
    // driver choice or the queue's default says otherwise.
    Follow();
  }

  TPrintQueueState QueueState() const override { return FInfo ? PrintQueueState(Name()) : TPrintQueueState{}; }
  // The id lives in the job object, so it reads 0 again after ResetDeviceMode has made a new one.
  int LastJobId() const override { return FJob ? FJob->JobId() : 0; }

  void SetOutputFile(const std::string& fileName) override {
    FOutputFile = fileName;
    FPrinter->setOutputFileName(QString::fromStdString(fileName));
  }

private:
  // Picks a system printer's resolution, then takes the driver's margins. A "Resolution" choice
  // that can be read comes first, the queue's default second, and with neither the printer keeps
  // what it has. So "300x600dpi" gives 600, while a value such as "Draft" reads as 0 and leaves it
  // to FDefaultDpi. The file entry keeps its resolution.
  void Follow() {
    if (FInfo) {
      int dpi = 0;
      for (const auto& [name, value] : DriverChoicesOf(*FPrinter))
        if (name == "Resolution") dpi = ResolutionOfChoice(value);
      if (dpi <= 0) dpi = FDefaultDpi;
      if (dpi > 0 && dpi != FPrinter->resolution()) FPrinter->setResolution(dpi);
    }
    UseDriverMargins(*FPrinter);
  }

  std::optional<QPrinterInfo> FInfo;
  int FDefaultDpi = 0;  // asked once: the print system is asked over its socket
  std::string FOutputFile;
  int FFileCopies = 1;
  bool FFileCollate = true;
  std::unique_ptr<QPrinter> FPrinter;
  std::unique_ptr<TQtPrinter> FJob;  // after the printer it prints on
};

// Not owned; null means that PrinterList gives the system's own list.
IPrinterList* InstalledList = nullptr;

}  // namespace

TPrinterModeRecord PrinterModeOf(const QPrinter& printer) {
  TPrinterModeRecord r;
  const QPageLayout layout = printer.pageLayout();
  r.PageSizeId = int(layout.pageSize().id());
  // The size is kept in millimetres beside the id, so that a custom paper can be rebuilt by
  // PageSizeOf. It is the size of the paper before turning; the orientation is stored apart.
  const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  r.PageWidthMm = mm.width();
  r.PageHeightMm = mm.height();
  r.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
  r.Duplex = int(printer.duplex());
  r.ColorMode = printer.colorMode() == QPrinter::Color ? 1 : 0;
  r.Resolution = printer.resolution();
  r.PaperSource = int(printer.paperSource());
  // Keeps the count within what a record may hold: 0 becomes 1, and anything above MaxCopies
  // becomes MaxCopies.
  r.Copies = std::clamp(printer.copyCount(), 1, int(TPrinterModeRecord::MaxCopies));
  r.Collate = printer.collateCopies();
  r.Options = DriverChoicesOf(printer);
  return r;
}

void ApplyPrinterMode(QPrinter& printer, const TPrinterModeRecord& r) {
  printer.setPageSize(PageSizeOf(r));
  printer.setPageOrientation(r.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setDuplex(QPrinter::DuplexMode(r.Duplex));
  printer.setColorMode(r.ColorMode == 1 ? QPrinter::Color : QPrinter::GrayScale);
  printer.setResolution(r.Resolution);
  // A source number beyond those Qt knows is passed over, and the printer keeps the source it had.
  if (r.PaperSource <= int(QPrinter::LastPaperSource)) printer.setPaperSource(QPrinter::PaperSource(r.PaperSource));
  printer.setCopyCount(r.Copies);
  printer.setCollateCopies(r.Collate);
  // Replaces the whole list of choices, so a record without options clears those the printer had.
  SetDriverChoices(printer, r.Options);
}

std::unique_ptr<QPrinter> NewPrinter(const QString& name) {
  std::unique_ptr<QPrinter> printer;
  if (!name.isEmpty()) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Qt starts every printer on its own default paper (A4 or Letter by the locale); the
    // queue's default is the paper it holds.
    if (const QPageSize paper = info.defaultPageSize(); paper.isValid()) printer->setPageSize(paper);
  } else {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // PDF mode leaves no printer name, which is how a print dialog tells the file entry.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(300);
  }
  UseDriverMargins(*printer);
  return printer;
}

void UseDriverMargins(QPrinter& printer) {
  // Qt lays a page out with margins of its own (10 points a side) inside those the driver
  // needs; the page would then print that far from where the preview shows it.
  const QPageLayout layout = printer.pageLayout();
  // Both margins are in the layout's own units, so they compare and pass on without conversion.
  // Nothing is set when they already agree.
  if (layout.margins() != layout.minimumMargins()) printer.setPageMargins(layout.minimumMargins(), layout.units());
}

TDriverChoices DriverChoicesOf(const QPrinter& printer) {
  TDriverChoices choices;
  if (printer.outputFormat() != QPrinter::NativeFormat) return choices;
  const QStringList list = printer.printEngine()->property(CupsOptions).toStringList();
  // The step of two takes a name and its value together, and i + 1 drops a last name without a
  // value. The first of equal names wins, and pairs a record cannot hold are skipped without
  // counting towards MaxOptions: a=1, a=2, b=3 gives a=1, b=3.
  for (qsizetype i = 0; i + 1 < list.size() && choices.size() < TPrinterModeRecord::MaxOptions; i += 2) {
    std::string name = list[i].toStdString(), value = list[i + 1].toStdString();
    const bool known = std::any_of(choices.begin(), choices.end(), [&](const auto& c) { return c.first == name; });
    if (!known && ValidPrinterOption(name, value)) choices.emplace_back(std::move(name), std::move(value));
  }
  return choices;
}

void SetDriverChoices(QPrinter& printer, const TDriverChoices& choices) {
  if (printer.outputFormat() != QPrinter::NativeFormat) return;
  QStringList list;
  // Flattens the pairs into the alternating form DriverChoicesOf reads: ("Resolution", "600dpi")
  // becomes two entries, the name and then the value.
  for (const auto& [name, value] : choices) list << QString::fromStdString(name) << QString::fromStdString(value);
  printer.printEngine()->setProperty(CupsOptions, list);
}

int DefaultResolutionOf(const QString& printerName) {
  // A name "queue/instance" names an instance of the queue, with the queue's defaults.
  const QStringList parts = printerName.split('/');
  // value() gives an empty string for a part that is not there, so a plain queue name leaves the
  // instance empty and null is passed for it.
  const QByteArray queue = parts.value(0).toLocal8Bit(), instance = parts.value(1).toLocal8Bit();
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
  if (!dest) return 0;
  int dpi = 0;
  if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    // The attribute belongs to info, so it is read before info is freed.
    if (ipp_attribute_t* value = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
      ipp_res_t units = IPP_RES_PER_INCH;
      int y = 0;
      // The horizontal value is returned and ignored; the vertical one is used, as in
      // ResolutionOfChoice.
      ippGetResolution(value, 0, &y, &units);
      // Dots per centimetre become dots per inch, rounded: 118 gives 299.72 and so 300.
      dpi = units == IPP_RES_PER_CM ? int(std::lround(y * 2.54)) : y;
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return dpi >= 1 && dpi <= 9600 ? dpi : 0;
}

std::vector<std::string> TQtPrinterList::Names() const {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  // The file entry comes last, so its index equals SystemCount().
  names.push_back(PrintToFileName);
  return names;
}

int TQtPrinterList::SystemCount() const { return int(QPrinterInfo::availablePrinterNames().size()); }

int TQtPrinterList::DefaultIndex() const {
  const QStringList names = QPrinterInfo::availablePrinterNames();
  const int index = int(names.indexOf(QPrinterInfo::defaultPrinterName()));
  // When there is no default printer, or it is not in the list, indexOf gives -1 and the file
  // entry is chosen instead.
  return index >= 0 ? index : int(names.size());
}

// Asks for the names afresh, so an index holds only while the system's list stays the same. With
// three printers 0 to 2 open them, 3 opens the file entry, and anything else gives null.
std::unique_ptr<IPrintTarget> TQtPrinterList::Open(int index) {
  const QStringList names = QPrinterInfo::availablePrinterNames();
  if (index < 0 || index > names.size()) return nullptr;
  if (index == names.size()) return OpenPrintToFile();
  return std::make_unique<TQtPrintTarget>(QPrinterInfo::printerInfo(names[index]));
}

std::unique_ptr<IPrintTarget> OpenPrintToFile() { return std::make_unique<TQtPrintTarget>(std::nullopt); }

IPrinterList& PrinterList() {
  static TQtPrinterList system;
  return InstalledList ? *InstalledList : system;
}

// The caller keeps ownership and must leave the list alive while it is installed; null brings back
// the system's list.
void SetPrinterList(IPrinterList* list) { InstalledList = list; }

}  // namespace orv

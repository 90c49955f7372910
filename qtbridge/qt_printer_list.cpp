#include "qtbridge/qt_printer_list.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "qtbridge/qt_printer.h"

namespace orv {

namespace {


QPageSize PageSizeOf(const TPrinterModeRecord& r) {
  if (r.PageSizeId >= 0 && r.PageSizeId <= int(QPageSize::LastPageSize) && r.PageSizeId != int(QPageSize::Custom))
    return QPageSize(QPageSize::PageSizeId(r.PageSizeId));
  return QPageSize(QSizeF(r.PageWidthMm, r.PageHeightMm), QPageSize::Millimeter);
}

class TQtPrintTarget : public IPrintTarget {
public:
  // A system printer, or the file entry without info.
  explicit TQtPrintTarget(std::optional<QPrinterInfo> info) : FInfo(std::move(info)) { ResetDeviceMode(); }

  std::string Name() const override { return FInfo ? FInfo->printerName().toStdString() : PrintToFileName; }
  bool IsFile() const override { return !FInfo; }
  IPrinter& Job() override { return *FJob; }

  void ResetDeviceMode() override {
    FJob.reset();
    if (FInfo) {
      FPrinter = std::make_unique<QPrinter>(*FInfo, QPrinter::HighResolution);
    } else {
      FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
      FPrinter->setOutputFormat(QPrinter::PdfFormat);
      FPrinter->setResolution(300);
      FPrinter->setOutputFileName(QString::fromStdString(FOutputFile));
    }
    FJob = std::make_unique<TQtPrinter>(*FPrinter);
  }

  void SetPortrait(bool portrait) override {
    FPrinter->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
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

  void SetPrinter(const TPrinterDeviceMode& mode) override {
    ApplyPrinterMode(*FPrinter, DecodePrinterMode(mode.Device, mode.DevMode));
  }

  TPageSetupSettings PageSetup() const override {
    TPageSetupSettings s;
    s.Printer = FInfo ? Name() : std::string();
    const QPageLayout layout = FPrinter->pageLayout();
    s.Paper = layout.pageSize().key().toStdString();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    s.PaperWidth = float(mm.width());
    s.PaperHeight = float(mm.height());
    s.Orientation = layout.orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
    return s;
  }

  void ApplyPageSetup(const TPageSetupSettings& s) override {
    QPageSize size;
    for (int id = 0; id <= int(QPageSize::LastPageSize) && !size.isValid(); ++id)
      if (QPageSize::PageSizeId(id) != QPageSize::Custom && QPageSize::key(QPageSize::PageSizeId(id)) == QString::fromStdString(s.Paper))
        size = QPageSize(QPageSize::PageSizeId(id));
    if (!size.isValid() && s.PaperWidth > 0 && s.PaperHeight > 0)
      size = QPageSize(QSizeF(s.PaperWidth, s.PaperHeight), QPageSize::Millimeter);
    if (size.isValid()) FPrinter->setPageSize(size);
    SetPortrait(s.Orientation == poPortrait);
  }

  void SetOutputFile(const std::string& fileName) override {
    FOutputFile = fileName;
    FPrinter->setOutputFileName(QString::fromStdString(fileName));
  }

private:
  std::optional<QPrinterInfo> FInfo;
  std::string FOutputFile;
  std::unique_ptr<QPrinter> FPrinter;
  std::unique_ptr<TQtPrinter> FJob;  // after the printer it prints on
};

IPrinterList* InstalledList = nullptr;

}  // namespace

TPrinterModeRecord PrinterModeOf(const QPrinter& printer) {
  TPrinterModeRecord r;
  const QPageLayout layout = printer.pageLayout();
  r.PageSizeId = int(layout.pageSize().id());
  const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  r.PageWidthMm = mm.width();
  r.PageHeightMm = mm.height();
  r.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
  r.Duplex = int(printer.duplex());
  r.ColorMode = printer.colorMode() == QPrinter::Color ? 1 : 0;
  r.Resolution = printer.resolution();
  r.PaperSource = int(printer.paperSource());
  return r;
}

void ApplyPrinterMode(QPrinter& printer, const TPrinterModeRecord& r) {
  printer.setPageSize(PageSizeOf(r));
  printer.setPageOrientation(r.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setDuplex(QPrinter::DuplexMode(r.Duplex));
  printer.setColorMode(r.ColorMode == 1 ? QPrinter::Color : QPrinter::GrayScale);
  printer.setResolution(r.Resolution);
  if (r.PaperSource <= int(QPrinter::LastPaperSource)) printer.setPaperSource(QPrinter::PaperSource(r.PaperSource));
}

std::vector<std::string> TQtPrinterList::Names() const {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  names.push_back(PrintToFileName);
  return names;
}

int TQtPrinterList::SystemCount() const { return int(QPrinterInfo::availablePrinterNames().size()); }

int TQtPrinterList::DefaultIndex() const {
  const QStringList names = QPrinterInfo::availablePrinterNames();
  const int index = int(names.indexOf(QPrinterInfo::defaultPrinterName()));
  return index >= 0 ? index : int(names.size());
}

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

void SetPrinterList(IPrinterList* list) { InstalledList = list; }

}  // namespace orv

// The print dialog and the printer's settings dialog: both are Qt's print dialog, on a
// QPrinter set from the printer's settings record and read back whole when confirmed.
// What they need of Qt's dialog beyond its API (the printer list, the file entry, the
// properties dialog's driver choices, the Options tab) is found by the object names and
// class names Qt 6 gives them on the print system's (CUPS) dialog; where one is missing
// the dialog still works, with Qt's own behaviour in that respect.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cups/ppd.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "qtbridge/qt_file_dialogs.h"
#include "qtbridge/qt_printer_list.h"

namespace orv {

namespace {

QString PrintQ(const std::string& s) { return QString::fromStdString(s); }

// Qt makes a printer's properties dialog (paper, orientation, and under Advanced the
// driver's own choices) when the user first opens it, from the driver's defaults: the
// choices the printer already has would show as the defaults, and confirming would drop
// them. The watch sets them into that dialog as it first shows, for the printer they
// belong to, and tells whether the printer finally chosen had its properties shown: when
// not, its choices are still those the dialog started with (Qt replaces them with the
// defaults on confirming). It also runs onShow when the print dialog itself first shows,
// after Qt has set its controls from the printer.
class TPrintDialogWatch : public QObject {
public:
  TPrintDialogWatch(QPrintDialog& dialog, const QString& printer, TDriverChoices choices,
                    std::function<void()> onShow = {})
      : FDialog(dialog), FPrinter(printer), FChoices(std::move(choices)), FOnShow(std::move(onShow)) {
    qApp->installEventFilter(this);
  }
  ~TPrintDialogWatch() override { qApp->removeEventFilter(this); }

  // Qt drops the properties dialog when another printer is chosen, so one still there
  // was shown for the printer chosen last.
  bool Shown() const { return !FShown.isNull(); }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    if (object == &FDialog && FOnShow) {
      std::exchange(FOnShow, {})();
    } else if (object != FShown && object->parent() == &FDialog &&
               qstrcmp(object->metaObject()->className(), "QPrintPropertiesDialog") == 0) {
      FShown = static_cast<QWidget*>(object);
      const auto* printers = FDialog.findChild<QComboBox*>("printers");
      if (!printers || printers->currentText() == FPrinter) Preset(*FShown);
    }
    return false;
  }

private:
  // Each box of a driver choice carries the driver's option (Qt keeps a pointer to it on
  // the box), its items the index of their choice within the option.
  void Preset(QWidget& properties) const {
    for (QComboBox* box : properties.findChildren<QComboBox*>()) {
      const QVariant kept = box->property("_q_ppd_option");
      if (!kept.isValid() || qstrcmp(kept.metaType().name(), "const ppd_option_s*") != 0) continue;
      const auto* option = *static_cast<const ppd_option_t* const*>(kept.constData());
      if (!option) continue;
      const auto chosen = std::find_if(FChoices.begin(), FChoices.end(),
                                       [&](const auto& c) { return c.first == option->keyword; });
      if (chosen == FChoices.end()) continue;
      for (int i = 0; i < box->count(); ++i) {
        const int choice = box->itemData(i).toInt();
        if (choice >= 0 && choice < option->num_choices && chosen->second == option->choices[choice].choice) {
          box->setCurrentIndex(i);
          break;
        }
      }
    }
  }

  QPrintDialog& FDialog;
  QString FPrinter;
  TDriverChoices FChoices;
  std::function<void()> FOnShow;
  QPointer<QWidget> FShown;
};

// Qt's dialog opens on the printer a QPrinter names, and for one in PDF mode still on
// the system's default: the file entry (its last, after a separator) is chosen here.
void SelectFileEntry(QPrintDialog& dialog) {
  auto* printers = dialog.findChild<QComboBox*>("printers");
  if (!printers) return;
  const int entry = printers->findText(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"));
  printers->setCurrentIndex(entry >= 0 ? entry : printers->count() - 1);
}

// The printer's settings as the dialog leaves them. Where the properties were not shown
// (see TPrintDialogWatch), the driver's choices are those the dialog started with, and so
// is the colour of a driver that has a colour choice of its own: Qt then hides the Options
// tab's colour and takes the colour from that choice, which it has just put back to the
// driver's default.
TPrinterModeRecord ReadBack(const QPrintDialog& dialog, const QPrinter& printer, const TPrintDialogWatch& watch,
                            const std::optional<TPrinterModeRecord>& start) {
  TPrinterModeRecord mode = PrinterModeOf(printer);
  if (watch.Shown() || !start) return mode;
  mode.Options = start->Options;
  const auto* colour = dialog.findChild<QWidget*>("colorMode");
  if (!colour || colour->isHidden()) mode.ColorMode = start->ColorMode;
  return mode;
}

std::unique_ptr<QPrinter> PrinterFor(const std::string& name, bool toFile, const std::optional<TPrinterModeRecord>& mode) {
  QString printer = toFile ? QString() : PrintQ(name);
  if (!toFile && printer.isEmpty()) printer = QPrinterInfo::defaultPrinterName();
  std::unique_ptr<QPrinter> result = NewPrinter(printer);
  if (mode) {
    ApplyPrinterMode(*result, *mode);
    UseDriverMargins(*result);
  }
  return result;
}

}  // namespace

bool TQtPrintDialog::Execute(TPrintDialogSettings& settings) {
  const std::unique_ptr<QPrinter> printer = PrinterFor(settings.Printer, settings.PrintToFile, settings.Mode);
  printer->setCopyCount(std::max(1, settings.Copies));
  printer->setCollateCopies(settings.Collate);
  if (settings.PrintToFile) printer->setOutputFileName(PrintQ(settings.OutputFile));
  QPrintDialog dialog(printer.get());
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  const int minPage = std::max(1, settings.MinPage), maxPage = std::max(minPage, settings.MaxPage);
  dialog.setMinMax(minPage, maxPage);
  // Qt refuses a range outside the limits or turned round; a stored range may be either.
  const int from = std::clamp(settings.FromPage, minPage, maxPage);
  printer->setFromTo(from, std::clamp(settings.ToPage, from, maxPage));
  dialog.setPrintRange(settings.AllPages ? QAbstractPrintDialog::AllPages : QAbstractPrintDialog::PageRange);
  const std::optional<TPrinterModeRecord> start = settings.Mode;
  const bool toFile = settings.PrintToFile;
  const TPrintDialogWatch watch(dialog, toFile ? QString() : printer->printerName(), start ? start->Options : TDriverChoices(), [&] {
    if (toFile) SelectFileEntry(dialog);
  });
  if (dialog.exec() != QDialog::Accepted) return false;
  settings.PrintToFile = printer->outputFormat() == QPrinter::PdfFormat;
  settings.Printer = settings.PrintToFile ? std::string() : printer->printerName().toStdString();
  settings.OutputFile = settings.PrintToFile ? printer->outputFileName().toStdString() : std::string();
  settings.Copies = printer->copyCount();
  settings.Collate = printer->collateCopies();
  settings.AllPages = dialog.printRange() != QAbstractPrintDialog::PageRange;
  if (!settings.AllPages) {
    settings.FromPage = printer->fromPage();
    settings.ToPage = printer->toPage();
  }
  settings.Mode = ReadBack(dialog, *printer, watch, start);
  settings.DriverChoicesShown = watch.Shown();
  return true;
}

bool TQtPageSetupDialog::Execute(TPageSetupSettings& settings) {
  // Qt's print dialog on a copy of the printer, fixed to that printer, without the pages
  // and copies of a job, confirmed with OK: it prints nothing.
  const std::unique_ptr<QPrinter> printer = PrinterFor(settings.Printer, settings.PrintToFile, settings.Mode);
  // Qt's dialog asks about a file for the file entry before it closes (and whether to
  // replace one that exists): one that cannot exist answers it, and nothing is written.
  const QTemporaryDir nowhere;
  if (settings.PrintToFile) printer->setOutputFileName(nowhere.filePath("settings.pdf"));
  QPrintDialog dialog(printer.get());
  if (!settings.Caption.empty()) dialog.setWindowTitle(PrintQ(settings.Caption));
  const bool toFile = settings.PrintToFile;
  const TPrintDialogWatch watch(dialog, toFile ? QString() : printer->printerName(), settings.Mode.Options, [&] {
    if (toFile) SelectFileEntry(dialog);
    if (auto* printers = dialog.findChild<QComboBox*>("printers")) printers->setEnabled(false);
    // The job's file is the print dialog's to ask.
    for (const char* name : {"lOutput", "filename", "fileBrowser"})
      if (auto* part = dialog.findChild<QWidget*>(name)) part->hide();
    auto* tabs = dialog.findChild<QTabWidget*>("tabs");
    if (QWidget* job = dialog.findChild<QWidget*>("copiesTab"); tabs && job) tabs->setTabVisible(tabs->indexOf(job), false);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
      if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
        ok->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
      // Two-sided printing and colour are on the Options tab, which Qt's dialog opens folded.
      for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::ResetRole) button->click();
    }
  });
  if (dialog.exec() != QDialog::Accepted) return false;
  settings.Mode = ReadBack(dialog, *printer, watch, settings.Mode);
  return true;
}

}  // namespace orv

#include "qtbridge/qt_file_dialogs.h"

#include <algorithm>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include "platform/rtl/folders.h"

namespace orv {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A printer by name when the system has it; an unknown name keeps the default, so a
// stored setting of a printer that was removed still opens the dialog.
void SelectPrinter(QPrinter& printer, const std::string& name) {
  if (!name.empty()) printer.setPrinterName(Q(name));
}

// A page size by its key ("A4", "Letter") or its shown name, either case.
bool FindPageSize(const QString& name, QPageSize& size) {
  for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
    const auto which = QPageSize::PageSizeId(id);
    if (which == QPageSize::Custom) continue;
    if (QPageSize::key(which).compare(name, Qt::CaseInsensitive) == 0 ||
        QPageSize::name(which).compare(name, Qt::CaseInsensitive) == 0) {
      size = QPageSize(which);
      return true;
    }
  }
  return false;
}

}  // namespace

QString QtNameFilter(const TDialogFilter& filter) {
  QStringList patterns;
  for (const std::string& p : filter.Patterns) patterns << Q(p);
  return Q(filter.Caption) + " (" + patterns.join(' ') + ")";
}

std::optional<TSaveDialogResult> TQtSaveDialog::Execute(const TSaveDialogOptions& options) {
  // The platform's own dialog (a portal, GTK or KDE, as Qt's platform theme gives it);
  // Qt's widget dialog where there is none.
  // Started in a folder that exists: given one that does not, a dialog takes its last
  // part for the name to save under, so the only name proposed is options.FileName.
  QFileDialog dialog(nullptr, Q(options.Caption), Q(NearestExistingFolder(options.Folder)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!options.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters;
  for (const TDialogFilter& f : options.Filters) filters << QtNameFilter(f);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  const int offered = options.FilterIndex >= 0 && options.FilterIndex < filters.size() ? options.FilterIndex : 0;
  // Qt adds the suffix before it looks for an existing file, so the question is asked
  // about the name that will really be written.
  const auto suffixFor = [&options](int index) {
    return Q(SaveDialogExtension(options, index, "x")).mid(1);
  };
  if (!filters.isEmpty()) dialog.selectNameFilter(filters[offered]);
  dialog.setDefaultSuffix(suffixFor(offered));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    dialog.setDefaultSuffix(suffixFor(int(filters.indexOf(filter))));
  });
  if (!options.FileName.empty()) dialog.selectFile(Q(options.FileName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  TSaveDialogResult result;
  result.FileName = files.front().toStdString();
  result.FilterIndex = filters.isEmpty() ? -1 : int(filters.indexOf(dialog.selectedNameFilter()));
  return result;
}

std::optional<std::string> TQtFolderDialog::Execute(const TFolderDialogOptions& options) {
  // The platform's dialog as for saving; the recent folders reach only Qt's own.
  QFileDialog dialog(nullptr, Q(options.Caption));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!options.OkCaption.empty()) dialog.setLabelText(QFileDialog::Accept, Q(options.OkCaption));
  if (!options.CancelCaption.empty()) dialog.setLabelText(QFileDialog::Reject, Q(options.CancelCaption));
  QStringList recent;
  QList<QUrl> side = dialog.sidebarUrls();
  for (const std::string& f : options.RecentFolders) {
    if (!QFileInfo(Q(f)).isDir()) continue;  // a folder that went away is not offered
    recent << Q(f);
    side << QUrl::fromLocalFile(Q(f));
  }
  dialog.setHistory(recent);
  dialog.setSidebarUrls(side);
  if (QFileInfo(Q(options.Folder)).isDir()) dialog.setDirectory(Q(options.Folder));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || !QFileInfo(chosen.front()).isDir()) return std::nullopt;
  return chosen.front().toStdString();
}

bool TQtPrintDialog::Execute(TPrintDialogSettings& settings) {
  QPrinter printer;
  SelectPrinter(printer, settings.Printer);
  printer.setCopyCount(std::max(1, settings.Copies));
  if (settings.PrintToFile) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Q(settings.OutputFile));
  }
  QPrintDialog dialog(&printer);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  const int minPage = std::max(1, settings.MinPage), maxPage = std::max(minPage, settings.MaxPage);
  dialog.setMinMax(minPage, maxPage);
  // Qt refuses a range outside the limits or turned round; a stored range may be either.
  const int from = std::clamp(settings.FromPage, minPage, maxPage);
  printer.setFromTo(from, std::clamp(settings.ToPage, from, maxPage));
  dialog.setPrintRange(settings.AllPages ? QAbstractPrintDialog::AllPages : QAbstractPrintDialog::PageRange);
  if (dialog.exec() != QDialog::Accepted) return false;
  settings.Printer = printer.printerName().toStdString();
  settings.Copies = printer.copyCount();
  settings.PrintToFile = printer.outputFormat() == QPrinter::PdfFormat;
  settings.OutputFile = settings.PrintToFile ? printer.outputFileName().toStdString() : std::string();
  settings.AllPages = dialog.printRange() != QAbstractPrintDialog::PageRange;
  if (!settings.AllPages) {
    settings.FromPage = printer.fromPage();
    settings.ToPage = printer.toPage();
  }
  return true;
}

bool TQtPageSetupDialog::Execute(TPageSetupSettings& settings) {
  QPrinter printer;
  SelectPrinter(printer, settings.Printer);
  QPageSize size;
  if (!settings.Paper.empty() && FindPageSize(Q(settings.Paper), size)) printer.setPageSize(size);
  printer.setPageOrientation(settings.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPageSetupDialog dialog(&printer);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QPageLayout layout = printer.pageLayout();
  settings.Printer = printer.printerName().toStdString();
  settings.Paper = layout.pageSize().key().toStdString();
  const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  settings.PaperWidth = float(mm.width());
  settings.PaperHeight = float(mm.height());
  settings.Orientation = layout.orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
  return true;
}

}  // namespace orv

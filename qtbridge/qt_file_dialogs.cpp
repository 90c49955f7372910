#include "qtbridge/qt_file_dialogs.h"

#include <algorithm>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "platform/rtl/folders.h"

namespace orv {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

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

}  // namespace orv

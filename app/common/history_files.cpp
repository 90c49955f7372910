/*
 * Keeps a run of recent-file actions inside a menu that belongs to someone else. A new file goes
 * into FList, then RebuildMenu takes the earlier actions out and builds fresh ones, with Insert
 * placing each after those recorded in FInserted. ClearMenu has to run before a build, because
 * both FInserted.size() and FHistoryCount must start from zero.
 */
#include "app/common/history_files.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include "platform/rtl/exception.h"

namespace orv {

namespace {

// The platform's own message box, as the component always showed its errors.
void ErrorBox(const QString& text) { QMessageBox::critical(nullptr, QString(), text); }

}  // namespace

THistoryFiles::~THistoryFiles() {
  // FParentMenu is a QPointer, so it reads null once the menu itself has been destroyed.
  if (FParentMenu) ClearMenu(FParentMenu);
}

void THistoryFiles::SetParentMenu(QMenu* menu) {
  if (FParentMenu) ClearMenu(FParentMenu);
  FParentMenu = menu;
  if (menu && menu->actions().size() < FPosition) FPosition = static_cast<int>(menu->actions().size());
}

void THistoryFiles::SetPosition(int value) {
  if (FParentMenu && FParentMenu->actions().size() < value) {
    ErrorBox("Position out of range");
    return;
  }
  FPosition = value;
}

bool THistoryFiles::AddFile(const QString& fileName) {
  bool stored = true;
  try {
    FList.AddFile(fileName.toStdString());
  } catch (const Exception&) {
    // The recent list is a convenience: the file itself is where it was put.
    stored = false;
  }
  RebuildMenu();
  return stored;
}

void THistoryFiles::Insert(QAction* item) {
  const QList<QAction*> items = FParentMenu->actions();
  // Position 2 with one separator already inserted gives index 3. An index at or past the end
  // passes nullptr, which appends.
  const int at = FPosition + static_cast<int>(FInserted.size());
  FParentMenu->insertAction(at < items.size() ? items[at] : nullptr, item);
  FInserted.emplace_back(item);
}

void THistoryFiles::RebuildMenu() {
  if (!FParentMenu) {
    ErrorBox("ParentMenu not assigned");
    return;
  }
  ClearMenu(FParentMenu);
  const std::vector<THistoryList::TEntry> entries = FList.MenuEntries();
  auto separator = [this] {
    auto* line = new QAction(FParentMenu);
    line->setSeparator(true);
    Insert(line);
  };
  for (const THistoryList::TEntry& entry : entries) {
    // Tested inside the loop so that an empty list gets no separator; the count is zero only at
    // the first entry.
    if (FHistoryCount == 0 && (Separator == sepTop || Separator == sepBoth)) separator();
    const QString file = QString::fromStdString(entry.FileName);
    auto* item = new QAction(QString::fromStdString(entry.Caption), FParentMenu);
    item->setData(entry.Number);
    // With item as the context object, the connection ends when the action is destroyed.
    QObject::connect(item, &QAction::triggered, item, [this, item, file] {
      if (!file.isEmpty() && OnClickHistoryItem) OnClickHistoryItem(this, item, file);
    });
    FItems << file;
    Insert(item);
    ++FHistoryCount;
    if (OnCreateItem) OnCreateItem(this, item, file);
  }
  if (FHistoryCount > 0 && (Separator == sepBottom || Separator == sepBoth)) separator();
}

void THistoryFiles::ClearMenu(QMenu* menu) {
  // Later, not now: the item clicked may be the one whose click is rebuilding the menu.
  for (const QPointer<QAction>& item : FInserted)
    if (item) {
      if (menu) menu->removeAction(item);
      item->deleteLater();
    }
  FInserted.clear();
  FHistoryCount = 0;
  FItems.clear();
}

}  // namespace orv

// The recent-files list in a menu: the entries of a THistoryList (app/io) as menu items
// inserted at a place of a parent menu, "&1 card.ort" and so on, each opening its file
// through OnClickHistoryItem. Every AddFile rebuilds the items from the stored list.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "app/io/history_files.h"

class QAction;
class QMenu;

namespace orv {

enum TSeparatorStyle { sepNone, sepTop, sepBottom, sepBoth };

class THistoryFiles {
public:
  THistoryFiles() = default;
  ~THistoryFiles();
  THistoryFiles(const THistoryFiles&) = delete;
  THistoryFiles& operator=(const THistoryFiles&) = delete;

  // The stored list and its rules (MaxItems, IniFile, LocalPath, ...).
  THistoryList& List() { return FList; }

  QMenu* ParentMenu() const { return FParentMenu; }
  // Takes the items out of the old menu. Position stays where the new menu has that
  // many items, else it becomes the menu's item count.
  void SetParentMenu(QMenu* menu);
  // The index in the parent menu at which the first item goes. A value past the
  // parent's items is refused with the error box "Position out of range".
  int Position() const { return FPosition; }
  void SetPosition(int value);
  TSeparatorStyle Separator = sepNone;

  // Puts the file at the top of the stored list and rebuilds the menu. A history file
  // that cannot be written leaves the list as it was stored; the menu is rebuilt all the
  // same, and false returned.
  bool AddFile(const QString& fileName);
  // The menu items from the stored list; without a parent menu, the error box
  // "ParentMenu not assigned" and nothing else.
  void RebuildMenu();
  // Takes the items this component put into menu out of it.
  void ClearMenu(QMenu* menu);

  // The files of the items last built, in menu order.
  QStringList FItems;
  std::function<void(THistoryFiles* sender, QAction* item, const QString& fileName)> OnClickHistoryItem;
  std::function<void(THistoryFiles* sender, QAction* item, const QString& fileName)> OnCreateItem;

private:
  void Insert(QAction* item);

  THistoryList FList;
  QPointer<QMenu> FParentMenu;
  int FPosition = 0;
  std::vector<QPointer<QAction>> FInserted;  // history items and separators
  int FHistoryCount = 0;
};

}  // namespace orv

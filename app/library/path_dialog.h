// The change-folder dialog of the library tabs: a tree of the disk's folders over the
// tab's recent folders, which the tab's file keeps (TRecentFolders has the rules).
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

#include "app/io/recent_folders.h"

class QFileSystemModel;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeView;

namespace orv {

class TPathDialogFormEx : public QDialog {
  Q_OBJECT
public:
  static constexpr int FormWidth = 441, FormHeight = 511;

  explicit TPathDialogFormEx(QWidget* parent = nullptr);

  QLabel* sLabel1 = nullptr;             // the tab's caption
  QTreeView* sShellTreeView1 = nullptr;  // folders only, read-only
  QListWidget* sLastUsed1 = nullptr;     // the recent folders, one full path a line
  QPushButton* sBitBtn1 = nullptr;       // OK
  QPushButton* sBitBtn2 = nullptr;       // Cancel
  QPushButton* sBitBtn3 = nullptr;       // Create: never enabled here, hidden by the libraries

  // Selects the folder in the tree when it exists; false (the selection kept) otherwise.
  bool SelectFolder(const QString& folder);
  // The tree's selected folder; empty for none.
  QString SelectedFolder() const;
  void SetRecentLines(const std::vector<std::string>& lines);

  // OK (and Create) exactly while the tree's selection is an existing folder.
  void sShellTreeView1Change();
  // The entry's folder selected in the tree when it still exists; nothing otherwise.
  void sLastUsed1Click(int row);

private:
  QFileSystemModel* FModel = nullptr;
};

// What a library tab's change-folder command needs of the dialog.
struct TFolderChoice {
  QString Caption;       // the dialog's: the change-folder button's text
  QString TabCaption;    // the heading
  QString OkText, CancelText;
  QString RecentFile;    // DataFolder + the tab sheet's name + ".ini"
  QString CurrentFolder; // the tab's folder now; the list's first line on a first use
};

// Shows the dialog modally. After an OK with an existing folder the recent list takes
// it by its rules and is written back, and the folder is returned; a cancel, or a
// folder that does not exist, changes nothing. A list that cannot be written is kept
// as it was, the choice still returned.
std::optional<QString> ChooseLibraryFolder(const TFolderChoice& choice, QWidget* parent = nullptr);

}  // namespace orv

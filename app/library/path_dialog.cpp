/*
 * Lets the user pick a folder from a tree of the disk or from a list of recent ones.
 * ChooseLibraryFolder builds the dialog, loads the recent list, selects the current folder and
 * runs it modally. Clicks in the list go through SelectFolder into the tree, so the tree's current
 * index is the single source of the answer. Changes of that index reach sShellTreeView1Change,
 * which switches the buttons. After an accept the chosen folder is entered in the recent list and
 * the list is saved before the folder is returned.
 */
#include "app/library/path_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/rtl/exception.h"

namespace orv {

TPathDialogFormEx::TPathDialogFormEx(QWidget* parent) : QDialog(parent) {
  setObjectName("PathDialogFormEx");
  setWindowTitle("Select directory");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setMinimumSize(275, 250);
  resize(FormWidth, FormHeight);
  setSizeGripEnabled(true);

  sLabel1 = new QLabel(this);
  sLabel1->setObjectName("sLabel1");
  QFont heading = sLabel1->font();
  heading.setPixelSize(19);
  sLabel1->setFont(heading);

  FModel = new QFileSystemModel(this);
  FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  FModel->setReadOnly(true);
  FModel->setRootPath("/");
  sShellTreeView1 = new QTreeView(this);
  sShellTreeView1->setObjectName("sShellTreeView1");
  sShellTreeView1->setModel(FModel);
  sShellTreeView1->setRootIndex(FModel->index("/"));
  for (int column = 1; column < FModel->columnCount(); ++column) sShellTreeView1->hideColumn(column);
  sShellTreeView1->header()->hide();
  sShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

  sLastUsed1 = new QListWidget(this);
  sLastUsed1->setObjectName("sLastUsed1");
  sLastUsed1->setMaximumHeight(110);

  sBitBtn1 = new QPushButton("OK", this);
  sBitBtn1->setObjectName("sBitBtn1");
  sBitBtn1->setDefault(true);
  // Disabled until sShellTreeView1Change finds the tree on an existing folder, so a freshly opened
  // dialog without a selection cannot be accepted.
  sBitBtn1->setEnabled(false);
  sBitBtn2 = new QPushButton("Cancel", this);
  sBitBtn2->setObjectName("sBitBtn2");
  sBitBtn3 = new QPushButton("Create", this);
  sBitBtn3->setObjectName("sBitBtn3");
  sBitBtn3->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(sBitBtn3);
  buttons->addStretch();
  buttons->addWidget(sBitBtn1);
  buttons->addWidget(sBitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sLabel1);
  layout->addWidget(sShellTreeView1, 1);
  layout->addWidget(sLastUsed1);
  layout->addLayout(buttons);

  // The selection model comes into being with setModel, so this connection has to follow it; a
  // later setModel would bring a new selection model without this handler.
  connect(sShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { sShellTreeView1Change(); });
  connect(sLastUsed1, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { sLastUsed1Click(sLastUsed1->row(item)); });
  connect(sBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(sBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TPathDialogFormEx::SelectFolder(const QString& folder) {
  if (!TRecentFolders::IsExistingFolder(folder.toStdString())) return false;
  // cleanPath drops a trailing slash and resolves dots, so "/home/a/../b/" is looked up as
  // "/home/b".
  const QModelIndex index = FModel->index(QDir::cleanPath(folder));
  if (!index.isValid()) return false;
  sShellTreeView1->setCurrentIndex(index);
  sShellTreeView1->scrollTo(index);
  // Setting an index that is already current emits no currentChanged, so the buttons are refreshed
  // here directly as well.
  sShellTreeView1Change();
  return true;
}

QString TPathDialogFormEx::SelectedFolder() const {
  const QModelIndex index = sShellTreeView1->currentIndex();
  return index.isValid() ? FModel->filePath(index) : QString();
}

void TPathDialogFormEx::SetRecentLines(const std::vector<std::string>& lines) {
  sLastUsed1->clear();
  for (const std::string& line : lines) sLastUsed1->addItem(QString::fromStdString(line));
}

void TPathDialogFormEx::sShellTreeView1Change() {
  const bool exists = TRecentFolders::IsExistingFolder(SelectedFolder().toStdString());
  sBitBtn1->setEnabled(exists);
  sBitBtn3->setEnabled(exists);
}

void TPathDialogFormEx::sLastUsed1Click(int row) {
  // A row outside the list gives a null item, and the click then does nothing.
  QListWidgetItem* item = sLastUsed1->item(row);
  if (item) SelectFolder(item->text());
}

std::optional<QString> ChooseLibraryFolder(const TFolderChoice& choice, QWidget* parent) {
  TPathDialogFormEx dialog(parent);
  dialog.setWindowTitle(choice.Caption);
  dialog.sLabel1->setText(choice.TabCaption);
  // An empty text leaves the constructor's "OK" or "Cancel" in place.
  if (!choice.OkText.isEmpty()) dialog.sBitBtn1->setText(choice.OkText);
  if (!choice.CancelText.isEmpty()) dialog.sBitBtn2->setText(choice.CancelText);
  dialog.sBitBtn3->hide();
  TRecentFolders recent;
  recent.Load(choice.RecentFile.toStdString(), choice.CurrentFolder.toStdString());
  dialog.SetRecentLines(recent.Lines());
  // The result is ignored on purpose of flow: when the current folder is gone, the tree stays
  // without a selection and OK stays disabled until the user picks one.
  dialog.SelectFolder(choice.CurrentFolder);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QString chosen = dialog.SelectedFolder();
  // A folder that the recent list refuses counts as no choice, and nothing is saved.
  if (!recent.Choose(chosen.toStdString())) return std::nullopt;
  try {
    recent.Save(choice.RecentFile.toStdString());
  } catch (const Exception&) {
    // The folder is still the user's choice; only the list stays as it was.
  }
  return chosen;
}

}  // namespace orv

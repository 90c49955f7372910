// The paper dialog: the paper table in a grid of four columns (Paper, Width, Height,
// Units) over a connection of its own, with a navigator to insert, delete (after a
// question), edit and post, and a pick list of the four units in the Units column.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

#include "app/io/paper_table.h"

class QPushButton;
class QToolButton;

namespace orv {

class TPaperController;

// The table's records as rows; an edit is written to the table at once, and a value
// that is no number is refused, leaving the cell as it was.
class TPaperModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum { colPaper, colWidth, colHeight, colUnits, colCount };
  explicit TPaperModel(TPaperTable& table, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void SetTitles(const QStringList& titles);
  // The records again from the table.
  void Reload();
  // A new empty record at the end; its row.
  int AppendRecord();
  void DeleteRecord(int row);
  const TPaperRecord& Record(int row) const { return FRecords[size_t(row)]; }

private:
  TPaperTable& FTable;
  std::vector<TPaperRecord> FRecords;
  QStringList FTitles;
};

// The Units column's pick list: a drop-down of the four units over the cell, opened as
// the editing starts and written back as soon as one is picked.
class TPaperUnitsDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The grid, with the one thing a navigator needs of it that a view keeps to itself.
class TPaperGrid : public QTableView {
  Q_OBJECT
public:
  using QTableView::QTableView;
  // The open editor's value into its cell, and the editor closed, as leaving it does.
  void PostEditor();
  bool Editing() const { return state() == EditingState; }
};

class TfrmPaper : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPaper(TPaperController& main, QWidget* parent = nullptr);

  TPaperGrid* DBGrid1 = nullptr;
  QWidget* sDBNavigator1 = nullptr;
  QToolButton *nbInsert = nullptr, *nbDelete = nullptr, *nbEdit = nullptr, *nbPost = nullptr;
  QPushButton* sBitBtn1 = nullptr;
  TPaperModel* Model() const { return FModel; }
  TPaperTable& Table() { return FTable; }

  void FormCreate();
  // Connects to DataFolder's paper.adb unless already connected.
  void FormShow();
  void InsertClick();
  // Asks "deleter" first; Yes deletes the current record.
  void DeleteClick();
  void EditClick();
  void PostClick();
  // A click into the Units column edits the cell with its list open.
  void DBGrid1CellClick(const QModelIndex& index);

protected:
  void showEvent(QShowEvent* event) override;

private:
  TPaperController& FMain;
  TPaperTable FTable;
  TPaperModel* FModel = nullptr;
};

}  // namespace orv

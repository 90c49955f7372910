/*
 * Shows the paper table in an editable grid and writes each accepted change straight back to it.
 * The dialog owns the table connection, and the model keeps a copy of the records whose order is
 * the order of the grid's rows. A typed value goes from the cell's editor through the model's
 * setData to the table, and the row is then read back into the copy. The connection opens when the
 * dialog is shown, not when it is built, so the model starts without rows and is reloaded after
 * the opening.
 */
#include "app/paper/paper_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/common/language_manager.h"
#include "app/common/message_dialog.h"
#include "app/paper/paper_controller.h"
#include "platform/rtl/numtext.h"

namespace orv {

namespace {

QVariant Text(const std::optional<std::string>& v) { return v ? QString::fromStdString(*v) : QString(); }

// Handed over as text, so the grid's default editor is a line edit rather than a spin box, and a
// missing number shows as an empty cell, distinct from 0.
QVariant Number(const std::optional<double>& v) { return v ? QString::fromStdString(FloatToStr(*v)) : QString(); }

// A typed number: "." as the program writes numbers, or "," as the paper list does.
std::optional<std::optional<double>> TypedNumber(const QString& typed) {
  const std::string text = typed.trimmed().toStdString();
  // The two optionals mean different things: blank text yields a held empty value, which clears
  // the field, while nullopt means the text is refused.
  if (text.empty()) return std::optional<double>();
  if (std::optional<double> v = ParsePaperNumber(text)) return v;
  const std::optional<double> v = TryStrToFloat(text);
  // Infinity and NaN are refused here like text that is no number.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace

// ---- the model -------------------------------------------------------------------------

TPaperModel::TPaperModel(TPaperTable& table, QObject* parent) : QAbstractTableModel(parent), FTable(table) {}

// The records form a flat table, so a valid parent, which would be a cell, has no child rows.
int TPaperModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FRecords.size()); }

int TPaperModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TPaperModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const TPaperRecord& r = FRecords[size_t(index.row())];
  switch (index.column()) {
    case colPaper: return Text(r.Paper);
    case colWidth: return Number(r.Width);
    case colHeight: return Number(r.Height);
    case colUnits: return Text(r.Units);
    default: return {};
  }
}

bool TPaperModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= rowCount() || role != Qt::EditRole) return false;
  // The edit is made on a copy, so a refused number or a failed Post leaves the shown row as it
  // was.
  TPaperRecord r = FRecords[size_t(index.row())];
  const QString typed = value.toString();
  switch (index.column()) {
    case colPaper:
    case colUnits: {
      const std::string text = typed.toStdString();
      (index.column() == colPaper ? r.Paper : r.Units) = text.empty() ? std::nullopt : std::optional(text);
      // An emptied cell is stored as no value, not as an empty string.
      break;
    }
    case colWidth:
    case colHeight: {
      const auto number = TypedNumber(typed);
      if (!number) return false;
      (index.column() == colWidth ? r.Width : r.Height) = *number;
      break;
    }
    default: return false;
  }
  try {
    FTable.Post(r);
  } catch (const Exception&) {
    // The failure is reported only by the return value; the grid goes on showing the old record.
    return false;
  }
  // What the table keeps (a name cut to its length), as it will read back.
  for (const TPaperRecord& back : FTable.Records())
    if (back.Id == r.Id) r = back;
  FRecords[size_t(index.row())] = r;
  // The whole row is announced, not just the edited cell, because the read-back replaced the full
  // record.
  emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(colCount - 1));
  return true;
}

QVariant TPaperModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return {};
  // The bounds check also covers the time before SetTitles, when there are no titles.
  return section >= 0 && section < FTitles.size() ? FTitles[section] : QVariant();
}

Qt::ItemFlags TPaperModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void TPaperModel::SetTitles(const QStringList& titles) {
  FTitles = titles;
  emit headerDataChanged(Qt::Horizontal, 0, colCount - 1);
}

void TPaperModel::Reload() {
  beginResetModel();
  // Without a connection the grid is emptied instead of querying the table. The reset also drops
  // the view's current cell, so a caller has to choose one afterwards.
  FRecords = FTable.Connected() ? FTable.Records() : std::vector<TPaperRecord>{};
  endResetModel();
}

int TPaperModel::AppendRecord() {
  // The table comes first because it gives the id; if it throws, no row insertion has been begun.
  // The record exists from here on, even if the editing that follows is cancelled.
  const int64_t id = FTable.Append({});
  // The count before the insertion is the new row's index: with 3 records the new one is row 3.
  const int row = rowCount();
  beginInsertRows({}, row, row);
  TPaperRecord r;
  r.Id = id;
  FRecords.push_back(r);
  endInsertRows();
  return row;
}

void TPaperModel::DeleteRecord(int row) {
  if (row < 0 || row >= rowCount()) return;
  // Deleted from the table before the row is removed, so an exception here leaves the grid's rows
  // intact.
  FTable.Delete(FRecords[size_t(row)].Id);
  beginRemoveRows({}, row, row);
  FRecords.erase(FRecords.begin() + row);
  endRemoveRows();
}

// ---- the units' pick list --------------------------------------------------------------

QWidget* TPaperUnitsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* list = new QComboBox(parent);
  list->setObjectName("cbUnits");
  for (const std::string& unit : PaperUnitNames()) list->addItem(QString::fromStdString(unit));
  // A pick ends the editing with the unit written.
  connect(list, &QComboBox::activated, this, [this, list] {
    // The value must be committed before the editor is closed. The signals are not const while
    // createEditor is, hence the casts.
    emit const_cast<TPaperUnitsDelegate*>(this)->commitData(list);
    emit const_cast<TPaperUnitsDelegate*>(this)->closeEditor(list);
  });
  // Delayed until the event loop runs again, when the view has placed and filled the editor. With
  // the list as context, the call is dropped if the editor is destroyed first.
  QTimer::singleShot(0, list, [list] { list->showPopup(); });
  return list;
}

void TPaperUnitsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* list = static_cast<QComboBox*>(editor);
  const QSignalBlocker quiet(list);
  // A unit that is not in the list gives index -1, so nothing is selected; setModelData then
  // leaves the cell's text alone.
  list->setCurrentIndex(list->findText(index.data(Qt::EditRole).toString()));
}

void TPaperUnitsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  const auto* list = static_cast<QComboBox*>(editor);
  if (list->currentIndex() >= 0) model->setData(index, list->currentText());
}

void TPaperUnitsDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
  // Over the cell, two pixels in.
  editor->setGeometry(option.rect.adjusted(2, 2, -2, -2));
}

// ---- the grid --------------------------------------------------------------------------

void TPaperGrid::PostEditor() {
  if (state() != EditingState) return;
  // The editor has the focus, or (in a window that is not active) is the one shown on
  // the viewport.
  QWidget* editor = QApplication::focusWidget();
  while (editor && editor->parentWidget() != viewport()) editor = editor->parentWidget();
  // No focused widget lies inside the viewport, so a visible direct child of it is taken as the
  // editor.
  if (!editor) {
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible()) editor = child;
  }
  if (!editor) return;
  commitData(editor);
  // NoHint closes the editor without opening another one in a neighbouring cell.
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- the dialog ------------------------------------------------------------------------

TfrmPaper::TfrmPaper(TPaperController& main, QWidget* parent) : QDialog(parent), FMain(main) {
  setObjectName("frmPaper");
  setWindowTitle("Paper");
  auto* lines = new QVBoxLayout(this);

  sDBNavigator1 = new QWidget(this);
  sDBNavigator1->setObjectName("sDBNavigator1");
  auto* buttons = new QHBoxLayout(sDBNavigator1);
  buttons->setContentsMargins(0, 0, 0, 0);
  auto navigator = [&](QToolButton*& b, const char* name, const char* caption, const char* hint, void (TfrmPaper::*click)()) {
    b = new QToolButton(sDBNavigator1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    buttons->addWidget(b);
    connect(b, &QToolButton::clicked, this, click);
  };
  navigator(nbInsert, "nbInsert", "+", "Insert record", &TfrmPaper::InsertClick);
  navigator(nbDelete, "nbDelete", "-", "Delete record", &TfrmPaper::DeleteClick);
  navigator(nbEdit, "nbEdit", "\u270E", "Edit record", &TfrmPaper::EditClick);
  navigator(nbPost, "nbPost", "\u2713", "Post edit", &TfrmPaper::PostClick);
  buttons->addStretch(1);
  lines->addWidget(sDBNavigator1);

  FModel = new TPaperModel(FTable, this);
  DBGrid1 = new TPaperGrid(this);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->setModel(FModel);
  // A view does not own its delegates, so the grid is made the parent to have it deleted along
  // with the grid.
  DBGrid1->setItemDelegateForColumn(TPaperModel::colUnits, new TPaperUnitsDelegate(DBGrid1));
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  // A single click is not among these triggers; DBGrid1CellClick adds it for the Units column
  // alone.
  DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  DBGrid1->setTabKeyNavigation(true);
  DBGrid1->setShowGrid(true);
  DBGrid1->verticalHeader()->setVisible(true);  // the row indicator
  connect(DBGrid1, &QTableView::clicked, this, &TfrmPaper::DBGrid1CellClick);
  lines->addWidget(DBGrid1, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  sBitBtn1 = new QPushButton("Close", this);
  sBitBtn1->setObjectName("sBitBtn1");
  // There is no cancel: accepted edits are already in the table by the time the dialog closes.
  connect(sBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(sBitBtn1);
  lines->addLayout(bottom);
  // Comes last because it sizes the columns and captions the button created above.
  FormCreate();
}

void TfrmPaper::FormCreate() {
  FMain.LanguageManager.Translate(this, "frmpaper");
  FModel->SetTitles({FMain.Constant("dlgname"), FMain.Constant("dlgwidth"), FMain.Constant("dlgheight"),
                     FMain.Constant("dlgunits")});
  DBGrid1->setColumnWidth(TPaperModel::colPaper, 320);
  for (int c : {TPaperModel::colWidth, TPaperModel::colHeight, TPaperModel::colUnits}) DBGrid1->setColumnWidth(c, 125);
  // An empty language text keeps the caption already set.
  if (!FMain.Constant("dlgaddformat").isEmpty()) setWindowTitle(FMain.Constant("dlgaddformat"));
  if (!FMain.Constant("dlgclose").isEmpty()) sBitBtn1->setText(FMain.Constant("dlgclose"));
  // A fixed border: as wide as the four columns, the indicator, the scroll bar, the
  // grid's frame and the margins around it.
  const QMargins margins = layout()->contentsMargins();
  // The columns alone take 320 + 3 * 125 = 695 pixels.
  const int width = 320 + 3 * 125 + DBGrid1->verticalHeader()->sizeHint().width() +
                    style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * DBGrid1->frameWidth() + margins.left() +
                    margins.right() + 4;
  setFixedSize(width, 330);
}

void TfrmPaper::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmPaper::FormShow() {
  // Every show event leads here, so a dialog shown again keeps its connection and its current
  // cell.
  if (FTable.Connected()) return;
  try {
    FTable.Open((FMain.Folders.DataFolder + "/" + PaperDatabaseName).toStdString());
  } catch (const Exception& e) {
    MessageDlgLang(QString::fromStdString(e.Message()), mtError, mbOK, 0, FMain.WarningRow());
  }
  // Also runs after a failed opening; if the table is not connected, the grid is simply empty.
  FModel->Reload();
  if (FModel->rowCount() > 0) DBGrid1->setCurrentIndex(FModel->index(0, 0));
}

void TfrmPaper::InsertClick() {
  if (!FTable.Connected()) return;
  // An editor still open is written to its own cell before the new row takes over as the current
  // one.
  PostClick();
  const int row = FModel->AppendRecord();
  const QModelIndex cell = FModel->index(row, TPaperModel::colPaper);
  DBGrid1->setCurrentIndex(cell);
  DBGrid1->edit(cell);
}

void TfrmPaper::DeleteClick() {
  const QModelIndex current = DBGrid1->currentIndex();
  if (!current.isValid()) return;
  // The question names the paper; a record without a name by its column's title.
  const std::optional<std::string>& paper = FModel->Record(current.row()).Paper;
  const QString what = paper && !paper->empty()
                           ? QString::fromStdString(*paper)
                           : FModel->headerData(TPaperModel::colPaper, Qt::Horizontal, Qt::DisplayRole).toString();
  const QString question = FillLanguageArgument(FMain.Constant("deleter"), what);
  // Any answer other than Yes keeps the record.
  if (MessageDlgLang(question, mtConfirmation, mbYes | mbNo, 0, FMain.WarningRow()) != mrYes) return;
  FModel->DeleteRecord(current.row());
}

void TfrmPaper::EditClick() {
  const QModelIndex current = DBGrid1->currentIndex();
  if (current.isValid()) DBGrid1->edit(current);
}

void TfrmPaper::PostClick() { DBGrid1->PostEditor(); }

void TfrmPaper::DBGrid1CellClick(const QModelIndex& index) {
  // With an editor already open, the click must not start a second editing.
  if (index.column() == TPaperModel::colUnits && !DBGrid1->Editing())
    DBGrid1->edit(index);
}

}  // namespace orv

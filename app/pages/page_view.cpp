/*
 * Draws a scrolling list of page thumbnails and turns mouse, drag and key input on it into calls
 * to handlers set from outside. The model stores pictures and a row count but reads names from the
 * document when the view asks, and a picture counts only while the page it was made from still
 * stands at its row. The delegate lays out thumbnail and caption from the model's image size, so
 * painting, caption fitting and the size hint must use the same margins. The view leaves selection
 * and editing to the base class and remembers a press until it becomes a click or a drag.
 */
#include "app/pages/page_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>

#include "engine/document.h"
#include "engine/page.h"

namespace orv {

namespace {

// $F8ECDD and $352C24 as the list's colours were always written: blue in the high byte.
const QColor kListColour(0xDD, 0xEC, 0xF8);
const QColor kFontColour(0x24, 0x2C, 0x35);
// Pixels around the thumbnail; LabelRect, paint and sizeHint all count on it, so a layout change
// must reach the three together.
constexpr int kMargin = 3;
constexpr int kDragDistance = 5;

// Measures without drawing: the rectangle is practically unlimited in height, so only the width
// forces line breaks. A width below 1 is raised to 1.
int WrappedHeight(const QFontMetrics& metrics, const QString& text, int width) {
  return metrics.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 2), Qt::AlignHCenter | Qt::TextWordWrap, text)
      .height();
}

}  // namespace

QString FitPageCaption(const QFontMetrics& metrics, const QString& caption, int width, int height) {
  // A word longer than the label is not broken by the wrapping: it counts as not fitting.
  auto fits = [&](const QString& text) {
    if (WrappedHeight(metrics, text, width) > height) return false;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
      if (metrics.horizontalAdvance(word) > width) return false;
    return true;
  };
  if (fits(caption)) return caption;
  // The dots are measured along with the text, so "Page 12" is tried as "Page 1...", then "Page
  // ...", down to "P...". The first that fits is also the longest.
  for (qsizetype n = caption.size() - 1; n > 0; --n) {
    const QString shortened = caption.left(n) + "...";
    if (fits(shortened)) return shortened;
  }
  return "...";
}

QImage PagePlaceholder(const QSize& size) {
  // At least one pixel each way, because an empty size would give a null image that cannot be
  // painted on.
  QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  QFont font("Tahoma");
  font.setPointSize(24);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(picture.rect(), Qt::AlignCenter, "?");
  return picture;
}

// ---- the model ---------------------------------------------------------------------------

TPageModel::TPageModel(TdtpDocument& document, QObject* parent)
    : QAbstractListModel(parent), FDocument(document), FPlaceholder(PagePlaceholder(FImageSize)) {}

int TPageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FCount; }

// The edit role returns the same text as the display role, so an in-place editor opens with the
// current name. Where the document has no page at the row, the caption is the row's number counted
// from 1.
QVariant TPageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= FCount) return {};
  const int row = index.row();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      const TdtpPage* page = FDocument.GetPages(row);
      return page ? QString::fromStdString(page->GetName()) : QString::number(row + 1);
    }
    case Qt::DecorationRole: return Thumbnail(row);
    default: return {};
  }
}

// Nothing is stored here: OnEdited has to carry the new name into the document, and the repaint
// afterwards reads back whatever name the document then holds.
bool TPageModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() >= FCount) return false;
  if (OnEdited) OnEdited(index.row(), value.toString());
  CaptionChanged(index.row());
  return true;
}

Qt::ItemFlags TPageModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// FCount changes between the begin and end calls, as the Qt model protocol demands. Going from 3
// to 5 announces rows 3 to 4 as inserted, and back from 5 to 3 announces the same rows as removed.
// Growing adds no entries; Thumbnail answers with the placeholder for rows past their end.
void TPageModel::SetCount(int count) {
  count = std::max(count, 0);
  if (count > FCount) {
    beginInsertRows({}, FCount, count - 1);
    FCount = count;
    endInsertRows();
  } else if (count < FCount) {
    beginRemoveRows({}, count, FCount - 1);
    FCount = count;
    if (FEntries.size() > size_t(count)) FEntries.resize(size_t(count));
    endRemoveRows();
  }
}

// An unchanged or empty size is ignored, which keeps the existing pictures. After a real change
// HasThumbnail is false for all rows until SetThumbnail is called again.
void TPageModel::SetImageSize(const QSize& size) {
  if (size == FImageSize || size.isEmpty()) return;
  FImageSize = size;
  FPlaceholder = PagePlaceholder(size);
  FEntries.clear();
  if (FCount > 0) emit dataChanged(this->index(0), this->index(FCount - 1));
}

// An index past the row count is stored without a signal, since the view knows no such row yet.
// Filler entries have a null page, so they never pass for a made thumbnail.
void TPageModel::SetThumbnail(int index, const TdtpPage* page, const QImage& picture) {
  if (index < 0) return;
  while (FEntries.size() <= size_t(index)) FEntries.push_back({FPlaceholder, nullptr});
  FEntries[size_t(index)] = {picture.isNull() ? FPlaceholder : picture, page};
  if (index < FCount) emit dataChanged(this->index(index), this->index(index), {Qt::DecorationRole});
}

QImage TPageModel::Thumbnail(int index) const {
  if (index >= 0 && size_t(index) < FEntries.size()) {
    const TEntry& entry = FEntries[size_t(index)];
    // Comparing pages keeps a picture from showing under the wrong caption once pages were
    // inserted, deleted or moved: the row falls back to the placeholder until its entry is set
    // anew.
    if (entry.Page && entry.Page == FDocument.GetPages(index)) return entry.Picture;
  }
  return FPlaceholder;
}

bool TPageModel::HasThumbnail(int index) const {
  return index >= 0 && size_t(index) < FEntries.size() && FEntries[size_t(index)].Page &&
         FEntries[size_t(index)].Page == FDocument.GetPages(index);
}

void TPageModel::CaptionChanged(int index) {
  if (index >= 0 && index < FCount) emit dataChanged(this->index(index), this->index(index), {Qt::DisplayRole});
}

// ---- the items ---------------------------------------------------------------------------

namespace {

// Another kind of model gets the size that TPageModel starts with.
QSize ImageSizeOf(const QModelIndex& index) {
  if (const auto* model = qobject_cast<const TPageModel*>(index.model())) return model->ImageSize();
  return {160, 110};
}

bool ShownSelected(const QStyleOptionViewItem& option) {
  // The list never hides its selection, focused or not.
  return option.state & QStyle::State_Selected;
}

}  // namespace

// For an item at top 0 with a 110 pixel image and a 13 pixel font, the label starts at 3 + 110 + 2
// = 115. Unselected it ends at 127; selected, in the 144 pixel height from sizeHint, it ends at
// 142, which leaves 28 pixels, enough for two lines. It reads option.index, so the option must
// have been filled for the item.
QRect TPageItemDelegate::LabelRect(const QStyleOptionViewItem& option, bool selected) const {
  const QSize image = ImageSizeOf(option.index);
  const int top = option.rect.top() + kMargin + image.height() + 2;
  const int line = option.fontMetrics.height();
  // One line high; a selected item's label takes the rest of the item.
  const int bottom = selected ? option.rect.bottom() - 1 : top + line - 1;
  return QRect(QPoint(option.rect.left() + 2, top), QPoint(option.rect.right() - 2, std::max(bottom, top)));
}

QString TPageItemDelegate::ShownCaption(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // A selected item's label is as high as the item lets it be, any other one line.
  const QRect label = LabelRect(option, ShownSelected(option));
  return FitPageCaption(option.fontMetrics, index.data(Qt::DisplayRole).toString(), label.width(), label.height());
}

void TPageItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& given, const QModelIndex& index) const {
  QStyleOptionViewItem option = given;
  // Fills in the index that LabelRect needs, along with the item's font and state, hence the copy
  // of the const option.
  initStyleOption(&option, index);
  painter->save();
  const bool selected = ShownSelected(option);
  // The list's own focus counts too, so in a multiple selection the items without the current-item
  // focus are also drawn in the active colour.
  const bool focused = option.state & QStyle::State_HasFocus || (option.widget && option.widget->hasFocus());
  painter->fillRect(option.rect, kListColour);
  const QPalette& palette = option.palette;
  const QColor selection = palette.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
  if (selected) painter->fillRect(option.rect, selection);

  const QImage image = index.data(Qt::DecorationRole).value<QImage>();
  const QSize size = ImageSizeOf(index);
  const QRect icon(option.rect.left() + (option.rect.width() - size.width()) / 2, option.rect.top() + kMargin,
                   size.width(), size.height());
  if (!image.isNull()) {
    // The picture is centred at its own size, not scaled, so one smaller than the image area keeps
    // its proportions.
    const QRect target(icon.left() + (icon.width() - image.width()) / 2, icon.top() + (icon.height() - image.height()) / 2,
                       image.width(), image.height());
    painter->drawImage(target, image);
    // The focused selection's thumbnail blended with the highlight.
    if (selected && focused) {
      QColor blend = selection;
      blend.setAlpha(64);
      painter->fillRect(target, blend);
    }
  }

  const QRect label = LabelRect(option, selected);
  painter->setFont(option.font);
  painter->setPen(selected ? palette.color(QPalette::HighlightedText) : kFontColour);
  painter->drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, ShownCaption(option, index));
  painter->restore();
}

// The caption's length plays no part, so items come out equally large, which setUniformItemSizes
// in the view relies on.
QSize TPageItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QSize image = ImageSizeOf(index);
  // Room for a second line, which only a selected item's caption takes.
  return {std::max(image.width(), 60) + 2 * kMargin + 2,
          kMargin + image.height() + 2 + 2 * option.fontMetrics.height() + kMargin};
}

// ---- the view ----------------------------------------------------------------------------

TsPageView::TsPageView(QWidget* parent) : QListView(parent) {
  // Icon mode brings its own defaults for flow, wrapping and movement, so it comes before the
  // settings that fix them.
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setUniformItemSizes(true);
  setWordWrap(false);
  setSpacing(4);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  // The drags are started and taken here, not by the item view's own model moves.
  setDragEnabled(false);
  setDropIndicatorShown(false);
  setAcceptDrops(true);
  // Must stay after setMovement: static movement switches off drops on the viewport, which is
  // where they arrive.
  viewport()->setAcceptDrops(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, kListColour);
  colours.setColor(QPalette::Window, kListColour);
  colours.setColor(QPalette::Text, kFontColour);
  setPalette(colours);
  setAutoFillBackground(true);
  QFont tahoma("Tahoma");
  tahoma.setPointSize(8);
  setFont(tahoma);
  // A view does not own its delegate; the parent given here is what deletes it.
  setItemDelegate(new TPageItemDelegate(this));
}

// Distance is measured to the nearest edge of an item, not its centre: a point 3 pixels right of
// and 4 below an item scores 9 + 16 = 25. Squares suffice for comparing, and on a tie the lower
// row wins.
int TsPageView::TargetItem(const QPoint& at) const {
  if (!model()) return -1;
  if (const QModelIndex hit = indexAt(at); hit.isValid()) return hit.row();
  int best = -1;
  long long bestDistance = 0;
  for (int row = 0; row < model()->rowCount(); ++row) {
    const QRect r = visualRect(model()->index(row, 0));
    if (r.isEmpty()) continue;
    const long long dx = at.x() < r.left() ? r.left() - at.x() : at.x() > r.right() ? at.x() - r.right() : 0;
    const long long dy = at.y() < r.top() ? r.top() - at.y() : at.y() > r.bottom() ? at.y() - r.bottom() : 0;
    const long long distance = dx * dx + dy * dy;
    if (best < 0 || distance < bestDistance) {
      best = row;
      bestDistance = distance;
    }
  }
  return best;
}

QPixmap TsPageView::ItemPixels(int index) {
  if (!model() || index < 0 || index >= model()->rowCount()) return {};
  // Only the visible part can be grabbed; an item scrolled out of view gives a null pixmap.
  const QRect r = visualRect(model()->index(index, 0)).intersected(viewport()->rect());
  return r.isEmpty() ? QPixmap() : viewport()->grab(r);
}

void TsPageView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QModelIndex hit = indexAt(at);
  FPressPoint = at;
  // Any other button, or a press on empty space, leaves -1, which rules out both a drag and a
  // click.
  FPressItem = event->button() == Qt::LeftButton && hit.isValid() ? hit.row() : -1;
  QListView::mousePressEvent(event);
}

// The distance is the sum of both directions, so 3 pixels across and 2 down are enough. Clearing
// FPressItem first makes the drag start once per press and keeps the release from counting as a
// click. The page handed over is the current item's, which the base class's press handling has
// settled by then.
void TsPageView::mouseMoveEvent(QMouseEvent* event) {
  if (FPressItem >= 0 && (event->buttons() & Qt::LeftButton) && state() != QAbstractItemView::EditingState &&
      (event->position().toPoint() - FPressPoint).manhattanLength() >= kDragDistance) {
    FPressItem = -1;
    const QModelIndex current = currentIndex();
    if (current.isValid() && OnStartDrag) OnStartDrag(current.row());
    return;
  }
  QListView::mouseMoveEvent(event);
}

void TsPageView::mouseReleaseEvent(QMouseEvent* event) {
  // Decided before the base class runs, as its handling may change the list. A release over empty
  // space has row -1 and never matches.
  const bool click = FPressItem >= 0 && indexAt(event->position().toPoint()).row() == FPressItem;
  FPressItem = -1;
  QListView::mouseReleaseEvent(event);
  if (click && OnClick) OnClick();
}

void TsPageView::DragOver(QDropEvent* event) {
  const bool accept = OnDragOver && OnDragOver(event->mimeData(), event->modifiers(), event->position().toPoint());
  if (!accept) {
    event->ignore();
    return;
  }
  // Control asks for a copy, otherwise a move; when the source does not offer that action, the one
  // it proposes is taken instead.
  Qt::DropAction action = event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
  if (!(event->possibleActions() & action)) action = event->proposedAction();
  event->setDropAction(action);
  event->accept();
}

// None of the drag and drop handlers calls the base class, which keeps the item view's own model
// drops out of the way.
void TsPageView::dragEnterEvent(QDragEnterEvent* event) { DragOver(event); }
void TsPageView::dragMoveEvent(QDragMoveEvent* event) { DragOver(event); }
void TsPageView::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void TsPageView::dropEvent(QDropEvent* event) {
  if (!OnDragDrop) {
    event->ignore();
    return;
  }
  // The data belongs to the drag, so the handler may use it only during the call.
  const QMimeData* mime = event->mimeData();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const QPoint at = event->position().toPoint();
  event->setDropAction(modifiers & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
  OnDragDrop(mime, modifiers, at);
}

// The handler is asked only for these two keys without modifiers; when it declines, the key goes
// on to the list view as usual.
void TsPageView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete) && event->modifiers() == Qt::NoModifier &&
      OnKeyDown && OnKeyDown(event->key())) {
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void TsPageView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  // Delete follows the focus: it deletes pages here and shapes everywhere else.
  if (OnExit) OnExit();
}

// Runs the same handler as gaining the focus, so OnExit must check for itself where the focus now
// is.
void TsPageView::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  if (OnExit) OnExit();
}

}  // namespace orv

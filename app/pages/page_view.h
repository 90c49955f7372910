// The page list's parts: a model over the document's pages that keeps one thumbnail
// per page, the list view that paints them with their captions and hands its drags,
// drops and keys to the main window, and the caption fitting of its items.
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QFontMetrics;

namespace orv {

class TdtpDocument;
class TdtpPage;

// The caption as an item shows it in a label width pixels wide and height pixels high,
// wrapped at word boundaries: whole when it fits, else its beginning followed by "..."
// (characters taken off its end one at a time), "..." when nothing fits.
QString FitPageCaption(const QFontMetrics& metrics, const QString& caption, int width, int height);

// A "?" centred in black 24 pt "Tahoma" on white: the thumbnail of a page the list
// holds no picture of yet.
QImage PagePlaceholder(const QSize& size);

// A list without items of its own: item i is page i, captioned with its name, shown
// with entry i of the thumbnails. The count follows SetCount only, so that the view
// hears of every change of it; the names are read from the document when asked for.
class TPageModel : public QAbstractListModel {
  Q_OBJECT

public:
  explicit TPageModel(TdtpDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void SetCount(int count);
  // The thumbnails' size; a new size drops every entry, as they no longer fit.
  void SetImageSize(const QSize& size);
  QSize ImageSize() const { return FImageSize; }
  // Entry index := picture (the placeholder for a null one), made from page;
  // placeholders fill the entries before it.
  void SetThumbnail(int index, const TdtpPage* page, const QImage& picture);
  // The picture item index shows: its entry while that was made from the page now at
  // that place, else the placeholder.
  QImage Thumbnail(int index) const;
  // Whether entry index was made from the page now at that place (a page that failed to
  // draw has its placeholder made so).
  bool HasThumbnail(int index) const;
  // Item index shows the page's name again.
  void CaptionChanged(int index);

  // A caption edited in place.
  std::function<void(int index, const QString& text)> OnEdited;

private:
  TdtpDocument& FDocument;
  int FCount = 0;
  QSize FImageSize{160, 110};
  QImage FPlaceholder;
  struct TEntry {
    QImage Picture;
    const TdtpPage* Page = nullptr;  // compared only, never followed
  };
  std::vector<TEntry> FEntries;
};

// Each item: its thumbnail centred above its caption; a selected item painted in the
// selection colours with its caption wrapped over the whole item, any other with its
// caption cut to one line.
class TPageItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The caption as paint draws it for that item in that state.
  QString ShownCaption(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
  QRect LabelRect(const QStyleOptionViewItem& option, bool selected) const;
};

// The list view of the Page tab: icon mode, several items selectable, captions edited
// in place. A press followed by a move of 5 pixels starts a page drag; drops and the
// Insert and Delete keys go to the handlers.
class TsPageView : public QListView {
  Q_OBJECT

public:
  explicit TsPageView(QWidget* parent = nullptr);

  std::function<void(int index)> OnStartDrag;
  std::function<bool(const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at)> OnDragOver;
  std::function<void(const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at)> OnDragDrop;
  // False when the key is not the list's.
  std::function<bool(int key)> OnKeyDown;
  std::function<void()> OnExit;
  std::function<void()> OnClick;

  // The item at the point, or when none is there the nearest one; -1 without items.
  int TargetItem(const QPoint& at) const;
  // The item's pixels as the list shows them: thumbnail, selection and caption.
  QPixmap ItemPixels(int index);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void DragOver(QDropEvent* event);
  QPoint FPressPoint;
  int FPressItem = -1;
};

}  // namespace orv

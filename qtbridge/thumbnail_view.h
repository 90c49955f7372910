// A grid of thumbnails for the photo browser and the library views: items that are a
// picture or a file name, each with a top, a bottom and an info text and a check mark.
// The grid is virtual (ten thousand items cost their texts, not their pictures): a
// file is decoded only when its tile comes into view, on a worker of the view's own
// thread pool, at the scale its tile needs (a JPEG by its DCT); until it arrives the
// tile shows an hourglass. Selection, keyboard and mouse behave as in a file
// manager's icon view; painting can be suspended while a listing fills the view.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "qtbridge/thumbnail_loader.h"

class QRubberBand;

namespace orv {

// The view's colours; the skin's background and font colours reach it from outside.
struct TThumbnailColors {
  QColor Background = QColor(0xEC, 0xEC, 0xEA);  // around the tiles
  QColor Tile = QColor(0xFF, 0xFF, 0xFF);        // a tile behind its picture and captions
  QColor TileBorder = QColor(0xC8, 0xC8, 0xC4);
  QColor Text = QColor(0x20, 0x20, 0x20);        // captions
  QColor Selection = QColor(0xE0, 0x20, 0x20);   // the frame of a selected tile
  QColor Hourglass = QColor(0x90, 0x90, 0x8C);   // a picture still loading, or one that failed
  QColor Check = QColor(0x20, 0x90, 0x40);       // the check mark's disc

  // Tiles a shade off the background, captions in the font colour, the rest kept.
  static TThumbnailColors FromSkin(const QColor& background, const QColor& font);
};

class TThumbnailView : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TThumbnailView(QWidget* parent = nullptr);
  ~TThumbnailView() override;

  // ---- items (indices from 0, in the order added) ----
  // A picture held by the view, reduced to the tile's size.
  int AppendImage(const QImage& image, const QString& top = {}, const QString& bottom = {},
                  const QString& info = {});
  // A picture file, decoded when its tile is first shown.
  int AppendFile(const QString& fileName, const QString& top = {}, const QString& bottom = {},
                 const QString& info = {});
  void Remove(int index);
  // Empties the view; loads still running are dropped when they finish.
  void Clear();
  int Count() const { return int(FItems.size()); }

  QString FileName(int index) const;
  QString TopText(int index) const;
  QString BottomText(int index) const;
  QString InfoText(int index) const;  // shown as the tile's tool tip
  void SetTopText(int index, const QString& text);
  void SetBottomText(int index, const QString& text);
  void SetInfoText(int index, const QString& text);
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  // The tile shows its picture (not the hourglass); a file that failed to decode is
  // not loaded.
  bool Loaded(int index) const;
  bool LoadFailed(int index) const;
  QImage Thumbnail(int index) const;

  // ---- look ----
  // A tile's picture area: a picture is fitted inside it, less a margin of 5 pixels,
  // its proportions kept; the tile is as wide, with the captions above and below.
  int ThumbnailWidth() const { return FThumbWidth; }
  int ThumbnailHeight() const { return FThumbHeight; }
  void SetThumbnailSize(int width, int height);
  // A square box: its side (the width of any other box).
  int ThumbnailSize() const { return FThumbWidth; }
  void SetThumbnailSize(int pixels) { SetThumbnailSize(pixels, pixels); }
  int Spacing() const { return FSpacing; }          // between tiles and around them
  void SetSpacing(int pixels);
  int SelectionWidth() const { return FSelectionWidth; }
  void SetSelectionWidth(int pixels);
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool show);
  // Off leaves the top texts unshown (they stay the items' data); the bottom ones show.
  bool ShowTopTexts() const { return FShowTopTexts; }
  void SetShowTopTexts(bool show);
  const TThumbnailColors& Colors() const { return FColors; }
  void SetSkinColors(const TThumbnailColors& colors);
  // How many decoded file pictures are kept; past it the oldest out of view go first.
  int CacheLimit() const { return FCacheLimit; }
  void SetCacheLimit(int count);

  // ---- selection ----
  // The current item: the one keys move from and the one a single click picks; -1
  // for none.
  int SelectedIndex() const { return FCurrent; }
  // Makes index the current item and the only selected one (-1 clears), in view.
  void SetSelectedIndex(int index);
  bool IsSelected(int index) const;
  std::vector<int> Selection() const;  // ascending
  int SelectedCount() const { return FSelectedCount; }
  bool MultiSelect() const { return FMultiSelect; }
  // Off keeps only the current item selected.
  void SetMultiSelect(bool multi);
  void SelectAll();
  void DeselectAll();

  // ---- geometry (viewport pixels) ----
  int ItemAt(const QPoint& pos) const;  // -1 between tiles
  QRect ItemRect(int index) const;
  int Columns() const;
  // The first and one past the last item whose tile reaches into the viewport.
  std::pair<int, int> VisibleRange() const;
  void EnsureVisible(int index);
  void CenterOn(int index);

  // ---- painting suspension ----
  // While the count is above 0 nothing the view does schedules a repaint (the window
  // system may still ask for one); the return to 0 repaints once.
  void LockPaint();
  // Unlocking an unlocked view does nothing: a listing resumes painting on every path,
  // whether or not it got as far as suspending it.
  void UnlockPaint();
  void SetPaintLockCount(int count);
  int PaintLockCount() const { return FPaintLock; }

  // ---- the loader ----
  // Called on the worker with each file it is about to decode.
  using TLoadHook = std::function<void(const QString& fileName)>;
  void SetLoadHook(TLoadHook hook) { FLoadHook = std::make_shared<TLoadHook>(std::move(hook)); }
  // Loads handed to the workers and not delivered yet.
  int PendingLoads() const { return int(FQueued.size()); }
  // Waits for the workers and delivers what they finished.
  void WaitForLoads();

signals:
  // The selection or the current item changed; current is SelectedIndex().
  void SelectionChanged(int current);
  // A double click or Enter on an item.
  void ItemActivated(int index);
  // The pointer moved far enough with the left button held on a selected item.
  void DragStarted(int index);
  void ThumbnailLoaded(int index);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  enum TLoadState : uint8_t { lsNone, lsLoaded, lsFailed };
  struct TItem {
    QString FileName, Top, Bottom, Info;
    QImage Image;              // premultiplied, at most the box it was made for
    QSize LoadedBox;           // the box Image was made for
    bool Reduced = false;      // Image is smaller than the picture (a larger box wants a new one)
    TLoadState State = lsNone;
    bool Queued = false;
    bool Selected = false;
    bool Checked = false;
  };

  QSize BoxSize() const;     // the picture's box inside a tile
  int CaptionHeight() const;
  int TileHeight() const;
  int RowHeight() const;
  int LeftMargin() const;
  int ContentHeight() const;
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  void UpdateScrollBars();
  void Repaint();
  void RepaintItem(int index);
  void QueueLoads(int first, int last);
  void Queue(int index);
  // Stops every load handed out: queued ones never start, running ones are dropped
  // when they deliver.
  void CancelLoads();
  void Deliver(int index, QImage image, QSize box, bool reduced, bool ok);
  void EvictOutOfView();
  void PaintTile(QPainter& p, int index, const QRect& tile);
  void SetSelectedState(int index, bool selected);
  void SelectOnly(int index);
  void SelectRange(int from, int to, bool keepOthers);
  void MoveCurrent(int index, Qt::KeyboardModifiers modifiers);
  void NotifySelection();
  void UpdateRubberBand(const QPoint& pos);

  std::vector<TItem> FItems;
  int FThumbWidth = 120, FThumbHeight = 120;
  int FSpacing = 8;
  int FSelectionWidth = 3;
  bool FShowCaptions = true;
  bool FShowTopTexts = true;
  TThumbnailColors FColors;
  int FCacheLimit = 600;
  int FLoadedFiles = 0;
  std::deque<int> FLoadOrder;  // decoded file items, oldest first

  int FCurrent = -1;
  int FAnchor = -1;
  int FSelectedCount = 0;
  bool FMultiSelect = true;

  int FPaintLock = 0;
  // An item to bring into view once the view has its size (it is asked for before the
  // window is shown, while the viewport is still small): -1 for none.
  int FRevealOnShow = -1;
  bool FRevealCentred = false;

  // Mouse gesture.
  int FPressItem = -1;
  QPoint FPressPos;
  bool FDragStarted = false;
  bool FSelectOnRelease = false;  // a plain click on one of several selected items
  QRubberBand* FRubber = nullptr;
  QPoint FRubberOrigin;             // content coordinates
  std::vector<int> FRubberBase;     // the selection the band adds to

  // Loading. Every Clear, Remove or size change cancels the loads out, so that a result
  // made before it is dropped.
  std::unordered_map<int, std::shared_ptr<TThumbnailLoader::TTicket>> FQueued;
  std::shared_ptr<TLoadHook> FLoadHook;
  std::unique_ptr<TThumbnailLoader> FLoader;
};

}  // namespace orv

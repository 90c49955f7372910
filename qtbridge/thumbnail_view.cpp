/*
 * Lays out a grid of picture tiles, loads the pictures of file items in the background and handles
 * selection by keyboard, mouse and rubber band. Painting drives loading: paintEvent draws the
 * tiles in view, and QueueLoads then starts jobs for those that lack a picture and cancels those
 * scrolled away. A finished job comes back through a queued call to the user-interface thread,
 * where Deliver stores the image, repaints the tile and evicts old pictures out of view. Loads are
 * tied to item indices, so Remove and Clear cancel them before any index changes.
 */
#include "qtbridge/thumbnail_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRubberBand>
#include <QScrollBar>
#include <QThread>
#include <QToolTip>

#include "platform/imaging/image_codec.h"
#include "platform/imaging/orientation.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "platform/rtl/stream.h"

namespace orv {

namespace {

constexpr int kPad = 5;           // between a tile's edge and its picture
constexpr int kDragDistance = 5;  // pointer travel that turns a press into a drag
constexpr int kMinThumb = 24, kMaxThumb = 1024;

// Blends each channel in a straight line: t = 0 gives a, t = 1 gives b. Alpha is not carried over,
// so the result is opaque. White mixed with black at 0.07 gives a grey of about 237.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A metafile (EMF or WMF) drawn into the box at the proportions it asks for, over
// transparency: a drawing has no pixels of its own, so it fills the box as far as its
// shape allows. False for bytes that are no metafile or give it no size.
bool LoadMetafileThumbnail(const std::vector<uint8_t>& bytes, QSize box, QImage& out, bool& reduced) {
  const TMetafile picture = TMetafile::Decode(bytes);
  const TFloatPoint natural = picture.SizeInPixels(96);
  // Written as a negated test so that a NaN size fails as well.
  if (!(natural.X > 0 && natural.Y > 0)) return false;
  // Unlike a photo, a drawing may grow: 100 x 50 in a box of 190 x 140 gets min(1.9, 2.8) = 1.9
  // and becomes 190 x 95.
  const double scale = std::min(double(box.width()) / natural.X, double(box.height()) / natural.Y);
  // A very thin drawing would round to 0 pixels, so each side keeps at least 1.
  const int w = std::clamp(int(std::lround(natural.X * scale)), 1, box.width());
  const int h = std::clamp(int(std::lround(natural.Y * scale)), 1, box.height());
  TBitmap32 drawn(w, h);
  drawn.Clear(clTransparent32);
  PlayMetafile(picture, drawn, TRect{0, 0, w, h});
  // The QImage only borrows the pixels of drawn; the conversion to another format makes a copy
  // that outlives it.
  out = QImage(reinterpret_cast<const uchar*>(drawn.Bits()), w, h, qsizetype(w) * 4, QImage::Format_ARGB32)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  reduced = scale < 1.0;
  return !out.isNull();
}

// The picture fitted into the box with its proportions, never enlarged, upright by its
// EXIF orientation; reduced is set when it had to shrink. The decoder is asked only for
// the size the tile shows, so a JPEG is decoded at 1/2, 1/4 or 1/8 by its DCT and a
// large photo costs a fraction of its full decode. A metafile, which no picture decoder
// reads, is played instead. False for a file that cannot be read or decoded.
bool LoadThumbnail(const QString& fileName, QSize box, QImage& out, bool& reduced) {
  // Runs on a loader worker, so it works on its arguments and locals only. A std::exception thrown
  // in here becomes false, which Deliver records as a failed load.
  try {
    TFileStream file(QFile::encodeName(fileName).toStdString(), fmOpenRead);
    const std::vector<uint8_t> bytes = file.ReadAll();
    if (SniffImageFormat(bytes.data(), bytes.size()).Format == ifUnknown)
      return LoadMetafileThumbnail(bytes, box, out, reduced);
    const TImageInfo head = ReadImageInfo(bytes.data(), bytes.size());
    if (head.Width <= 0 || head.Height <= 0) return false;
    const int orientation = ExifOrientationOf(bytes.data(), bytes.size());
    const bool turned = OrientationSwapsSides(orientation);
    // Fitted as it shows, decoded in the axes it is stored in.
    const int uprightWidth = turned ? head.Height : head.Width, uprightHeight = turned ? head.Width : head.Height;
    // A photo stored as 4000 x 3000 but shown turned is 3000 x 4000 upright. In a box of 190 x 140
    // the scale is min(1, 0.063, 0.035) = 0.035, so w x h is 105 x 140 and the decoder is asked
    // for 140 x 105. The 1.0 is what keeps small pictures from being enlarged.
    const double scale = std::min({1.0, double(box.width()) / uprightWidth, double(box.height()) / uprightHeight});
    const int w = std::max(1, int(std::lround(uprightWidth * scale)));
    const int h = std::max(1, int(std::lround(uprightHeight * scale)));
    TDecodeOptions options;
    options.TargetWidth = turned ? h : w;
    options.TargetHeight = turned ? w : h;
    TBitmap32 picture;
    DecodeImage(bytes, picture, options);
    OrientBitmap(picture, orientation);
    // TColor32 is 0xAARRGGBB with straight alpha, which is QImage's ARGB32.
    const QImage decoded(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(), picture.Height(),
                         qsizetype(picture.Width()) * 4, QImage::Format_ARGB32);
    // w and h are upright sizes, so the comparison has to come after OrientBitmap. The decoder may
    // return another size than the one asked for, and scaling settles the rest. Either branch
    // yields an image with pixels of its own, since decoded only borrows those of picture.
    const QImage fitted = decoded.size() == QSize(w, h)
                              ? decoded.copy()
                              : decoded.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out = fitted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Taken from the scale, not from the decoded size: when false, the image has all the pixels of
    // the file and a larger tile needs no new load.
    reduced = scale < 1.0;
    return !out.isNull();
  } catch (const std::exception&) {
    return false;
  }
}

// Sized from the box: a third of its shorter side, but at least 12 pixels high, and 0.62 times as
// wide. A box of 190 x 140 gives a glass 46 high and about 28.5 wide. Painter state is saved and
// restored because PaintTile goes on drawing with the same painter.
void DrawHourglass(QPainter& p, const QRect& box, const QColor& colour) {
  const double h = std::max(12, std::min(box.width(), box.height()) / 3);
  const double w = h * 0.62;
  const QPointF c = QRectF(box).center();
  const double top = c.y() - h / 2, bottom = c.y() + h / 2, left = c.x() - w / 2, right = c.x() + w / 2;
  const double bar = std::max(2.0, h / 12);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRect(QRectF(left - bar, top - bar, w + 2 * bar, bar));
  p.drawRect(QRectF(left - bar, bottom, w + 2 * bar, bar));
  // One closed outline around both bulbs; the neck is 0.08 of the width to each side of the
  // centre, so the halves meet in a narrow gap and not in a point.
  QPainterPath glass;
  glass.moveTo(left, top);
  glass.lineTo(right, top);
  glass.lineTo(c.x() + w * 0.08, c.y());
  glass.lineTo(right, bottom);
  glass.lineTo(left, bottom);
  glass.lineTo(c.x() - w * 0.08, c.y());
  glass.closeSubpath();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colour, std::max(1.5, h / 16)));
  p.drawPath(glass);
  // The sand: still in the top bulb, a thin stream, a heap in the bottom one.
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  QPainterPath sand;
  sand.moveTo(left + w * 0.22, top + h * 0.18);
  sand.lineTo(right - w * 0.22, top + h * 0.18);
  sand.lineTo(c.x(), c.y() - h * 0.04);
  sand.closeSubpath();
  sand.moveTo(c.x(), bottom - h * 0.2);
  sand.lineTo(right - w * 0.08, bottom);
  sand.lineTo(left + w * 0.08, bottom);
  sand.closeSubpath();
  p.drawPath(sand);
  // The stream is 0.3 h long from the centre, which ends it at bottom - 0.2 h, exactly the tip of
  // the heap.
  p.drawRect(QRectF(c.x() - 0.75, c.y(), 1.5, h / 2 - h * 0.2));
  p.restore();
}

// A picture that could not be read: an empty frame crossed out.
void DrawBroken(QPainter& p, const QRect& box, const QColor& colour) {
  // Same size rule as the hourglass, so a failed load swaps one sign for another of like size.
  const int s = std::max(12, std::min(box.width(), box.height()) / 3);
  const QRect r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour, 2));
  p.drawRect(r);
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
  p.restore();
}

// Puts a disc with a tick 2 pixels inside the top right corner of the picture box. Its diameter is
// a sixth of the box width held to 12 to 24 pixels: 100 wide gives 16, 190 wide would give 31 and
// is cut to 24.
void DrawCheck(QPainter& p, const QRect& box, const QColor& colour) {
  const int d = std::clamp(box.width() / 6, 12, 24);
  const QRectF disc(box.right() - d - 2, box.top() + 2, d, d);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(colour);
  p.drawEllipse(disc);
  p.setPen(QPen(Qt::white, std::max(1.5, d / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The points are fractions of the diameter, so the tick keeps its shape at each disc size.
  const QPointF tick[] = {{disc.left() + d * 0.27, disc.top() + d * 0.52},
                          {disc.left() + d * 0.44, disc.top() + d * 0.68},
                          {disc.left() + d * 0.74, disc.top() + d * 0.34}};
  p.drawPolyline(tick, 3);
  p.restore();
}

}  // namespace

// Derives the tile, border and hourglass shades by moving from the background towards the font
// colour, so they keep their contrast on dark and light skins alike. Selection and Check are not
// set here and stay as a new TThumbnailColors has them.
TThumbnailColors TThumbnailColors::FromSkin(const QColor& background, const QColor& font) {
  TThumbnailColors c;
  c.Background = background;
  c.Text = font;
  c.Tile = Mix(background, font, 0.07);
  c.TileBorder = Mix(background, font, 0.22);
  c.Hourglass = Mix(background, font, 0.45);
  return c;
}

TThumbnailView::TThumbnailView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Qt no longer clears the viewport before painting, so paintEvent must fill the whole exposed
  // area itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Its visibility doubles as the state "a rubber band selection is under way", which the mouse
  // handlers and scrollContentsBy test.
  FRubber = new QRubberBand(QRubberBand::Rectangle, viewport());
  FRubber->hide();
  // Decoding is bound by the disk and the codec; a few workers keep the pictures of
  // a screenful coming without taking every core from the page renderer.
  // Each finished load posts the hand-over to the user-interface thread.
  FLoader = std::make_unique<TThumbnailLoader>(std::clamp(QThread::idealThreadCount() - 1, 1, 4), [this] {
    // Called on a worker, so it only posts. With the view as context object the call runs on the
    // view's thread, and Qt drops it if the view is destroyed first. Several posts may follow one
    // another for a single batch; the later ones find nothing to deliver.
    QMetaObject::invokeMethod(this, [this] { FLoader->Deliver(); }, Qt::QueuedConnection);
  });
}

TThumbnailView::~TThumbnailView() {
  // No worker may outlive the view: queued loads never start, running ones finish
  // before the members go; what they posted dies with the object.
  FLoader.reset();
}

// ---- items ---------------------------------------------------------------------------

int TThumbnailView::AppendImage(const QImage& image, const QString& top, const QString& bottom,
                                const QString& info) {
  TItem item;
  item.Top = top;
  item.Bottom = bottom;
  item.Info = info;
  const QSize box = BoxSize();
  if (image.isNull()) {
    item.State = lsFailed;
  } else {
    // Only shrinks. An item without a file name is skipped by QueueLoads, so this copy is all it
    // will have: after the tiles grow it is drawn centred at its old size.
    const QImage fitted = image.width() > box.width() || image.height() > box.height()
                              ? image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : image;
    item.Image = fitted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    item.LoadedBox = box;
    item.State = lsLoaded;
  }
  FItems.push_back(std::move(item));
  UpdateScrollBars();
  RepaintItem(Count() - 1);
  return Count() - 1;
}

int TThumbnailView::AppendFile(const QString& fileName, const QString& top, const QString& bottom,
                               const QString& info) {
  // Nothing is read here; the load starts when paintEvent first finds the tile in view.
  TItem item;
  item.FileName = fileName;
  item.Top = top;
  item.Bottom = bottom;
  item.Info = info;
  FItems.push_back(std::move(item));
  UpdateScrollBars();
  RepaintItem(Count() - 1);
  return Count() - 1;
}

void TThumbnailView::Remove(int index) {
  if (!Valid(index)) return;
  // Indices after it move down, so every load handed out is void now.
  CancelLoads();
  const bool wasSelected = FItems[size_t(index)].Selected;
  FItems.erase(FItems.begin() + index);
  if (wasSelected) --FSelectedCount;
  const int oldCurrent = FCurrent;
  // Keeps the current item on the same picture: with 5 current, removing 3 makes it 4. If the
  // current item itself goes, its successor takes over, or the new last item when there is none,
  // and -1 when the list is empty. The successor becomes current without being selected.
  if (FCurrent > index) --FCurrent;
  else if (FCurrent == index) FCurrent = std::min(index, Count() - 1);
  // Must follow the update of FCurrent, whose new value the anchor takes over when its own item is
  // the one removed.
  if (FAnchor > index) --FAnchor;
  else if (FAnchor == index) FAnchor = FCurrent;
  // The stored indices are stale after the erase, so the list is rebuilt. It comes out in index
  // order, which means the ages of the pictures are forgotten.
  FLoadOrder.clear();
  FLoadedFiles = 0;
  for (int i = 0; i < Count(); ++i)
    if (!FItems[size_t(i)].FileName.isEmpty() && FItems[size_t(i)].State == lsLoaded) {
      FLoadOrder.push_back(i);
      ++FLoadedFiles;
    }
  UpdateScrollBars();
  Repaint();
  if (wasSelected || oldCurrent != FCurrent) NotifySelection();
}

void TThumbnailView::Clear() {
  // Comes before FItems is emptied, because CancelLoads still resets flags in the items.
  CancelLoads();
  const bool hadSelection = FSelectedCount > 0 || FCurrent >= 0;
  FItems.clear();
  FLoadOrder.clear();
  FLoadedFiles = 0;
  FSelectedCount = 0;
  FCurrent = FAnchor = -1;
  FRevealOnShow = -1;
  // Forgets the pressed item, so that a move or release after this cannot act on an index of the
  // old list.
  FPressItem = -1;
  FRubber->hide();
  UpdateScrollBars();
  Repaint();
  // Sent last, when the list, the counts and the scroll bar agree again, because a slot may query
  // the view at once.
  if (hadSelection) NotifySelection();
}

// The getters take any index and answer with an empty value for one that is out of range.
QString TThumbnailView::FileName(int index) const { return Valid(index) ? FItems[size_t(index)].FileName : QString(); }
QString TThumbnailView::TopText(int index) const { return Valid(index) ? FItems[size_t(index)].Top : QString(); }
QString TThumbnailView::BottomText(int index) const { return Valid(index) ? FItems[size_t(index)].Bottom : QString(); }
QString TThumbnailView::InfoText(int index) const { return Valid(index) ? FItems[size_t(index)].Info : QString(); }

void TThumbnailView::SetTopText(int index, const QString& text) {
  if (!Valid(index) || FItems[size_t(index)].Top == text) return;
  FItems[size_t(index)].Top = text;
  RepaintItem(index);
}

void TThumbnailView::SetBottomText(int index, const QString& text) {
  if (!Valid(index) || FItems[size_t(index)].Bottom == text) return;
  FItems[size_t(index)].Bottom = text;
  RepaintItem(index);
}

// No repaint: this text appears only in the tooltip, which reads it when it opens.
void TThumbnailView::SetInfoText(int index, const QString& text) {
  if (Valid(index)) FItems[size_t(index)].Info = text;
}

bool TThumbnailView::Checked(int index) const { return Valid(index) && FItems[size_t(index)].Checked; }

void TThumbnailView::SetChecked(int index, bool checked) {
  if (!Valid(index) || FItems[size_t(index)].Checked == checked) return;
  FItems[size_t(index)].Checked = checked;
  RepaintItem(index);
}

// Becomes false again when EvictOutOfView drops the picture, so it does not mean "was loaded
// once".
bool TThumbnailView::Loaded(int index) const { return Valid(index) && FItems[size_t(index)].State == lsLoaded; }
bool TThumbnailView::LoadFailed(int index) const { return Valid(index) && FItems[size_t(index)].State == lsFailed; }
// Null before the load and after an eviction. After a change of tile size it is still the picture
// made for the old box until the new one is delivered.
QImage TThumbnailView::Thumbnail(int index) const { return Valid(index) ? FItems[size_t(index)].Image : QImage(); }

// ---- look ----------------------------------------------------------------------------

void TThumbnailView::SetThumbnailSize(int width, int height) {
  width = std::clamp(width, kMinThumb, kMaxThumb);
  height = std::clamp(height, kMinThumb, kMaxThumb);
  if (width == FThumbWidth && height == FThumbHeight) return;
  // Loads under way were made for the old size; the tiles in view ask again.
  CancelLoads();
  FThumbWidth = width;
  FThumbHeight = height;
  UpdateScrollBars();
  // The new size changes the number of columns and so the row of each item; without this the
  // current one could jump out of view.
  if (FCurrent >= 0) EnsureVisible(FCurrent);
  // The old pictures stay and are drawn in the new boxes meanwhile. The repaint leads to
  // QueueLoads, which asks again for those that had been reduced.
  Repaint();
}

void TThumbnailView::SetSpacing(int pixels) {
  pixels = std::clamp(pixels, 0, 64);
  if (pixels == FSpacing) return;
  FSpacing = pixels;
  UpdateScrollBars();
  Repaint();
}

void TThumbnailView::SetSelectionWidth(int pixels) {
  FSelectionWidth = std::clamp(pixels, 1, 16);
  Repaint();
}

// The room for the top band depends on FShowCaptions alone, so the layout stays put and a repaint
// is enough.
void TThumbnailView::SetShowTopTexts(bool show) {
  if (show == FShowTopTexts) return;
  FShowTopTexts = show;
  Repaint();
}

void TThumbnailView::SetShowCaptions(bool show) {
  if (show == FShowCaptions) return;
  FShowCaptions = show;
  // Captions change the height of each row and with it the scroll range.
  UpdateScrollBars();
  Repaint();
}

void TThumbnailView::SetSkinColors(const TThumbnailColors& colors) {
  FColors = colors;
  Repaint();
}

void TThumbnailView::SetCacheLimit(int count) {
  // At least 1; the new limit is applied at once, not at the next load.
  FCacheLimit = std::max(1, count);
  EvictOutOfView();
}

// ---- geometry ------------------------------------------------------------------------

QSize TThumbnailView::BoxSize() const {
  // A tile 200 wide leaves a box of 190. The smallest size the setter takes, 24, leaves 14.
  return {std::max(8, FThumbWidth - 2 * kPad), std::max(8, FThumbHeight - 2 * kPad)};
}

int TThumbnailView::CaptionHeight() const { return FShowCaptions ? fontMetrics().height() + 4 : 0; }

// Counts two caption bands, above and below the picture, even while the top texts are switched
// off.
int TThumbnailView::TileHeight() const { return FThumbHeight + 2 * CaptionHeight(); }

int TThumbnailView::RowHeight() const { return TileHeight() + FSpacing; }

// n tiles need n * (width + spacing) + spacing pixels, hence the one spacing taken off first. A
// viewport of 650 with tiles of 200 and a spacing of 10 holds 640 / 210 = 3. The result is at
// least 1 even in a very narrow viewport, so callers may divide by it.
int TThumbnailView::Columns() const {
  return std::max(1, (viewport()->width() - FSpacing) / (FThumbWidth + FSpacing));
}

// Shares the width left over between both sides: with 3 columns using 640 of 650 pixels, the first
// tile starts at 10 + 5 = 15. When the viewport is too narrow for one tile, the plain spacing
// remains.
int TThumbnailView::LeftMargin() const {
  const int used = Columns() * (FThumbWidth + FSpacing) + FSpacing;
  return FSpacing + std::max(0, (viewport()->width() - used) / 2);
}

int TThumbnailView::ContentHeight() const {
  // Rounds up: 7 items in 3 columns make (7 + 2) / 3 = 3 rows.
  const int rows = (Count() + Columns() - 1) / Columns();
  return rows == 0 ? 0 : FSpacing + rows * RowHeight();
}

// In viewport coordinates, so the result moves with the scroll bar; it covers the caption bands
// too. An invalid index gives an empty rectangle.
QRect TThumbnailView::ItemRect(int index) const {
  if (!Valid(index)) return {};
  const int cols = Columns();
  const int x = LeftMargin() + (index % cols) * (FThumbWidth + FSpacing);
  const int y = FSpacing + (index / cols) * RowHeight() - verticalScrollBar()->value();
  return {x, y, FThumbWidth, TileHeight()};
}

// The inverse of ItemRect. A point in a gap, in a margin or past the last item gives -1.
int TThumbnailView::ItemAt(const QPoint& pos) const {
  const int x = pos.x() - LeftMargin();
  const int y = pos.y() + verticalScrollBar()->value() - FSpacing;
  // Must precede the divisions: they truncate towards zero, so a point just left of the first
  // column would otherwise count as column 0.
  if (x < 0 || y < 0) return -1;
  const int col = x / (FThumbWidth + FSpacing);
  const int row = y / RowHeight();
  // Without the column test, a point in the right margin would hit the first item of the next row.
  // With tiles of 200 and a spacing of 10, x = 205 lies in the gap, as 205 % 210 is not below 200.
  if (col >= Columns() || x % (FThumbWidth + FSpacing) >= FThumbWidth || y % RowHeight() >= TileHeight()) return -1;
  const int index = row * Columns() + col;
  return Valid(index) ? index : -1;
}

// Gives the items in view as a half-open range [first, last), in whole rows. Painting, loading and
// eviction all go by it.
std::pair<int, int> TThumbnailView::VisibleRange() const {
  const int scroll = verticalScrollBar()->value();
  const int height = viewport()->height();
  const int rh = RowHeight(), th = TileHeight(), cols = Columns();
  // The first row whose tile ends below the top edge, the last whose tile starts above
  // the bottom edge: a row seen only through its gap is not in view.
  const int t = scroll - FSpacing - th;
  // With a spacing of 10 and tiles 240 high, row 0 covers 10 to 249. At scroll 249 t is -1 and row
  // 0 still counts; at scroll 250 t is 0 and the first row is 1.
  const int firstRow = t < 0 ? 0 : t / rh + 1;
  const int u = scroll + height - FSpacing;
  if (u <= 0 || Count() == 0) return {0, 0};
  // The - 1 leaves out a row that starts exactly at the bottom edge: with rows of 250 and a height
  // of 510 at scroll 0, u is 500 and the last row is 1, since row 2 starts at 510.
  const int lastRow = (u - 1) / rh;
  const int first = std::min(Count(), firstRow * cols);
  const int last = std::min(Count(), (lastRow + 1) * cols);
  return {first, std::max(first, last)};
}

void TThumbnailView::EnsureVisible(int index) {
  if (!Valid(index)) return;
  if (!isVisible()) {
    // A hidden view may not have its final size yet, so the wish is kept for showEvent. Only the
    // latest one counts, whether it came from here or from CenterOn.
    FRevealOnShow = index;
    FRevealCentred = false;
    return;
  }
  const QRect r = ItemRect(index);
  QScrollBar* bar = verticalScrollBar();
  // Scrolls no further than needed and leaves one spacing free at the edge: a tile top at -30 with
  // a spacing of 10 moves the bar by -40. The top is tested first, so a tile taller than the
  // viewport that starts above it is aligned at its top.
  if (r.top() < 0) bar->setValue(bar->value() + r.top() - FSpacing);
  else if (r.bottom() >= viewport()->height())
    bar->setValue(bar->value() + r.bottom() + 1 - viewport()->height() + FSpacing);
}

void TThumbnailView::CenterOn(int index) {
  if (!Valid(index)) return;
  if (!isVisible()) {
    FRevealOnShow = index;
    FRevealCentred = true;
    return;
  }
  const QRect r = ItemRect(index);
  QScrollBar* bar = verticalScrollBar();
  // The bar clamps the value to its range, so items near either end come as close to the middle as
  // they can.
  bar->setValue(bar->value() + r.center().y() - viewport()->height() / 2);
}

void TThumbnailView::UpdateScrollBars() {
  // While painting is suspended a listing may add thousands of items; the bar is set
  // once when painting resumes.
  if (FPaintLock > 0) return;
  QScrollBar* bar = verticalScrollBar();
  const int height = viewport()->height();
  // The largest value puts the end of the content at the bottom edge: content of 1010 in a
  // viewport of 500 gives 0 to 510. Narrowing the range can move the value and so scroll the view.
  bar->setRange(0, std::max(0, ContentHeight() - height));
  bar->setPageStep(std::max(1, height));
  bar->setSingleStep(std::max(1, RowHeight() / 3));
}

// ---- painting ------------------------------------------------------------------------

void TThumbnailView::LockPaint() { ++FPaintLock; }

// Locks nest, and only the last unlock catches up on the scroll range and the painting skipped
// meanwhile. An unlock without a lock is ignored.
void TThumbnailView::UnlockPaint() {
  if (FPaintLock == 0) return;
  if (--FPaintLock == 0) {
    UpdateScrollBars();
    viewport()->update();
  }
}

// Sets the depth outright. It catches up as UnlockPaint does, but only when the count falls from
// above zero to zero.
void TThumbnailView::SetPaintLockCount(int count) {
  const int was = FPaintLock;
  FPaintLock = std::max(0, count);
  if (was > 0 && FPaintLock == 0) {
    UpdateScrollBars();
    viewport()->update();
  }
}

// A request dropped under the lock is not lost, because unlocking updates the whole viewport.
void TThumbnailView::Repaint() {
  if (FPaintLock == 0) viewport()->update();
}

void TThumbnailView::RepaintItem(int index) {
  if (FPaintLock > 0) return;
  // Callers may pass -1, for instance an unset FCurrent: the empty rectangle from ItemRect
  // intersects nothing, so nothing is done.
  const QRect r = ItemRect(index);
  if (r.intersects(viewport()->rect())) viewport()->update(r);
}

void TThumbnailView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.fillRect(event->rect(), FColors.Background);
  const auto [first, last] = VisibleRange();
  for (int i = first; i < last; ++i) {
    const QRect r = ItemRect(i);
    if (r.intersects(event->rect())) PaintTile(p, i, r);
  }
  // Gets the whole range in view and not just the exposed tiles, because QueueLoads cancels the
  // loads outside the range it is given.
  QueueLoads(first, last);
}

// Draws in layers, each over the one before: tile, picture or sign, check mark, captions,
// selection frame, focus frame. The index must be valid.
void TThumbnailView::PaintTile(QPainter& p, int index, const QRect& tile) {
  const TItem& item = FItems[size_t(index)];
  p.fillRect(tile, FColors.Tile);
  p.setPen(FColors.TileBorder);
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the -1 to stay
  // inside the tile.
  p.drawRect(tile.adjusted(0, 0, -1, -1));
  const int caption = CaptionHeight();
  const QRect box(QPoint(tile.x() + kPad, tile.y() + caption + kPad), BoxSize());
  if (item.State == lsLoaded && !item.Image.isNull()) {
    QSize size = item.Image.size();
    // Applies to a picture made for a larger box, until its replacement arrives. A smaller one
    // keeps its size and is centred.
    if (size.width() > box.width() || size.height() > box.height()) size.scale(box.size(), Qt::KeepAspectRatio);
    const QRect target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                       size.width(), size.height());
    // Smoothing is needed only when the picture is drawn at another size than its own.
    p.setRenderHint(QPainter::SmoothPixmapTransform, size != item.Image.size());
    p.drawImage(target, item.Image);
  } else if (item.State == lsFailed) {
    DrawBroken(p, box, FColors.Hourglass);
  } else {
    DrawHourglass(p, box, FColors.Hourglass);
  }
  if (item.Checked) DrawCheck(p, box, FColors.Check);
  if (FShowCaptions) {
    p.setPen(FColors.Text);
    const QFontMetrics fm = fontMetrics();
    const QRect topBand(tile.x() + kPad, tile.y() + 2, tile.width() - 2 * kPad, caption - 2);
    // QRect::bottom() is the last row inside the tile, so + 1 gives the edge from which the
    // caption height is measured.
    const QRect bottomBand(tile.x() + kPad, tile.bottom() + 1 - caption, tile.width() - 2 * kPad, caption - 2);
    if (FShowTopTexts && !item.Top.isEmpty())
      p.drawText(topBand, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(item.Top, Qt::ElideRight, topBand.width()));
    // Shortened in the middle, so that both the beginning and the end of the text stay readable;
    // the top text loses its end instead.
    if (!item.Bottom.isEmpty())
      p.drawText(bottomBand, Qt::AlignHCenter | Qt::AlignVCenter,
                 fm.elidedText(item.Bottom, Qt::ElideMiddle, bottomBand.width()));
  }
  if (item.Selected) {
    const int w = FSelectionWidth;
    p.setPen(Qt::NoPen);
    p.setBrush(FColors.Selection);
    // Four bars inside the tile, so that a frame never covers a neighbour's edge.
    p.drawRect(tile.x(), tile.y(), tile.width(), w);
    p.drawRect(tile.x(), tile.bottom() + 1 - w, tile.width(), w);
    // The upright bars leave out the corners that the level ones have painted, so a translucent
    // selection colour does not show darker there.
    p.drawRect(tile.x(), tile.y() + w, w, tile.height() - 2 * w);
    p.drawRect(tile.right() + 1 - w, tile.y() + w, w, tile.height() - 2 * w);
    p.setBrush(Qt::NoBrush);
  }
  // Only in multi-selection can Ctrl and the arrow keys move the current item away from the
  // selection, so only there does it get a mark of its own, just inside the selection frame.
  if (index == FCurrent && FMultiSelect && hasFocus()) {
    QPen focus(FColors.Text, 1, Qt::DotLine);
    p.setPen(focus);
    const int in = FSelectionWidth + 1;
    p.drawRect(tile.adjusted(in, in, -in - 1, -in - 1));
  }
}

void TThumbnailView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TThumbnailView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // The viewport has its size now, so the range is set first; the bar would clamp the delayed
  // scroll to the old range otherwise.
  UpdateScrollBars();
  // Taken and cleared in one step, so the wish is met once. With none pending the value is -1 and
  // both methods return at once.
  const int index = std::exchange(FRevealOnShow, -1);
  if (FRevealCentred) CenterOn(index);
  else EnsureVisible(index);
}

void TThumbnailView::scrollContentsBy(int, int) {
  // The content moves while the pointer may rest, so the band has to be stretched to the new place
  // under the pointer.
  if (FRubber->isVisible()) UpdateRubberBand(viewport()->mapFromGlobal(QCursor::pos()));
  // Repaints everything, which also brings QueueLoads the new range.
  Repaint();
}

bool TThumbnailView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    // Passing the tile's rectangle along below lets Qt hide the tip when the pointer leaves that
    // tile.
    const int i = ItemAt(help->pos());
    if (i >= 0 && !FItems[size_t(i)].Info.isEmpty())
      QToolTip::showText(help->globalPos(), FItems[size_t(i)].Info, viewport(), ItemRect(i));
    else
      QToolTip::hideText();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// ---- loading -------------------------------------------------------------------------

void TThumbnailView::QueueLoads(int first, int last) {
  // A tile that scrolled out before its turn came is not decoded at all.
  for (auto it = FQueued.begin(); it != FQueued.end();) {
    // The indices in FQueued match FItems because Remove and Clear cancel all loads first. A job
    // already running is cancelled too and its result dropped; with Queued reset, the tile can ask
    // again when it comes back.
    if (it->first < first || it->first >= last) {
      it->second->Cancelled = true;
      FItems[size_t(it->first)].Queued = false;
      it = FQueued.erase(it);
    } else {
      ++it;
    }
  }
  const QSize box = BoxSize();
  for (int i = first; i < last; ++i) {
    const TItem& item = FItems[size_t(i)];
    // Each repaint comes through here, so Queued is what keeps a tile from being loaded twice at
    // once.
    if (item.FileName.isEmpty() || item.Queued) continue;
    // A failed file is not tried again. A loaded one is read anew only if it had been reduced for
    // another box: a photo shrunk for 190 x 140 is reloaded when the box grows, a small icon shown
    // at full size is not. The old picture stays on show until then.
    if (item.State == lsNone || (item.State == lsLoaded && item.Reduced && item.LoadedBox != box)) Queue(i);
  }
}

void TThumbnailView::Queue(int index) {
  TItem& item = FItems[size_t(index)];
  item.Queued = true;
  // The file name and the box are copied into the job, which must not reach into FItems from a
  // worker.
  const QString file = item.FileName;
  const QSize box = BoxSize();
  const std::shared_ptr<TLoadHook> hook = FLoadHook;
  // The job itself uses none of the view's members; the view's pointer is only for the hand-over,
  // which runs on the user-interface thread. The ticket is kept under the index so that QueueLoads
  // can cancel this load alone.
  FQueued[index] = FLoader->Start([this, file, box, index, hook](const TThumbnailLoader::TTicket& ticket) {
    if (hook && *hook) (*hook)(file);
    QImage image;
    bool reduced = false;
    const bool ok = LoadThumbnail(file, box, image, reduced);
    TThumbnailLoader::THandOver handOver;
    // A load cancelled while it was decoding returns an empty hand-over, for which the loader
    // neither stores a result nor wakes the view.
    if (!ticket.Cancelled)
      handOver = [this, index, image = std::move(image), box, reduced, ok]() mutable {
        Deliver(index, std::move(image), box, reduced, ok);
      };
    return handOver;
  });
}

// Voids queued, running and finished but undelivered loads, without waiting for the running ones.
// The Queued flags must be reset as well, or QueueLoads would pass over these tiles from then on.
void TThumbnailView::CancelLoads() {
  for (const auto& entry : FQueued)
    if (Valid(entry.first)) FItems[size_t(entry.first)].Queued = false;
  FQueued.clear();
  FLoader->CancelAll();
}

// Blocks the calling thread until the loads already queued are done, then delivers them directly
// without the event loop. Tiles that have not been painted yet have no load to wait for.
void TThumbnailView::WaitForLoads() {
  FLoader->WaitForDone();
  FLoader->Deliver();
}

void TThumbnailView::Deliver(int index, QImage image, QSize box, bool reduced, bool ok) {
  if (!Valid(index)) return;
  FQueued.erase(index);
  TItem& item = FItems[size_t(index)];
  item.Queued = false;
  if (ok) {
    // A reload of a picture on show is already counted and listed, so only a new one is added.
    if (item.State != lsLoaded) {
      ++FLoadedFiles;
      FLoadOrder.push_back(index);
    }
    item.Image = std::move(image);
    item.LoadedBox = box;
    item.Reduced = reduced;
    item.State = lsLoaded;
  } else {
    // The entry in FLoadOrder stays behind; EvictOutOfView discards it by its state.
    if (item.State == lsLoaded) --FLoadedFiles;
    item.Image = QImage();
    item.State = lsFailed;
  }
  RepaintItem(index);
  // The item reference is not used after the signal, since a slot may change the list.
  if (ok) emit ThumbnailLoaded(index);
  EvictOutOfView();
}

// Holds the number of loaded file pictures near FCacheLimit. Pictures given to AppendImage are
// neither counted nor dropped, as there is no file to read them from again.
void TThumbnailView::EvictOutOfView() {
  if (FLoadedFiles <= FCacheLimit) return;
  const auto [first, last] = VisibleRange();
  // Oldest first; a tile in view keeps its picture and goes to the back.
  for (size_t tries = FLoadOrder.size(); FLoadedFiles > FCacheLimit && tries > 0 && !FLoadOrder.empty(); --tries) {
    const int i = FLoadOrder.front();
    FLoadOrder.pop_front();
    if (!Valid(i) || FItems[size_t(i)].FileName.isEmpty() || FItems[size_t(i)].State != lsLoaded) continue;
    if (i >= first && i < last) {
      FLoadOrder.push_back(i);
      continue;
    }
    FItems[size_t(i)].Image = QImage();
    // Back to lsNone, so QueueLoads reads the file again when the tile returns to view.
    FItems[size_t(i)].State = lsNone;
    --FLoadedFiles;
  }
}

// ---- selection -----------------------------------------------------------------------

bool TThumbnailView::IsSelected(int index) const { return Valid(index) && FItems[size_t(index)].Selected; }

std::vector<int> TThumbnailView::Selection() const {
  std::vector<int> out;
  out.reserve(size_t(FSelectedCount));
  // Yields ascending indices and stops as soon as FSelectedCount of them are found, which relies
  // on that count being exact.
  for (int i = 0; i < Count() && int(out.size()) < FSelectedCount; ++i)
    if (FItems[size_t(i)].Selected) out.push_back(i);
  return out;
}

// Keeps the flag and FSelectedCount in step, so selection changes go through here. The index is
// not checked: callers must pass a valid one. No signal is sent, which lets callers change many
// items and notify once.
void TThumbnailView::SetSelectedState(int index, bool selected) {
  TItem& item = FItems[size_t(index)];
  if (item.Selected == selected) return;
  item.Selected = selected;
  FSelectedCount += selected ? 1 : -1;
  RepaintItem(index);
}

// Makes index the only selected item, the current one and the anchor. With -1 it clears all three.
// Callers send the signal themselves.
void TThumbnailView::SelectOnly(int index) {
  if (FSelectedCount > 0)
    for (int i = 0; i < Count(); ++i)
      if (i != index) SetSelectedState(i, false);
  if (Valid(index)) SetSelectedState(index, true);
  if (FCurrent != index) {
    // Both tiles are repainted even if their selection is unchanged, because the focus frame moves
    // from one to the other.
    RepaintItem(FCurrent);
    FCurrent = index;
    RepaintItem(index);
  }
  FAnchor = index;
}

// Both ends are included and may come in either order. The current item and the anchor are left to
// the caller.
void TThumbnailView::SelectRange(int from, int to, bool keepOthers) {
  if (from > to) std::swap(from, to);
  for (int i = 0; i < Count(); ++i) {
    const bool inside = i >= from && i <= to;
    if (inside) SetSelectedState(i, true);
    else if (!keepOthers) SetSelectedState(i, false);
  }
}

void TThumbnailView::NotifySelection() { emit SelectionChanged(FCurrent); }

void TThumbnailView::SetSelectedIndex(int index) {
  if (!Valid(index)) index = -1;
  // Worked out before SelectOnly changes the state, so that setting the index already in force
  // sends no signal. It still scrolls the item into view.
  const bool same = index == FCurrent && FSelectedCount == (index >= 0 ? 1 : 0) && (index < 0 || IsSelected(index));
  SelectOnly(index);
  if (index >= 0) EnsureVisible(index);
  if (!same) NotifySelection();
}

void TThumbnailView::SetMultiSelect(bool multi) {
  if (multi == FMultiSelect) return;
  FMultiSelect = multi;
  // Single selection keeps the current item if it is selected and nothing otherwise. With three
  // selected, the current one among them, 3 > 1 holds and the other two go.
  if (!multi && FSelectedCount > (IsSelected(FCurrent) ? 1 : 0)) {
    const bool keep = IsSelected(FCurrent);
    SelectOnly(keep ? FCurrent : -1);
    NotifySelection();
  }
  Repaint();
}

void TThumbnailView::SelectAll() {
  if (!FMultiSelect || FSelectedCount == Count()) return;
  for (int i = 0; i < Count(); ++i) SetSelectedState(i, true);
  NotifySelection();
}

// The current item and the anchor stay where they are, so the keyboard carries on from the same
// place.
void TThumbnailView::DeselectAll() {
  if (FSelectedCount == 0) return;
  for (int i = 0; i < Count(); ++i) SetSelectedState(i, false);
  NotifySelection();
}

void TThumbnailView::MoveCurrent(int index, Qt::KeyboardModifiers modifiers) {
  // Needs at least one item, as the upper bound would be -1 otherwise; keyPressEvent returns early
  // for an empty list. Callers may pass an index just outside the list.
  index = std::clamp(index, 0, Count() - 1);
  if (FMultiSelect && (modifiers & Qt::ShiftModifier)) {
    // The anchor stays put while Shift is held and only the other end moves: from anchor 4,
    // Shift+Right twice selects 4 to 6, and Shift+Left then makes it 4 to 5. With Ctrl held too,
    // items outside the range stay selected.
    if (FAnchor < 0) FAnchor = FCurrent >= 0 ? FCurrent : index;
    SelectRange(FAnchor, index, modifiers & Qt::ControlModifier);
    RepaintItem(FCurrent);
    FCurrent = index;
    RepaintItem(index);
  } else if (FMultiSelect && (modifiers & Qt::ControlModifier)) {
    // Ctrl moves only the focus, so that Ctrl+Space can pick scattered items.
    RepaintItem(FCurrent);
    FCurrent = index;
    RepaintItem(index);
  } else {
    SelectOnly(index);
  }
  EnsureVisible(index);
  NotifySelection();
}

// ---- keyboard and mouse ----------------------------------------------------------------

void TThumbnailView::keyPressEvent(QKeyEvent* event) {
  const int n = Count();
  if (n == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  const int cols = Columns();
  const int cur = FCurrent;
  // As many items as fit in whole rows, at least one row: a viewport of 600 with rows of 250 and 3
  // columns gives 2 * 3 = 6.
  const int page = cols * std::max(1, viewport()->height() / RowHeight());
  switch (event->key()) {
    // With no current item, each of the movement keys except End starts at item 0. A step to -1
    // here, or past the end with Right, is clamped by MoveCurrent.
    case Qt::Key_Left: MoveCurrent(cur < 0 ? 0 : cur - 1, mods); break;
    case Qt::Key_Right: MoveCurrent(cur < 0 ? 0 : cur + 1, mods); break;
    // In the first row Up stays on the same item and does not slide to item 0.
    case Qt::Key_Up: MoveCurrent(cur < 0 ? 0 : (cur >= cols ? cur - cols : cur), mods); break;
    case Qt::Key_Down: {
      // From the row above a short last row, Down lands on the last item.
      int to = cur < 0 ? 0 : cur + cols;
      // With 8 items in 3 columns, Down from 5 would be 8, so it lands on 7; from 6, already in
      // the last row, it stays.
      if (to >= n) to = cur / cols == (n - 1) / cols ? cur : n - 1;
      MoveCurrent(to, mods);
      break;
    }
    case Qt::Key_Home: MoveCurrent(0, mods); break;
    case Qt::Key_End: MoveCurrent(n - 1, mods); break;
    // Stops in the first row but in the same column: from 4 with 3 columns and a page of 6, max(1,
    // -2) gives 1.
    case Qt::Key_PageUp: MoveCurrent(cur < 0 ? 0 : std::max(cur % cols, cur - page), mods); break;
    case Qt::Key_PageDown: MoveCurrent(cur < 0 ? 0 : std::min(n - 1, cur + page), mods); break;
    case Qt::Key_Space:
      // Ctrl+Space toggles the current item and leaves the others alone. Plain Space selects it
      // alone, but does nothing if it is selected already, so a larger selection survives.
      if (cur >= 0 && FMultiSelect && (mods & Qt::ControlModifier)) {
        SetSelectedState(cur, !IsSelected(cur));
        FAnchor = cur;
        NotifySelection();
      } else if (cur >= 0 && !IsSelected(cur)) {
        SelectOnly(cur);
        NotifySelection();
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (cur >= 0) emit ItemActivated(cur);
      break;
    default:
      if (event->matches(QKeySequence::SelectAll) && FMultiSelect) {
        SelectAll();
        break;
      }
      // Keys not used here go to the base class, and the return skips the accept below.
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TThumbnailView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = event->position().toPoint();
  const int i = ItemAt(pos);
  const Qt::KeyboardModifiers mods = event->modifiers();
  // The state of the last press is reset for each button, so an unfinished gesture cannot carry
  // over into this one.
  FPressPos = pos;
  FPressItem = -1;
  FDragStarted = false;
  FSelectOnRelease = false;
  if (event->button() == Qt::LeftButton) {
    if (i >= 0) {
      if (FMultiSelect && (mods & Qt::ControlModifier)) {
        // The clicked item becomes current and anchor even when the click deselects it.
        SetSelectedState(i, !IsSelected(i));
        RepaintItem(FCurrent);
        FCurrent = FAnchor = i;
        RepaintItem(i);
      } else if (FMultiSelect && (mods & Qt::ShiftModifier)) {
        // The anchor is not moved, so further Shift clicks span from the same start.
        SelectRange(FAnchor >= 0 ? FAnchor : i, i, false);
        RepaintItem(FCurrent);
        FCurrent = i;
        RepaintItem(i);
      } else if (IsSelected(i) && FSelectedCount > 1) {
        // The press may start a drag of all of them; a plain click picks this one
        // alone when the button comes up.
        FSelectOnRelease = true;
        RepaintItem(FCurrent);
        FCurrent = FAnchor = i;
        RepaintItem(i);
      } else {
        SelectOnly(i);
      }
      // Only a selected item can start a drag; a Ctrl click that has just deselected it leaves
      // FPressItem at -1.
      if (IsSelected(i)) FPressItem = i;
      NotifySelection();
    } else {
      if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) DeselectAll();
      if (FMultiSelect) {
        // Kept in content coordinates, so the corner stays on the same tiles when the view scrolls
        // during the gesture.
        FRubberOrigin = pos + QPoint(0, verticalScrollBar()->value());
        // What is still selected here, because Ctrl or Shift was held, is the base that the band
        // adds to. Without them DeselectAll has just emptied it.
        FRubberBase = Selection();
        FRubber->setGeometry(QRect(pos, QSize()));
        FRubber->show();
      }
    }
  } else if (event->button() == Qt::RightButton && i >= 0 && !IsSelected(i)) {
    // A right click on a tile that is already selected does not come here, so a selection of
    // several stays whole for it.
    SelectOnly(i);
    NotifySelection();
  }
  event->accept();
}

void TThumbnailView::UpdateRubberBand(const QPoint& pos) {
  const int scroll = verticalScrollBar()->value();
  // Both corners are in content coordinates; normalized allows for a pointer above or left of the
  // origin.
  const QRect band = QRect(FRubberOrigin, pos + QPoint(0, scroll)).normalized();
  FRubber->setGeometry(band.translated(0, -scroll).intersected(viewport()->rect()));
  // The wanted state is built in full first and compared afterwards, so items that leave the band
  // fall back to the base selection, only changed tiles are repainted and one signal covers them
  // all.
  std::vector<char> chosen(size_t(Count()), 0);
  for (int i : FRubberBase)
    if (Valid(i)) chosen[size_t(i)] = 1;
  // Only the rows the band spans are looked at.
  const int rh = RowHeight();
  // A band that starts in the gap below a row still includes that row here; the intersection test
  // below then rules its tiles out.
  const int firstRow = std::max(0, (band.top() - FSpacing) / rh);
  const int lastRow = std::max(0, (band.bottom() - FSpacing) / rh);
  const int cols = Columns();
  for (int row = firstRow; row <= lastRow; ++row)
    for (int col = 0; col < cols; ++col) {
      const int i = row * cols + col;
      // Leaves the column loop only. The rows after it begin with invalid indices too and end at
      // their first column.
      if (!Valid(i)) break;
      // ItemRect has the scroll value taken off, so it is added back to match the band.
      if (ItemRect(i).translated(0, scroll).intersects(band)) chosen[size_t(i)] = 1;
    }
  bool changed = false;
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].Selected != bool(chosen[size_t(i)])) {
      SetSelectedState(i, chosen[size_t(i)]);
      changed = true;
    }
  if (changed) NotifySelection();
}

void TThumbnailView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint pos = event->position().toPoint();
  // A band under way takes the move for itself and cannot turn into a drag.
  if (FRubber->isVisible()) {
    UpdateRubberBand(pos);
    return;
  }
  // The distance is the sum of both axes, so 3 pixels right and 2 down make the 5 that start a
  // drag; smaller jitter remains a click.
  if (FPressItem >= 0 && !FDragStarted && (pos - FPressPos).manhattanLength() >= kDragDistance) {
    FDragStarted = true;
    // The drag takes the whole selection along, so the release must no longer reduce it to one
    // item.
    FSelectOnRelease = false;
    const int item = FPressItem;
    FPressItem = -1;
    // The handler may run the drag's own event loop; nothing here is used after it.
    emit DragStarted(item);
  }
}

void TThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
  if (FRubber->isVisible()) {
    FRubber->hide();
    FRubberBase.clear();
  }
  // The delayed half of a plain click on one of several selected tiles. The index is checked again
  // because the list may have changed since the press.
  if (FSelectOnRelease && !FDragStarted && Valid(FPressItem) && event->button() == Qt::LeftButton) {
    SelectOnly(FPressItem);
    NotifySelection();
  }
  FPressItem = -1;
  FSelectOnRelease = false;
}

void TThumbnailView::mouseDoubleClickEvent(QMouseEvent* event) {
  const int i = ItemAt(event->position().toPoint());
  // A double click in a gap or with another button does nothing.
  if (event->button() != Qt::LeftButton || i < 0) return;
  // The item opened is the one selected, even where the first click of the pair was
  // taken by someone else (a drag that ended, a window that was raised).
  if (i != FCurrent || !IsSelected(i)) {
    SelectOnly(i);
    NotifySelection();
  }
  // Comes after the selection signal, so a listener finds this item current when it is told to
  // open it.
  emit ItemActivated(i);
}

}  // namespace orv

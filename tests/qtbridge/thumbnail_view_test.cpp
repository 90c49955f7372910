// The thumbnail grid under the offscreen platform, filled as a photo folder fills it:
// ten thousand items over twenty generated JPEGs in an 800 x 600 view. Only the tiles
// in view are decoded, never on the user-interface thread; a tile shows the hourglass
// until its picture arrives; a clear with loads under way takes no late result; a
// suspended view repaints once when the last lock goes; the skin's colours are what
// the pixels show; clicks, keys and drags select as in a file manager.
#include <QApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <mutex>
#include <set>

#include "qtbridge/thumbnail_view.h"
#include "tests/qtbridge/scenic_pictures.h"
#include "tests/support/cliparts.h"
#include "tests/support/files.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/temp_dir.h"

namespace orv::test {
namespace thumbnail_view_test {

namespace {

constexpr int kItems = 10000;

// Counts what the loader is asked to decode, and on which threads.
struct TLoadLog {
  std::mutex Lock;
  int Calls = 0;
  std::set<QThread*> Threads;
  void operator()() {
    std::lock_guard<std::mutex> hold(Lock);
    ++Calls;
    Threads.insert(QThread::currentThread());
  }
  int Count() {
    std::lock_guard<std::mutex> hold(Lock);
    return Calls;
  }
};

// Holds every load at the door until the test opens it (also when the test fails
// early, so that the view's workers can finish).
struct TGate {
  QSemaphore Door;
  std::atomic<int> Waiting{0};
  void Pass() {
    ++Waiting;
    Door.acquire();
  }
  ~TGate() { Door.release(100000); }
};

int ItemsInView(const TThumbnailView& view) {
  int n = 0;
  for (int i = 0; i < view.Count(); ++i) n += view.ItemRect(i).intersects(view.viewport()->rect());
  return n;
}

// Pixels of exactly this colour inside r.
int CountColour(const QImage& image, const QRect& r, QColor colour) {
  int n = 0;
  const QRect clipped = r.intersected(image.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    for (int x = clipped.left(); x <= clipped.right(); ++x) n += QColor(image.pixel(x, y)) == colour;
  return n;
}

void Press(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {}) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                held, mods);
  QApplication::sendEvent(w, &e);
}

class TPaintCounter : public QObject {
public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

}  // namespace

class ThumbnailViewTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { FFiles = WriteScenes(QString::fromStdString(FDir.Path().string()), 20, 1200); }

  void decodesOnlyTheTilesInViewOnWorkers() {
    TLoadLog log;
    TThumbnailView view;
    view.SetLoadHook([&log](const QString&) { log(); });
    Fill(view);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.PendingLoads() > 0 || view.Loaded(0));
    view.WaitForLoads();

    const int inView = ItemsInView(view);
    QVERIFY2(inView >= 12 && inView < 60, qPrintable(QString::number(inView)));
    QCOMPARE(log.Count(), inView);
    QVERIFY(!log.Threads.empty());
    QVERIFY(!log.Threads.count(QThread::currentThread()));
    const auto [first, last] = view.VisibleRange();
    QCOMPARE(last - first, inView);
    for (int i = first; i < last; ++i) QVERIFY(view.Loaded(i));
    QVERIFY(!view.Loaded(last));
    // Decoded by the DCT at the tile's scale, fitted into its square.
    const QImage thumb = view.Thumbnail(0);
    QVERIFY(!thumb.isNull());
    QVERIFY(std::max(thumb.width(), thumb.height()) <= view.ThumbnailSize());
    QVERIFY(std::max(thumb.width(), thumb.height()) >= view.ThumbnailSize() - 12);

    // A page down decodes the tiles that came into view and nothing else.
    std::set<int> seen;
    for (int i = 0; i < view.Count(); ++i)
      if (view.ItemRect(i).intersects(view.viewport()->rect())) seen.insert(i);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + view.viewport()->height());
    QTRY_VERIFY(view.PendingLoads() > 0);
    view.WaitForLoads();
    for (int i = 0; i < view.Count(); ++i)
      if (view.ItemRect(i).intersects(view.viewport()->rect())) seen.insert(i);
    QCOMPARE(log.Count(), int(seen.size()));
    QVERIFY(!log.Threads.count(QThread::currentThread()));
  }

  // Cliparts are metafiles, which no picture decoder reads: they are played into the
  // tile, filling it as far as their proportions allow; bytes that are neither stay a
  // failed tile.
  void metafilesArePlayedIntoTheirTiles() {
    TThumbnailView view;
    view.SetThumbnailSize(100);
    for (const TClipart& c : Cliparts())
      for (const auto& [ext, bytes] : {std::pair{".emf", c.Emf()}, std::pair{".wmf", c.Wmf()}}) {
        const std::string file = FDir.File(c.Name + ext);
        WriteFile(file, bytes);
        view.AppendFile(QString::fromStdString(file));
      }
    const std::string junk = FDir.File("junk.emf");
    const std::string text = "no picture and no drawing";
    WriteFile(junk, std::vector<uint8_t>(text.begin(), text.end()));
    view.AppendFile(QString::fromStdString(junk));
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.PendingLoads() > 0 || view.Loaded(0));
    view.WaitForLoads();
    QTRY_VERIFY(view.Loaded(view.Count() - 1) || view.LoadFailed(view.Count() - 1));
    for (int i = 0; i + 1 < view.Count(); ++i) {
      QVERIFY2(view.Loaded(i) && !view.LoadFailed(i), qPrintable(view.FileName(i)));
      const QImage thumb = view.Thumbnail(i);
      const int side = std::max(thumb.width(), thumb.height());
      QVERIFY2(side <= view.ThumbnailSize() && side >= view.ThumbnailSize() - 12, qPrintable(view.FileName(i)));
      int drawn = 0;
      for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x) drawn += qAlpha(thumb.pixel(x, y)) > 0;
      QVERIFY2(drawn > thumb.width() * thumb.height() / 10, qPrintable(view.FileName(i)));
    }
    QVERIFY(view.LoadFailed(view.Count() - 1));
  }

  void showsTheHourglassUntilThePictureArrives() {
    TGate gate;
    TThumbnailView view;
    view.SetLoadHook([&gate](const QString&) { gate.Pass(); });
    TThumbnailColors colours;
    colours.Hourglass = QColor(200, 0, 200);  // a colour none of the landscapes has
    view.SetSkinColors(colours);
    view.SetThumbnailSize(160);
    for (int i = 0; i < 3; ++i) view.AppendFile(FFiles[i], "0", SceneName(i, 0));
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(gate.Waiting >= 1);

    const QRect tile = view.ItemRect(0);
    const QImage waiting = view.viewport()->grab().toImage();
    QVERIFY(!view.Loaded(0));
    QVERIFY2(CountColour(waiting, tile, colours.Hourglass) > 100, "no hourglass while loading");

    gate.Door.release(100);
    view.WaitForLoads();
    QVERIFY(view.Loaded(0));
    const QImage shown = view.viewport()->grab().toImage();
    QCOMPARE(CountColour(shown, tile, colours.Hourglass), 0);
    // The tile's middle is the picture's middle.
    const QImage thumb = view.Thumbnail(0).convertToFormat(QImage::Format_RGB32);
    const QColor expected = thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
    const int caption = (tile.height() - view.ThumbnailSize()) / 2;
    const QColor got = shown.pixelColor(tile.x() + tile.width() / 2, tile.y() + caption + view.ThumbnailSize() / 2);
    QVERIFY2(std::abs(got.red() - expected.red()) + std::abs(got.green() - expected.green()) +
                     std::abs(got.blue() - expected.blue()) < 40,
             qPrintable(got.name() + " for " + expected.name()));
  }

  // A box wider than high, as the welcome's 175 x 120: tiles as wide as the box and as
  // high as it with the captions, the gaps between them hit nothing, and a wide and a
  // tall picture, held or decoded from a file, each fill the box along its long side.
  void aBoxWiderThanHighFitsEachPicture() {
    TThumbnailView view;
    view.SetThumbnailSize(175, 120);
    QCOMPARE(view.ThumbnailWidth(), 175);
    QCOMPARE(view.ThumbnailHeight(), 120);
    QImage wide(400, 100, QImage::Format_RGB32), tall(100, 400, QImage::Format_RGB32);
    wide.fill(QColor(200, 40, 40));
    tall.fill(QColor(40, 40, 200));
    view.AppendImage(wide, "", "wide");
    view.AppendImage(tall, "", "tall");
    QString wideFile, tallFile;
    for (const QString& f : FFiles) {
      const QSize size = QImageReader(f).size();
      (size.width() > size.height() ? wideFile : tallFile) = f;
    }
    QVERIFY(!wideFile.isEmpty() && !tallFile.isEmpty());
    view.AppendFile(wideFile);
    view.AppendFile(tallFile);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.PendingLoads() > 0 || view.Loaded(3));
    view.WaitForLoads();

    const QRect first = view.ItemRect(0), second = view.ItemRect(1);
    const int caption = (first.height() - 120) / 2;
    QVERIFY(caption > 0);
    QCOMPARE(first.size(), QSize(175, 120 + 2 * caption));
    QCOMPARE(first.top(), view.Spacing());
    QCOMPARE(second.left() - first.left(), 175 + view.Spacing());
    QCOMPARE(view.Columns(), (view.viewport()->width() - view.Spacing()) / (175 + view.Spacing()));
    const struct { QPoint at; int item; } hits[] = {
        {first.topLeft(), 0},  {first.bottomRight(), 0},     {second.topLeft(), 1},
        {first.topRight() + QPoint(1, 0), -1},               {first.bottomLeft() + QPoint(0, 1), -1},
    };
    for (const auto& h : hits) QCOMPARE(view.ItemAt(h.at), h.item);

    // The box is the tile less 5 pixels all round, 165 x 110: the wide picture meets its
    // sides, the tall one its top and bottom, each keeping its proportions.
    const QSize sources[] = {wide.size(), tall.size(), QImageReader(wideFile).size(), QImageReader(tallFile).size()};
    for (int i = 0; i < 4; ++i) {
      QVERIFY(view.Loaded(i));
      const QSize got = view.Thumbnail(i).size();
      const QSize want = sources[i].scaled(165, 110, Qt::KeepAspectRatio);
      QVERIFY2(std::abs(got.width() - want.width()) <= 1 && std::abs(got.height() - want.height()) <= 1,
               qPrintable(QString("%1: %2 x %3").arg(i).arg(got.width()).arg(got.height())));
    }
    QCOMPARE(view.Thumbnail(0).width(), 165);
    QCOMPARE(view.Thumbnail(1).height(), 110);
    QCOMPARE(view.Thumbnail(3).height(), 110);
    // Painted in the middle of its box: the tall one from the box's top to its bottom,
    // the tile showing on either side.
    const QImage shot = view.viewport()->grab().toImage();
    const int x = second.center().x(), top = second.top() + caption + 5;
    QCOMPARE(shot.pixelColor(x, top), QColor(40, 40, 200));
    QCOMPARE(shot.pixelColor(x, top + 109), QColor(40, 40, 200));
    QCOMPARE(shot.pixelColor(x, top + 110), view.Colors().Tile);
    QCOMPARE(shot.pixelColor(second.left() + 10, second.center().y()), view.Colors().Tile);
  }

  void aClearWithLoadsUnderWayTakesNoLateResult() {
    TGate gate;
    TThumbnailView view;
    view.SetLoadHook([&gate](const QString&) { gate.Pass(); });
    Fill(view);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(gate.Waiting >= 1);  // workers are inside a load now
    QSignalSpy loaded(&view, &TThumbnailView::ThumbnailLoaded);

    view.hide();  // no paint may ask for the new items
    view.Clear();
    QCOMPARE(view.PendingLoads(), 0);
    for (int i = 0; i < 60; ++i) view.AppendFile(FFiles[i % FFiles.size()]);
    gate.Door.release(100000);
    view.WaitForLoads();
    QCoreApplication::processEvents();

    QCOMPARE(loaded.count(), 0);
    for (int i = 0; i < view.Count(); ++i) QVERIFY2(!view.Loaded(i), qPrintable(QString::number(i)));
    QCOMPARE(view.PendingLoads(), 0);
  }

  void suspendedPaintingRepaintsOnceAtTheLastUnlock() {
    TThumbnailView view;
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 60));
    for (int i = 0; i < 60; ++i) view.AppendImage(picture, "0", QString("p%1.jpg").arg(i));
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(50);
    TPaintCounter counter;
    view.viewport()->installEventFilter(&counter);

    view.SetPaintLockCount(3);
    view.AppendImage(picture, "0", "new.jpg");
    view.SetTopText(0, "2");
    view.SetChecked(1, true);
    view.SetSelectedIndex(2);
    QTest::qWait(50);
    QCOMPARE(counter.Paints, 0);
    view.UnlockPaint();
    QTest::qWait(50);
    QCOMPARE(counter.Paints, 0);
    view.UnlockPaint();
    QTest::qWait(50);
    QCOMPARE(counter.Paints, 0);
    view.UnlockPaint();
    QTRY_COMPARE(counter.Paints, 1);
    QTest::qWait(50);
    QCOMPARE(counter.Paints, 1);
    // A resume with nothing suspended (a stopped listing resumes on every path).
    view.UnlockPaint();
    QCOMPARE(view.PaintLockCount(), 0);
    QTest::qWait(50);
    QCOMPARE(counter.Paints, 1);
  }

  // Hidden top texts draw nothing, as an empty one does.
  void hiddenTopTextsDrawNothing() {
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(QColor(128, 128, 128));
    auto shot = [&picture](const QString& top, bool shown) {
      TThumbnailView view;
      view.AppendImage(picture, top, "card.ort");
      view.SetShowTopTexts(shown);
      view.resize(400, 300);
      view.show();
      if (!QTest::qWaitForWindowExposed(&view)) return QImage();
      return view.viewport()->grab().toImage();
    };
    const QImage none = shot("none", false), empty = shot("", true);
    QVERIFY(!none.isNull());
    QCOMPARE(none, empty);
    QVERIFY(shot("none", true) != empty);
  }

  void skinColoursReachThePixels() {
    TThumbnailView view;
    TThumbnailColors c;
    c.Background = QColor(20, 110, 190);
    c.Tile = QColor(250, 240, 200);
    c.TileBorder = QColor(120, 100, 60);
    c.Text = QColor(230, 0, 0);
    c.Selection = QColor(0, 210, 0);
    view.SetSkinColors(c);
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(QColor(128, 128, 128));
    for (int i = 0; i < 3; ++i) view.AppendImage(picture, "", "Holiday by the sea.jpg");
    view.SetSelectedIndex(0);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.viewport()->grab().toImage();

    QCOMPARE(shot.pixelColor(1, 1), c.Background);
    const QRect selected = view.ItemRect(0), plain = view.ItemRect(1);
    QCOMPARE(shot.pixelColor(plain.topLeft()), c.TileBorder);
    QCOMPARE(shot.pixelColor(plain.topLeft() + QPoint(2, 2)), c.Tile);
    QCOMPARE(shot.pixelColor(selected.topLeft() + QPoint(1, 1)), c.Selection);
    QCOMPARE(shot.pixelColor(selected.bottomRight() - QPoint(1, 1)), c.Selection);
    QCOMPARE(shot.pixelColor(plain.center()), QColor(128, 128, 128));
    // Caption ink in the font colour in the band under the picture.
    const QRect band(plain.left(), plain.bottom() - (plain.height() - view.ThumbnailSize()) / 2, plain.width(),
                     (plain.height() - view.ThumbnailSize()) / 2);
    int ink = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
      for (int x = band.left(); x <= band.right(); ++x) {
        const QColor p = shot.pixelColor(x, y);
        ink += p.red() > 200 && p.green() < 60 && p.blue() < 60;
      }
    QVERIFY2(ink > 10, qPrintable(QString::number(ink)));

    c.Background = QColor(40, 40, 40);
    view.SetSkinColors(c);
    QCOMPARE(view.viewport()->grab().toImage().pixelColor(1, 1), c.Background);
  }

  void selectsAsAFileManagerDoes() {
    TThumbnailView view;
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int i = 0; i < 200; ++i) view.AppendImage(picture, "", QString::number(i));
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget* vp = view.viewport();
    const int cols = view.Columns();
    QVERIFY(cols > 3);
    QSignalSpy changed(&view, &TThumbnailView::SelectionChanged);
    QSignalSpy activated(&view, &TThumbnailView::ItemActivated);
    QSignalSpy dragged(&view, &TThumbnailView::DragStarted);
    const auto at = [&](int i) { return view.ItemRect(i).center(); };
    using V = std::vector<int>;

    QTest::mouseClick(vp, Qt::LeftButton, {}, at(2));
    QCOMPARE(view.Selection(), V({2}));
    QCOMPARE(changed.last().at(0).toInt(), 2);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(5));
    QCOMPARE(view.Selection(), V({2, 5}));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(8));
    QCOMPARE(view.Selection(), V({5, 6, 7, 8}));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(6));
    QCOMPARE(view.Selection(), V({5, 7, 8}));

    // A press on one of several selected items keeps them for a drag; the drag starts
    // after 5 pixels, and a click without moving picks the one alone.
    Press(vp, QEvent::MouseButtonPress, at(7), Qt::LeftButton);
    Press(vp, QEvent::MouseMove, at(7) + QPoint(2, 1), Qt::LeftButton);
    QCOMPARE(dragged.count(), 0);
    Press(vp, QEvent::MouseMove, at(7) + QPoint(4, 3), Qt::LeftButton);
    QCOMPARE(dragged.count(), 1);
    QCOMPARE(dragged.last().at(0).toInt(), 7);
    Press(vp, QEvent::MouseMove, at(7) + QPoint(20, 3), Qt::LeftButton);
    Press(vp, QEvent::MouseButtonRelease, at(7) + QPoint(20, 3), Qt::NoButton);
    QCOMPARE(dragged.count(), 1);
    QCOMPARE(view.Selection(), V({5, 7, 8}));
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(7));
    QCOMPARE(view.Selection(), V({7}));

    QTest::mouseDClick(vp, Qt::LeftButton, {}, at(9));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.last().at(0).toInt(), 9);

    // Keys: arrows move, Shift extends from the anchor, Ctrl moves only the focus and
    // Ctrl+Space picks, Home and End, Ctrl+A, Enter activates.
    struct Step {
      int key;
      Qt::KeyboardModifiers mods;
      int current;
      V selection;
    } steps[] = {
        {Qt::Key_Right, {}, 10, {10}},
        {Qt::Key_Down, {}, 10 + cols, {10 + cols}},
        {Qt::Key_Left, Qt::ShiftModifier, 9 + cols, {9 + cols, 10 + cols}},
        {Qt::Key_Up, Qt::ShiftModifier, 9, {}},  // filled below: 9 .. 10 + cols
        {Qt::Key_Right, Qt::ControlModifier, 10, {}},
        {Qt::Key_Home, {}, 0, {0}},
        {Qt::Key_Right, Qt::ControlModifier, 1, {0}},
        {Qt::Key_Right, Qt::ControlModifier, 2, {0}},
        {Qt::Key_Space, Qt::ControlModifier, 2, {0, 2}},
        {Qt::Key_End, {}, 199, {199}},
        {Qt::Key_Down, {}, 199, {199}},
    };
    V range;
    for (int i = 9; i <= 10 + cols; ++i) range.push_back(i);
    steps[3].selection = range;
    steps[4].selection = range;
    for (const Step& s : steps) {
      QTest::keyClick(&view, Qt::Key(s.key), s.mods);
      QCOMPARE(view.SelectedIndex(), s.current);
      QCOMPARE(view.Selection(), s.selection);
    }
    QVERIFY(vp->rect().contains(view.ItemRect(199)));  // End scrolled to it
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view.SelectedCount(), 200);
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(activated.last().at(0).toInt(), 199);

    // A band dragged from the gap before the first tile over to the second row.
    view.SetSelectedIndex(0);
    QCOMPARE(view.ItemRect(0).top(), view.Spacing());
    Press(vp, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
    QCOMPARE(view.SelectedCount(), 0);
    Press(vp, QEvent::MouseMove, at(cols + 1), Qt::LeftButton);
    Press(vp, QEvent::MouseButtonRelease, at(cols + 1), Qt::NoButton);
    QCOMPARE(view.Selection(), V({0, 1, cols, cols + 1}));
    QCOMPARE(dragged.count(), 1);

    // Single selection: Ctrl and Shift pick one item like a plain click.
    view.SetMultiSelect(false);
    QCOMPARE(view.SelectedCount(), 1);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(3));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(6));
    QCOMPARE(view.Selection(), V({6}));
  }

private:
  void Fill(TThumbnailView& view) {
    // As a listing fills it: painting suspended while the items go in.
    view.LockPaint();
    for (int i = 0; i < kItems; ++i) {
      const QString& file = FFiles[i % FFiles.size()];
      view.AppendFile(file, "0", QFileInfo(file).fileName(), file);
    }
    view.UnlockPaint();
    QCOMPARE(view.Count(), kItems);
  }

  TempDir FDir;
  QStringList FFiles;
};

}  // namespace thumbnail_view_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.ThumbnailView,
                    orv::test::RunQtTestMain<orv::test::thumbnail_view_test::ThumbnailViewTest>);
#include "thumbnail_view_test.moc"

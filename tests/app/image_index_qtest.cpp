// The image index in the main window under the offscreen platform: filling a view from
// a folder (its repaints, its rows, a second listing from the stored thumbnails), the
// index build below a root, old mode, the templates' previews, the use counts, and
// the two upkeep commands with their dialog. The library tabs and the strip belong to
// the library panel: the tests put stand-in sheets and a view of their own in place.
// Every test starts with home, settings and runtime folders of its own.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/index/database_dialog.h"
#include "app/index/index_controller.h"
#include "app/io/image_index.h"
#include "app/io/project_file.h"
#include "app/library/library_controller.h"
#include "app/shell/instance_lock.h"
#include "app/shell/main_window.h"
#include "app/shell/status_bar.h"
#include "effects/mask_effect.h"
#include "engine/io/storage.h"
#include "platform/db/database.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/bitmap_shape.h"
#include "shapes/group_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace image_index_qtest {

namespace {

// A noisy JPEG: noise does not compress, so width x height sets the size.
void WriteJpeg(const QString& file, int w, int h, uint32_t seed = 1) {
  QDir().mkpath(QFileInfo(file).path());
  TBitmap32 b;
  b.SetSize(w, h);
  FillRandom(b, seed);
  for (int64_t i = 0; i < b.PixelCount(); ++i) b.Bits()[i] |= 0xFF000000;
  EncodeImageFile(b, ifJpeg, file.toStdString());
}

// Noise as a PNG with an alpha channel (every pixel opaque when opaque is set) or without one.
void WritePng(const QString& file, int w, int h, bool alphaChannel, bool opaque) {
  QImage image(w, h, alphaChannel ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = random.generate() | (opaque || !alphaChannel ? 0xFF000000u : 0u);
  }
  QVERIFY(image.save(file, "PNG"));
}

// Rows of one query, each row's columns joined by "|".
QStringList Rows(TImageIndex& index, const char* sql) {
  QStringList rows;
  TDbStatement s = index.Database().Prepare(sql);
  while (s.Step()) {
    QStringList row;
    for (int c = 0; c < s.ColumnCount(); ++c) row << (s.IsNull(c) ? "NULL" : QString::fromStdString(s.Text(c)));
    rows << row.join('|');
  }
  return rows;
}

// The item counts a view had at each paint it asked for: paints of the empty view are
// left out, and so are those the window system asks for while painting is suspended.
class TPaintCounts : public QObject {
public:
  explicit TPaintCounts(TThumbnailView& view) : FView(view) { view.viewport()->installEventFilter(this); }
  std::set<int> Counts;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && FView.Count() > 0 && FView.PaintLockCount() == 0) Counts.insert(FView.Count());
    return false;
  }

private:
  TThumbnailView& FView;
};

// Counts the events of one type a widget receives.
class TEventCounter : public QObject {
public:
  TEventCounter(QWidget& widget, QEvent::Type type, int& count) : FType(type), FCount(count) {
    widget.installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == FType) ++FCount;
    return false;
  }

private:
  QEvent::Type FType;
  int& FCount;
};

}  // namespace

class ImageIndexTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;
  QString Home() const { return FHome->path() + "/"; }
  QString SettingsFolder() const { return Home() + "data/Tarnwick/Orvelle/"; }
  QString IndexFile() const { return SettingsFolder() + "images.adb"; }

  std::unique_ptr<TfrmMain> Start() {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->resize(1000, 700);
    return main;
  }
  // The library tab named current (the first one without a name).
  static void AddSheets(TfrmMain& main, const QString& current = {}) {
    for (int i = 0; i < main.Library().sPageControl1->count(); ++i)
      if (main.Library().sPageControl1->widget(i)->objectName() == current) main.Library().sPageControl1->setCurrentIndex(i);
  }
  static void Fill(TfrmMain& main, TThumbnailView* view, const QString& folder, const QString& mode) {
    if (view) view->Clear();
    main.Index().FStopFill = false;
    main.Index().FillImage(view, folder, mode);
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
  }
  void cleanup() { FHome.reset(); }

  void viewDirRepaintsInStepsAndRelistsFromTheIndex() {
    auto main = Start();
    QCOMPARE(main->Index().dbDatabase->State(), TIndexState::Writable);
    const QString nine = Home() + "nine/", six = Home() + "six/", one = Home() + "one/";
    for (int i = 1; i <= 9; ++i) WriteJpeg(nine + QString("p%1.jpg").arg(i), 400, 400, i);
    for (int i = 1; i <= 6; ++i) WriteJpeg(six + QString("p%1.jpg").arg(i), 40, 40, i);
    WriteJpeg(one + "only.jpg", 40, 40);
    Spit(nine + "notes.txt", "not a picture");

    TThumbnailView view;
    view.resize(900, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    struct Case { QString folder, sheet; std::set<int> paints; } cases[] = {
        {nine, "", {3, 6, 9}},               // 9 / 3 entries between repaints
        {one, "", {1}},                      // 1 / 3 rounds to 0: every entry repaints
        {six, "", {2, 4, 6}},
        {six, "sTabSheet3", {3, 6}},         // the Frames tab repaints every third entry
    };
    for (const Case& c : cases) {
      AddSheets(*main, c.sheet.isEmpty() ? "sTabSheet1" : c.sheet);
      view.WaitForLoads();
      view.Clear();
      QTest::qWait(50);  // the last fill's loads delivered and painted
      TPaintCounts paints(view);
      Fill(*main, &view, c.folder, "viewdir");
      QString seen;
      for (int n : paints.Counts) seen += QString::number(n) + " ";
      QVERIFY2(paints.Counts == c.paints, qPrintable(c.folder + c.sheet + ": " + seen));
      QVERIFY(main->Index().FStopFill);
    }
    QCOMPARE(Rows(*main->Index().dbDatabase, "SELECT count(*) FROM Pliki WHERE Path LIKE '%/nine/%'"), QStringList{"9"});
    QCOMPARE(view.Count(), 6);
    QCOMPARE(view.InfoText(0), six + "p1.jpg");
    QCOMPARE(view.BottomText(0), QString("p1.jpg"));
    QCOMPARE(view.TopText(0), QString("0"));

    // Listing again reads no picture file: the index step opens none, and the view
    // shows the stored thumbnails instead of loading the files.
    int loads = 0;
    view.SetLoadHook([&](const QString&) { ++loads; });
    const int reads = main->Index().dbDatabase->FileReads;
    Fill(*main, &view, nine, "viewdir");
    view.WaitForLoads();
    QCOMPARE(main->Index().dbDatabase->FileReads, reads);
    QCOMPARE(loads, 0);
    QCOMPARE(view.Count(), 9);
    for (int i = 0; i < view.Count(); ++i) {
      QVERIFY(view.FileName(i).isEmpty());
      QCOMPARE(view.Thumbnail(i).width(), 60);
    }

    // A touched file is read again and keeps its record.
    const QStringList before = Rows(*main->Index().dbDatabase, "SELECT ID, Modify FROM Pliki WHERE Path LIKE '%nine/p1.jpg'");
    std::filesystem::last_write_time((nine + "p1.jpg").toStdString(),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    Fill(*main, &view, nine, "viewdir");
    QCOMPARE(main->Index().dbDatabase->FileReads, reads + 1);
    const QStringList after = Rows(*main->Index().dbDatabase, "SELECT ID, Modify FROM Pliki WHERE Path LIKE '%nine/p1.jpg'");
    QCOMPARE(after.size(), 1);
    QCOMPARE(after[0].section('|', 0, 0), before[0].section('|', 0, 0));
    QVERIFY(after[0] != before[0]);
  }

  void storedThumbnailsFollowTheFile() {
    auto main = Start();
    const QString folder = Home() + "kinds/";
    QDir().mkpath(folder);
    WriteJpeg(folder + "small.jpg", 180, 180);           // under 100,000 bytes
    WritePng(folder + "opaque.png", 800, 700, true, true);  // an alpha channel, every pixel opaque
    WritePng(folder + "plain.png", 800, 700, false, true);
    QVERIFY(QFileInfo(folder + "small.jpg").size() < 100000);
    QVERIFY(QFileInfo(folder + "opaque.png").size() > 1500000);
    TThumbnailView view;
    Fill(*main, &view, folder, "viewdir");
    struct Case { const char* name; TImageFormat format; } cases[] = {
        {"small.jpg", ifUnknown}, {"opaque.png", ifPng}, {"plain.png", ifJpeg}};
    for (const auto& c : cases) {
      TDbStatement s = main->Index().dbDatabase->Database().Prepare("SELECT Thumb FROM Pliki WHERE Path = ?");
      s.Bind(1, (folder + c.name).toStdString());
      QVERIFY2(s.Step(), c.name);
      const std::string thumb = s.Blob(0);
      if (c.format == ifUnknown) {
        QVERIFY2(thumb.empty(), c.name);
        continue;
      }
      const auto* data = reinterpret_cast<const uint8_t*>(thumb.data());
      QCOMPARE(SniffImageFormat(data, thumb.size()).Format, c.format);
      QCOMPARE(ReadImageInfo(data, thumb.size()).Width, 60);
    }
  }

  void checkWalksBelowTheRootOnly() {
    auto main = Start();
    const QString root = Home() + "library/";
    WriteJpeg(root + "top.jpg", 30, 30);                // directly in the root: not indexed
    WriteJpeg(root + "a/one.jpg", 30, 30);
    WriteJpeg(root + "a/b/two.jpg", 30, 30);            // two levels below
    WriteJpeg(root + "c/three.jpg", 30, 30);
    // Links back up the tree: each folder is walked once, and the walk ends.
    std::filesystem::create_directory_symlink(root.toStdString(), (root + "a/b/up").toStdString());
    std::filesystem::create_directory_symlink((root + "a").toStdString(), (root + "c/again").toStdString());
    QCOMPARE(TfrmDatabase::CountSubfolderEntries(root.toStdString()), int64_t(6));  // a: 2, b: 2, c: 2

    // A stop during the first picture ends every level.
    QTimer::singleShot(0, main.get(), [&] { main->Index().FStopFill = true; });
    Fill(*main, nullptr, root, "check");
    QCOMPARE(Rows(*main->Index().dbDatabase, "SELECT count(*) FROM Pliki"), QStringList{"1"});
    QVERIFY(main->Index().FStopFill);

    Fill(*main, nullptr, root, "check");
    QVERIFY(!main->Index().FStopFill);  // a build keeps the stop request across its stages
    const QStringList paths = Rows(*main->Index().dbDatabase, "SELECT Path FROM Pliki ORDER BY Path");
    QCOMPARE(paths, (QStringList{root + "a/b/two.jpg", root + "a/one.jpg", root + "c/three.jpg"}));
  }

  void oldModeListsByNameAndWritesNothing() {
    const QString folder = Home() + "photos/";
    WriteJpeg(folder + "known.jpg", 400, 400);
    {
      auto first = Start();
      TThumbnailView view;
      Fill(*first, &view, folder, "viewdir");
    }
    WriteJpeg(folder + "new.jpg", 400, 400, 2);
    QFile file(IndexFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // Another instance holds the program's lock.
    TInstanceLock other;
    QVERIFY(other.TryExclusive(LockFolder(SettingsFolder().toStdString()) + "Orvelle 3.0.lock"));
    auto main = Start();
    QVERIFY(main->OldMode());
    QVERIFY2(main->Index().dbDatabase->State() == TIndexState::ReadOnly, qPrintable(main->Index().ImageIndexLog.join('\n')));
    main->UpdateActionStates();
    QVERIFY(!main->Index().mniBuildIndex->isEnabled());
    QVERIFY(!main->Index().mniCompactRebuildImageIndex->isEnabled());
    TThumbnailView view;
    Fill(*main, &view, folder, "viewdir");
    QCOMPARE(view.Count(), 2);
    QCOMPARE(view.FileName(0), QString());  // known: from its stored thumbnail
    QCOMPARE(view.FileName(1), folder + "new.jpg");
    main.reset();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
  }

  void templatesShowTheirPreviews() {
    // The shipped placeholder is copied into the settings folder at the first start.
    QFile shipped(ORVELLE_DATA "/noimage.jpg");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray picture = shipped.readAll();
    Spit(FProgram + "noimage.jpg", picture);
    auto main = Start();
    QFile copied(main->Index().NoImageFileName());
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), picture);
    QCOMPARE(QImage(main->Index().NoImageFileName(), "JPG").size(), QSize(175, 120));
    QVERIFY(picture.size() <= 10 * 1024);

    const QString folder = Home() + "templates/";
    QDir().mkpath(folder);
    {
      TdtpDocument doc;
      SaveProjectFile(doc, (folder + "card.ort").toStdString());
    }
    Spit(folder + "damaged.ort", QByteArray(300, '\x5a'));
    {
      TsdStorage storage;
      TMemoryStream stream(std::vector<uint8_t>{1, 2, 3});
      storage.WriteStream("pageornew", stream);
      storage.SaveToFile((folder + "plain.ort").toStdString());
    }
    Spit(folder + "other.txt", "not a template");
    TThumbnailView view;
    Fill(*main, &view, folder, "templates");
    QCOMPARE(view.Count(), 2);
    QCOMPARE(view.TopText(0), QString("none"));  // card.ort
    QCOMPARE(view.InfoText(0), folder + "card.ort");
    QCOMPARE(view.BottomText(0), QString("card.ort"));
    QVERIFY(!view.Thumbnail(0).isNull());
    QCOMPARE(view.FileName(1), main->Index().NoImageFileName());  // damaged.ort
    QCOMPARE(view.BottomText(1), QString("damaged.ort"));
    QCOMPARE(view.InfoText(1), folder + "damaged.ort");  // choosing it tells why it does not open
  }

  void useCountsFollowTheDocument() {
    auto main = Start();
    TThumbnailView* strip = main->Library().ImageEnMView1;
    for (const char* path : {"/pics/a.jpg", "/pics/A.jpg", "/pics/mask.png"}) strip->AppendFile(path, {}, {}, path);
    const auto addPhoto = [&](const char* file, const char* maskFile) {
      auto shape = std::make_unique<TdtpBitmapShape>();
      shape->Resource().SetFilename(file);
      if (maskFile) {
        auto effect = std::make_unique<TdtpMaskEffect>();
        auto mask = std::make_unique<TdtpBitmapMask>();
        mask->Image().SetFilename(maskFile);
        effect->AddMask(std::move(mask));
        shape->AddEffect(std::move(effect));
      }
      main->Document.ShapeInsert(main->Document.ShapeCount(), std::move(shape));
    };
    addPhoto("/pics/a.jpg", nullptr);
    addPhoto("/pics/a.jpg", "/pics/mask.png");
    // Cliparts grouped, and grouped again inside a group, count as well.
    for (const char* path : {"/pics/clip.png", "/pics/deep.png"}) strip->AppendFile(path, {}, {}, path);
    const auto bitmap = [](const char* file) {
      auto shape = std::make_unique<TdtpBitmapShape>();
      shape->Resource().SetFilename(file);
      return shape;
    };
    auto group = std::make_unique<TdtpGroupShape>(), inner = std::make_unique<TdtpGroupShape>();
    inner->AddShape(bitmap("/pics/deep.png"));
    group->AddShape(bitmap("/pics/clip.png"));
    group->AddShape(std::move(inner));
    main->Document.ShapeInsert(main->Document.ShapeCount(), std::move(group));
    main->UpdateActionStates();
    QCOMPARE(strip->TopText(0), QString("2"));
    QCOMPARE(strip->TopText(1), QString("0"));  // only the letter case differs
    QCOMPARE(strip->TopText(2), QString("0"));
    QCOMPARE(strip->TopText(3), QString("1"));
    QCOMPARE(strip->TopText(4), QString("1"));
    AddSheets(*main, "sTabSheet5");  // on the Masks tab the bitmap masks count, not the photos
    main->UpdateActionStates();
    QCOMPARE(strip->TopText(0), QString("0"));
    QCOMPARE(strip->TopText(2), QString("1"));

    // Saved with all of it on page 2 and opened again: page 2 is not read, and counts
    // as it is stored, on either tab.
    main->Document.SetPageCount(2);
    main->Document.PageMove(0, 1);
    const std::string project = (Home() + "uses.ort").toStdString();
    SaveProjectFile(main->Document, project);
    TdtpDocument& doc = main->Document;
    LoadProjectFile(doc, project);
    QVERIFY(!doc.GetPages(1)->IsLoaded());
    main->UpdateActionStates();
    QCOMPARE(strip->TopText(0), QString("0"));
    QTRY_COMPARE(strip->TopText(2), QString("1"));  // once page 2's stream is searched
    AddSheets(*main, main->Library().sPageControl1->widget(0)->objectName());
    main->UpdateActionStates();
    for (const auto& [item, count] : {std::pair{0, "2"}, {1, "0"}, {2, "0"}, {3, "1"}, {4, "1"}})
      QCOMPARE(strip->TopText(item), QString(count));
    QVERIFY(!doc.GetPages(1)->IsLoaded());
  }

  void buildWalksTheFiveRootsAndCancelStopsIt() {
    auto main = Start();
    AddSheets(*main);
    TProgramSettings& s = main->Settings();
    std::string* roots[] = {&s.srphoto, &s.srframe, &s.srback, &s.srmask, &s.srclip};
    const char* names[] = {"photo", "frame", "back", "mask", "clip"};
    for (int k = 0; k < 5; ++k) {
      const QString root = Home() + names[k] + "/";
      *roots[k] = root.toStdString();
      for (int i = 0; i < 3; ++i) WriteJpeg(root + QString("a/p%1.jpg").arg(i), 30, 30, i);
      WriteJpeg(root + "a/b/deep.jpg", 30, 30);
      WriteJpeg(root + "top.jpg", 30, 30);
    }
    s.srclip.clear();  // a tab never shown: no root, nothing counted
    QStringList stages, counters;
    main->Index().frmDatabase = std::make_unique<TfrmDatabase>(main->Index());
    TfrmDatabase& dialog = *main->Index().frmDatabase;
    dialog.OnProgress = [&] {
      if (stages.isEmpty() || stages.last() != dialog.sLabel1->text()) stages << dialog.sLabel1->text();
      counters << dialog.sLabel2->text();
      QVERIFY(!main->isEnabled());
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    };
    main->Index().mniBuildIndex->trigger();
    QCOMPARE(stages, (QStringList{"Build Image Index (1/5): Photos", "Build Image Index (2/5): Frames",
                                  "Build Image Index (3/5): Backgrounds", "Build Image Index (4/5): Masks",
                                  "Build Image Index (5/5): Cliparts"}));
    // a: 3 pictures and b, b: 1 picture; 4 pictures in 5 entries.
    QVERIFY(counters.contains("4 / 5"));
    QCOMPARE(Rows(*main->Index().dbDatabase, "SELECT count(*) FROM Pliki"), QStringList{"16"});
    QVERIFY(main->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(main->Index().FStopFill);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.sBitBtn3->text(), QString("Cancel"));

    // Cancel in stage 2: each later stage indexes at most its first picture.
    main->Index().dbDatabase->Database().Execute("DELETE FROM Pliki");
    dialog.OnProgress = [&] {
      if (dialog.sLabel1->text().contains("(2/5)") && dialog.sProgressBar1->value() == 1) dialog.sBitBtn3->click();
    };
    main->Index().mniBuildIndex->trigger();
    QCOMPARE(Rows(*main->Index().dbDatabase, "SELECT count(*) FROM Pliki WHERE Path LIKE '%/frame/%'"), QStringList{"1"});
    for (const char* name : {"back", "mask"})
      QCOMPARE(Rows(*main->Index().dbDatabase,
                    (std::string("SELECT count(*) FROM Pliki WHERE Path LIKE '%/") + name + "/%'").c_str()),
               QStringList{"1"});
    QVERIFY(main->isEnabled());
    QVERIFY(!dialog.isVisible());

    // Cancel while nothing runs closes the dialog.
    dialog.show();
    dialog.sBitBtn3->click();
    QVERIFY(!dialog.isVisible());
  }

  // The dialog is painted before the first picture; the window runs during the walk,
  // also over a library whose pictures lie in its root only (none indexed); Cancel stops
  // after the picture in hand, with the main window disabled throughout; the status bar
  // then says what was indexed.
  void buildShowsItsDialogLetsTheWindowRunAndSaysWhatItDid() {
    auto main = Start();
    AddSheets(*main);
    TProgramSettings& s = main->Settings();
    for (int i = 0; i < 3; ++i) WriteJpeg(Home() + QString("photo/p%1.jpg").arg(i), 30, 30, i);
    QDir().mkpath(Home() + "photo/empty");
    for (int i = 0; i < 4; ++i) WriteJpeg(Home() + QString("frame/a/p%1.jpg").arg(i), 30, 30, i);
    for (int i = 0; i < 2; ++i) WriteJpeg(Home() + QString("frame/a/b/p%1.jpg").arg(i), 30, 30, i);
    for (int i = 0; i < 3; ++i) WriteJpeg(Home() + QString("back/c/p%1.jpg").arg(i), 30, 30, i);
    s.srphoto = (Home() + "photo/").toStdString();
    s.srframe = (Home() + "frame/").toStdString();
    s.srback = (Home() + "back/").toStdString();
    s.srmask.clear();
    s.srclip.clear();
    TImageIndex& index = *main->Index().dbDatabase;
    const auto rows = [&](const char* like) {
      return Rows(index, (std::string("SELECT count(*) FROM Pliki WHERE Path LIKE '%/") + like + "/%'").c_str())[0].toInt();
    };
    main->Index().frmDatabase = std::make_unique<TfrmDatabase>(main->Index());
    TfrmDatabase& dialog = *main->Index().frmDatabase;
    int paints = 0, paintsAtFirstPicture = -1;
    TEventCounter painted(dialog, QEvent::Paint, paints);
    dialog.OnProgress = [&] {
      if (paintsAtFirstPicture < 0 && dialog.sProgressBar1->value() == 1) {
        paintsAtFirstPicture = paints;
        QVERIFY(dialog.isVisible());
      }
    };
    // Ticks of a timer of the window's thread: the stage shown and the rows written.
    struct TTick {
      QString Stage;
      int Rows;
      bool MainEnabled;
    };
    std::vector<TTick> ticks;
    std::function<void()> onTick;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] {
      ticks.push_back({dialog.sLabel1->text(), Rows(index, "SELECT count(*) FROM Pliki")[0].toInt(), main->isEnabled()});
      if (onTick) onTick();
    });
    timer.start(0);
    auto* folderLine = main->findChild<QLabel*>("LabelDir");
    QVERIFY(folderLine);
    const QString shownFolder = folderLine->text();
    main->Index().mniBuildIndex->trigger();
    QVERIFY(paintsAtFirstPicture > 0);
    // The library's folder line names the folder it shows again, not the last root walked.
    QCOMPARE(folderLine->text(), shownFolder);
    QCOMPARE(rows("frame") + rows("back"), 9);
    QCOMPARE(rows("photo"), 0);
    QCOMPARE(main->sbMain->PanelText(1), QString("Build Image Index: 9 pictures in 3 folders indexed"));
    const auto during = [&](const QString& stage, int fewest, int most) {
      return std::any_of(ticks.begin(), ticks.end(), [&](const TTick& t) {
        return t.Stage.contains(stage) && t.Rows >= fewest && t.Rows <= most;
      });
    };
    QVERIFY(during("(1/5)", 0, 0));  // the flat photo library
    QVERIFY(during("(2/5)", 1, 5));  // between the frames' pictures
    QVERIFY(std::none_of(ticks.begin(), ticks.end(), [](const TTick& t) { return t.MainEnabled; }));

    // Cancel from the window's loop after the second frame: no frame after it; the
    // backgrounds still index their first picture (the stop is seen after it).
    index.Database().Execute("DELETE FROM Pliki");
    ticks.clear();
    onTick = [&] {
      if (ticks.back().Stage.contains("(2/5)") && ticks.back().Rows == 2) dialog.sBitBtn3->click();
    };
    main->Index().mniBuildIndex->trigger();
    QCOMPARE(rows("frame"), 2);
    QCOMPARE(rows("back"), 1);
    QCOMPARE(main->sbMain->PanelText(1), QString("Build Image Index: 3 pictures in 2 folders indexed"));
    QVERIFY(main->isEnabled());
    QVERIFY(!dialog.isVisible());
    // The result line stays until the user's next click.
    timer.stop();
    QTest::mouseClick(main->DocumentWidget, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(main->sbMain->PanelText(1), QString());
  }

  void compactDropsVanishedRecords() {
    auto main = Start();
    TDatabase& db = main->Index().dbDatabase->Database();
    const QString kept = Home() + "kept/";
    WriteJpeg(kept + "here.jpg", 30, 30);
    {
      TDbTransaction t(db);
      TDbStatement folder = db.Prepare("INSERT INTO Foldery(TableName, TableID) VALUES(?, ?)");
      for (int i = 0; i < 249; ++i) {
        folder.Reset();
        // The first one exists; the others vanished.
        folder.Bind(1, i == 0 ? kept.toStdString() : (Home() + QString("gone%1/").arg(i)).toStdString()).Bind(2, i + 1);
        folder.Run();
      }
      db.Execute("INSERT INTO Foldery(TableName, TableID) VALUES('/', NULL)");  // never linked
      TDbStatement file = db.Prepare("INSERT INTO Pliki(Path, TableID) VALUES(?, ?)");
      file.Bind(1, (kept + "here.jpg").toStdString()).Bind(2, 1).Run();
      file.Reset();
      file.Bind(1, (kept + "gone.jpg").toStdString()).Bind(2, 1).Run();
      file.Reset();
      file.Bind(1, (kept + "here.jpg").toStdString()).BindNull(2).Run();
      t.Commit();
    }
    QStringList stages;
    std::vector<int> stageOneBar;
    main->Index().frmDatabase = std::make_unique<TfrmDatabase>(main->Index());
    TfrmDatabase& dialog = *main->Index().frmDatabase;
    dialog.OnProgress = [&] {
      const QString stage = dialog.sLabel1->text();
      if (stages.isEmpty() || stages.last() != stage) stages << stage;
      if (stage.endsWith("(1/3)") && (stageOneBar.empty() || stageOneBar.back() != dialog.sProgressBar1->value())) {
        stageOneBar.push_back(dialog.sProgressBar1->value());
        QCOMPARE(dialog.sProgressBar1->maximum(), 2);  // 250 / 100, halves to even
      }
    };
    main->Index().mniCompactRebuildImageIndex->trigger();
    QCOMPARE(stages, (QStringList{"Compact/Rebuild Image Index (1/3)", "Compact/Rebuild Image Index (2/3)",
                                  "Compact/Rebuild Image Index (3/3)"}));
    QCOMPARE(stageOneBar, (std::vector<int>{0, 1, 2}));
    QCOMPARE(Rows(*main->Index().dbDatabase, "SELECT TableName FROM Foldery"), QStringList{kept});
    QCOMPARE(Rows(*main->Index().dbDatabase, "SELECT Path, TableID FROM Pliki"), QStringList{kept + "here.jpg|1"});
    QCOMPARE(dialog.sProgressBar1->value(), 100);
    QVERIFY(main->isEnabled());

    // The index still works after its compaction.
    TThumbnailView view;
    Fill(*main, &view, kept, "viewdir");
    QCOMPARE(view.Count(), 1);
  }

  void aDatabaseErrorGivesTheWindowBack() {
    auto main = Start();
    main->Index().dbDatabase->Open(IndexFile().toStdString(), false, 100);
    main->Index().dbDatabase->Database().Execute("INSERT INTO Foldery(TableName, TableID) VALUES('/nowhere/', 1)");
    TDatabase holder;
    holder.Open(IndexFile().toStdString(), TDbOpenMode::ReadWrite);
    holder.Execute("BEGIN EXCLUSIVE");
    bool enabled = false, normalCursor = false;
    QString shown;
    TDialogWatch watch([&](QWidget* dialog) {
      enabled = main->isEnabled();
      normalCursor = !QApplication::overrideCursor();
      if (auto* message = dialog->findChild<QLabel*>("Message")) shown = message->text();
      dialog->close();
    });
    main->Index().mniCompactRebuildImageIndexClick();
    holder.Execute("ROLLBACK");
    QVERIFY(enabled);
    QVERIFY(normalCursor);
    QVERIFY2(shown.contains("locked"), qPrintable(shown));
    QVERIFY(main->isEnabled());
    QVERIFY(!main->Index().frmDatabase->isVisible());
  }
};

}  // namespace image_index_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.ImageIndex, orv::test::RunAppTest<orv::test::image_index_qtest::ImageIndexTest>);

#include "image_index_qtest.moc"

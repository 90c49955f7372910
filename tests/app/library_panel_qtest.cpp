// The library panel under the page: the tabs and their roots, the strip's drag,
// double-click, focus, size bar and full-screen preview, the photo browser with its
// keyword editor, and the keyword search.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <exiv2/exiv2.hpp>

#include <memory>

#include "app/common/shell_host.h"
#include "app/index/index_controller.h"
#include "app/io/image_index.h"
#include "app/io/project_file.h"
#include "app/library/library_controller.h"
#include "app/library/photo_browser.h"
#include "app/library/slide_show.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "engine/document.h"
#include "engine/io/storage.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/iptc.h"
#include "platform/ui/drag_record.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/bitmap_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace library_panel_qtest {

namespace {

// A picture of two halves, left red and right blue, so that a turn shows.
void WritePicture(const QString& file, int w, int h, TImageFormat format = ifJpeg) {
  TBitmap32 picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture.SetPixel(x, y, x < w / 2 ? Color32(220, 30, 30) : Color32(30, 30, 220));
  QDir().mkpath(QFileInfo(file).path());
  EncodeImageFile(picture, format, file.toStdString());
}

// A caption (2:120) ahead of the keywords, as another program may write them.
void WriteIptc(const QString& file, const char* caption, const std::vector<std::string>& keywords,
               uint16_t orientation = 0) {
  auto image = Exiv2::ImageFactory::open(file.toStdString());
  image->readMetadata();
  Exiv2::IptcData iptc;
  if (caption) {
    Exiv2::StringValue value(caption);
    iptc.add(Exiv2::IptcKey("Iptc.Application2.Caption"), &value);
  }
  for (const std::string& k : keywords) {
    Exiv2::StringValue value(k);
    iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
  }
  image->setIptcData(iptc);
  if (orientation) image->exifData()["Exif.Image.Orientation"] = orientation;
  image->writeMetadata();
}

QByteArray Bytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The JPEG's entropy-coded data: from its first start of scan to the end.
QByteArray ScanData(const QString& file) {
  const QByteArray bytes = Bytes(file);
  const int sos = bytes.indexOf(QByteArray("\xFF\xDA", 2));
  return sos < 0 ? QByteArray() : bytes.mid(sos);
}

std::vector<uint32_t> Pixels(const QString& file) {
  TBitmap32 picture;
  DecodeImageFile(file.toStdString(), picture);
  std::vector<uint32_t> out;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) out.push_back(picture.Pixel(x, y));
  return out;
}

QStringList GridRows(const QTableWidget& grid) {
  QStringList rows;
  for (int r = 0; r < grid.rowCount(); ++r) rows << (grid.item(r, 0) ? grid.item(r, 0)->text() : QString());
  return rows;
}

QStringList StripFiles(const TfrmMain& main) {
  QStringList files;
  for (int i = 0; i < main.Library().ImageEnMView1->Count(); ++i) files << QFileInfo(main.Library().StripItemFile(i)).fileName();
  files.sort();
  return files;
}

void SendKey(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent event(type, key, modifiers);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

class LibraryPanelTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram, FPictures;
  QString Home() const { return FHome->path() + "/"; }

  // The window shown, its tabs rooted and the first folder listed.
  std::unique_ptr<TfrmMain> Start(const QStringList& arguments = {}) {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->Arguments = arguments;
    main->resize(1000, 700);
    main->show();
    if (!QTest::qWaitForWindowExposed(main.get())) return nullptr;
    QTest::qWait(150);  // the tree's choice rests 100 ms before it lists
    return main;
  }

  static void ShowTab(TfrmMain& main, const char* sheet) {
    for (int i = 0; i < main.Library().sPageControl1->count(); ++i)
      if (main.Library().sPageControl1->widget(i)->objectName() == sheet) main.Library().sPageControl1->setCurrentIndex(i);
    // The tree tells its choice 100 ms later.
    auto* delay = main.findChild<QTimer*>("ShellTreeDelay");
    QTRY_VERIFY(!delay->isActive());
    QTest::qWait(10);
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QDir().mkpath(FProgram + "frames");
    for (const QString& f : QDir(QString(ORVELLE_DATA) + "/frames").entryList(QDir::Files))
      QFile::copy(QString(ORVELLE_DATA) + "/frames/" + f, FProgram + "frames/" + f);
    // The pictures folder the desktop names, through the user's folder list.
    FPictures = Home() + "My Pictures";
    QDir().mkpath(FPictures);
    qputenv("XDG_CONFIG_HOME", (Home() + "config").toLocal8Bit());
    Spit(Home() + "config/user-dirs.dirs", ("XDG_PICTURES_DIR=\"" + FPictures + "\"\n").toUtf8());
    WritePicture(FPictures + "/one.jpg", 40, 30);
    WritePicture(FPictures + "/two.jpg", 40, 30);
  }
  void cleanup() { FHome.reset(); }

  // ---- the tabs --------------------------------------------------------------------------

  void tabsRootAndListTheirFolders() {
    auto main = Start();
    QVERIFY(main);
    QCOMPARE(main->Library().sPageControl1->count(), 6);
    QCOMPARE(main->Library().sPageControl1->tabText(1), QString("Frames"));  // from the language file
    QCOMPARE(QString::fromStdString(main->Settings().srphoto), FPictures);
    QCOMPARE(main->Library().TreeRoot(), FPictures);
    QTRY_COMPARE(StripFiles(*main), QStringList({"one.jpg", "two.jpg"}));
    // The tree's one top row is its root, with or without sub-folders.
    QTreeView* tree = main->Library().sShellTreeView1;
    auto topRows = [&] {
      QStringList rows;
      for (int i = 0; i < tree->model()->rowCount(tree->rootIndex()); ++i)
        rows << main->Library().TreeFolder(tree->model()->index(i, 0, tree->rootIndex()));
      return rows;
    };
    QTRY_COMPARE(topRows(), QStringList{FPictures});

    QStringList fills;
    main->Index().OnFillImage = [&](const QString& folder, const QString&) { fills << folder; };
    ShowTab(*main, "sTabSheet3");
    QCOMPARE(fills, QStringList{FProgram + "frames"});
    QTRY_COMPARE(topRows(), QStringList{FProgram + "frames"});
    // The frames' pictures; a ".msk" beside a frame is its mask, no item of the strip.
    QCOMPARE(StripFiles(*main), QDir(FProgram + "frames").entryList({"*.png"}, QDir::Files, QDir::Name));
    QVERIFY(main->Library().ImageEnMView1->ShowCaptions());

    // Text FX: no captions, no folder or browser button; going back restores them.
    QDir().mkpath(FProgram + "textfx");
    ShowTab(*main, "sTabSheet8");
    QVERIFY(!main->Library().ImageEnMView1->ShowCaptions());
    QVERIFY(main->Library().sselfolder1->isHidden());
    QVERIFY(main->Library().showbrowser1->isHidden());
    ShowTab(*main, "sTabSheet1");
    QVERIFY(main->Library().ImageEnMView1->ShowCaptions());
    QVERIFY(!main->Library().sselfolder1->isHidden());
    QVERIFY(!main->Library().showbrowser1->isHidden());
    QVERIFY2(fills.size() == 3, qPrintable(fills.join(", ")));  // one listing for each tab change

    // A deleted remembered folder: its root shown, nothing selected, the strip kept.
    const QString gone = FPictures + "/gone";
    QDir().mkpath(gone);
    main->Settings().spframe = (gone + "/").toStdString();
    main->Settings().srframe = FPictures.toStdString();
    QDir(gone).removeRecursively();
    ShowTab(*main, "sTabSheet3");
    QCOMPARE(main->Library().TreeRoot(), FPictures);
    QVERIFY(!main->Library().sShellTreeView1->currentIndex().isValid());
    QCOMPARE(fills.size(), 3);
    QCOMPARE(main->Library().ImageEnMView1->Count(), 2);

    // A click on the tabs opens a collapsed strip.
    main->Library().sSpeedButton2Click();
    QCOMPARE(main->Library().StripState, 48);
    QTest::mouseClick(main->Library().sPageControl1->tabBar(), Qt::LeftButton, {},
                      main->Library().sPageControl1->tabBar()->tabRect(0).center());
    QCOMPARE(main->Library().StripState, 47);
    QCOMPARE(main->Library().Panel3->height(), 182);
    QVERIFY(main->close());
  }

  void theCommandLineAndTheTabs() {
    {  // a picture: its folder is the photos' root and is listed
      const QString folder = Home() + "trip";
      WritePicture(folder + "/beach.jpg", 30, 20);
      auto main = Start({folder + "/beach.jpg"});
      QVERIFY(main);
      QCOMPARE(QString::fromStdString(main->Settings().srphoto), folder);
      QTRY_COMPARE(StripFiles(*main), QStringList{"beach.jpg"});
      QVERIFY(main->close());
    }
    {  // a project: opened, and the tabs are rooted all the same
      const QString project = Home() + "card.ORT";
      {
        TdtpDocument doc;
        SaveProjectFile(doc, project.toStdString());
      }
      auto main = Start({project});
      QVERIFY(main);
      QCOMPARE(QString::fromStdString(main->Settings().srframe), FProgram + "frames");
      int fills = 0;
      main->Index().OnFillImage = [&](const QString&, const QString&) { ++fills; };
      ShowTab(*main, "sTabSheet3");
      QCOMPARE(fills, 1);
      QVERIFY(main->close());
    }
  }

  // ---- the strip ---------------------------------------------------------------------------

  void theStripDragsItsRecordAfterFivePixels() {
    auto main = Start();
    QVERIFY(main);
    TThumbnailView* strip = main->Library().ImageEnMView1;
    QTRY_COMPARE(strip->Count(), 2);
    std::optional<TDragRecord> record;
    QStringList formats;
    int lockDuringDrag = -1;
    main->Library().OnStripDrag = [&](QMimeData* data) {
      formats = data->formats();
      record = ParseDragRecord(data->data(TControlWidget::DragSourceMimeType).toStdString());
      lockDuringDrag = strip->PaintLockCount();
    };
    strip->SetSelectedIndex(1);
    const QPoint at = strip->ItemRect(1).center();
    QTest::mousePress(strip->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(strip->viewport(), at + QPoint(4, 0));
    QVERIFY(!record);
    QTest::mouseMove(strip->viewport(), at + QPoint(5, 0));
    QTest::mouseRelease(strip->viewport(), Qt::LeftButton, {}, at + QPoint(5, 0));
    QVERIFY(record);
    QCOMPARE(record->Source, std::string("ImageEnMView1"));
    QCOMPARE(record->Kind, dikThumbnail);
    QCOMPARE(record->Index, 1);
    QCOMPARE(QString::fromStdString(record->File), main->Library().StripItemFile(1));
    QVERIFY(!formats.contains("text/uri-list"));
    QVERIFY(lockDuringDrag > 0);
    QCOMPARE(strip->PaintLockCount(), 0);
    QCOMPARE(main->pcEdit->currentWidget(), main->tsShape);

    // The pointer over the strip gives it the keys.
    main->Library().sEdit1->setFocus();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(strip, &enter);
    QCOMPARE(main->focusWidget(), static_cast<QWidget*>(strip));
    QVERIFY(main->close());
  }

  // The double-click hands its item to the drop for the focused shape; a frame over one
  // photo becomes a frame shape of its own rather than that photo's frame.
  void aDoubleClickHandsTheItemToTheDrop() {
    auto main = Start();
    QVERIFY(main);
    ShowTab(*main, "sTabSheet3");
    TThumbnailView* strip = main->Library().ImageEnMView1;
    QTRY_VERIFY(strip->Count() > 0);
    TdtpDocument& doc = main->Document;
    const auto addShape = [&](const char* name) {
      auto shape = std::make_unique<TdtpBitmapShape>();
      shape->SetDocBounds(10, 10, 40, 30);
      shape->SetName(name);
      TdtpShape* raw = shape.get();
      doc.ShapeAdd(std::move(shape));
      return raw;
    };
    TdtpShape* photo = addShape("Photo");
    TdtpShape* other = addShape("Text");
    struct Case {
      std::vector<TdtpShape*> selected;
    } cases[] = {{{photo}}, {{other}}};
    for (const Case& c : cases) {
      doc.ClearSelection();
      for (TdtpShape* s : c.selected) s->SetSelected(true);
      doc.SetFocusedShape(c.selected.front());
      QTest::mouseDClick(strip->viewport(), Qt::LeftButton, {}, strip->ItemRect(0).center());
      QCOMPARE(main->ShellHost().Drag().FDropTarget, 1000);
      TdtpShape* top = doc.GetShapes(doc.ShapeCount() - 1);
      QCOMPARE(QString::fromStdString(top->Name()), QString("Frame"));
      QVERIFY(top->Selected());
    }
    // One frame shape: the second replaced the first.
    int frames = 0;
    for (int i = 0; i < doc.ShapeCount(); ++i) frames += doc.GetShapes(i)->Name() == "Frame";
    QCOMPARE(frames, 1);
    // An empty strip hands nothing over.
    strip->Clear();
    QCOMPARE(main->ShellHost().Drag().FDragIndex, -1);
    const int count = doc.ShapeCount();
    main->Library().ImageEnMView1DblClick();
    QCOMPARE(doc.ShapeCount(), count);
    main->Document.SetModified(false);
    QVERIFY(main->close());
  }

  void theSizeBarSetsAndStoresTheThumbnails() {
    auto main = Start();
    QVERIFY(main);
    QCOMPARE(main->Library().ImageEnMView1->ThumbnailSize(), 60);  // a first start: position 0
    main->Library().stbthumb1->setValue(80);
    QCOMPARE(main->Library().ImageEnMView1->ThumbnailSize(), 140);
    QVERIFY(main->SaveSettings());
    QCOMPARE(main->Settings().ThumbnailSize, 80);
    QVERIFY(main->close());
    auto again = Start();
    QVERIFY(again);
    QCOMPARE(again->Library().stbthumb1->value(), 80);
    QCOMPARE(again->Library().ImageEnMView1->ThumbnailSize(), 140);
    QVERIFY(again->close());
  }

  void fullScreenFromTheStrip() {
    auto main = Start();
    QVERIFY(main);
    TThumbnailView* strip = main->Library().ImageEnMView1;
    QTRY_COMPARE(strip->Count(), 2);
    strip->SetSelectedIndex(0);
    TfrmSlideShow* show = main->Library().frmSlideShow;
    SendKey(strip, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(!show->isVisible());
    SendKey(strip, QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(show->isVisible());
    QVERIFY(show->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!show->ImageEnView1->Picture().isNull());
    SendKey(show->ImageEnView1, QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!show->isVisible());
    QVERIFY(show->ImageEnView1->Picture().isNull());
    // Shift beside them is not the gesture; an empty strip shows black.
    SendKey(strip, QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(!show->isVisible());
    strip->Clear();
    SendKey(strip, QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(show->isVisible());
    QVERIFY(show->ImageEnView1->Picture().isNull());
    SendKey(show->ImageEnView1, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!show->isVisible());
    QVERIFY(main->close());
  }

  // ---- browser mode ------------------------------------------------------------------------

  void browserModeAndTheStripStates() {
    auto main = Start();
    QVERIFY(main);
    QCOMPARE(main->Library().StripState, 47);
    QCOMPARE(main->Library().Panel3->height(), 182);
    // An A4 page, standing, whose fit follows the area's height: the start's paper is a
    // landscape photo format.
    main->Document.CurrentPage()->SetPageWidth(210);
    main->Document.CurrentPage()->SetPageHeight(297);
    main->Document.ZoomToFit();
    main->Document.SetModified(false);
    const float zoom = main->Document.ScreenDpm();
    const int height = main->DocumentWidget->height();
    main->Library().sSpeedButton2->click();
    QCOMPARE(main->Library().StripState, 48);
    QCOMPARE(main->Library().Panel3->height(), 28);
    QCOMPARE(main->DocumentWidget->height(), height + 182 - 28);
    QVERIFY(main->Document.ScreenDpm() > zoom);  // the page fits the larger area
    main->Library().sSpeedButton2->click();
    QCOMPARE(main->Library().Panel3->height(), 182);
    QCOMPARE(main->Document.ScreenDpm(), zoom);

    // Captions whole in the editor's row and the browser's, before and after a search; no
    // progress bar stands empty.
    // What is cut or left standing empty; nothing when all is well.
    bool searching = false;  // the bar shown as while a search runs
    auto captionsWhole = [&main, &searching] {
      QStringList wrong;
      for (QWidget* button : std::initializer_list<QWidget*>{main->Library().sselfolder1, main->Library().showbrowser1,
                                                             main->Library().CloseBrowser1, main->Library().sBitBtn1,
                                                             main->Library().sSpdel1})
        if (button->isVisible() && button->width() < button->sizeHint().width())
          wrong << QString("%1 %2 < %3").arg(button->objectName()).arg(button->width()).arg(button->sizeHint().width());
      if (main->Library().sEdit1->width() < main->Library().sEdit1->minimumWidth()) wrong << "sEdit1";
      if (!main->Library().spgbimage1->isHidden() && !searching) wrong << "spgbimage1";
      if (main->sProgressBar1->isHidden() == main->Library().BrowserMode()) wrong << "sProgressBar1";
      return wrong.join(", ");
    };
    auto searched = [&] {
      if (!main->Library().BrowserMode()) {
        searching = true;
        main->Library().spgbimage1->show();
        QTRY_COMPARE(captionsWhole(), QString());
        searching = false;
      }
      main->Library().sEdit1->setText("nothing of the kind");
      main->Library().sBitBtn1Click(true);
      QTRY_COMPARE(captionsWhole(), QString());
    };
    QCOMPARE(captionsWhole(), QString());
    searched();
    main->Library().showbrowser1->click();
    QVERIFY(main->Library().BrowserMode());
    QTRY_COMPARE(captionsWhole(), QString());
    searched();
    // The insert bar and the page tabs give the browser their room.
    QVERIFY(main->findChild<QWidget*>("Panel5")->isHidden());
    QVERIFY(main->findChild<QWidget*>("sTabPages1")->isHidden());
    QCOMPARE(main->Library().StripState, 82);
    QCOMPARE(main->Library().Panel3->width(), 430);
    QVERIFY(main->Library().mmBrowser->menuAction()->isVisible());
    QVERIFY(!main->Project().mniFile1->menuAction()->isVisible());
    QVERIFY(main->Library().showbrowser1->isHidden());
    QCOMPARE(main->Library().CloseBrowser1->text(), QString("Close"));
    QVERIFY(main->pnlDocument->isHidden());
    QVERIFY(!main->Library().sPageControl1->isTabVisible(5));
    main->Library().sSpeedButton2->click();
    QCOMPARE(main->Library().StripState, 81);
    QCOMPARE(main->Library().Panel3->width(), main->width() - 16);
    main->Library().sSpeedButton2->click();
    QCOMPARE(main->Library().StripState, 82);
    QCOMPARE(main->Library().Panel3->width(), 430);

    // Closing the window, or Exit of the browser's menu, only leaves browser mode.
    QVERIFY(!main->close());
    QVERIFY(!main->Library().BrowserMode());
    QCOMPARE(main->Library().StripState, 47);
    QVERIFY(main->Project().mniFile1->menuAction()->isVisible());
    QVERIFY(!main->pnlDocument->isHidden());
    QVERIFY(!main->findChild<QWidget*>("Panel5")->isHidden());
    QVERIFY(!main->findChild<QWidget*>("sTabPages1")->isHidden());
    QTRY_COMPARE(captionsWhole(), QString());
    main->Library().showbrowser1->click();
    main->Library().Exit1->trigger();
    QVERIFY(!main->Library().BrowserMode());
    QVERIFY(main->isVisible());

    // Esc stops a running fill; Stop while idle lists again.
    main->Index().FStopFill = false;
    main->Library().ImageEnMView1->LockPaint();
    QTest::keyClick(main->Library().sEdit1, Qt::Key_Escape);
    QVERIFY(main->Index().FStopFill);
    QCOMPARE(main->Library().ImageEnMView1->PaintLockCount(), 0);
    int fills = 0;
    main->Index().OnFillImage = [&](const QString&, const QString&) { ++fills; };
    main->Library().sSpdel1->click();
    QCOMPARE(fills, 1);
    QVERIFY(main->close());
  }

  void thePreviewIsUprightAndKeywordsOnlyForJpegAndTiff() {
    const QString folder = Home() + "browse";
    WritePicture(folder + "/a turned.jpg", 80, 40);
    WriteIptc(folder + "/a turned.jpg", nullptr, {"x"}, 6);
    WritePicture(folder + "/b.png", 40, 20, ifPng);
    WritePicture(folder + "/c.tif", 40, 20, ifTiff);
    auto main = Start({folder + "/a turned.jpg"});
    QVERIFY(main);
    QTRY_COMPARE(main->Library().ImageEnMView1->Count(), 3);
    main->Library().ImageEnMView1->SetSelectedIndex(0);
    main->Library().showbrowser1->click();
    TBrowserView* view = main->Library().Browser1;
    QTRY_VERIFY(!view->Picture().isNull());
    // Stored 80 x 40 with its left half red: shown upright it is tall, red on top.
    QCOMPARE(view->Orientation(), 6);
    QVERIFY(view->Picture().height() > view->Picture().width());
    const QImage p = view->Picture();
    QVERIFY(QColor(p.pixel(p.width() / 2, p.height() / 4)).red() > 150);
    QVERIFY(QColor(p.pixel(p.width() / 2, 3 * p.height() / 4)).blue() > 150);
    QVERIFY(!main->Library().sKeywords1->isHidden());
    main->Library().ImageEnMView1->SetSelectedIndex(1);
    QVERIFY(main->Library().sKeywords1->isHidden());
    main->Library().ImageEnMView1->SetSelectedIndex(2);
    QVERIFY(!main->Library().sKeywords1->isHidden());
    main->Library().Exit1->trigger();
    QVERIFY(main->close());
  }

  void theKeywordEditor() {
    const QString folder = Home() + "keywords";
    const QString jpeg = folder + "/shore.jpg", tiff = folder + "/shore.tif";
    WritePicture(jpeg, 64, 48);
    WritePicture(tiff, 64, 48, ifTiff);
    for (const QString& f : {jpeg, tiff}) WriteIptc(f, "At the shore", {"beach", "rock"});
    const QByteArray scan = ScanData(jpeg);
    const std::vector<uint32_t> pixels = Pixels(tiff);
    auto main = Start({jpeg});
    QVERIFY(main);
    QTRY_COMPARE(main->Library().ImageEnMView1->Count(), 2);
    main->Library().showbrowser1->click();
    QTableWidget* grid = main->Library().skeywordsBox1;
    for (const QString& file : {jpeg, tiff}) {
      main->Library().ImageEnMView1->SetSelectedIndex(file == jpeg ? 0 : 1);
      QCOMPARE(main->Library().Browser1->FileName(), file);
      // The caption's row stays empty; each keyword at its place in the list.
      QCOMPARE(GridRows(*grid), QStringList({"", "beach", "rock"}));
      // Tab in the last cell adds a row.
      grid->setFocus();
      grid->setCurrentCell(2, 0);
      QTest::keyClick(grid, Qt::Key_Tab);
      QCOMPARE(grid->rowCount(), 4);
      grid->setItem(1, 0, new QTableWidgetItem("   "));
      grid->setItem(2, 0, new QTableWidgetItem(" sea "));
      grid->setItem(3, 0, new QTableWidgetItem("Größe"));
      main->Library().skeywordsbtn1->click();
      const std::vector<std::string> expected{" sea ", "Größe"};
      QCOMPARE(ReadIptcKeywords(file.toStdString()), expected);
      QCOMPARE(GridRows(*grid), QStringList({"", " sea ", "Größe"}));
    }
    QCOMPARE(ScanData(jpeg), scan);
    QVERIFY(Pixels(tiff) == pixels);
    // The caption stays beside them.
    for (const QString& file : {jpeg, tiff}) {
      const std::vector<TIptcEntry> list = ReadIptcList(file.toStdString());
      QVERIFY(std::count(list.begin(), list.end(), TIptcEntry{2, 120, "At the shore"}) == 1);
    }
    main->Library().Exit1->trigger();
    QVERIFY(main->close());
  }

  // ---- the keyword search --------------------------------------------------------------------

  void searchTable() {
    const QString root = Home() + "search";
    WritePicture(root + "/a.jpg", 30, 20);
    WriteIptc(root + "/a.jpg", nullptr, {"beach", "sea"});
    WritePicture(root + "/b.jpg", 30, 20);
    WriteIptc(root + "/b.jpg", nullptr, {"beach"});
    WritePicture(root + "/c/deep/d.jpg", 30, 20);
    WriteIptc(root + "/c/deep/d.jpg", nullptr, {"sea"});
    // A link back up the tree: the walk goes round it once.
    QVERIFY(QFile::link(root, root + "/c/loop"));
    auto main = Start({root + "/a.jpg"});
    QVERIFY(main);
    QTRY_COMPARE(main->Library().ImageEnMView1->Count(), 2);
    QStringList order;
    struct Case {
      QString text;
      bool all;
      QStringList found;
    } cases[] = {
        {"beach sea", true, {"a.jpg"}},
        {"Beach,sea", true, {"a.jpg"}},
        {"beach+sea", true, {"a.jpg"}},
        {"*", true, {"a.jpg", "b.jpg", "d.jpg"}},
        {"SEA", false, {"a.jpg", "d.jpg"}},
        {"\"beach sea\"", true, {}},  // the quotes stay in the word
        {"d.jp", true, {"d.jpg"}},    // the file name counts
    };
    for (const Case& c : cases) {
      main->Library().sEdit1->setText(c.text);
      main->Library().sBitBtn1Click(c.all);
      QCOMPARE(StripFiles(*main), c.found);
      QVERIFY(main->Index().FStopFill);
      QVERIFY(main->Library().spgbimage1->isHidden());
    }
    // "*" indexed what it found; "Current Folder" took the deep folder before its own.
    main->Library().sEdit1->setText("*");
    main->Library().sBitBtn1Click(false);
    const std::string deep = (root + "/c/deep/").toStdString();
    const TFolderEntry d = ListFolderEntries(deep).front();
    QVERIFY(main->Index().dbDatabase->IndexFile(deep, d.Name, d.ModifyMs, d.Size).Unchanged);
    QCOMPARE(QFileInfo(main->Library().StripItemFile(0)).fileName(), QString("d.jpg"));
    // Enter searches as the Search button's menu last chose, over all until it chose.
    const QString deepFolder = root + "/c/deep";
    QTRY_VERIFY(main->Library().TreeRow(deepFolder).isValid());
    main->Library().sShellTreeView1->setCurrentIndex(main->Library().TreeRow(deepFolder));
    QCOMPARE(main->Library().TreeFolder(main->Library().sShellTreeView1->currentIndex()), deepFolder);
    struct Enter {
      const char* chosen;  // the menu's item chosen first, if any
      QStringList found;
    } enters[] = {
        {nullptr, {"a.jpg", "d.jpg"}},
        {"mniSearchCurrent", {"d.jpg"}},
        {nullptr, {"d.jpg"}},
        {"mniSearchAll", {"a.jpg", "d.jpg"}},
    };
    for (const Enter& e : enters) {
      main->Library().sEdit1->setText("sea");
      if (e.chosen) main->Library().sBitBtn1->menu()->findChild<QAction*>(e.chosen)->trigger();
      main->Library().ImageEnMView1->Clear();
      QTest::keyClick(main->Library().sEdit1, Qt::Key_Return);
      QCOMPARE(StripFiles(*main), e.found);
    }
    // An empty text searches nothing and leaves no empty bar.
    const int before = main->Library().ImageEnMView1->Count();
    main->Library().sEdit1->setText("  ");
    main->Library().sBitBtn1Click(true);
    QVERIFY(main->Library().spgbimage1->isHidden());
    QCOMPARE(main->Library().ImageEnMView1->Count(), before);
    QVERIFY(main->close());
  }
};

}  // namespace library_panel_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.LibraryPanel, orv::test::RunAppTest<orv::test::library_panel_qtest::LibraryPanelTest>);

#include "library_panel_qtest.moc"

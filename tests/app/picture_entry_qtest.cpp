// Pictures from files on their way into a photo, in the main window under the offscreen
// platform: a photo the camera stored sideways comes upright by every way in (the strip
// dragged and double-clicked, the file manager, Add Image, Replace Image, the wizard),
// and stays so across a save and an open, embedded and linked; a project saved before
// comes back as it was; the strip's thumbnail is upright; a file that gives no picture
// is named with the reader's reason, and nothing is placed or recorded.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <exiv2/exiv2.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "app/library/library_controller.h"
#include "app/shell/add_shapes.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "app/shell/settings_tab.h"
#include "app/shell/status_bar.h"
#include "app/shell/style_view.h"
#include "app/io/project_file.h"
#include "app/wizard/creator.h"
#include "app/wizard/wizard_controller.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/page_drops.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace picture_entry_qtest {

namespace {

// The stored picture's quarters, by corner: top left, top right, bottom right, bottom
// left. Where each lands tells the turn.
const TColor32 kCorners[4] = {Color32(220, 30, 30), Color32(30, 200, 30), Color32(30, 30, 220),
                              Color32(230, 220, 30)};

// A 40 x 20 JPEG in four coloured quarters, tagged with an EXIF orientation.
void WriteTurnedJpeg(const QString& file, int orientation) {
  QDir().mkpath(QFileInfo(file).path());
  TBitmap32 picture(40, 20);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) picture.SetPixel(x, y, kCorners[y < 10 ? (x < 20 ? 0 : 1) : (x < 20 ? 3 : 2)]);
  TEncodeOptions options;
  options.Quality = 95;
  EncodeImageFile(picture, ifJpeg, file.toStdString(), options);
  auto image = Exiv2::ImageFactory::open(file.toStdString());
  image->readMetadata();
  image->exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
  image->writeMetadata();
}

// Which stored quarter a pixel shows: the nearest of the four colours.
int QuarterOf(TColor32 c) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 4; ++i) {
    const int dr = int(RedComponent(c)) - RedComponent(kCorners[i]), dg = int(GreenComponent(c)) - GreenComponent(kCorners[i]),
              db = int(BlueComponent(c)) - BlueComponent(kCorners[i]);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// The stored quarters at the picture's top left, top right, bottom right and bottom
// left, a few pixels in from each corner.
QList<int> Corners(const TBitmap32& b) {
  const int32_t r = b.Width() - 4, d = b.Height() - 4;
  return {QuarterOf(b.Pixel(3, 3)), QuarterOf(b.Pixel(r, 3)), QuarterOf(b.Pixel(r, d)), QuarterOf(b.Pixel(3, d))};
}

// A photo taken with the camera turned a quarter clockwise (EXIF 6) shows the stored
// bottom left at its top left and the stored top left at its top right.
const QList<int> kUpright = {3, 0, 1, 2};
const QList<int> kAsStored = {0, 1, 2, 3};

QList<int> CornersOf(TdtpCropBitmap& photo) {
  const TdtpBitmapAccess picture = photo.Resource().Bitmap();
  return picture ? Corners(*picture) : QList<int>{};
}

void Drag(TdtpDocument& doc, TPoint from, TPoint to) {
  doc.DispatchMouseDown(mbLeft, ssLeft, from.X, from.Y);
  doc.DispatchMouseMove(ssLeft, (from.X + to.X) / 2, (from.Y + to.Y) / 2);
  doc.DispatchMouseMove(ssLeft, to.X, to.Y);
  doc.DispatchMouseUp(mbLeft, {}, to.X, to.Y);
}

}  // namespace

class PictureEntryTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram, FFiles;
  std::unique_ptr<TFakePictureDialogs> FDialogs;

  std::unique_ptr<TfrmMain> Start() {
    auto main = ShowMainWindow(FProgram);
    main->Document.ZoomToFit();
    main->FAskReplace = false;
    return main;
  }
  static void Close(TfrmMain& main) {
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
  // Saved under name, then opened again: the photos of page 1 as they came back.
  std::vector<TdtpCropBitmap*> SaveAndReopen(TfrmMain& main, const QString& name) {
    FDialogs->SaveAnswers.push_back(TSaveDialogResult{(FHome->path() + "/" + name).toStdString(), -1});
    main.Project().acFileSaveAs->trigger();
    main.Project().OpenProjectFile(FHome->path() + "/" + name);
    std::vector<TdtpCropBitmap*> photos;
    for (int i = 0; i < main.Document.ShapeCount(); ++i)
      if (auto* photo = dynamic_cast<TdtpCropBitmap*>(main.Document.GetShapes(i))) photos.push_back(photo);
    return photos;
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QDir().mkpath(FHome->path() + "/Documents");
    FFiles = FHome->path() + "/files/";
    WriteTurnedJpeg(FFiles + "turned.jpg", 6);
    FDialogs = std::make_unique<TFakePictureDialogs>();
  }
  void cleanup() {
    FDialogs.reset();
    FHome.reset();
  }

  // Every way a file becomes a photo turns it upright as it arrives, in the same undo
  // step as the placing: one undo takes the photo away whole, and redo brings it back
  // upright. Saved and opened again, embedded and then linked to its file, every photo
  // is still upright.
  void aTurnedPhotoComesUprightByEveryPath() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    const QString file = FFiles + "turned.jpg";
    struct Path {
      const char* name;
      std::function<TdtpCropBitmap*()> place;
      bool replaces = false;
    };
    TdtpCropBitmap* replaced = nullptr;
    const std::vector<Path> paths = {
        {"strip drop", [&] {
           ShowTab(*main, "sTabSheet1", file);
           return DragAndDrop(*main, At(doc, 20, 20)) ? dynamic_cast<TdtpCropBitmap*>(Top(doc)) : nullptr;
         }},
        {"strip double-click", [&] {
           ShowTab(*main, "sTabSheet1", file);
           main->Library().ImageEnMView1DblClick();
           return dynamic_cast<TdtpCropBitmap*>(Top(doc));
         }},
        {"file manager", [&] {
           DropFiles(*main, file, At(doc, 80, 60));
           return dynamic_cast<TdtpCropBitmap*>(Top(doc));
         }},
        {"Add Image", [&] {
           FDialogs->Files.push_back(file.toStdString());
           main->Shapes().acShapeAddBitmap->trigger();
           if (!doc.InsertedShape()) return static_cast<TdtpCropBitmap*>(nullptr);
           Drag(doc, At(doc, 100, 20), At(doc, 130, 80));
           return dynamic_cast<TdtpCropBitmap*>(Top(doc));
         }},
        {"Replace Image", [&] {
           replaced = AddPhoto(doc, 120, 100, 30, 30);
           doc.ClearSelection();
           replaced->SetSelected(true);
           doc.SetFocusedShape(replaced);
           FDialogs->Files.push_back(file.toStdString());
           main->Styles().acLoadFromFile->trigger();
           return replaced;
         }, true},
    };
    for (const Path& path : paths) {
      const int before = doc.ShapeCount();
      TdtpCropBitmap* photo = path.place();
      QVERIFY2(photo, path.name);
      QCOMPARE(photo->ImageWidth(), 20);
      QCOMPARE(photo->ImageHeight(), 40);
      QVERIFY2(CornersOf(*photo) == kUpright, path.name);
      QCOMPARE(photo->ImageRotate(), 90);
      QVERIFY2(!photo->ModifiedEditor(), path.name);
      if (path.replaces) continue;  // Replace Image keeps no step of the picture itself
      // One step placed it, turn and all.
      doc.Undo();
      QCOMPARE(doc.ShapeCount(), before);
      doc.Redo();
      QCOMPARE(doc.ShapeCount(), before + 1);
      photo = dynamic_cast<TdtpCropBitmap*>(Top(doc));
      QVERIFY2(photo && CornersOf(*photo) == kUpright, path.name);
    }
    const int placed = doc.ShapeCount();

    for (const bool linked : {false, true}) {
      if (linked) main->SettingsTab().chkStorageExternal->click();  // Storage External
      const std::vector<TdtpCropBitmap*> photos = SaveAndReopen(*main, linked ? "linked.ort" : "embedded.ort");
      QCOMPARE(int(photos.size()), placed);
      for (TdtpCropBitmap* photo : photos) {
        QCOMPARE(int(photo->Resource().Storage()),
                 int(linked ? TdtpResourceStorage::rsExternal : TdtpResourceStorage::rsEmbedded));
        QCOMPARE(photo->ImageWidth(), 20);
        QCOMPARE(photo->ImageHeight(), 40);
        QVERIFY2(CornersOf(*photo) == kUpright, linked ? "linked" : "embedded");
      }
    }
    Close(*main);
  }

  // The wizard fills its placeholders through the same load: upright there too.
  void theWizardPlacesItUpright() {
    const QString templateFile = FHome->path() + "/templates/card.ort";
    {
      TdtpDocument doc;
      doc.SetPageWidth(150);
      doc.SetPageHeight(100);
      auto photo = std::make_unique<TdtpCropBitmap>();
      photo->SetName("Photo");
      photo->SetDocBounds(10, 20, 40, 30);
      doc.ShapeAdd(std::move(photo));
      QDir().mkpath(QFileInfo(templateFile).path());
      SaveProjectFile(doc, templateFile.toStdString());
    }
    auto main = Start();
    TfrmCreator& creator = main->Wizard().Creator();
    creator.show();
    creator.TemplateChosen(templateFile);
    FDialogs->FileLists.push_back({(FFiles + "turned.jpg").toStdString()});
    creator.sAddFiles1->click();
    TdtpPage* page = creator.Preview().CurrentPage();
    QVERIFY(page);
    TdtpCropBitmap* photo = nullptr;
    for (int i = 0; i < page->GetShapeCount() && !photo; ++i) photo = dynamic_cast<TdtpCropBitmap*>(page->GetShapes(i));
    QVERIFY(photo && !photo->HasNoImage());
    QCOMPARE(photo->ImageWidth(), 20);
    QCOMPARE(photo->ImageHeight(), 40);
    QVERIFY(CornersOf(*photo) == kUpright);
    creator.close();
    Close(*main);
  }

  // A project saved before photos were turned on entry keeps them as it saved them,
  // linked or embedded: opening never looks at EXIF. The strip shows the file upright.
  void aProjectSavedBeforeStaysAsItWas() {
    const QString file = FFiles + "turned.jpg";
    const QString project = FHome->path() + "/old.ort";
    {
      TdtpDocument doc;
      for (const bool linked : {true, false}) {
        auto photo = std::make_unique<TdtpCropBitmap>();
        photo->SetName("Photo");
        photo->SetDocBounds(linked ? 10 : 60, 10, 40, 20);
        photo->Resource().SetStorage(linked ? TdtpResourceStorage::rsExternal : TdtpResourceStorage::rsEmbedded);
        photo->Resource().LoadFromFile(file.toStdString(), 40, 20, 300);  // as the file stores it
        doc.ShapeAdd(std::move(photo));
      }
      SaveProjectFile(doc, project.toStdString());
    }
    auto main = Start();
    for (const bool storage : {true, false}) {
      if (main->SettingsTab().chkStorageExternal->isChecked() != storage) main->SettingsTab().chkStorageExternal->click();
      main->Project().OpenProjectFile(project);
      QCOMPARE(main->Document.ShapeCount(), 2);
      for (int i = 0; i < 2; ++i) {
        auto* photo = dynamic_cast<TdtpCropBitmap*>(main->Document.GetShapes(i));
        QVERIFY(photo);
        QCOMPARE(photo->ImageWidth(), 40);
        QCOMPARE(photo->ImageHeight(), 20);
        QVERIFY(CornersOf(*photo) == kAsStored);
      }
    }

    ShowTab(*main, "sTabSheet1", file);
    TThumbnailView& strip = *main->Library().ImageEnMView1;
    QTRY_VERIFY_WITH_TIMEOUT(strip.Loaded(0), 20000);
    const QImage thumb = strip.Thumbnail(0).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(thumb.size(), QSize(20, 40));
    TBitmap32 shown(thumb.width(), thumb.height());
    for (int y = 0; y < thumb.height(); ++y)
      for (int x = 0; x < thumb.width(); ++x) shown.SetPixel(x, y, TColor32(thumb.pixel(x, y)));
    QVERIFY(Corners(shown) == kUpright);
    Close(*main);
  }

  // A file that gives no picture, by each way a file comes to the page: nothing placed,
  // nothing recorded, and the file named with the reader's reason (in the status bar
  // after a drop or double-click, in a message after Add Image and Replace Image).
  void aRefusedFileIsNamedWithItsReason() {
    QByteArray jpeg = Slurp(FFiles + "turned.jpg");
    Spit(FFiles + "letter.jpg", "Dear reader, this is no picture.");
    Spit(FFiles + "cut.jpg", jpeg.left(jpeg.size() / 2));
    Spit(FFiles + "empty.jpg", QByteArray());
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpCropBitmap* photo = AddPhoto(doc, 120, 100, 30, 30);
    doc.ClearUndo();
    enum TWay { wStripDrop, wDoubleClick, wFileManager, wAddImage, wReplaceImage };
    for (const char* name : {"letter.jpg", "cut.jpg", "empty.jpg"}) {
      for (TWay way : {wStripDrop, wDoubleClick, wFileManager, wAddImage, wReplaceImage}) {
        const QString file = FFiles + name;
        const QString what = QString("%1 by way %2").arg(name).arg(int(way));
        main->SetStatusText({});
        doc.ClearSelection();
        const int shapes = doc.ShapeCount(), undos = doc.UndoCount();
        QString message;
        std::unique_ptr<TDialogWatch> watch;
        if (way == wAddImage || way == wReplaceImage)
          watch = std::make_unique<TDialogWatch>([&message](QWidget* dialog) {
            if (auto* label = dialog->findChild<QLabel*>("Message")) message = label->text();
            QTest::keyClick(dialog, Qt::Key_Return);
          });
        switch (way) {
          case wStripDrop:
            ShowTab(*main, "sTabSheet1", file);
            QVERIFY2(DragAndDrop(*main, At(doc, 30, 30)), qPrintable(what));  // taken, so that it can be told
            break;
          case wDoubleClick:
            ShowTab(*main, "sTabSheet1", file);
            main->Library().ImageEnMView1DblClick();
            break;
          case wFileManager: DropFiles(*main, file, At(doc, 30, 30)); break;
          case wAddImage:
            FDialogs->Files.push_back(file.toStdString());
            main->Shapes().acShapeAddBitmap->trigger();
            QVERIFY2(!doc.InsertedShape(), qPrintable(what));
            break;
          case wReplaceImage:
            photo->SetSelected(true);
            doc.SetFocusedShape(photo);
            FDialogs->Files.push_back(file.toStdString());
            main->Styles().acLoadFromFile->trigger();
            QCOMPARE(photo->ImageWidth(), 30);
            break;
        }
        if (way == wAddImage || way == wReplaceImage) QTRY_VERIFY2(!message.isEmpty(), qPrintable(what));
        else message = main->sbMain->PanelText(1);
        QCOMPARE(doc.ShapeCount(), shapes);
        QCOMPARE(doc.UndoCount(), undos);
        QVERIFY2(message.startsWith(QString(name) + ": "), qPrintable(what + ": " + message));
        QVERIFY2(message.size() > int(strlen(name)) + 4, qPrintable(what + ": " + message));
      }
    }
    // The reasons are the reader's own.
    main->SetStatusText({});
    DropFiles(*main, FFiles + "empty.jpg", At(doc, 30, 30));
    QCOMPARE(main->sbMain->PanelText(1), QString("empty.jpg: The file is empty"));
    DropFiles(*main, FFiles + "letter.jpg", At(doc, 30, 30));
    QCOMPARE(main->sbMain->PanelText(1), QString("letter.jpg: Unknown picture format"));
    DropFiles(*main, FFiles + "cut.jpg", At(doc, 30, 30));
    QVERIFY2(main->sbMain->PanelText(1).startsWith("cut.jpg: Damaged JPEG picture"), qPrintable(main->sbMain->PanelText(1)));
    Close(*main);
  }
};

}  // namespace picture_entry_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PictureEntry, orv::test::RunAppTest<orv::test::picture_entry_qtest::PictureEntryTest>);

#include "picture_entry_qtest.moc"

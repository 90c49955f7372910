// The design wizard under the offscreen platform: the step navigation on its own, then
// the wizard over a main window with a template written here (a "tlo" background, an
// "obwd" outline before the first of three "Photo" placeholders, a "Clipart"), photos
// and backgrounds drawn here, and scripted open, folder and save dialogs.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "app/common/exception_log.h"
#include "app/io/project_file.h"
#include "app/library/template_browser.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "app/wizard/creator.h"
#include "app/wizard/wizard.h"
#include "app/wizard/wizard_controller.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace wizard_qtest {

namespace {

// Checks the step navigation with bare buttons and tab pages, then drives the wizard by its own
// buttons over a real main window. The cases write templates and photos into a temporary home,
// queue the answers for the file dialogs, click, and read back the shape names and picture files
// of the preview and of the finished document. Answers and dialog watchers are in place before the
// click that needs them. The order of the fields here matters, since some cases fill them by
// position, as in {1, false, false, false}.
struct TTemplate {
  int Photos = 3;
  bool Background = true;  // "tlo", a picture smaller than the page
  bool Outline = true;     // "obwd" before the first photo
  bool Clipart = true;
};

// A 150 x 100 mm page of the template's shapes, saved as a project.
void WriteTemplate(const QString& file, const TTemplate& t) {
  TdtpDocument doc;
  doc.DisableUndo();
  doc.SetPageWidth(150);
  doc.SetPageHeight(100);
  TBitmap32 picture;
  MakePhotoLike(picture, 60, 40, 3);
  // The shapes go in bottom first, and the cases compare that order by name, so moving one of
  // these blocks changes the expected lists.
  if (t.Background) {
    auto tlo = std::make_unique<TdtpBitmapShape>();
    tlo->Resource().LoadFromBitmap(&picture, ".png");
    tlo->SetName("tlo");
    // Off the corner and far smaller than the page, so that a stretch to the page edges shows in
    // both position and size.
    tlo->SetDocBounds(5, 5, 40, 30);
    doc.ShapeAdd(std::move(tlo));
  }
  if (t.Outline) {
    auto obwd = std::make_unique<TdtpRectangleShape>();
    obwd->SetName("obwd");
    obwd->SetDocBounds(8, 8, 134, 84);
    doc.ShapeAdd(std::move(obwd));
  }
  for (int i = 0; i < t.Photos; ++i) {
    auto photo = std::make_unique<TdtpCropBitmap>();
    photo->SetName("Photo");
    // Left edges fall at 10, 55 and 100, so the third photo ends at 140 on the 150 wide page; a
    // fourth would start at 145 and run over the edge.
    photo->SetDocBounds(10 + 45 * float(i), 20, 40, 30);
    doc.ShapeAdd(std::move(photo));
  }
  if (t.Clipart) {
    auto clipart = std::make_unique<TdtpBitmapShape>();
    clipart->Resource().LoadFromBitmap(&picture, ".png");
    clipart->SetName("Clipart");
    clipart->SetDocBounds(100, 70, 30, 20);
    doc.ShapeAdd(std::move(clipart));
  }
  QDir().mkpath(QFileInfo(file).path());
  SaveProjectFile(doc, file.toStdString());
}

QStringList WritePhotos(const QString& folder, int count) {
  QDir().mkpath(folder);
  QStringList files;
  for (int i = 0; i < count; ++i) {
    TBitmap32 picture;
    // The seed differs by file, 10 for photo0 and 11 for photo1. The returned paths keep the order
    // of writing, which cases compare with the wizard's own list.
    MakePhotoLike(picture, 120, 80, uint32_t(10 + i));
    const QString file = folder + QString("/photo%1.jpg").arg(i);
    EncodeImageFile(picture, ifJpeg, file.toStdString());
    files << file;
  }
  return files;
}

// Reads the names by shape index, the first being the shape added first or placed below the
// others.
QStringList Names(TdtpPage& page) {
  QStringList names;
  for (int i = 0; i < page.GetShapeCount(); ++i) names << QString::fromStdString(page.GetShapes(i)->Name());
  return names;
}

// The files of the page's "Photo" shapes, in order; empty for one without a picture.
QStringList PhotoFiles(TdtpPage& page) {
  QStringList files;
  for (TdtpShape* s : ShapesNamed(page, "Photo")) {
    IImageShape* image = AsImageShape(s);
    // The null test comes first, so a shape that is no image gives an empty entry too. The entry
    // is kept rather than skipped, so that index i still means placeholder i.
    files << (image && !image->HasNoImage() ? QString::fromStdString(image->ImageResource().Filename()) : QString());
  }
  return files;
}

}  // namespace

class WizardTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;
  // Queues of answers for the file, folder and save dialogs, along with records of what was asked.
  // Made anew for each case, so no answer is left over for the next one.
  std::unique_ptr<TFakePictureDialogs> FDialogs;

  QString SettingsFolder() const { return FHome->path() + "/data/Tarnwick/Orvelle/"; }
  std::unique_ptr<TfrmMain> Start() {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->resize(1000, 700);
    main->show();
    return main;
  }
  // The path is the same for each call, so a second template written within one case replaces the
  // first.
  QString Template(const TTemplate& t = {}) {
    const QString file = FHome->path() + "/templates/card.ort";
    WriteTemplate(file, t);
    return file;
  }
  // The wizard shown over main with the template loaded and the photos in its list.
  TfrmCreator& Begin(TfrmMain& main, const QString& templateFile, const QStringList& photos = {}) {
    // The controller owns the wizard and hands out the same one again, so a second Begin on the
    // same window finds the photo list as the last showing left it.
    TfrmCreator& creator = main.Wizard().Creator();
    creator.show();
    creator.TemplateChosen(templateFile);
    if (!photos.isEmpty()) {
      // One list answers one dialog. It has to be filled before the click below, which asks for
      // the files at once.
      FDialogs->FileLists.push_back({});
      for (const QString& p : photos) FDialogs->FileLists.back().push_back(p.toStdString());
      creator.sAddFiles1->click();
    }
    return creator;
  }
  // Works from whichever step the case has reached: two clicks on Next from step index 1, one from
  // index 2. Each Next must be accepted, because the loop ends on the index and not on a number of
  // clicks.
  void FinishFrom(TfrmCreator& creator) {
    while (creator.Wizard1->CurrIndex() < 3) creator.sBitBtn2->click();
    QVERIFY(creator.sBitBtn8->isEnabled());
    creator.sBitBtn8->click();
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QDir().mkpath(FHome->path() + "/Documents");
    FDialogs = std::make_unique<TFakePictureDialogs>();
  }
  void cleanup() {
    FDialogs.reset();
    // This result is reached through a free function and not through the test's members, so
    // resetting those would leave one case's choice for the next.
    TemplateResults().ChosenTemplate.clear();
  }

  // ---- the step navigation ------------------------------------------------------------

  void theButtonsFollowTheStep() {
    struct Case {
      // The Next clicks all come before the Back clicks. Three of Next and one of Back with last
      // index 3 go 0, 1, 2, 3 and back to 2, where both buttons work and Finish does not.
      int pages, lastIndex, nexts, priors;
      int curr;
      bool next, prior, finish;
    } cases[] = {
        {5, 3, 0, 0, 0, true, false, false},
        {5, 3, 3, 0, 3, false, true, true},   // the last step stops short of the last page
        {5, 3, 5, 0, 3, false, true, true},   // Next past it stays
        {5, 3, 3, 1, 2, true, true, false},
        {5, -1, 3, 0, 3, true, true, false},  // -1: the control's last page is the last step
        {5, -1, 4, 0, 4, false, true, true},
        {5, -1, 4, 9, 0, true, false, false},  // Back past the first stays
    };
    for (const Case& c : cases) {
      QTabWidget pages;
      for (int i = 0; i < c.pages; ++i) pages.addTab(new QWidget, QString::number(i));
      QPushButton prior("p"), next("n"), finish("f");
      // Declared after the pages and the buttons, so it is destroyed before them and never
      // outlives a control it was given.
      TWizard wizard;
      wizard.SetPrior(&prior);
      wizard.SetNext(&next);
      wizard.SetFinish(&finish);
      wizard.SetLastIndex(c.lastIndex);
      wizard.SetPageCtrl(&pages);
      // The pages are never shown here, so isVisible would be false whatever the wizard did.
      // isVisibleTo asks whether the bar would appear if its parent were shown.
      QVERIFY(!pages.tabBar()->isVisibleTo(&pages));
      QVERIFY(!prior.isEnabled() && !finish.isEnabled() && next.isDefault());
      // Qt ignores click() on a disabled button. With five clicks and last index 3, the fourth and
      // fifth have no effect once Next is off.
      for (int i = 0; i < c.nexts; ++i) next.click();
      for (int i = 0; i < c.priors; ++i) prior.click();
      wizard.UpdateButtons();
      const QString at = QString("pages %1, last %2, %3 x Next, %4 x Back").arg(c.pages).arg(c.lastIndex).arg(c.nexts).arg(c.priors);
      QVERIFY2(wizard.CurrIndex() == c.curr && pages.currentIndex() == c.curr, qPrintable(at));
      QVERIFY2(next.isEnabled() == c.next, qPrintable(at));
      QVERIFY2(prior.isEnabled() == c.prior, qPrintable(at));
      QVERIFY2(finish.isEnabled() == c.finish, qPrintable(at));
    }
  }

  void aRefusedMoveStaysAndFinishRunsItsEvent() {
    QTabWidget pages;
    for (int i = 0; i < 3; ++i) pages.addTab(new QWidget, QString::number(i));
    QPushButton prior("p"), next("n"), finish("f");
    TWizard wizard;
    wizard.SetPrior(&prior);
    wizard.SetNext(&next);
    wizard.SetFinish(&finish);
    wizard.SetPageCtrl(&pages);
    // The handler below captures this by reference, so the case can turn a refusal into a
    // permission without setting a new handler.
    bool allow = false;
    QList<int> before, after;
    // Runs before the page changes and is given the page being left; canJump set to false cancels
    // the move.
    wizard.BeforeNext = [&](QObject*, int page, bool& canJump) {
      before << page;
      canJump = allow;
    };
    // Runs after a move and is given the page arrived at, so two accepted clicks from page 0
    // report 1 and 2. The refused click must not reach it.
    wizard.AfterNext = [&](QObject*, int page) { after << page; };
    next.click();
    QCOMPARE(wizard.CurrIndex(), 0);
    QCOMPARE(before, QList<int>{0});
    QVERIFY(after.isEmpty());
    allow = true;
    next.click();
    next.click();
    QCOMPARE(after, (QList<int>{1, 2}));
    int finished = 0;
    wizard.OnFinishClick = [&](QObject*) { ++finished; };
    // No last index was set, so Finish comes on at page 2, the last of the three pages.
    QVERIFY(finish.isEnabled());
    finish.click();
    QCOMPARE(finished, 1);
  }

  void defaultImagesCaptionOnlyUnnamedButtons() {
    QPushButton prior, next, finish;
    prior.setObjectName("sBitBtn1");
    // A caption equal to the object name counts as not set, so it gives way to the default. "Make
    // it" differs from "sBitBtn8" and has to survive.
    prior.setText("sBitBtn1");
    next.setObjectName("sBitBtn2");
    next.setText("sBitBtn2");
    finish.setObjectName("sBitBtn8");
    finish.setText("Make it");
    TWizard wizard;
    wizard.SetPrior(&prior);
    wizard.SetNext(&next);
    wizard.SetFinish(&finish);
    QVERIFY(next.icon().isNull());
    wizard.SetDefImages(true);
    QCOMPARE(prior.text(), QString("Back"));
    QCOMPARE(next.text(), QString("Next"));
    QCOMPARE(finish.text(), QString("Make it"));
    QVERIFY(!next.icon().isNull() && !prior.icon().isNull() && !finish.icon().isNull());
    wizard.SetDefImages(false);
    QVERIFY(next.icon().isNull() && finish.icon().isNull());
  }

  void theShuffleMovesEveryPhoto() {
    for (uint32_t seed : {0u, 1u, 2u, 7u, 42u, 1000u, 0xFFFFFFFFu}) {
      // With two photos, the one order that leaves neither in its place is {1, 0}, so the seed
      // cannot matter.
      QCOMPARE(ShuffledPhotoOrder(2, seed), (std::vector<int>{1, 0}));
      const std::vector<int> five = ShuffledPhotoOrder(5, seed);
      for (int i = 0; i < 5; ++i) QVERIFY2(five[size_t(i)] != i, qPrintable(QString("seed %1").arg(seed)));
      // Five distinct values mean that no photo is used twice; the loop above has shown that none
      // kept its own index.
      QCOMPARE(QSet<int>(five.begin(), five.end()).size(), 5);
      // The same seed must give the same order, or a case that sets the seed could not be
      // repeated.
      QCOMPARE(ShuffledPhotoOrder(5, seed), five);
    }
    // A single photo has nowhere to move to, so this is the exception to the rule that none keeps
    // its place.
    QCOMPARE(ShuffledPhotoOrder(1, 3), std::vector<int>{0});
    QVERIFY(ShuffledPhotoOrder(0, 3).empty());
  }

  // ---- the wizard --------------------------------------------------------------------

  void nextWithoutATemplateIsRefused() {
    auto main = Start();
    TfrmCreator& creator = main->Wizard().Creator();
    creator.show();
    QVERIFY(!main->isEnabled());
    QCOMPARE(creator.size(), QSize(794, 552));
    QCOMPARE(creator.lblCaption->text(), QString("Step 1 of 4  "));
    QString shown;
    // Set up before the choice is passed in, because the message has to be read and answered with
    // Return while that call runs.
    TDialogWatch watch([&](QWidget* d) {
      if (auto* message = d->findChild<QLabel*>("Message")) shown = message->text();
      QTest::keyClick(d, Qt::Key_Return);
    });
    creator.TemplateChosen({});  // the browser closed without a choice
    QCOMPARE(shown, QString("Open a document"));
    QCOMPARE(creator.Wizard1->CurrIndex(), 0);
    QVERIFY(!creator.sBitBtn5->isEnabled());
    creator.sBitBtn3->click();
    QVERIFY(main->isEnabled());
  }

  // Through the template browser as a user reaches it: "Load from file...".
  void aChosenTemplateIsStretchedWithoutItsOutline() {
    const QString file = Template();
    auto main = Start();
    TfrmCreator& creator = main->Wizard().Creator();
    creator.show();
    FDialogs->Files.push_back(file.toStdString());
    // The button opens the browser, and the browser in turn asks for the file queued above, so the
    // watcher has only to press Load.
    TDialogWatch watch([](QWidget* d) {
      if (auto* browser = qobject_cast<TfrmTemplates*>(d)) {
        QCOMPARE(browser->Mode(), QString("creator"));
        browser->LoadButton->click();
      }
    });
    creator.sBitBtn4->click();
    QCOMPARE(creator.TemplateFile(), file);
    QCOMPARE(creator.Wizard1->CurrIndex(), 1);
    QCOMPARE(creator.lblCaption->text(), QString("Step 2 of 4  "));
    TdtpDocument& preview = creator.Preview();
    QCOMPARE(preview.RenderDPI(), 90.f);
    QCOMPARE(creator.PreviewWidget->size(), QSize(397, 351));
    TdtpPage& page = *preview.CurrentPage();
    // The file holds "obwd" between "tlo" and the first photo. The preview drops it, which moves
    // each later shape down one index.
    QCOMPARE(Names(page), (QStringList{"tlo", "Photo", "Photo", "Photo", "Clipart"}));
    TdtpShape* tlo = page.GetShapes(0);
    QCOMPARE(tlo->DocLeft(), 0.f);
    QCOMPARE(tlo->DocTop(), 0.f);
    // Written at 5, 5 with a size of 40 x 30, the background now starts at 0, 0 and is 0.2 larger
    // than the 150 x 100 page each way. The tolerance allows for float rounding.
    QVERIFY(std::abs(tlo->DocWidth() - 150.2f) < 1e-3f);
    QVERIFY(std::abs(tlo->DocHeight() - 100.2f) < 1e-3f);
    // The matte of a picture is the page's colour.
    QCOMPARE(page.GetShapes(1)->BHandleEdgeColor(), page.PageColor());
    creator.close();
    QCOMPARE(creator.TemplateFile(), QString());
  }

  void thePhotosAreSpreadOverThePlaceholders() {
    const QString file = Template();
    const QStringList photos = WritePhotos(FHome->path() + "/photos", 5);
    auto main = Start();
    TfrmCreator& creator = Begin(*main, file, photos);
    QCOMPARE(FDialogs->OpenFolders.size(), size_t(1));
    QCOMPARE(creator.PhotoFiles(), photos);
    QStringList shown = PhotoFiles(*creator.Preview().CurrentPage());
    QCOMPARE(shown.size(), 3);
    // Five photos compete for three places and no seed is set, so the case cannot name the three.
    // It asks that they differ and come from the list.
    QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), 3);
    for (const QString& s : shown) QVERIFY2(photos.contains(s), qPrintable(s));

    // Two photos trade places whatever the seed.
    creator.sRemoveAll1->click();
    creator.AddPhotoFiles({photos[0], photos[1]});
    for (uint32_t seed : {1u, 5u, 99u}) {
      creator.SetShuffleSeed(seed);
      creator.sRefresh1->click();
      shown = PhotoFiles(*creator.Preview().CurrentPage());
      // The order for two photos is {1, 0}, so the first placeholder takes photos[1] and the
      // second photos[0]. The third placeholder is left out of the comparison.
      QCOMPARE(shown.mid(0, 2), (QStringList{photos[1], photos[0]}));
    }
    creator.close();

    // One photo fills only the first placeholder.
    TfrmCreator& again = Begin(*main, file);
    QCOMPARE(again.PhotoFiles().size(), 2);  // the list is kept between showings
    again.sRemoveAll1->click();
    again.AddPhotoFiles({photos[2]});
    again.sRefresh1->click();
    // The order for one photo is {0}. The other two placeholders stay empty, as the photo is not
    // repeated.
    QCOMPARE(PhotoFiles(*again.Preview().CurrentPage()), (QStringList{photos[2], QString(), QString()}));
    again.close();
  }

  void aFolderOfPhotosIsAdded() {
    const QStringList photos = WritePhotos(FHome->path() + "/folder", 3);
    // A text file among the pictures, which the folder import has to pass over: the list below
    // must hold the three photos and nothing else.
    QFile::copy(FProgram + "lang/english.lng", FHome->path() + "/folder/readme.txt");
    auto main = Start();
    TfrmCreator& creator = Begin(*main, Template());
    creator.sRemoveAll1->click();
    FDialogs->FolderAnswers.push_back((FHome->path() + "/folder").toStdString());
    creator.sAddFolder1->click();
    QCOMPARE(creator.PhotoFiles(), photos);
    QCOMPARE(FDialogs->FolderRequests.size(), size_t(1));
    QCOMPARE(QString::fromStdString(FDialogs->FolderRequests[0].OkCaption), main->Constant("dlgok"));
    creator.close();
  }

  void finishingMakesAnUntitledProject() {
    const QString file = Template();
    const QStringList photos = WritePhotos(FHome->path() + "/photos", 2);
    const QString backgrounds = FHome->path() + "/backgrounds";
    WritePhotos(backgrounds, 1);
    auto main = Start();
    main->Settings().spback = backgrounds.toStdString();
    // Taken once the window has started, so that the later comparison covers just what the wizard
    // does. A finished project has no file and must not enter the recent list.
    const QByteArray history = Slurp(SettingsFolder() + "history.ini");
    TfrmCreator& creator = Begin(*main, file, photos);
    // Read now because finishing resets the preview, and its pages are gone by the time the main
    // document can be compared.
    const QStringList previewPhotos = PhotoFiles(*creator.Preview().CurrentPage());
    creator.sBitBtn2->click();  // to the backgrounds
    QCOMPARE(creator.ImageEnMView1->Count(), 1);
    creator.ImageEnMView1->SetSelectedIndex(0);
    QCOMPARE(creator.ChosenBackground(), 0);
    // The chosen background goes in at index 0, beneath the template's own "tlo".
    QCOMPARE(QString::fromStdString(creator.Preview().CurrentPage()->GetShapes(0)->Name()), QString("BackGr"));
    FinishFrom(creator);

    QVERIFY(!creator.isVisible());
    QVERIFY(main->isEnabled());
    QCOMPARE(main->Project().ProjectFileName(), QString());
    QVERIFY(main->Document.Modified());
    QCOMPARE(Slurp(SettingsFolder() + "history.ini"), history);
    TdtpPage& page = *main->Document.CurrentPage();
    // The main page keeps its outline; its photos pair with the preview's by their order.
    QCOMPARE(Names(page), (QStringList{"BackGr", "tlo", "obwd", "Photo", "Photo", "Photo", "Clipart"}));
    // Shape indexes would not match here: with no background added, the first photo is at 1 in the
    // preview and at 2 in the main page, which still has "obwd". Counting just the "Photo" shapes
    // makes them pair up.
    QCOMPARE(PhotoFiles(page), previewPhotos);
    QCOMPARE(creator.Preview().PageCount(), 0);  // the preview is reset
    QCOMPARE(creator.TemplateFile(), QString());

    // Save asks for a name.
    FDialogs->SaveAnswers.push_back(TSaveDialogResult{(FHome->path() + "/made.ort").toStdString(), -1});
    QVERIFY(main->Project().acFileSaveExecute());
    QCOMPARE(FDialogs->SaveRequests.size(), size_t(1));
    QCOMPARE(main->Project().ProjectFileName(), FHome->path() + "/made.ort");
    main->Document.SetModified(false);
  }

  void withoutABackgroundNoneIsAdded() {
    const QString file = Template();
    auto main = Start();
    TfrmCreator& creator = Begin(*main, file, WritePhotos(FHome->path() + "/photos", 1));
    FinishFrom(creator);
    // The same list as for a finished project with a background, less "BackGr" at the front.
    QCOMPARE(Names(*main->Document.CurrentPage()), (QStringList{"tlo", "obwd", "Photo", "Photo", "Photo", "Clipart"}));
    // A finished project counts as modified, so the flag is cleared before the window goes.
    main->Document.SetModified(false);
  }

  // The one placeholder is the page's only shape.
  void aSinglePlaceholderGetsItsPhoto() {
    const QString file = Template({1, false, false, false});
    const QStringList photos = WritePhotos(FHome->path() + "/photos", 1);
    auto main = Start();
    TfrmCreator& creator = Begin(*main, file, photos);
    FinishFrom(creator);
    QCOMPARE(PhotoFiles(*main->Document.CurrentPage()), photos);
    main->Document.SetModified(false);
  }

  void aPhotoGoneBeforeFinishIsTakenFromThePreview() {
    const QString file = Template({2, false, false, false});
    const QStringList photos = WritePhotos(FHome->path() + "/photos", 2);
    auto main = Start();
    main->Settings().Storage = true;
    TfrmCreator& creator = Begin(*main, file, photos);
    const QStringList previewPhotos = PhotoFiles(*creator.Preview().CurrentPage());
    // Removed after the preview has loaded it, so the picture held by the preview is what Finish
    // has left to use.
    QVERIFY(QFile::remove(previewPhotos[0]));
    FinishFrom(creator);
    TdtpPage& page = *main->Document.CurrentPage();
    std::vector<TdtpShape*> shapes = ShapesNamed(page, "Photo");
    QCOMPARE(shapes.size(), size_t(2));
    IImageShape* gone = AsImageShape(shapes[0]);
    QVERIFY(!gone->HasNoImage());
    QCOMPARE(QString::fromStdString(gone->ImageResource().GetFileExt()), QString(".hck"));
    // With Storage on, the photo still on disk stays an external reference. The missing one has no
    // file to refer to, so its picture must be stored in the project.
    QCOMPARE(shapes[0]->GetResourceStorage(), int(TdtpResourceStorage::rsEmbedded));
    QCOMPARE(shapes[1]->GetResourceStorage(), int(TdtpResourceStorage::rsExternal));
    QCOMPARE(PhotoFiles(page)[1], previewPhotos[1]);

    const QString saved = FHome->path() + "/kept.ort";
    FDialogs->SaveAnswers.push_back(TSaveDialogResult{saved.toStdString(), -1});
    QVERIFY(main->Project().acFileSaveExecute());
    // Empties the window first, so that the pictures checked below can come only from the saved
    // file.
    main->Project().acFileNewExecute();
    main->Project().OpenProjectFile(saved);
    // Fetched again, because the earlier pointers belong to shapes of the document that has since
    // been replaced.
    shapes = ShapesNamed(*main->Document.CurrentPage(), "Photo");
    QCOMPARE(shapes.size(), size_t(2));
    QVERIFY(!AsImageShape(shapes[0])->HasNoImage());
    QVERIFY(AsImageShape(shapes[0])->ImageWidth() > 0);
    QCOMPARE(PhotoFiles(*main->Document.CurrentPage())[1], previewPhotos[1]);
  }

  void theShippedTemplatesLoad() {
    const struct {
      const char* File;
      float Width, Height;
      QStringList Names;  // in the preview, its outline gone
    } cases[] = {
        {"card.ort", 152.4f, 101.6f, {"tlo", "Photo", "Photo"}},
        {"frame.ort", 200, 200, {"tlo", "Border", "Photo"}},
        {"collage.ort", 210, 297, {"Photo", "Photo", "Photo", "Photo"}},
    };
    auto main = Start();
    // One wizard serves all three templates, so closing and showing it again must leave nothing of
    // the previous one in the preview.
    TfrmCreator& creator = main->Wizard().Creator();
    for (const auto& c : cases) {
      creator.show();
      creator.TemplateChosen(QString(ORVELLE_DATA) + "/new/" + c.File);
      QCOMPARE(creator.Wizard1->CurrIndex(), 1);
      TdtpPage& page = *creator.Preview().CurrentPage();
      // Sizes such as 152.4 have no exact float value, so they are compared within 0.01.
      QVERIFY2(std::abs(page.PageWidth() - c.Width) < 0.01f && std::abs(page.PageHeight() - c.Height) < 0.01f, c.File);
      QCOMPARE(Names(page), c.Names);
      QVERIFY(ReadProjectPreview(std::string(ORVELLE_DATA) + "/new/" + c.File));
      creator.close();
    }
  }

  void aTemplateThatIsNoContainerIsLogged() {
    auto* app = static_cast<TOrvelleApplication*>(qApp);
    TExceptionHandler handler(FHome->path() + "/");
    // The application keeps a bare pointer to this local handler, so it has to be cleared before
    // the case returns.
    app->ExceptionHandler = &handler;
    const QString bad = FHome->path() + "/bad.ort";
    // Begins with the ZIP signature but has no archive behind it, so a look at the first bytes is
    // not enough to reject it.
    Spit(bad, QByteArray("PK\x03\x04 not a template at all"));
    auto main = Start();
    TfrmCreator& creator = main->Wizard().Creator();
    creator.show();
    FDialogs->Files.push_back(bad.toStdString());
    TDialogWatch watch([](QWidget* d) {
      if (auto* browser = qobject_cast<TfrmTemplates*>(d)) browser->LoadButton->click();
    });
    // A mouse click travels through Qt's event delivery, whereas click() would run the button's
    // slots straight from the test.
    QTest::mouseClick(creator.sBitBtn4, Qt::LeftButton);
    // Cleared ahead of the checks, since a failing QVERIFY2 returns at once and would leave the
    // application pointing at a destroyed handler.
    app->ExceptionHandler = nullptr;
    QVERIFY2(handler.Log().join('\n').contains("load file error !!!"), qPrintable(handler.Log().join('\n')));
    QCOMPARE(creator.TemplateFile(), QString());
    // The failed load leaves the wizard on its first step with no template, the same state as
    // before the choice.
    QCOMPARE(creator.Wizard1->CurrIndex(), 0);
    // The wizard goes on: a good template moves on to the photos.
    creator.TemplateChosen(Template());
    QCOMPARE(creator.Wizard1->CurrIndex(), 1);
    creator.close();
    QVERIFY(main->isEnabled());
  }
};

}  // namespace wizard_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.Wizard, orv::test::RunAppTest<orv::test::wizard_qtest::WizardTest>);

#include "wizard_qtest.moc"

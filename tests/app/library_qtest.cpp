// The libraries' dialogs: the change-folder dialog with its recent folders, the
// full-screen preview, the template browser on its own and behind File > Open, Help >
// Templates and the About box.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "app/common/history_files.h"
#include "app/io/project_file.h"
#include "app/library/library_controller.h"
#include "app/library/path_dialog.h"
#include "app/library/slide_show.h"
#include "app/library/template_browser.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/thumbnail_view.h"
#include "qtbridge/url_opener.h"
#include "shapes/text_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace library_qtest {

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file, so a comparison
// with the expected lines fails without a separate error check.
QStringList Lines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  // Text ending in a newline splits with one empty string at the end: "A\nB\n" gives three parts
  // and comes back as two. Only that last one is dropped; blank lines further up stay and would
  // show in a comparison.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

void WriteJpeg(const QString& file, int w, int h, TColor32 color) {
  TBitmap32 picture(w, h);
  picture.Clear(color);
  // The parent folders are made first, so callers can name a file in a sub-folder that does not
  // exist yet, such as "Paper/sheet.jpg".
  QDir().mkpath(QFileInfo(file).path());
  EncodeImageFile(picture, ifJpeg, file.toStdString());
}

// Saves a real project with a single text shape, so that code which lists or opens projects has
// something loadable. The shape is moved into the document, which owns it from then on.
void WriteProject(const QString& file) {
  TdtpDocument doc;
  auto text = std::make_unique<TdtpTextShape>();
  text->SetDocBounds(20, 60, 80, 20);
  text->SetText(u"template");
  doc.ShapeAdd(std::move(text));
  QDir().mkpath(QFileInfo(file).path());
  SaveProjectFile(doc, file.toStdString());
}

// Catches the addresses the program would hand to the system. It installs itself for as long as it
// lives and resets the opener to null on destruction, so it must outlive the clicks under test,
// and two must not overlap.
class TRecordingOpener : public IUrlOpener {
public:
  TRecordingOpener() { SetUrlOpener(this); }
  ~TRecordingOpener() override { SetUrlOpener(nullptr); }
  // Returning true reports the address as opened. The strings stay in call order, so a test can
  // compare the whole list and thereby also prove that nothing else was opened.
  bool Open(const QUrl& url) override {
    Opened << url.toString();
    return true;
  }
  QStringList Opened;
};

// Stands between the browser and the main window: a test sets the folders and constants as plain
// fields, then reads back what the browser asked to open. The folder strings end in a slash,
// because file names are appended to them directly.
class TFakeTemplateHost : public ITemplateHost {
public:
  QString Projects, Program, Settings, Template;
  QStringList Opened, OpenedUntitled;
  int Skinned = 0;
  QString ProjectsFolder() const override { return Projects; }
  QString ProgramFolder() const override { return Program; }
  QString SettingsFolder() const override { return Settings; }
  // Answers the two names the tests rely on: the address of the link and the text of the delete
  // question, whose %s is to be filled with a file name. Any other name gives an empty string.
  QString Constant(const QString& name) const override {
    if (name == "template") return Template;
    if (name == "deleter") return "Delete %s?";
    return {};
  }
  int WarningRow() const override { return 0; }
  QString TemplatesCaption() const override { return "Templates"; }
  void OpenProjectFile(const QString& fileName, bool untitled) override {
    (untitled ? OpenedUntitled : Opened) << fileName;
  }
  void SkinThumbnailView(TThumbnailView&) override { ++Skinned; }
};

// A press and release of the left button in the middle of an item of the view.
void ClickItem(TThumbnailView& view, int index, Qt::MouseButton button = Qt::LeftButton) {
  // The events go to the viewport, the child widget that receives the mouse in a scrolling view,
  // so the centre of the item is used as a position in it.
  const QPoint at = view.ItemRect(index).center();
  QTest::mousePress(view.viewport(), button, Qt::NoModifier, at);
  QTest::mouseRelease(view.viewport(), button, Qt::NoModifier, at);
}

// One key let go with the modifiers the platform reports beside it (QTest would let
// go of the modifiers too).
void KeyUp(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  // sendEvent delivers before it returns, so the caller can check the outcome on the next line,
  // and the event may live on the stack.
  QKeyEvent event(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

// Qt Test runs each private slot as a test, and init before each of them, so a test starts with
// its own home folder and a fresh host. A test may therefore delete or damage files without
// affecting the next.
class LibraryTest : public QObject {
  Q_OBJECT

private:
  // Held by pointer so that init can replace it; the replaced QTemporaryDir removes its folder
  // with everything the previous test wrote.
  std::unique_ptr<QTemporaryDir> FHome;
  QString FRoot;
  TFakeTemplateHost FHost;

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FRoot = FHome->path() + "/";
    // Resets the lists and the Skinned counter too; without it a test that expects exactly one
    // call would count those of earlier tests.
    FHost = {};
    FHost.Projects = FRoot + "Documents/Orvelle/";
    FHost.Program = FRoot + "program/";
    FHost.Settings = FRoot + "settings/";
    // Only the project and settings folders are made here. The program folder appears when a test
    // writes a texture or template into it.
    QDir().mkpath(FHost.Projects);
    QDir().mkpath(FHost.Settings);
    // The results are reached through a function, not through a browser, so a choice made in one
    // test would still be readable in the next.
    TemplateResults() = {};
  }

  // ---- the change-folder dialog ------------------------------------------------------------

  void folderDialogTable() {
    const QString a = FRoot + "A", b = FRoot + "B", gone = FRoot + "gone";
    for (const QString& f : {a, b, gone}) QDir().mkpath(f);
    TFolderChoice choice{"Change folder", "Photos", "OK", "Cancel", FRoot + "data/sTabSheet1.ini", a};
    QDir().mkpath(FRoot + "data");
    // Builds a handler that selects a folder and then answers with OK or Cancel. Folder and answer
    // are captured by value, since the handler runs after this call has returned.
    auto chooseInDialog = [](const QString& folder, bool ok) {
      return [folder, ok](QWidget* d) {
        auto* dialog = qobject_cast<TPathDialogFormEx*>(d);
        QVERIFY(dialog);
        dialog->SelectFolder(folder);
        if (ok) dialog->sBitBtn1->click();
        else dialog->sBitBtn2->click();
      };
    };

    {  // a first use lists the current folder alone; choosing B gives [A, B]
      // The watch has to exist before ChooseLibraryFolder is called, because that call returns
      // only once the dialog has been answered, and the handler is what answers it.
      TDialogWatch watch([&](QWidget* d) {
        auto* dialog = qobject_cast<TPathDialogFormEx*>(d);
        QVERIFY(dialog);
        QCOMPARE(dialog->size(), QSize(TPathDialogFormEx::FormWidth, TPathDialogFormEx::FormHeight));
        QCOMPARE(dialog->sLabel1->text(), QString("Photos"));
        QVERIFY(dialog->sBitBtn3->isHidden());
        QCOMPARE(dialog->sLastUsed1->count(), 1);
        QCOMPARE(dialog->SelectedFolder(), a);
        chooseInDialog(b, true)(d);
      });
      // A cancelled dialog gives an empty optional; value_or turns it into an empty string, so a
      // wrong cancel shows up as a failed comparison.
      QCOMPARE(ChooseLibraryFolder(choice).value_or(""), b);
    }
    // The folder that was current stays first and the new choice follows it: starting from A and
    // choosing B stores A, B.
    QCOMPARE(Lines(choice.RecentFile), QStringList({a, b}));
    {  // B again changes nothing
      TDialogWatch watch(chooseInDialog(b, true));
      QCOMPARE(ChooseLibraryFolder(choice).value_or(""), b);
    }
    QCOMPARE(Lines(choice.RecentFile), QStringList({a, b}));
    {  // a cancel changes nothing either
      // The folder "gone" still exists here and can be selected, so it is the Cancel button alone
      // that leaves the result empty.
      TDialogWatch watch(chooseInDialog(gone, false));
      QVERIFY(!ChooseLibraryFolder(choice));
    }

    // A deleted folder: clicking it does nothing, and it leaves at the next OK.
    Spit(choice.RecentFile, (a + "\n" + gone + "\n" + b + "\n").toUtf8());
    // Deleted only after the list naming it was written, so the dialog meets an entry whose folder
    // has vanished: A at row 0, "gone" at row 1, B at row 2.
    QDir(gone).removeRecursively();
    {
      TDialogWatch watch([&](QWidget* d) {
        auto* dialog = qobject_cast<TPathDialogFormEx*>(d);
        // All three rows are still listed on opening. A click on row 1 leaves A selected, a click
        // on row 2 moves to B, and only the OK rewrites the file.
        QCOMPARE(dialog->sLastUsed1->count(), 3);
        dialog->sLastUsed1Click(1);
        QCOMPARE(dialog->SelectedFolder(), a);
        dialog->sLastUsed1Click(2);
        QCOMPARE(dialog->SelectedFolder(), b);
        dialog->sBitBtn1->click();
      });
      QCOMPARE(ChooseLibraryFolder(choice).value_or(""), b);
    }
    QCOMPARE(Lines(choice.RecentFile), QStringList({a, b}));
  }

  void folderDialogOkNeedsAnExistingFolder() {
    TPathDialogFormEx dialog;
    QVERIFY(!dialog.sBitBtn1->isEnabled());  // nothing selected
    const QString folder = FRoot + "soon gone";
    QDir().mkpath(folder);
    QVERIFY(dialog.SelectFolder(folder));
    QVERIFY(dialog.sBitBtn1->isEnabled());
    QDir(folder).removeRecursively();
    // The change handler is called directly, so the check does not depend on whether or when the
    // tree notices the deletion. It has to look at the disk again, since the selection itself was
    // valid a moment ago.
    dialog.sShellTreeView1Change();
    QVERIFY(!dialog.sBitBtn1->isEnabled());
    QVERIFY(!dialog.SelectFolder(FRoot + "never there"));
  }

  // ---- the full-screen preview ----------------------------------------------------------------

  void fullScreenWhileExactlyCtrlAltAreHeld() {
    const QString photo = FRoot + "photo.jpg";
    // The size is chosen for the decoding check below: half of 1200 x 800 is 600 x 400, which
    // still covers 400 x 400, while a quarter, 300 x 200, would not.
    WriteJpeg(photo, 1200, 800, Color32(200, 40, 40));
    TfrmSlideShow show;
    const QStringList files = {photo};

    // The arguments are the key going down, the modifiers reported beside it, the files of the
    // strip and the current index. The result tells whether the preview took the key.
    QVERIFY(!show.StripKeyDown(Qt::Key_Control, Qt::ControlModifier, files, 0));  // Ctrl alone
    QVERIFY(show.isHidden());
    // The key being pressed is not yet among the reported modifiers: Alt arrives with Ctrl only.
    // The preview has to combine key and modifiers to see that both are held.
    QVERIFY(show.StripKeyDown(Qt::Key_Alt, Qt::ControlModifier, files, 0));      // then Alt
    QVERIFY(show.isVisible());
    QVERIFY(show.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(show.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(show.geometry(), show.screen()->geometry());
    // Decoded for 400 x 400 (a JPEG at 1/2 here), shown fitted to the screen.
    QCOMPARE(show.ImageEnView1->Picture().size(), QSize(600, 400));
    QVERIFY(show.ImageEnView1->PictureRect().width() <= show.width());
    KeyUp(show.ImageEnView1, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);  // still held
    QVERIFY(show.isVisible());
    // A release still reports the released key as a modifier, so looking at the modifiers alone
    // would keep the preview open. The key itself has to be taken out of them.
    KeyUp(show.ImageEnView1, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(show.isHidden());
    // Hiding also drops the decoded picture, so the next showing cannot begin with the old photo.
    QVERIFY(show.ImageEnView1->Picture().isNull());

    // With Shift also held nothing happens; an empty strip shows black.
    QVERIFY(!show.StripKeyDown(Qt::Key_Alt, Qt::ControlModifier | Qt::ShiftModifier, files, 0));
    QVERIFY(show.isHidden());
    // The other order, Ctrl after Alt, works as well. No files and index -1 stand for an empty
    // strip, and the preview still opens and takes the key.
    QVERIFY(show.StripKeyDown(Qt::Key_Control, Qt::AltModifier, {}, -1));
    QVERIFY(show.isVisible());
    QVERIFY(show.ImageEnView1->Picture().isNull());
    const QImage shown = show.ImageEnView1->grab().toImage();
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::black));
    KeyUp(show.ImageEnView1, Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(show.isHidden());
  }

  // ---- the template browser -------------------------------------------------------------------

  void tileLayoutTable() {
    // At zoom 1 a 300 x 200 picture becomes a tile of 150 x 100. Tiles start at 5 and advance by
    // 152, so the fifth ends at 763; a sixth would reach 915, past the width of 800, and wraps.
    const std::vector<QSize> landscapes(6, QSize(300, 200));
    const TTileLayout one = LayoutTiles(landscapes, 800, 1);
    const int xs[] = {5, 157, 309, 461, 613};
    for (int n = 0; n < 5; ++n) QCOMPARE(one.Tiles[n], QRect(xs[n], 5, 150, 100));
    QCOMPARE(one.Tiles[5], QRect(5, 129, 150, 100));  // the next row, 124 lower
    // The caption sits 2 below its tile: 5 + 100 + 2 = 107. With a height of 16 it ends at 123,
    // and the next row starts at 129.
    QCOMPARE(one.Labels[0], QRect(5, 107, 150, 16));

    // Each picture is fitted into a cell of 150 x 100 divided by the zoom and centred across it.
    // For 200 x 300 at zoom 1 the height of 100 gives a width of 66.7, rounded to 67, and (150 -
    // 66.7) / 2 gives the offset of 42.
    struct Case { QSize picture; int zoom; QRect tile; } cases[] = {
        {{200, 300}, 2, {5 + 21, 5, 33, 50}},   // portrait at zoom 2
        {{200, 300}, 1, {5 + 42, 5, 67, 100}},
        {{200, 200}, 1, {5 + 25, 5, 100, 100}}, // square
        {{300, 200}, 2, {5, 5, 75, 50}},
    };
    for (const Case& c : cases) QCOMPARE(LayoutTiles({c.picture}, 800, c.zoom).Tiles[0], c.tile);
  }

  void texturesAreTilesOfTheirJpegs() {
    const QString textures = FHost.Program + "textures/";
    WriteJpeg(textures + "wood.jpg", 300, 200, Color32(120, 80, 40));
    // The project shares its base name with the JPEG. Clicking the tile must report both paths,
    // the picture's and the project's beside it.
    WriteProject(textures + "wood.ort");
    TfrmTemplates browser(FHost, "textury");
    QCOMPARE(browser.windowTitle(), QString("Orvelle"));
    QVERIFY(browser.minimumWidth() >= 743 && browser.minimumHeight() >= 533);
    browser.show();
    // The thumbnail view is skinned once even in this mode, where it stays hidden and the tiles
    // take its place.
    QCOMPARE(FHost.Skinned, 1);
    QVERIFY(browser.ImageEnMView1->isHidden());
    QVERIFY(browser.LoadButton->isHidden());
    QCOMPARE(browser.TileCount(), 1);
    QCOMPARE(browser.Tile(0)->objectName(), QString("at0"));
    QCOMPARE(browser.TileLabel(0)->text(), QString("wood"));
    QCOMPARE(browser.Tile(0)->Picture().size(), QSize(150, 100));  // the JPEG at half scale
    // The frame: grey above and left, black below and right.
    const QImage tile = browser.Tile(0)->grab().toImage();
    // Points 10 pixels along each edge are sampled, away from the corners, where the grey and the
    // black sides meet.
    QCOMPARE(tile.pixelColor(10, 0), QColor(0x80, 0x80, 0x80));
    QCOMPARE(tile.pixelColor(0, 10), QColor(0x80, 0x80, 0x80));
    QCOMPARE(tile.pixelColor(10, tile.height() - 1), QColor(Qt::black));
    QCOMPARE(tile.pixelColor(tile.width() - 1, 10), QColor(Qt::black));

    QTest::mouseClick(browser.Tile(0), Qt::LeftButton);
    QCOMPARE(browser.result(), int(QDialog::Accepted));
    QCOMPARE(TemplateResults().ChosenTexture, textures + "wood.jpg");
    QCOMPARE(TemplateResults().ChosenTemplate, textures + "wood.ort");
  }

  void subFolderIsRememberedWithinTheRun() {
    const QString textures = FHost.Program + "textures/";
    // The only picture directly in the textures folder is a portrait one, which the zoom check at
    // the end of this test needs.
    WriteJpeg(textures + "top.jpg", 200, 300, Color32(10, 10, 10));
    WriteJpeg(textures + "Paper/sheet.jpg", 300, 200, Color32(240, 240, 230));
    QDir().mkpath(textures + "Fabric");
    {
      TfrmTemplates browser(FHost, "textury");
      browser.show();
      QVERIFY(browser.lsf->selectedItems().isEmpty());
      QCOMPARE(browser.CurrentFolder(), textures);  // no sub-folder: the mode's folder
      QCOMPARE(browser.TileCount(), 1);
      QCOMPARE(browser.lsf->count(), 2);
      // Selecting the row is enough to change the folder and reload the tiles, with no further
      // call.
      browser.lsf->item(1)->setSelected(true);      // "Paper", after "Fabric"
      QCOMPARE(browser.CurrentFolder(), textures + "Paper/");
      QCOMPARE(browser.TileLabel(0)->text(), QString("sheet"));
    }
    {
      TfrmTemplates browser(FHost, "textury");
      browser.show();
      QCOMPARE(browser.CurrentFolder(), textures + "Paper/");
      QVERIFY(browser.lsf->item(1)->isSelected());
      // Clearing the selection counts as a choice too: the third browser below must open on the
      // mode's own folder and not on "Paper" again.
      browser.lsf->clearSelection();
      QCOMPARE(browser.CurrentFolder(), textures);
    }
    TfrmTemplates again(FHost, "textury");
    again.show();
    QVERIFY(again.lsf->selectedItems().isEmpty());
    // Zoom 2 keeps the portrait tile's proportions and hides the captions.
    again.str1->setValue(2);
    // 200 x 300 at zoom 2 fits a cell of 75 x 50 as 33 x 50, and the centring offset of 21 plus
    // the margin of 5 gives x = 26.
    QCOMPARE(again.Tile(0)->geometry(), QRect(26, 5, 33, 50));
    QVERIFY(again.TileLabel(0)->isHidden());
  }

  void projectsInTheThumbnailView() {
    const QString project = FHost.Projects + "card.ort";
    WriteProject(project);
    {  // "creator" leaves the choice unopened
      TfrmTemplates browser(FHost, "creator");
      browser.show();
      QVERIFY(browser.ScrollBox1->isHidden());
      QCOMPARE(browser.ImageEnMView1->Count(), 1);
      // The info text of an item carries the full path of its project, which is how the tests tell
      // items and their folders apart.
      QCOMPARE(browser.ImageEnMView1->InfoText(0), project);
      ClickItem(*browser.ImageEnMView1, 0);
      QCOMPARE(TemplateResults().ChosenTemplate, project);
      QVERIFY(FHost.Opened.isEmpty());
      QCOMPARE(browser.result(), int(QDialog::Accepted));
    }
    {  // "loadnew" opens at once
      TfrmTemplates browser(FHost, "loadnew");
      browser.show();
      ClickItem(*browser.ImageEnMView1, 0);
      QCOMPARE(FHost.Opened, QStringList{project});
    }
    // The thumbnail-size pictures: the small one gives 60 px, not 0; the large 240.
    TfrmTemplates browser(FHost, "loadnew");
    browser.show();
    QCOMPARE(browser.ImageEnMView1->ThumbnailSize(), 175);
    browser.Image3Click();
    QCOMPARE(browser.ImageEnMView1->ThumbnailSize(), 60);
    browser.Image2Click();
    QCOMPARE(browser.ImageEnMView1->ThumbnailSize(), 240);
    // The slider's value is not the size in pixels: 80 gives thumbnails of 160.
    browser.stbthumb1->setValue(80);
    QCOMPARE(browser.ImageEnMView1->ThumbnailSize(), 160);
  }

  void loadFromFileAndDeleteFile() {
    const QString project = FHost.Projects + "card.ort";
    WriteProject(project);
    TFakePictureDialogs dialogs;
    {
      TfrmTemplates browser(FHost, "loadnew");
      browser.show();
      // Files holds the prepared answers of the file dialog; an empty optional is a cancel. After
      // it the same browser must still be usable, so the second attempt reuses it.
      dialogs.Files = {std::nullopt};  // cancelled: the browser stays
      browser.lsb1Click();
      QVERIFY(browser.isVisible());
      QVERIFY(FHost.Opened.isEmpty());
      dialogs.Files = {project.toStdString()};
      browser.lsb1Click();
      QCOMPARE(browser.result(), int(QDialog::Accepted));
      QCOMPARE(FHost.Opened, QStringList{project});
      QCOMPARE(TemplateResults().ChosenTemplate, project);
      QCOMPARE(dialogs.OpenFolders.back(), FHost.Projects.toStdString());
      QCOMPARE(dialogs.OpenFilters.back().at(0).Caption, std::string("Orvelle"));
    }
    TfrmTemplates browser(FHost, "loadnew");
    browser.show();
    browser.ImageEnMView1->SetSelectedIndex(0);
    QString asked;
    {
      TDialogWatch no([&](QWidget* d) {
        // The question is copied out while the dialog exists, because its label goes away with it.
        asked = d->findChild<QLabel*>("Message")->text();
        d->findChild<QPushButton*>("No")->click();
      });
      browser.Deletefile1Click();
    }
    // The %s of the host's text is replaced by the bare file name, and the full path follows after
    // an arrow. The trailing space is part of the text.
    QCOMPARE(asked, "Delete " + QFileInfo(project).fileName() + "? -> " + project + " ");
    QVERIFY(QFile::exists(project));
    // Selected again, so that the second question does not depend on what the refused one left
    // selected.
    browser.ImageEnMView1->SetSelectedIndex(0);
    {
      TDialogWatch yes([](QWidget* d) { d->findChild<QPushButton*>("Yes")->click(); });
      browser.Deletefile1Click();
    }
    QVERIFY(!QFile::exists(project));
    QCOMPARE(browser.ImageEnMView1->Count(), 0);  // refilled
  }

  // Load and Create list the shipped templates first, and a project folder without a
  // project opens on them, not remembered as a choice. A shipped template opens
  // untitled. Load from file starts in the project folder, made when missing.
  void theShippedTemplatesComeFirst() {
    const QString shipped = FHost.Program + "new/";
    WriteProject(shipped + "card.ort");
    WriteProject(shipped + "frame.ort");
    // Removes the folder that init made, so that finding it after the cancelled file dialog proves
    // the browser created it.
    QVERIFY(QDir(FHost.Projects).removeRecursively());
    TFakePictureDialogs dialogs;
    {
      TfrmTemplates browser(FHost, "loadnew");
      browser.show();
      dialogs.Files = {std::nullopt};
      browser.lsb1Click();
      QVERIFY(QFileInfo(FHost.Projects).isDir());
      QCOMPARE(dialogs.OpenFolders.back(), FHost.Projects.toStdString());
    }
    // An empty sub-folder adds a row but no project, so both modes must still open on the shipped
    // templates, listed ahead of it.
    QDir().mkpath(FHost.Projects + "Mine");
    for (const char* mode : {"creator", "loadnew"}) {
      TfrmTemplates browser(FHost, mode);
      browser.show();
      QStringList folders;
      for (int i = 0; i < browser.lsf->count(); ++i) folders << browser.lsf->item(i)->text();
      QCOMPARE(folders, QStringList({"Templates", "Mine"}));
      QVERIFY(browser.lsf->item(0)->isSelected());
      QCOMPARE(browser.CurrentFolder(), shipped);
      QCOMPARE(browser.ImageEnMView1->Count(), 2);
    }
    {
      TfrmTemplates browser(FHost, "loadnew");
      browser.show();
      // Read before the click, which opens the item and ends the browser.
      const QString first = browser.ImageEnMView1->InfoText(0);
      QCOMPARE(QFileInfo(first).path() + "/", shipped);
      ClickItem(*browser.ImageEnMView1, 0);
      QCOMPARE(FHost.OpenedUntitled, QStringList{first});
    }
    {
      TfrmTemplates browser(FHost, "loadnew");
      browser.show();
      // A file picked through the dialog is judged by where it lies: inside the shipped folder it
      // opens untitled, just like one clicked in the view.
      dialogs.Files = {(shipped + "frame.ort").toStdString()};
      browser.lsb1Click();
      QCOMPARE(FHost.OpenedUntitled.back(), shipped + "frame.ort");
      QVERIFY(FHost.Opened.isEmpty());
    }
    // Once the project folder holds a project, Open shows it.
    WriteProject(FHost.Projects + "mine.ort");
    TfrmTemplates browser(FHost, "loadnew");
    browser.show();
    // The earlier browsers opened on "Templates" by themselves. Had that been remembered as a
    // choice, the row would be selected here.
    QVERIFY(browser.lsf->selectedItems().isEmpty());
    QCOMPARE(browser.CurrentFolder(), FHost.Projects);
    QCOMPARE(browser.lsf->item(0)->text(), QString("Templates"));
  }

  void theLinkOpensOnlyWebAddresses() {
    TRecordingOpener opener;
    // Set before the browser is built, since the link's caption is checked without the browser
    // ever being shown.
    FHost.Template = "https://example.org/templates";
    {
      TfrmTemplates browser(FHost, "loadnew");
      QCOMPARE(browser.LinkLabel->text(), QString("Templates: https://example.org/templates"));
      browser.LinkClick();
    }
    FHost.Template = "file:///bin/sh";
    TfrmTemplates browser(FHost, "loadnew");
    browser.LinkClick();
    // The list still holds the first address alone, so the click on the file: address never
    // reached the opener.
    QCOMPARE(opener.Opened, QStringList{"https://example.org/templates"});
  }

  // ---- in the main window -------------------------------------------------------------------

  void openShowsTheBrowserAndADamagedProjectFailsCleanly() {
    const QString program = MakeProgramHome(*FHome, ORVELLE_DATA);
    const QString settings = FHome->path() + "/data/Tarnwick/Orvelle/";
    WriteJpeg(settings + "noimage.jpg", 120, 120, Color32(250, 0, 250));
    const QString projects = FHome->path() + "/Documents/Orvelle/";
    // The damaged file still counts as an entry of the project folder, so Open lists it there, and
    // clicking it leads to the load error.
    Spit(projects + "damaged.ort", "not a project at all");
    TfrmMain main(program);
    main.resize(1000, 700);
    main.show();

    QString mode;
    int errors = 0;
    auto answerError = [&errors](QWidget* d) {
      ++errors;
      QTest::keyClick(d, Qt::Key_Return);
    };
    // Declared outside the block below so that it outlives the browser's handler: the error may
    // come up only after the browser has closed, and it still needs an answer.
    std::unique_ptr<TDialogWatch> errorWatch;
    {
      TDialogWatch watch([&](QWidget* d) {
        auto* browser = qobject_cast<TfrmTemplates*>(d);
        QVERIFY(browser);
        mode = browser->Mode();
        QCOMPARE(browser->ImageEnMView1->Count(), 1);
        const QImage thumb = browser->ImageEnMView1->Thumbnail(0);
        // A null thumbnail is accepted and its colour check skipped. Where there is one, the
        // limits leave room for the loss of JPEG coding around 250, 0, 250.
        if (!thumb.isNull()) {
          const QColor c = thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
          QVERIFY(c.red() > 200 && c.green() < 60 && c.blue() > 200);  // the noimage picture
        }
        // Created only now, just before the click, so that it answers the error box and not the
        // browser itself.
        errorWatch = std::make_unique<TDialogWatch>(answerError);
        ClickItem(*browser->ImageEnMView1, 0);
      });
      main.Project().acFileOpen->trigger();
    }
    QCOMPARE(mode, QString("loadnew"));
    QCOMPARE(errors, 1);  // the load error
    // The failed load leaves an empty one-page document without a file name, so a later save
    // cannot go to the damaged file.
    QCOMPARE(main.Document.PageCount(), 1);
    QCOMPARE(main.Document.CurrentPage()->GetShapeCount(), 0);
    QVERIFY(main.Project().ProjectFileName().isEmpty());

    // While a project loads, Open does nothing.
    main.Document.SetIsLoading(true);
    int shown = 0;
    {
      TDialogWatch watch([&](QWidget* d) {
        ++shown;
        d->close();
      });
      main.Project().acFileOpen->trigger();
      // Gives the event loop time to bring up a dialog that was merely queued; checking at once
      // could miss it.
      QTest::qWait(50);
    }
    main.Document.SetIsLoading(false);
    QCOMPARE(shown, 0);
    // Clears the modified mark so that closing has no unsaved changes to ask about, a question
    // nobody here would answer.
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // A new user's Open: the shipped card, collage and frame; the one opened is untitled
  // and stays off the recent list, so Save asks for a name in the project folder.
  void aNewUserOpensAShippedTemplate() {
    const QString program = MakeProgramHome(*FHome, ORVELLE_DATA);
    QDir().mkpath(program + "new");
    for (const QString& f : QDir(QString(ORVELLE_DATA) + "/new").entryList({"*.ort"}, QDir::Files))
      QVERIFY(QFile::copy(QString(ORVELLE_DATA) + "/new/" + f, program + "new/" + f));
    TFakePictureDialogs dialogs;
    TfrmMain main(program);
    main.resize(1000, 700);
    main.show();
    QStringList listed, tops;
    // Starts as true, so the test fails if the handler never runs.
    bool topsDrawn = true;
    {
      TDialogWatch watch([&](QWidget* d) {
        auto* browser = qobject_cast<TfrmTemplates*>(d);
        QVERIFY(browser);
        topsDrawn = browser->ImageEnMView1->ShowTopTexts();
        for (int i = 0; i < browser->ImageEnMView1->Count(); ++i) {
          listed << QFileInfo(browser->ImageEnMView1->InfoText(i)).fileName();
          tops << browser->ImageEnMView1->TopText(i);
        }
        ClickItem(*browser->ImageEnMView1, 0);
      });
      main.Project().acFileOpen->trigger();
    }
    QCOMPARE(listed, QStringList({"card.ort", "collage.ort", "frame.ort"}));
    // Each item keeps the "none" of a project without a use count, which is not drawn.
    QCOMPARE(tops, QStringList({"none", "none", "none"}));
    QVERIFY(!topsDrawn);
    QVERIFY(main.Document.CurrentPage()->GetShapeCount() > 0);
    QVERIFY(main.Project().ProjectFileName().isEmpty());
    // An entry in the recent list would lead back to the shipped file under its real path, the
    // very thing opening untitled is to avoid.
    QVERIFY(main.Project().HistoryFiles->List().StoredFiles().empty());
    QVERIFY(!main.windowTitle().contains("card"));
    // Unchanged, it is saved under a name of the user's.
    QVERIFY(!main.Project().acFileSave->isEnabled());
    // Save is disabled while nothing has changed, so the request for a name has to come through
    // Save As.
    main.Project().acFileSaveAs->trigger();
    QCOMPARE(dialogs.SaveRequests.size(), size_t(1));
    // cleanPath removes a trailing slash, so the comparison holds whether or not the requested
    // folder ends in one.
    QCOMPARE(QDir::cleanPath(QString::fromStdString(dialogs.SaveRequests[0].Folder)),
             FHome->path() + "/Documents/Orvelle");
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  void helpTemplatesAndTheAboutBox() {
    const QString program = MakeProgramHome(*FHome, ORVELLE_DATA);
    QFile english(program + "lang/english.lng");
    QVERIFY(english.open(QIODevice::ReadOnly));
    QByteArray text = english.readAll();
    english.close();
    // The newlines on both sides tie the match to a whole line with an empty value, so a longer
    // key that merely ends in "template" is left alone. The file must be rewritten before the main
    // window is built and reads its texts.
    text.replace("\ntemplate=\n", "\ntemplate=https://example.org/more\n");
    Spit(program + "lang/english.lng", text);

    TRecordingOpener opener;
    TfrmMain main(program);
    main.show();
    QCOMPARE(main.Library().mniMoreTemplates->text(), QString("Templates"));
    main.Library().mniMoreTemplates->trigger();
    QCOMPARE(opener.Opened, QStringList{"https://example.org/more"});

    QString label;
    {
      TDialogWatch watch([&](QWidget* d) {
        // Without such a label the string stays empty and the comparison after the block fails,
        // while the dialog is closed either way and cannot hold up the run.
        if (auto* l = d->findChild<QLabel*>("sLabel6")) label = l->text();
        d->close();
      });
      main.Edit().Action("acAbout")->trigger();
    }
    QCOMPARE(label, QString("Templates"));
    QVERIFY(main.close());
  }
};

}  // namespace library_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.Library, orv::test::RunAppTest<orv::test::library_qtest::LibraryTest>);

#include "library_qtest.moc"

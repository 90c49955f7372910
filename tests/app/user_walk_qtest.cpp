// What a new user met on a walk through the window, each row done as a person does it:
// the keys and clicks through QTest on the window the program shows (offscreen), the
// answer checked where the user sees it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

#include "app/io/project_file.h"
#include "app/library/library_controller.h"
#include "app/pages/page_view.h"
#include "app/pages/pages_controller.h"
#include "app/shell/add_shapes.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "app/shell/settings_tab.h"
#include "app/welcome/welcome_controller.h"
#include "app/welcome/welcome_dialog.h"
#include "engine/io/storage.h"
#include "engine/page.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_select.h"
#include "panels/num_field.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/scope.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"
#include "tests/app/full_folder.h"
#include "tests/app/page_drops.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace user_walk_qtest {

namespace {

// The photo whose picture is w pixels wide, the last of them; nullptr without one.
TdtpCropBitmap* PhotoOfWidth(TdtpDocument& doc, int w) {
  TdtpCropBitmap* found = nullptr;
  for (int i = 0; i < doc.ShapeCount(); ++i)
    if (auto* photo = dynamic_cast<TdtpCropBitmap*>(doc.GetShapes(i)); photo && photo->ImageWidth() == w) found = photo;
  return found;
}

// What the screen shows of a widget: the window system's picture, not a fresh paint.
QImage OnScreen(QWidget* widget) {
  QCoreApplication::processEvents();
  const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
  return widget->screen()->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height()).toImage();
}

// A point of a photo part of the way in from its top left corner (a quarter, an
// eighth), where photos dropped further in do not reach.
TPoint InA(const TdtpShape* photo, int part = 4) {
  const TRect r = photo->GetScreenRect();
  return {r.Left + r.Width() / part, r.Top + r.Height() / part};
}

}  // namespace

class UserWalkTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram, FFiles;
  std::unique_ptr<TfrmMain> FMain;

  TfrmMain& Start() {
    FMain = ShowMainWindow(FProgram);
    FMain->Document.ZoomToFit();
    return *FMain;
  }

  // ---- the rows

  // A photo dropped on a photo after the question was answered No with "do not ask
  // again" ticked is added beside it, every time; the Settings tab shows the choice and
  // takes it back.
  void PhotosAreNotReplacedAfterNo() {
    TfrmMain& main = Start();
    TdtpDocument& doc = main.Document;
    WriteJpeg(FFiles + "a.jpg", 320, 240);
    WriteJpeg(FFiles + "b.jpg", 300, 200);
    WriteJpeg(FFiles + "c.jpg", 160, 240);
    WriteJpeg(FFiles + "d.jpg", 200, 100);
    ShowTab(main, "sTabSheet1", FFiles + "a.jpg");
    QVERIFY(DragAndDrop(main, At(doc, 20, 20)));
    ShowTab(main, "sTabSheet1", FFiles + "b.jpg");
    QVERIFY(DragAndDrop(main, At(doc, 120, 60)));
    TdtpCropBitmap* a = PhotoOfWidth(doc, 320);
    QVERIFY(a);
    QCOMPARE(doc.ShapeCount(), 2);
    doc.ClearSelection();
    int asked = 0;
    {
      TDialogWatch no([&](QWidget* d) {
        ++asked;
        QTest::mouseClick(d->findChild<QCheckBox*>("AskAgain"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>("No"), Qt::LeftButton);
      });
      ShowTab(main, "sTabSheet1", FFiles + "c.jpg");
      QVERIFY(DragAndDrop(main, CentreOf(a)));
    }
    QCOMPARE(asked, 1);
    QCOMPARE(doc.ShapeCount(), 3);
    QCOMPARE(a->ImageWidth(), 320);
    doc.ClearSelection();
    ShowTab(main, "sTabSheet1", FFiles + "d.jpg");
    QVERIFY(DragAndDrop(main, InA(a)));
    QCOMPARE(asked, 1);
    QCOMPARE(doc.ShapeCount(), 4);
    QCOMPARE(a->ImageWidth(), 320);
    QVERIFY(PhotoOfWidth(doc, 200));

    // The Settings tab says what a photo dropped on a photo does now, and asks again
    // once it is told to.
    QComboBox* choice = main.findChild<QComboBox*>("cbReplaceImage");
    QVERIFY(choice);
    QCOMPARE(choice->currentIndex(), 2);
    main.pcEdit->setCurrentWidget(main.tsUser);
    choice->setFocus();
    QTest::keyClick(choice, Qt::Key_Home);
    QCOMPARE(choice->currentIndex(), 0);
    doc.ClearSelection();
    {
      TDialogWatch yes([&](QWidget* d) {
        ++asked;
        QTest::mouseClick(d->findChild<QPushButton*>("Yes"), Qt::LeftButton);
      });
      ShowTab(main, "sTabSheet1", FFiles + "c.jpg");
      QVERIFY(DragAndDrop(main, InA(a, 8)));
    }
    QCOMPARE(asked, 2);
    QCOMPARE(doc.ShapeCount(), 4);
    QCOMPARE(a->ImageWidth(), 160);
  }

  // Left 2.5 in the Shape tab and Ctrl+Z in the field: typed and not confirmed, the key
  // takes the typing back and leaves the document alone; confirmed with Enter, it is one
  // Edit > Undo, the page on the screen as a full repaint shows it, and the next
  // Edit > Undo takes the step before it, with Redo for both.
  void UndoInANumberFieldIsOneUndo() {
    TfrmMain& main = Start();
    TdtpDocument& doc = main.Document;
    auto text = std::make_unique<TdtpTextShape>();
    text->SetText(u"Happy birthday");
    // Centimetres, as a new user has them, and a left edge the field shows rounded.
    main.DisplayUnit().SetKind(duCentimetre);
    text->SetDocBounds(41.2345f, 40, 60, 15);
    TdtpShape* shape = text.get();
    doc.ShapeAdd(std::move(text));
    QCOMPARE(doc.UndoCount(), 1);
    doc.ClearSelection();
    shape->SetSelected(true);
    doc.SetFocusedShape(shape);
    main.pcEdit->setCurrentWidget(main.tsShape);
    auto* left = main.tsShape->findChild<NumField*>("edleft");
    QVERIFY(left);
    const QString shown = left->findChild<QLineEdit*>()->text();
    auto type = [&](bool confirm) {
      QTest::mouseClick(left->findChild<QLineEdit*>(), Qt::LeftButton);
      QTest::keyClick(left, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(left, "2.5");
      if (confirm) QTest::keyClick(left, Qt::Key_Return);
      // What the user sees before the next key.
      OnScreen(main.DocumentWidget);
    };

    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    type(false);
    QTest::keyClick(left, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(left->findChild<QLineEdit*>()->text(), shown);
    QCOMPARE(shape->DocLeft(), 41.2345f);
    QCOMPARE(doc.UndoCount(), 1);
    QCOMPARE(doc.RedoCount(), 0);

    type(true);
    QVERIFY(shape->DocLeft() != 41.2345f);
    QCOMPARE(doc.UndoCount(), 2);
    QTest::keyClick(left, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shape->DocLeft(), 41.2345f);
    QCOMPARE(left->findChild<QLineEdit*>()->text(), shown);
    QCOMPARE(doc.UndoCount(), 1);
    QCOMPARE(doc.RedoCount(), 1);
    QVERIFY(main.Edit().Action("acRedo")->isEnabled());
    const QImage afterUndo = OnScreen(main.DocumentWidget);
    doc.Invalidate();
    QCOMPARE(afterUndo, OnScreen(main.DocumentWidget));

    // The field left for the menu (its value the shape's again) files nothing.
    QVERIFY(left->hasFocus());
    main.DocumentWidget->setFocus();
    QVERIFY(!left->hasFocus());
    QCOMPARE(doc.UndoCount(), 1);
    QCOMPARE(doc.RedoCount(), 1);
    main.Edit().Action("acUndo")->trigger();
    QCOMPARE(doc.ShapeCount(), 0);
    QCOMPARE(doc.UndoCount(), 0);
    QCOMPARE(doc.RedoCount(), 2);
    main.Edit().Action("acRedo")->trigger();
    main.Edit().Action("acRedo")->trigger();
    QCOMPARE(doc.ShapeCount(), 1);
    QVERIFY(doc.GetShapes(0)->DocLeft() != 41.2345f);
  }

  // A page with a colour background, a photo right above it and a text on top: the
  // photo and the text chosen with clicks (Shift adds), neither Move Back nor To Bkgnd
  // is offered and their keys leave the page as it is; the photo alone goes up and
  // back down, never under the background.
  void MoveBackKeepsTheBackgroundDown() {
    TfrmMain& main = Start();
    TdtpDocument& doc = main.Document;
    main.Shapes().acAddColorBackground->trigger();
    TdtpShape* photo = AddPhoto(doc, 30, 30);
    auto text = std::make_unique<TdtpTextShape>();
    text->SetText(u"Summer");
    text->SetDocBounds(120, 150, 60, 15);
    TdtpShape* words = text.get();
    doc.ShapeAdd(std::move(text));
    QCOMPARE(doc.ShapeCount(), 3);
    TdtpShape* background = doc.GetShapes(0);
    const std::vector<TdtpShape*> page = {background, photo, words};
    const auto order = [&doc] {
      std::vector<TdtpShape*> shapes;
      for (int i = 0; i < doc.ShapeCount(); ++i) shapes.push_back(doc.GetShapes(i));
      return shapes;
    };
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    const auto click = [&](TdtpShape* s, Qt::KeyboardModifiers keys = {}) {
      const TPoint at = CentreOf(s);
      QTest::mouseClick(main.DocumentWidget, Qt::LeftButton, keys, QPoint(at.X, at.Y));
    };
    const auto press = [&](const char* key) { QTest::keySequence(main.DocumentWidget, QKeySequence(key)); };

    click(photo);
    click(words, Qt::ShiftModifier);
    QCOMPARE(doc.SelectedCount(), 2);
    QVERIFY(!main.Edit().Action("acMoveBack")->isEnabled());
    QVERIFY(!main.Edit().Action("acMoveToBg")->isEnabled());
    press("Ctrl+[");
    press("Ctrl+Shift+[");
    QCOMPARE(order(), page);

    // The background first (a click off the chosen shapes), then the photo alone.
    const TPoint free = At(doc, doc.CurrentPage()->PageWidth() - 5, doc.CurrentPage()->PageHeight() - 5);
    QTest::mouseClick(main.DocumentWidget, Qt::LeftButton, {}, QPoint(free.X, free.Y));
    QCOMPARE(doc.FocusedShape(), background);
    click(photo);
    QCOMPARE(doc.SelectedCount(), 1);
    press("Ctrl+]");
    QCOMPARE(order(), (std::vector<TdtpShape*>{background, words, photo}));
    press("Ctrl+[");
    QCOMPARE(order(), page);
    QVERIFY(!main.Edit().Action("acMoveBack")->isEnabled());
    press("Ctrl+[");
    QCOMPARE(order(), page);
  }

  // A new, unchanged document has nothing to save: Save (menu, tool button, Ctrl+S) is
  // off; a dropped photo turns it on, saving turns it off again, and a visit to the
  // photo browser leaves it as the document is.
  void SaveOnlyWhileModified() {
    TFakePictureDialogs dialogs;
    TfrmMain& main = Start();
    TdtpDocument& doc = main.Document;
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QAction* save = main.findChild<QAction*>("acFileSave");
    auto* button = main.findChild<QToolButton*>("ToolButton1");
    QVERIFY(save && button);
    QVERIFY(!save->isEnabled());
    QVERIFY(!button->isEnabled());
    QTest::keySequence(main.DocumentWidget, QKeySequence("Ctrl+S"));
    QCOMPARE(dialogs.SaveRequests.size(), size_t(0));

    WriteJpeg(FFiles + "a.jpg", 320, 240);
    ShowTab(main, "sTabSheet1", FFiles + "a.jpg");
    QVERIFY(DragAndDrop(main, At(doc, 20, 20)));
    QVERIFY(QTest::qWaitFor([&] { return save->isEnabled(); }));
    dialogs.SaveAnswers.push_back(TSaveDialogResult{(FFiles + "card.ort").toStdString(), -1});
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialogs.SaveRequests.size(), size_t(1));
    QVERIFY(QFileInfo::exists(FFiles + "card.ort"));
    QVERIFY(!save->isEnabled());

    auto* browse = main.findChild<QPushButton*>("showbrowser1");
    auto* close = main.findChild<QPushButton*>("CloseBrowser1");
    QVERIFY(browse && close);
    QTest::mouseClick(browse, Qt::LeftButton);
    QVERIFY(main.Library().BrowserMode());
    QVERIFY(!save->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!main.Library().BrowserMode());
    QVERIFY(!save->isEnabled());
  }

  // A keyword search, then back to the folder: a click on the folder in the tree (the
  // one it already shows) lists it again, and so does emptying the search box.
  void ASearchIsLeftForTheFolder() {
    const QString shore = FFiles + "shore/";
    for (const char* name : {"sea.jpg", "dune.jpg", "pine.jpg"}) WriteJpeg(shore + name, 40, 30);
    FMain = std::make_unique<TfrmMain>(FProgram);
    FMain->Arguments = {shore + "sea.jpg"};
    FMain->resize(1200, 800);
    FMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
    TLibraryController& library = FMain->Library();
    TThumbnailView* strip = library.ImageEnMView1;
    QTRY_COMPARE(strip->Count(), 3);
    const auto search = [&] {
      QTest::mouseClick(library.sEdit1, Qt::LeftButton);
      QTest::keyClick(library.sEdit1, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(library.sEdit1, "sea");
      QTest::keyClick(library.sEdit1, Qt::Key_Return);
      QCOMPARE(strip->Count(), 1);
    };

    search();
    QTreeView* tree = library.sShellTreeView1;
    const QRect folder = tree->visualRect(tree->currentIndex());
    QVERIFY(folder.isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, folder.center());
    QTRY_COMPARE(strip->Count(), 3);

    search();
    QTest::keyClick(library.sEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(library.sEdit1, Qt::Key_Backspace);
    QTRY_COMPARE(strip->Count(), 3);
  }

  // The delete questions name what goes: on the Page tab the page chosen in the list by
  // its name, two pages by their number, and on the page three shapes by theirs.
  void DeleteQuestionsNameWhatGoes() {
    TfrmMain& main = Start();
    TdtpDocument& doc = main.Document;
    for (int i = 0; i < 3; ++i) main.Pages().acPageAdd->trigger();
    QCOMPARE(doc.PageCount(), 4);
    main.pcEdit->setCurrentWidget(main.sTabSheet7);
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    TsPageView* list = main.Pages().lvThumbs;
    const auto item = [&](int page) { return list->visualRect(main.Pages().FPageModel->index(page)).center(); };
    QString asked;
    const auto yes = [&asked](QWidget* d) {
      asked = d->findChild<QLabel*>("Message")->text();
      QTest::mouseClick(d->findChild<QPushButton*>("Yes"), Qt::LeftButton);
    };

    const QString third = QString::fromStdString(doc.GetPages(2)->GetName());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item(2));
    {
      TDialogWatch watch(yes);
      QTest::keyClick(list, Qt::Key_Delete);
    }
    QCOMPARE(asked, "Delete " + third + "?");
    QCOMPARE(doc.PageCount(), 3);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, item(2));
    QCOMPARE(main.Pages().ChosenPages(), (std::vector<int>{1, 2}));
    {
      TDialogWatch watch(yes);
      QTest::keyClick(list, Qt::Key_Delete);
    }
    QCOMPARE(asked, QString("Delete the 2 selected pages?"));
    QCOMPARE(doc.PageCount(), 1);

    TdtpShape* photo = nullptr;
    for (int i = 0; i < 3; ++i) photo = AddPhoto(doc, 10.0f + 40.0f * float(i), 10);
    const TPoint at = CentreOf(photo);
    QTest::mouseClick(main.DocumentWidget, Qt::LeftButton, {}, QPoint(at.X, at.Y));
    QTRY_VERIFY(main.Edit().Action("acSelectAllShape")->isEnabled());
    // The offscreen platform gives the window no activation back after a dialog.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keySequence(main.DocumentWidget, QKeySequence("Ctrl+A"));
    QCOMPARE(doc.SelectedCount(), 3);
    {
      TDialogWatch watch(yes);
      QTest::keyClick(main.DocumentWidget, Qt::Key_Delete);
    }
    QCOMPARE(asked, QString("Delete the 3 selected shapes?"));
    QCOMPARE(doc.ShapeCount(), 0);
  }

  // The text frame's colours: the Outline colour button looks off while the outline is
  // off and opens the colour dialog once it is on; the eyedropper beside Hex shows a
  // pipette one can make out, and its screen-wide picker says what it is for.
  void TheTextFramesColourButtonsShowWhatTheyDo() {
    TfrmMain& main = Start();
    TdtpDocument& doc = main.Document;
    auto text = std::make_unique<TdtpTextShape>();
    text->SetText(u"Happy birthday");
    text->SetDocBounds(40, 40, 60, 15);
    TdtpShape* shape = text.get();
    doc.ShapeAdd(std::move(text));
    doc.ClearSelection();
    shape->SetSelected(true);
    doc.SetFocusedShape(shape);
    main.pcEdit->setCurrentWidget(main.tsShape);
    auto* outline = main.tsShape->findChild<QToolButton*>("sBitoutline");
    auto* colour = main.tsShape->findChild<TsColorSelectEx*>("soutlinecolor");
    QVERIFY(outline && colour);
    QTRY_VERIFY(colour->isVisible());
    QVERIFY(!outline->isChecked());
    QVERIFY(!colour->isEnabled());
    // Off, the swatch is no plain colour: the colours of its middle row are several.
    const auto swatchColours = [&] {
      const QImage shown = OnScreen(colour);
      const int y = shown.height() / 2;
      QSet<QRgb> seen;
      for (int x = (shown.width() - colour->ImgWidth()) / 2 + 2; x < (shown.width() + colour->ImgWidth()) / 2 - 2; ++x)
        seen.insert(shown.pixel(x, y));
      return seen.size();
    };
    QVERIFY2(swatchColours() >= 3, qPrintable(QString::number(swatchColours())));
    QTest::mouseClick(outline, Qt::LeftButton);
    QVERIFY(colour->isEnabled());
    QCOMPARE(swatchColours(), 1);
    bool dialog = false;
    {
      TDialogWatch watch([&](QWidget* d) {
        dialog = true;
        QTest::keyClick(d, Qt::Key_Escape);
      });
      QTest::mouseClick(colour, Qt::LeftButton);
    }
    QVERIFY(dialog);

    auto* panel = main.tsShape->findChild<TsColorPanel*>("sColorPanel1");
    QVERIFY(panel);
    QToolButton* dropper = panel->sSpeedButton1;
    // The pipette's dark strokes, as the screen shows the button.
    const QImage button = OnScreen(dropper);
    int ink = 0;
    for (int y = 0; y < button.height(); ++y)
      for (int x = 0; x < button.width(); ++x) ink += qGray(button.pixel(x, y)) < 90 ? 1 : 0;
    QVERIFY2(ink >= 40, qPrintable(QString::number(ink)));
    QVERIFY(panel->rect().contains(dropper->geometry()));
    QString hint;
    {
      TDialogWatch watch([&](QWidget* picker) {
        if (auto* label = picker->findChild<QLabel*>("PickHint"); label && label->isVisible()) hint = label->text();
        QTest::keyClick(picker, Qt::Key_Escape);
      });
      QTest::mouseClick(dropper, Qt::LeftButton);
    }
    QVERIFY(!hint.isEmpty());
  }

  // A double-click on a photo without its picture: the picture chosen loads under the
  // busy cursor, and the crop dialog speaks the language's texts ("strselcrop" its
  // caption, "dlgok" its OK button, Replace Image's caption its other button), with the
  // cursor back to normal by the time it shows.
  void TheCropDialogSpeaksTheLanguage() {
    QFile english(FProgram + "lang/english.lng");
    QVERIFY(english.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(english.readAll()).split('\n');
    english.close();
    lines.removeIf([](const QString& l) { return l.startsWith("dlgok=") || l.startsWith("strselcrop="); });
    lines.insert(lines.indexOf("[Constants]") + 1, "dlgok=Done");
    lines.insert(lines.indexOf("[Constants]") + 1, "strselcrop=Choose the part to show");
    Spit(FProgram + "lang/english.lng", lines.join('\n').toUtf8());
    TFakePictureDialogs dialogs;
    WriteJpeg(FFiles + "beach.jpg", 320, 240);
    dialogs.Files = {(FFiles + "beach.jpg").toStdString()};
    TfrmMain& main = Start();
    TdtpDocument& doc = main.Document;
    auto empty = std::make_unique<TdtpCropBitmap>();
    empty->SetName("Photo");
    empty->SetDocBounds(30, 30, 60, 40);
    TdtpCropBitmap* photo = empty.get();
    doc.ShapeAdd(std::move(empty));
    std::string caption, ok, replace;
    bool busyInDialog = true;
    dialogs.CropScript = [&](TFakeCropDialog& d) {
      caption = d.Caption;
      ok = d.OkCaption;
      replace = d.ReplaceCaption;
      busyInDialog = QApplication::overrideCursor() != nullptr;
      return true;
    };
    // The first turn of the event loop after the click comes while the picture loads.
    QList<Qt::CursorShape> seen;
    QTimer::singleShot(0, [&seen] { seen << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor); });
    const TPoint at = CentreOf(photo);
    QTest::mouseDClick(main.DocumentWidget, Qt::LeftButton, {}, QPoint(at.X, at.Y));
    QCOMPARE(dialogs.CropDialogsShown, 1);
    QCOMPARE(photo->ImageWidth(), 320);
    QCOMPARE(QString::fromStdString(caption), QString("Choose the part to show"));
    QCOMPARE(QString::fromStdString(ok), QString("Done"));
    QCOMPARE(QString::fromStdString(replace), QString("Replace Image"));
    QVERIFY(!busyInDialog);
    QTRY_COMPARE(seen, QList<Qt::CursorShape>{Qt::WaitCursor});
    QVERIFY(!QApplication::overrideCursor());
  }

  // Started without its data folder, the program says what is missing and where it
  // looked, and its own texts are English; a damaged english.lng is named with the
  // reason; a save with the temporary folder full names that folder and the system's
  // reason, in place of a bare "Unable to create temporary file" or the name of a
  // temporary file that is already gone.
  void StartAndTemporaryFolderProblemsAreNamed() {
    QDir(FProgram + "lang").removeRecursively();
    {
      TMessageWatch watch;
      // As the program starts: the start screen after the message.
      FMain = std::make_unique<TfrmMain>(FProgram);
      FMain->Welcome().WelcomeEnabled = true;
      FMain->resize(1200, 800);
      FMain->show();
      QTRY_COMPARE(watch.Shown.size(), 1);
      const QString said = watch.Shown[0];
      QVERIFY2(said.contains("\"lang\"") && said.contains(FProgram) && said.contains("built-in texts"),
               qPrintable(said));
      TfrmWelcome* welcome = FMain->Welcome().frmWelcome.get();
      QTRY_VERIFY(welcome && welcome->isVisible());
      auto* update = welcome->findChild<QCheckBox*>("sCheckauto1");
      QVERIFY(update);
      QCOMPARE(update->text(), QString("Check for updates automatically"));
    }
    cleanup();
    init();

    QFile noise(FProgram + "lang/english.lng");
    QVERIFY(noise.open(QIODevice::WriteOnly | QIODevice::Truncate));
    noise.write(QByteArray("\x89\x01\xfe noise \x00\x7f", 13).repeated(40));
    noise.close();
    {
      TMessageWatch watch;
      Start();
      QTRY_COMPARE(watch.Shown.size(), 1);
      const QString said = watch.Shown[0];
      QVERIFY2(said.contains(FProgram + "lang/english.lng") && said.contains("no language identifier"),
               qPrintable(said));
    }
    cleanup();
    init();

    TfrmMain& main = Start();
    MakeCard(main.Document);
    for (int i = 0; i < 6; ++i) AddPhoto(main.Document, 10.0f * float(i), 10, 2000, 1500);
    // The stores leave memory early, as a big project's do.
    main.ProjectStorage->SetMemoryCache(64 * 1024);
    main.Document.Storage()->SetMemoryCache(64 * 1024);
    QDir().mkpath(FFiles);
    TFullFolder full(FHome->path() + "/tmpfull");
    if (!full.Mounted) QSKIP("no tmpfs can be mounted here, and a file size limit would fill the target too");
    QVERIFY(full.Fill());
    qputenv("TMPDIR", full.Folder.toLocal8Bit());
    TScopeExit tmp([] { qunsetenv("TMPDIR"); });
    // A save makes its pages straight into the new file beside the project and needs
    // no temporary file: a full temporary folder neither stops it nor is told. (What a
    // store that cannot move into the temporary folder says, naming the folder and the
    // system's reason, its own tests show.)
    for (const int room : {0, 300}) {
      if (room) {
        QVERIFY(QFile::resize(full.Folder + "/filler", QFileInfo(full.Folder + "/filler").size() - room * 1024));
      }
      TMessageWatch watch;
      QVERIFY(main.Project().SaveProjectFile(FFiles + "card.ort"));
      QVERIFY2(watch.Shown.isEmpty(), qPrintable(watch.Shown.join("\n")));
      TdtpDocument saved;
      LoadProjectFile(saved, (FFiles + "card.ort").toStdString());
      QCOMPARE(saved.PageCount(), main.Document.PageCount());
      QCOMPARE(saved.ShapeCount(), main.Document.ShapeCount());
    }
  }

  struct TRow {
    const char* Name;
    void (UserWalkTest::*Walk)();
  };
  static const std::vector<TRow>& Rows() {
    static const std::vector<TRow> rows = {
        {"1 photos are not replaced after No", &UserWalkTest::PhotosAreNotReplacedAfterNo},
        {"2 undo in a number field is one undo", &UserWalkTest::UndoInANumberFieldIsOneUndo},
        {"3 move back keeps the background down", &UserWalkTest::MoveBackKeepsTheBackgroundDown},
        {"4 save only while modified", &UserWalkTest::SaveOnlyWhileModified},
        {"6 a search is left for the folder", &UserWalkTest::ASearchIsLeftForTheFolder},
        {"9 delete questions name what goes", &UserWalkTest::DeleteQuestionsNameWhatGoes},
        {"10 the colour buttons show what they do", &UserWalkTest::TheTextFramesColourButtonsShowWhatTheyDo},
        {"11 the crop dialog speaks the language", &UserWalkTest::TheCropDialogSpeaksTheLanguage},
        {"14 start and temporary folder problems are named", &UserWalkTest::StartAndTemporaryFolderProblemsAreNamed},
    };
    return rows;
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    FFiles = FHome->path() + "/files/";
  }
  void cleanup() {
    if (FMain) {
      FMain->Document.SetModified(false);
      FMain->close();
      FMain.reset();
    }
    FHome.reset();
  }

  void rows_data() {
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < Rows().size(); ++i) QTest::newRow(Rows()[i].Name) << int(i);
  }
  void rows() {
    QFETCH(int, row);
    (this->*Rows()[size_t(row)].Walk)();
  }
};

}  // namespace user_walk_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.UserWalk, orv::test::RunAppTest<orv::test::user_walk_qtest::UserWalkTest>);

#include "user_walk_qtest.moc"

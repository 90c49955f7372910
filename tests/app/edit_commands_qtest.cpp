// The main window's commands under the offscreen platform: z-order with a background,
// align, fit and zoom, lock and unlock from the popup menu, the keys and the popup on
// the background, Paste as the clipboard allows and a pasted photo, the view toggles
// and the ruler corner, the tool bar's sizes, deleting pages, help and the About box.
// Every test starts with settings, runtime and home folders of its own.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "app/pages/pages_controller.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/settings_tab.h"
#include "panels/colour/color_select.h"
#include "engine/page.h"
#include "platform/ui/clipboard.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/url_opener.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace edit_commands_qtest {

namespace {



// Records what would have been opened, and opens nothing.
class TRecordingOpener : public IUrlOpener {
public:
  TRecordingOpener() { SetUrlOpener(this); }
  ~TRecordingOpener() override { SetUrlOpener(nullptr); }
  bool Open(const QUrl& url) override {
    Opened << url.toString();
    return true;
  }
  QStringList Opened;
};

std::unique_ptr<TdtpCropBitmap> Photo(float l, float t, float w, float h, int pw = 600, int ph = 400) {
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(l, t, w, h);
  TBitmap32 picture;
  MakePicture(picture, pw, ph);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  return photo;
}

// A shape's names, bottom first.
QStringList Order(const TdtpDocument& doc) {
  QStringList names;
  for (int i = 0; i < doc.ShapeCount(); ++i) names << QString::fromStdString(doc.GetShapes(i)->Name());
  return names;
}

}  // namespace

class EditCommandsTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

  std::unique_ptr<TfrmMain> Start(int width = 1000, int height = 700) {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->resize(width, height);
    main->show();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main.get())) qWarning("the window did not become active");
    return main;
  }
  // A page of named fill shapes, bottom first, at 20 mm steps.
  static void AddNamed(TdtpDocument& doc, const QStringList& names) {
    float x = 10;
    for (const QString& name : names) {
      auto shape = MakeFill(x, 20, 30, 30);
      shape->SetName(name.toStdString());
      doc.CurrentPage()->AddShape(std::move(shape));
      x += 20;
    }
  }
  static void Select(TdtpDocument& doc, std::initializer_list<int> indices) {
    doc.ClearSelection();
    for (int i : indices) doc.GetShapes(i)->SetSelected(true);
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QFile::copy(QString(ORVELLE_DATA) + "/orvelle.html", FProgram + "orvelle.html");
    Clipboard().Clear();
  }
  void cleanup() { FHome.reset(); }

  // Nothing goes below the background: To Bkgnd stops above it, and a shape right above
  // it cannot move back. The order of several moved shapes stays; each move is one step.
  void zOrderKeepsTheBackgroundAtTheBottom() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    AddNamed(doc, {"BackGr", "A", "B"});
    Select(doc, {2});
    main->UpdateActionStates();
    QVERIFY(main->Edit().Action("acMoveToBg")->isEnabled());
    QVERIFY(!main->Edit().Action("acMoveToFg")->isEnabled());
    main->Edit().Action("acMoveToBg")->trigger();
    QCOMPARE(Order(doc), QStringList({"BackGr", "B", "A"}));
    QVERIFY(doc.GetShapes(1)->Selected());
    doc.Undo();
    QCOMPARE(Order(doc), QStringList({"BackGr", "A", "B"}));

    Select(doc, {1});
    main->UpdateActionStates();
    QVERIFY(!main->Edit().Action("acMoveBack")->isEnabled());
    QVERIFY(!main->Edit().Action("acMoveToBg")->isEnabled());
    QVERIFY(main->Edit().Action("acMoveFwd")->isEnabled());
    main->Edit().Action("acMoveToFg")->trigger();
    QCOMPARE(Order(doc), QStringList({"BackGr", "B", "A"}));

    // The background chosen with a shape: only the shape moves.
    AddNamed(doc, {"C"});
    Select(doc, {0, 2, 3});  // BackGr, A, C
    main->UpdateActionStates();
    main->Edit().Action("acMoveToBg")->trigger();
    QCOMPARE(Order(doc), QStringList({"BackGr", "A", "C", "B"}));
    // Everything chosen, or the background on top of the choice: no z-order at all.
    Select(doc, {0, 1, 2, 3});
    main->UpdateActionStates();
    for (QAction* a : {main->Edit().Action("acMoveBack"), main->Edit().Action("acMoveFwd"), main->Edit().Action("acMoveToBg"), main->Edit().Action("acMoveToFg")}) QVERIFY(!a->isEnabled());
  }

  // One shape is centred on the page, two on their common middle; each is one step,
  // and the Align button repeats the last one with its picture and hint.
  void alignCentreAndMiddle() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    AddNamed(doc, {"A", "B"});  // A 10..40, B 30..60
    const float pageW = doc.PageWidth(), pageH = doc.PageHeight();
    Select(doc, {0});
    main->UpdateActionStates();
    struct Step { QAction* action; std::function<float()> value; float centred, before; } steps[] = {
      {main->Edit().Action("acAlignCtr"), [&] { return doc.GetShapes(0)->GetBoundsLeft(); }, (pageW - 30) / 2, 10},
      {main->Edit().Action("acAlignMid"), [&] { return doc.GetShapes(0)->GetBoundsTop(); }, (pageH - 30) / 2, 20},
    };
    for (const Step& st : steps) {
      st.action->trigger();
      QCOMPARE(st.value(), st.centred);
      main->Edit().Action("acUndo")->trigger();  // one step each
      QCOMPARE(st.value(), st.before);
    }

    Select(doc, {0, 1});
    main->UpdateActionStates();
    main->Edit().Action("acAlignCtr")->trigger();
    QCOMPARE(doc.GetShapes(0)->GetBoundsLeft(), 20.0f);  // the middle of 10..60 is 35
    QCOMPARE(doc.GetShapes(1)->GetBoundsLeft(), 20.0f);
    QCOMPARE(main->Edit().btnAlign->toolTip(), main->Edit().Action("acAlignCtr")->toolTip());
    // The button repeats it: with the shapes moved apart, they meet again.
    doc.GetShapes(1)->SetBoundsLeft(80);
    QTest::mouseClick(main->Edit().btnAlign, Qt::LeftButton);
    QCOMPARE(doc.GetShapes(0)->GetBoundsLeft(), doc.GetShapes(1)->GetBoundsLeft());
  }

  // Fit To Page gives a photo the page's rectangle and refits its crop to the page's
  // proportions; Zoom Width shows one 300 dpi pixel on one screen pixel. Each, and Zoom
  // Page, shows the document again through the fade.
  void fitToPageAndZoomWidth() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    // An A4 page, standing: the start's paper is a landscape photo format.
    doc.CurrentPage()->SetPageWidth(210);
    doc.CurrentPage()->SetPageHeight(297);
    doc.CurrentPage()->AddShape(Photo(30, 30, 60, 40));
    auto* photo = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    QCOMPARE(photo->CropRect(), (TRect{0, 0, 600, 400}));
    Select(doc, {0});
    doc.SetFocusedShape(photo);
    main->UpdateActionStates();
    QVERIFY(main->Edit().Action("acFitToPage")->isVisible());
    main->Edit().Action("acFitToPage")->trigger();
    QVERIFY(FadesIn(main->DocumentWidget));
    QCOMPARE(photo->GetDocRect(), (TFloatRect{0, 0, doc.PageWidth(), doc.PageHeight()}));
    QCOMPARE(photo->CropRect(), FitCropRect(600, 400, doc.PageWidth(), doc.PageHeight()));
    QVERIFY(photo->CropRect().Width() < 600);  // a portrait page shows a part of a landscape photo
    doc.Undo();
    QCOMPARE(photo->GetDocRect(), (TFloatRect{30, 30, 90, 70}));
    QCOMPARE(photo->CropRect(), (TRect{0, 0, 600, 400}));
    // Not offered for shapes that are no photo.
    AddNamed(doc, {"A"});
    Select(doc, {1});
    doc.SetFocusedShape(doc.GetShapes(1));
    main->UpdateActionStates();
    QVERIFY(!main->Edit().Action("acFitToPage")->isVisible());

    main->Edit().Action("acZoomWidth")->trigger();
    QVERIFY(FadesIn(main->DocumentWidget));
    QVERIFY2(std::fabs(doc.ScreenDpm() - 300 / 25.4f) < 1e-3f, qPrintable(QString::number(doc.ScreenDpm())));
    QCOMPARE(doc.ZoomPercent(), 100.0f);
    main->Edit().Action("acZoomPage")->trigger();
    QVERIFY(FadesIn(main->DocumentWidget));
  }

  // A fade started while one runs goes on from where that one stands, on its effect,
  // and ends with the document painting straight.
  void aFadeStartedAgainGoesOnAndEnds() {
    auto main = Start();
    QWidget* document = main->DocumentWidget;
    QVERIFY(!document->graphicsEffect());
    main->Edit().Action("acZoomPage")->trigger();
    QPointer<QGraphicsOpacityEffect> effect = qobject_cast<QGraphicsOpacityEffect*>(document->graphicsEffect());
    QVERIFY(effect);
    auto* fade = effect->findChild<QPropertyAnimation*>();
    QVERIFY(fade);
    fade->setCurrentTime(fade->duration() / 2);
    const qreal halfway = effect->opacity();
    QVERIFY(halfway > 0.4 && halfway < 0.6);
    main->Edit().Action("acZoomWidth")->trigger();
    QCOMPARE(document->graphicsEffect(), effect.data());
    QVERIFY(effect->opacity() >= halfway);
    QVERIFY(FadeEnded(document));
    QVERIFY(!effect);
    // And the next command fades again, from nothing.
    main->Edit().Action("acZoomPage")->trigger();
    QVERIFY(FadesIn(document));
  }

  // Lock takes a shape out of reach; only the popup menu opened over it unlocks it.
  // Cut and Copy are not offered on the background's menu.
  void theEditPopupMenu() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    QCOMPARE(doc.PopupMenu() != nullptr, true);
    doc.CurrentPage()->AddShape(Photo(20, 20, 60, 40));
    TdtpShape* photo = doc.GetShapes(0);
    Select(doc, {0});
    doc.SetFocusedShape(photo);
    main->UpdateActionStates();
    QVERIFY(main->Edit().mniLockShape1->isEnabled());
    main->Edit().mniLockShape1->trigger();
    QVERIFY(!photo->AllowSelect());
    QVERIFY(!photo->Selected());
    QVERIFY(!photo->AllowMove && !photo->AllowResize && !photo->AllowRotate && !photo->AllowDelete);

    auto popupAt = [&](TPoint client) {
      doc.PopupMenu()->Popup(doc.ClientToScreen(client));
      QTRY_VERIFY(main->Edit().pmPopupEdit->isVisible());
      QCOMPARE(main->Edit().FMousePoint, client);
    };
    const TPoint over = CentreOf(photo);
    const TPoint beside{over.X, CentreOf(photo).Y + photo->GetScreenRect().Height()};
    struct Case { const char* where; TPoint at; bool unlock; } cases[] = {{"over the locked photo", over, true},
                                                                          {"over empty page", beside, false}};
    for (const Case& c : cases) {
      popupAt(c.at);
      QVERIFY2(main->Edit().mniUnlockShape1->isEnabled() == c.unlock, c.where);
      main->Edit().pmPopupEdit->hide();
    }
    popupAt(over);
    main->Edit().mniUnlockShape1->trigger();
    main->Edit().pmPopupEdit->hide();
    QVERIFY(photo->AllowSelect() && photo->AllowMove && photo->AllowEdit);

    // The background's menu: neither Cut nor Copy; another shape's: both.
    AddNamed(doc, {"BackGr"});
    TdtpShape* background = doc.GetShapes(1);
    struct Focus { TdtpShape* shape; bool offered; } focuses[] = {{background, false}, {photo, true}};
    for (const Focus& f : focuses) {
      doc.ClearSelection();
      f.shape->SetSelected(true);
      doc.SetFocusedShape(f.shape);
      popupAt(CentreOf(f.shape));
      QCOMPARE(main->Edit().Action("acCut")->isEnabled(), f.offered);
      QCOMPARE(main->Edit().Action("acCopy")->isEnabled(), f.offered);
      main->Edit().pmPopupEdit->hide();
    }
  }

  // Ctrl+C on a focused background is swallowed before any command sees it.
  void ctrlCLeavesTheBackgroundAlone() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    AddNamed(doc, {"BackGr", "A"});
    main->DocumentWidget->setFocus();
    struct Case { int shape; bool copied; } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
      Clipboard().SetText("before");
      Select(doc, {c.shape});
      doc.SetFocusedShape(doc.GetShapes(c.shape));
      main->UpdateActionStates();
      QTest::keyClick(main->DocumentWidget, Qt::Key_C, Qt::ControlModifier);
      const std::string text = Clipboard().GetText();
      QVERIFY2((text.rfind("<?xml", 0) == 0) == c.copied, text.c_str());
    }
  }

  // When the program becomes active Paste follows the clipboard: a picture or the
  // program's own shapes, never plain text.
  void pasteFollowsTheClipboardOnActivation() {
    auto main = Start();
    TBitmap32 picture;
    MakePicture(picture, 8, 8);
    struct Case { const char* what; std::function<void()> put; bool offered; } cases[] = {
      {"a picture", [&] { Clipboard().SetPicture(picture); }, true},
      {"shapes", [] { Clipboard().SetText("<?xml version=\"1.0\"?><Selection/>"); }, true},
      {"plain text", [] { Clipboard().SetText("hello"); }, false},
      {"nothing", [] { Clipboard().Clear(); }, false},
    };
    for (const Case& c : cases) {
      c.put();
      main->Edit().Action("acPaste")->setEnabled(!c.offered);
      main->ApplicationEventsActivate();
      QVERIFY2(main->Edit().Action("acPaste")->isEnabled() == c.offered, c.what);
    }
  }

  // A picture pastes as a photo the user can crop, half its size at 300 dpi, 5 mm in;
  // the plain bitmaps on the pages turn into photos in the same step, so that one Undo
  // gives back the page as it was and Redo the pasted one.
  void aPastedPictureIsOnePhotoStep() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    auto plain = std::make_unique<TdtpBitmapShape>();
    TBitmap32 small;
    MakePicture(small, 40, 30);
    plain->Resource().LoadFromBitmap(&small, ".png");
    plain->SetName("Old");
    doc.CurrentPage()->AddShape(std::move(plain));
    QCOMPARE(QString::fromStdString(doc.GetShapes(0)->ClassName()), QString("TdtpBitmapShape"));
    TBitmap32 picture;
    MakePicture(picture, 600, 400);
    Clipboard().SetPicture(picture);
    main->UpdateActionStates();
    QVERIFY(main->Edit().Action("acPaste")->isEnabled());
    main->Edit().Action("acPaste")->trigger();

    QCOMPARE(doc.ShapeCount(), 2);
    auto* photo = dynamic_cast<TdtpCropBitmap*>(doc.GetShapes(1));
    QVERIFY(photo);
    QCOMPARE(QString::fromStdString(photo->Name()), QString("Photo"));
    QVERIFY(std::fabs(photo->DocWidth() - 25.4f) < 0.01f);
    QVERIFY(std::fabs(photo->DocHeight() - 16.93f) < 0.01f);
    QVERIFY(std::fabs(photo->GetBoundsLeft() - 5) < 0.01f);
    QVERIFY(std::fabs(photo->GetBoundsTop() - 5) < 0.01f);
    QVERIFY(photo->PreserveAspect());
    QCOMPARE(photo->CropRect(), (TRect{0, 0, 600, 400}));
    QCOMPARE(QString::fromStdString(doc.GetShapes(0)->ClassName()), QString("TdtpCropBitmap"));
    QCOMPARE(QString::fromStdString(doc.GetShapes(0)->Name()), QString("Old"));

    main->Edit().Action("acUndo")->trigger();
    QCOMPARE(doc.ShapeCount(), 1);
    QCOMPARE(QString::fromStdString(doc.GetShapes(0)->ClassName()), QString("TdtpBitmapShape"));
    QCOMPARE(QString::fromStdString(doc.GetShapes(0)->Name()), QString("Old"));
    main->Edit().Action("acRedo")->trigger();
    QCOMPARE(doc.ShapeCount(), 2);
    QCOMPARE(QString::fromStdString(doc.GetShapes(1)->Name()), QString("Photo"));
    QCOMPARE(QString::fromStdString(doc.GetShapes(0)->ClassName()), QString("TdtpCropBitmap"));

    // The program's own shapes paste as themselves, the top one chosen.
    Select(doc, {1});
    main->UpdateActionStates();
    main->Edit().Action("acCopy")->trigger();
    QVERIFY(Clipboard().GetText().rfind("<?xml", 0) == 0);
    main->Edit().Action("acPaste")->trigger();
    QCOMPARE(doc.ShapeCount(), 3);
    QCOMPARE(doc.FocusedShape(), doc.GetShapes(2));
    QVERIFY(doc.GetShapes(2)->Selected());
  }

  // The view's toggles, and the ruler corner going round its units with the display
  // unit of the panels following.
  void viewTogglesAndTheRulerCorner() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    struct Step { float angle; bool checked; } steps[] = {{5, true}, {0, false}, {5, true}};
    for (const Step& s : steps) {
      main->Edit().Action("acStepRotation")->trigger();
      QCOMPARE(doc.StepAngle(), s.angle);
      QCOMPARE(main->Edit().Action("acStepRotation")->isChecked(), s.checked);
    }
    auto* top = main->findChild<QWidget*>("rsrTop");
    QVERIFY(main->Edit().Action("acRulers")->isChecked() && top->isVisible());
    main->Edit().Action("acRulers")->trigger();
    QVERIFY(!top->isVisible());
    QCOMPARE(main->DocumentWidget->geometry().topLeft(), QPoint(0, 0));
    main->Edit().Action("acRulers")->trigger();
    QVERIFY(top->isVisible());
    main->Edit().Action("acViewEditpane")->trigger();
    QVERIFY(main->pnlLeft->isHidden() && !main->Edit().Action("acViewEditpane")->isChecked());

    QCOMPARE(int(doc.RulerUnits()), int(ruCenti));
    auto* corner = main->findChild<QWidget*>("rsrCorner");
    struct Unit { TRulerUnit ruler; TDisplayUnitKind shown; } units[] = {
      {ruInch, duInch}, {ruMilli, duMillimetre}, {ruCenti, duCentimetre}};
    for (const Unit& u : units) {
      QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(5, 5));
      QCOMPARE(int(doc.RulerUnits()), int(u.ruler));
      QCOMPARE(int(main->DisplayUnit().Kind()), int(u.shown));
      QCOMPARE(main->Settings().CMorINCH, u.ruler == ruInch);
    }
  }

  // Small windows get the small tool bar; the hints follow the menu captions.
  void theToolBarsSizes() {
    struct Case { QSize window; int image, bar, buttonWidth, buttonHeight; } cases[] = {
      {{1000, 700}, 20, 37, 37, 28}, {{1280, 1024}, 24, 47, 48, 38}, {{1100, 700}, 20, 37, 37, 28}};
    auto main = Start();
    for (const Case& c : cases) {
      main->resize(c.window);
      QTRY_COMPARE(main->size(), c.window);
      QCOMPARE(main->Edit().MainToolBar->iconSize(), QSize(c.image, c.image));
      QCOMPARE(main->Edit().MainToolBar->height(), c.bar);
      QCOMPARE(main->Edit().btnUndo->size(), QSize(c.buttonWidth, c.buttonHeight));
    }
    QCOMPARE(main->Edit().btnUndo->toolTip(), QString("Undo"));  // "&Undo" without its mark
    QCOMPARE(main->Edit().btnDeleteShape->toolTip(), QString("Delete Shape(s)"));
    QCOMPARE(main->Edit().btnZoomOut->toolTip(), QString("Zoom out"));
    QCOMPARE(main->Edit().mniPopupAlign->title(), main->Edit().mniShapeAlign->title());
    // The copies stay when the actions change their state.
    main->Edit().Action("acUndo")->setEnabled(!main->Edit().Action("acUndo")->isEnabled());
    QCOMPARE(main->Edit().btnUndo->toolTip(), QString("Undo"));
  }

  // Deleting pages asks first, and always leaves a page: with every page chosen the
  // first one stays; a document of one page deletes nothing and asks nothing.
  void deletingPagesKeepsOne() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.SetPageCount(2);
    TdtpPage* first = doc.GetPages(0);
    QString asked;
    {
      TDialogWatch watch([&](QWidget* d) {
        asked = d->findChild<QLabel*>("Message")->text();
        QTest::mouseClick(d->findChild<QPushButton*>("Yes"), Qt::LeftButton);
      });
      main->Pages().DeletePagesConfirmed(std::vector<int>{0, 1});
    }
    QCOMPARE(doc.PageCount(), 1);
    QCOMPARE(doc.GetPages(0), first);
    QVERIFY(!asked.isEmpty());
    bool again = false;
    {
      TDialogWatch watch([&](QWidget* d) {
        again = true;
        QTest::mouseClick(d->findChild<QPushButton*>("Yes"), Qt::LeftButton);
      });
      main->Pages().DeletePagesConfirmed();
      QTest::qWait(50);
    }
    QVERIFY(!again);
    QCOMPARE(doc.PageCount(), 1);
    // The current page of two, answered No and then Yes.
    doc.SetPageCount(2);
    doc.SetCurrentPageIndex(1);
    for (const char* answer : {"No", "Yes"}) {
      TDialogWatch watch([&](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>(answer), Qt::LeftButton); });
      main->Pages().DeletePagesConfirmed();
    }
    QCOMPARE(doc.PageCount(), 1);
    QCOMPARE(doc.GetPages(0), first);
  }

  // Help opens the page beside the program, hidden in the language without one and
  // captioned by language; the About box's links go through the opener, and empty
  // addresses open nothing.
  void helpAndAbout() {
    TRecordingOpener opener;
    Spit(FProgram + "lang/polish.lng", "[Language]\nIdentifier=1045\n[Properties]\nmniHelp1.Caption=Pomoc\n");
    Spit(FProgram + "lang/romanian.lng", "[Language]\nIdentifier=1048\n[Properties]\nmniHelp1.Caption=Ajutor\n");
    auto main = Start();
    QVERIFY(main->Edit().Action("acHelpContents")->isVisible());
    QCOMPARE(main->Edit().Action("acHelpContents")->text(), QString("&Help (english)"));
    main->Edit().Action("acHelpContents")->trigger();
    QCOMPARE(opener.Opened.size(), 1);
    QVERIFY2(opener.Opened[0].startsWith("file:///") && opener.Opened[0].endsWith("/program/orvelle.html"),
             qPrintable(opener.Opened[0]));
    // A panel's colour dialog asks the window for the same page, at its part on colours,
    // which the page has.
    {
      TsColorSelectEx button;
      button.SetHost(&main->PanelHost());
      TDialogWatch watch([](QWidget* d) {
        d->findChild<QPushButton*>("sBitBtn5")->click();
        d->findChild<QPushButton*>("sBitBtn2")->click();
      });
      button.click();
      QCOMPARE(opener.Opened, QStringList({opener.Opened[0], opener.Opened[0] + "#colours"}));
      QVERIFY(Slurp(FProgram + "orvelle.html").contains("<h2 id=\"colours\">"));
    }
    struct Case { const char* language; bool visible; const char* caption; } cases[] = {
      {"Polish (Poland)", false, nullptr},
      {"Romanian (Romania)", true, "Ajutor"},
      {"English (United States)", true, "&Help (english)"},
    };
    for (const Case& c : cases) {
      const int index = main->SettingsTab().cbLanguage->findText(c.language);
      QVERIFY2(index >= 0, c.language);
      main->SettingsTab().cbLanguage->setCurrentIndex(index);
      QCOMPARE(main->Edit().Action("acHelpContents")->isVisible(), c.visible);
      if (c.caption) QCOMPARE(main->Edit().Action("acHelpContents")->text(), QString(c.caption));
    }
    main->SettingsTab().cbLanguage->setCurrentIndex(main->SettingsTab().cbLanguage->findText("Polish (Poland)"));
    main->close();
    main.reset();
    // Started in that language, the help is hidden from the first.
    main = Start();
    QVERIFY(!main->Edit().Action("acHelpContents")->isVisible());
    main->close();
    main.reset();

    struct About { QByteArray update; QStringList opened; } abouts[] = {
      {"", {}},
      {"https://u.example/c", {"https://u.example/c?v=3.00&th=Topaz&l=1033"}},
    };
    QFile::remove(FProgram + "lang/polish.lng");
    QFile::remove(FProgram + "lang/romanian.lng");
    QFile shipped(QString(ORVELLE_DATA) + "/lang/english.lng");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray english = shipped.readAll();
    QFile::remove(FHome->path() + "/data/Tarnwick/Orvelle/Orvelle.ini");
    for (const About& a : abouts) {
      QByteArray file = english;
      file.replace("\nupdate=\n", "\nupdate=" + a.update + "\n");
      Spit(FProgram + "lang/english.lng", file);
      opener.Opened.clear();
      auto about = Start();
      QString official;
      TDialogWatch watch([&](QWidget* d) {
        official = d->findChild<QLabel*>("sLabel1")->text();
        // The text starts just under the picture and keeps clear of OK.
        QCOMPARE(d->height(), 397);
        const QLabel* picture = d->findChild<QLabel*>("Image1");
        QCOMPARE(picture->height(), 115);
        int top = d->height(), bottom = 0;
        for (const QLabel* label : d->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
          if (label != picture && label->isVisible()) {
            top = std::min(top, label->y());
            bottom = std::max(bottom, label->geometry().bottom());
          }
        QVERIFY2(top > 115 && top < 115 + 20, qPrintable(QString::number(top)));
        QVERIFY(bottom < d->findChild<QPushButton*>("OK")->y());
        for (const char* link : {"sWebLabel1", "sWebLabel2", "sWebLabel4"})
          QTest::mouseClick(d->findChild<QLabel*>(link), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>("OK"), Qt::LeftButton);
      });
      about->Edit().Action("acAbout")->trigger();
      QCOMPARE(official, QString("Orvelle is made by Tarnwick."));
      QCOMPARE(opener.Opened, a.opened);
    }
  }
};

}  // namespace edit_commands_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.EditCommands, orv::test::RunAppTest<orv::test::edit_commands_qtest::EditCommandsTest>);

#include "edit_commands_qtest.moc"

// The main window on a real X server (Xvfb), maximised as the program shows it: the
// picture the server shows is the one the window drew (and is written to
// ORVELLE_MAIN_WINDOW_SHOT when that names a file, which is how docs/main-window.png
// is made); the Shape menu with its Align submenu open over a page of photos (written
// to ORVELLE_EDIT_MENU_SHOT, which is how docs/edit-menu.png is made). A card saved and
// reopened from the recent list shows as it was drawn (written to ORVELLE_CARD_SHOT,
// for docs/card.png). The Page tab's list and the page tabs over three pages (written to
// ORVELLE_LAYERS_PAGES_SHOT, for docs/layers-pages.png). The design wizard at its photos
// step, a template with photos in its preview (written to ORVELLE_WIZARD_SHOT, for
// docs/wizard.png). A selected photo's floating toolbar shows above it, on top of the
// window (written to ORVELLE_IMAGE_TOOLBAR_SHOT, for docs/image-toolbar.png). The welcome
// dialog over the disabled window with the recent projects' pictures (written to
// ORVELLE_WELCOME_SHOT, for docs/welcome.png).
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "app/common/history_files.h"
#include "app/io/history_files.h"
#include "app/io/project_file.h"
#include "app/pages/page_view.h"
#include "app/pages/pages_controller.h"
#include "app/shell/document_events.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "app/toolbars/image_settings.h"
#include "app/toolbars/toolbars_controller.h"
#include "app/welcome/welcome_controller.h"
#include "app/welcome/welcome_dialog.h"
#include "app/wizard/creator.h"
#include "app/wizard/wizard.h"
#include "app/wizard/wizard_controller.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_shape.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace main_window_xvfb_qtest {

namespace {

// A photo of soft bands of two colours, drawn here.
std::unique_ptr<TdtpCropBitmap> BandedPhoto(float left, float top, float width, float height, TColor32 a, TColor32 b) {
  TBitmap32 picture;
  picture.SetSize(300, 200);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const int t = (x + 2 * y) % 100 < 50 ? (x + 2 * y) % 50 : 50 - (x + 2 * y) % 50;
      auto mix = [&](int shift) { return ((((a >> shift) & 0xFF) * (50 - t) + ((b >> shift) & 0xFF) * t) / 50) << shift; };
      picture.SetPixel(x, y, 0xFF000000u | mix(16) | mix(8) | mix(0));
    }
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(left, top, width, height);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  return photo;
}

}  // namespace

class MainWindowOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void theServerShowsTheMaximisedWindow() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTest::qWait(300);
    QVERIFY(main.width() >= 800);
    QCOMPARE(QString::fromStdString(main.Document.GetPages(0)->GetName()), QString("Page 1"));
    const QImage own = main.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = ShownOnScreen(main);
    const QByteArray shot = qgetenv("ORVELLE_MAIN_WINDOW_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    QCOMPARE(shown.size(), own.size());
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) differ += own.pixel(x, y) != shown.pixel(x, y);
    QVERIFY2(differ < own.width() * own.height() / 100, qPrintable(QString("%1 pixels differ").arg(differ)));
    QVERIFY(main.close());
  }

  // The Shape menu opens from the menu bar with its Align submenu, the aligns offered
  // for two chosen photos.
  void theShapeMenuOverAPage() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    doc.CurrentPage()->AddShape(BandedPhoto(20, 30, 90, 60, 0xFF2F5F8F, 0xFFB7862F));
    doc.CurrentPage()->AddShape(BandedPhoto(70, 110, 110, 75, 0xFF7FA650, 0xFFE8E0C8));
    doc.CurrentPage()->AddShape(BandedPhoto(35, 200, 70, 70, 0xFFC84B32, 0xFFF2C14E));
    doc.GetShapes(0)->SetSelected(true);
    doc.GetShapes(1)->SetSelected(true);
    main.UpdateActionStates();
    QTest::qWait(200);
    auto* shape = main.findChild<QMenu*>("mniShape1");
    QVERIFY(shape);
    main.menuBar()->setActiveAction(shape->menuAction());
    QTRY_VERIFY(shape->isVisible());
    shape->setActiveAction(main.Edit().mniShapeAlign->menuAction());
    QTest::keyClick(shape, Qt::Key_Right);
    QTRY_VERIFY(main.Edit().mniShapeAlign->isVisible());
    QVERIFY(main.Edit().Action("acAlignLft")->isEnabled());
    QTest::qWait(300);
    const QByteArray shot = qgetenv("ORVELLE_EDIT_MENU_SHOT");
    if (!shot.isEmpty()) {
      const QRect area(main.mapToGlobal(QPoint(0, 0)), main.size());
      QVERIFY(QGuiApplication::primaryScreen()
                  ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                  .save(QString::fromLocal8Bit(shot), "PNG"));
    }
    main.Edit().mniShapeAlign->hide();
    shape->hide();
    main.Document.SetModified(false);  // closes without the question about saving
    QVERIFY(main.close());
  }

  void theReopenedCardOnTheServer() {
    TFakePictureDialogs dialogs;
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    MakeCard(main.Document);
    dialogs.SaveAnswers.push_back(TSaveDialogResult{"card.ort", -1});
    main.Project().acFileSaveAs->trigger();
    main.Project().acFileNew->trigger();
    QCOMPARE(main.Document.CurrentPage()->GetShapeCount(), 0);
    const QList<QAction*> file = main.Project().mniFile1->actions();
    QAction* entry = file.value(file.indexOf(main.Project().mniNone) + 1);
    QVERIFY(entry);
    QCOMPARE(entry->text(), QString("&1 card.ort"));
    entry->trigger();
    QCOMPARE(main.windowTitle(), QString("Orvelle [ card.ort ]"));
    QCOMPARE(main.Document.CurrentPage()->GetShapeCount(), 2);
    QTest::qWait(500);  // the fade-in is over
    const QImage shown = ShownOnScreen(main);
    const QByteArray shot = qgetenv("ORVELLE_CARD_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    // The photo's colours are on the screen, inside the document.
    const QImage document = shown.copy(QRect(main.DocumentWidget->mapTo(&main, QPoint(0, 0)), main.DocumentWidget->size()));
    QSet<QRgb> colours;
    for (int y = 0; y < document.height(); y += 4)
      for (int x = 0; x < document.width(); x += 4) colours.insert(document.pixel(x, y));
    QVERIFY2(colours.size() > 200, qPrintable(QString("%1 colours").arg(colours.size())));
    QVERIFY(main.close());
  }

  // The Page tab with three pages of photos, the tabs under the document choosing the
  // second, and beside it the Layers tab's rows of that page (written to
  // ORVELLE_LAYERS_PAGES_SHOT, for docs/layers-pages.png).
  void thePageTabWithThreePages() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.pcEdit->setCurrentWidget(main.sTabSheet7);
    TdtpDocument& doc = main.Document;
    const TColor32 colours[][2] = {{0xFF2F5F8F, 0xFFB7862F}, {0xFF7FA650, 0xFFE8E0C8}, {0xFFC84B32, 0xFFF2C14E}};
    for (int i = 0; i < 3; ++i) {
      if (i > 0) main.Pages().acPageAdd->trigger();
      const float w = doc.PageWidth(), h = doc.PageHeight();
      doc.CurrentPage()->AddShape(BandedPhoto(w * 0.06f, h * 0.08f, w * 0.5f, h * 0.5f, colours[i][0], colours[i][1]));
      doc.CurrentPage()->AddShape(BandedPhoto(w * (0.3f + 0.1f * i), h * 0.42f, w * 0.45f, h * 0.48f,
                                              colours[(i + 1) % 3][0], colours[(i + 2) % 3][1]));
      doc.CurrentPage()->UpdateThumbnail();
    }
    main.Pages().sTabPages1->setCurrentIndex(1);
    QCOMPARE(doc.CurrentPageIndex(), 1);
    doc.GetShapes(0)->SetName("BackGr");
    doc.GetShapes(1)->SetName("Photo");
    auto text = std::make_unique<TdtpTextShape>();
    text->SetDocBounds(doc.PageWidth() * 0.1f, doc.PageHeight() * 0.75f, doc.PageWidth() * 0.5f, 12);
    text->SetText(u"Happy birthday");
    doc.CurrentPage()->AddShape(std::move(text));
    doc.CurrentPage()->UpdateThumbnail();
    QCOMPARE(main.Pages().lvThumbs->model()->rowCount(), 3);
    QCOMPARE(main.Pages().sTabPages1->count(), 3);
    QCOMPARE(main.Pages().sTabPages1->tabText(2), QString("Page 3"));
    QTest::qWait(500);  // the fade-in is over
    const QImage shown = ShownOnScreen(main);
    // The Layers tab of the same page, its rows on the screen.
    main.pcEdit->setCurrentWidget(main.tsLayer);
    QTest::qWait(300);
    const QImage layersShown = ShownOnScreen(main);
    const QRect tabs(main.pcEdit->mapTo(&main, QPoint(0, 0)), main.pcEdit->size());
    const QByteArray shot = qgetenv("ORVELLE_LAYERS_PAGES_SHOT");
    if (!shot.isEmpty()) {
      // The Layers tab to the left of the window with its Page tab.
      QImage both(tabs.width() + shown.width(), shown.height(), QImage::Format_RGB32);
      both.fill(Qt::white);
      QPainter painter(&both);
      painter.drawImage(QPoint(0, tabs.top()), layersShown.copy(tabs));
      painter.drawImage(QPoint(tabs.width(), 0), shown);
      painter.end();
      QVERIFY(both.save(QString::fromLocal8Bit(shot), "PNG"));
    }
    QVERIFY(layersShown.copy(tabs) != shown.copy(tabs));
    // The list's own colour and the photos' on the screen, inside the list.
    const QImage list = shown.copy(QRect(main.Pages().lvThumbs->viewport()->mapTo(&main, QPoint(0, 0)), main.Pages().lvThumbs->viewport()->size()));
    QSet<QRgb> seen;
    int ground = 0;
    for (int y = 0; y < list.height(); y += 2)
      for (int x = 0; x < list.width(); x += 2) {
        seen.insert(list.pixel(x, y));
        ground += list.pixel(x, y) == qRgb(0xDD, 0xEC, 0xF8);
      }
    QVERIFY(ground > 100);
    QVERIFY2(seen.size() > 30, qPrintable(QString("%1 colours").arg(seen.size())));
    doc.SetModified(false);
    QVERIFY(main.close());
  }

  // Step 2 of the wizard over the shipped card, two photos spread in its preview.
  void theWizardShowsItsPreview() {
    QTemporaryDir photos;
    QStringList files;
    for (int i = 0; i < 2; ++i) {
      TBitmap32 picture;
      MakePhotoLike(picture, 900, 1100, uint32_t(21 + i));
      files << photos.path() + QString("/photo%1.jpg").arg(i);
      EncodeImageFile(picture, ifJpeg, files.back().toStdString());
    }
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmCreator& creator = main.Wizard().Creator();
    creator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&creator));
    creator.TemplateChosen(QString(ORVELLE_PROGRAM) + "/new/card.ort");
    QCOMPARE(creator.Wizard1->CurrIndex(), 1);
    creator.AddPhotoFiles(files);
    creator.SetShuffleSeed(1);
    creator.sRefresh1Click();
    creator.sListBox1->setCurrentRow(0);
    creator.sListBox1Click();
    QTest::qWait(500);
    const QImage shown = ShownOnScreen(creator);
    const QByteArray shot = qgetenv("ORVELLE_WIZARD_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    // The preview on the screen holds the photos' colours.
    const QImage preview = shown.copy(QRect(creator.PreviewWidget->mapTo(&creator, QPoint(0, 0)), creator.PreviewWidget->size()));
    QSet<QRgb> colours;
    for (int y = 0; y < preview.height(); y += 3)
      for (int x = 0; x < preview.width(); x += 3) colours.insert(preview.pixel(x, y));
    QVERIFY2(colours.size() > 200, qPrintable(QString("%1 colours").arg(colours.size())));
    creator.close();
    QVERIFY(main.isEnabled());
    QVERIFY(main.close());
  }

  // The pointer near a selected photo's top edge brings its toolbar above it, which the
  // server shows on top of the window as the toolbar drew itself.
  void theImageToolbarAboveAPhoto() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    // Two photos on the page, whatever paper the first start chose.
    const float w = doc.PageWidth(), h = doc.PageHeight();
    std::unique_ptr<TdtpCropBitmap> made = BandedPhoto(w * 0.08f, h * 0.3f, w * 0.5f, h * 0.5f, 0xFF2F5F8F, 0xFFB7862F);
    TdtpCropBitmap* photo = made.get();
    doc.CurrentPage()->AddShape(std::move(made));
    doc.CurrentPage()->AddShape(BandedPhoto(w * 0.64f, h * 0.15f, w * 0.28f, h * 0.7f, 0xFF7FA650, 0xFFE8E0C8));
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    doc.ZoomToFit();
    QTest::qWait(600);
    TfrmImageSettings& bar = main.Toolbars().frmImageSettings();
    const TFloatPoint origin = photo->LocalToScreen({0, 0});
    const int x = int(std::lround(origin.X)) + 40, y = int(std::lround(origin.Y)) - 10;
    main.Events().DocumentMouseMove(TShiftState(), x, y);
    QTRY_VERIFY(bar.isVisible() && !bar.fadeTimer->isActive());
    QCOMPARE(bar.Opacity(), 255);
    QTest::qWait(300);
    // Above the photo's top left corner, 5 pixels clear of it.
    const QPoint corner = main.DocumentWidget->mapToGlobal(QPoint(0, 0));
    QVERIFY(bar.frameGeometry().bottom() < corner.y() + int(std::lround(origin.Y)));
    const QImage own = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = ShownOnScreen(bar);
    QCOMPARE(shown.size(), own.size());
    int differ = 0;
    for (int j = 0; j < own.height(); ++j)
      for (int i = 0; i < own.width(); ++i) differ += own.pixel(i, j) != shown.pixel(i, j);
    QVERIFY2(differ < own.width() * own.height() / 20, qPrintable(QString("%1 pixels differ").arg(differ)));
    const QByteArray shot = qgetenv("ORVELLE_IMAGE_TOOLBAR_SHOT");
    if (!shot.isEmpty()) {
      // The page with the photos and the toolbar.
      const QRect area = QRect(corner, main.DocumentWidget->size())
                             .united(bar.frameGeometry())
                             .intersected(QRect(main.mapToGlobal(QPoint(0, 0)), main.size()));
      QVERIFY(QGuiApplication::primaryScreen()
                  ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                  .save(QString::fromLocal8Bit(shot), "PNG"));
    }
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // The start screen over the disabled window: three recent cards as their previews.
  void theWelcomeDialogOverTheWindow() {
    const QString settings = qEnvironmentVariable("XDG_DATA_HOME") + "/Tarnwick/Orvelle/";
    QDir().mkpath(settings);
    THistoryList history;
    history.SetUpForProjects(settings.toStdString());
    for (const char* name : {"holiday.ort", "birthday.ort", "garden.ort"}) {
      TdtpDocument card;
      MakeCard(card);
      const QString file = QDir::homePath() + "/" + name;
      SaveProjectFile(card, file.toStdString());
      history.AddFile(file.toStdString());
    }
    TfrmMain main(ORVELLE_PROGRAM);
    main.Welcome().WelcomeEnabled = true;
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmWelcome* welcome = main.Welcome().frmWelcome.get();
    QVERIFY(welcome);
    QVERIFY(QTest::qWaitForWindowExposed(welcome));
    QVERIFY(!main.isEnabled());
    QTest::qWait(500);
    QVERIFY(welcome->ImageEnMView1->Count() >= 3);  // with the card an earlier case saved
    QCOMPARE(welcome->ImageEnMView1->BottomText(0), QString("garden"));
    const QImage shown = ShownOnScreen(*welcome);
    const QByteArray shot = qgetenv("ORVELLE_WELCOME_SHOT");
    if (!shot.isEmpty()) {
      // The dialog over the part of the window around it.
      const QRect around = welcome->frameGeometry().adjusted(-60, -40, 60, 40);
      QVERIFY(QGuiApplication::primaryScreen()
                  ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                  .save(QString::fromLocal8Bit(shot), "PNG"));
    }
    // The cards' photos are on the screen, in the thumbnails.
    TThumbnailView* view = welcome->ImageEnMView1;
    const QImage tiles = shown.copy(QRect(view->viewport()->mapTo(welcome, QPoint(0, 0)), view->viewport()->size()));
    QSet<QRgb> colours;
    for (int y = 0; y < tiles.height(); y += 2)
      for (int x = 0; x < tiles.width(); x += 2) colours.insert(tiles.pixel(x, y));
    QVERIFY2(colours.size() > 100, qPrintable(QString("%1 colours").arg(colours.size())));
    welcome->sBitBtn3->click();
    QVERIFY(main.isEnabled());
    QVERIFY(main.close());
  }
};

}  // namespace main_window_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.MainWindowOnAnXServer,
                    orv::test::RunAppTest<orv::test::main_window_xvfb_qtest::MainWindowOnAnXServer>);

#include "main_window_xvfb_qtest.moc"

// The application shell under the offscreen platform: first start and close, the
// settings read back, languages, skins, old mode, the message dialogs, the exception
// log and a settings folder that cannot be written. Every test starts with settings,
// runtime and home folders of its own.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "app/common/exception_log.h"
#include "app/common/message_dialog.h"
#include "app/common/skin_manager.h"
#include "app/library/library_controller.h"
#include "app/pages/page_view.h"
#include "app/pages/pages_controller.h"
#include "app/paper/paper_controller.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/settings_tab.h"
#include "app/shell/splash.h"
#include "app/shell/status_bar.h"
#include "engine/io/storage.h"
#include "engine/page.h"
#include "panels/panel_host.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/stream.h"
#include "platform/ui/clipboard.h"
#include "platform/xml/xml.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/qt_cursors.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace main_window_qtest {

namespace {

// The key goes to the dialog itself and not to one of its buttons, so Return and Escape test which
// button the dialog takes as its default and which as its cancel button.
void PressOn(QWidget* dialog, Qt::Key key) { QTest::keyClick(dialog, key); }

// A deliberately partial translation: what it leaves out must fall back to the form's own text.
// The blanks around the tab's caption belong to it, list items are parted by "|", and warning=9 is
// the row of dialog words that WarningRow() returns. 1045 is the Windows identifier of Polish.
const char* kPolish =
    "[Language]\nIdentifier=1045\n"
    "[Properties]\ntsUser.Caption= Ustawienia \n"
    "cbbResampleMethod.Items=Szybko|Średnio|Wysoko|Bardzo wysoko\n"
    "[Constants]\nstrStrona=Strona\nwarning=9\nstrImagePrompt=Zamienić?\nstrAskPrompt=Nie pytaj więcej\n";

}  // namespace

// A test sets its conditions by writing IniName() before Start(), and checks what was stored by
// reading the same file after close(). Start() can be called again within a test to see what a new
// window makes of the files the last one left.
class MainWindowTest : public QObject {
  Q_OBJECT

private:
  // Owns the folder on disk; resetting it deletes everything below, so a window that still needs
  // its files has to go first.
  std::unique_ptr<QTemporaryDir> FHome;
  // Ends in a slash: the language files' names are appended to it directly.
  QString FProgram;

  QString SettingsFolder() const { return FHome->path() + "/data/Tarnwick/Orvelle/"; }
  QString IniName() const { return SettingsFolder() + "Orvelle.ini"; }
  // What the last start said, its message boxes closed with OK.
  QStringList FStartSaid;
  // The watch has to exist before the window is constructed, because the unreadable language file
  // from init() brings up a message during the start, which would otherwise wait for an answer.
  // The caller owns the window.
  std::unique_ptr<TfrmMain> Start() {
    TMessageWatch watch;
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->resize(1000, 700);
    main->show();
    // Taken while the watch still exists; each start replaces what the one before it said.
    FStartSaid = watch.Shown;
    return main;
  }

private slots:
  // Qt calls this before each test, and languages() calls it once more by hand to get a fresh home
  // halfway through.
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    // The program's folder: the shipped languages and skins, and a Polish file.
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    Spit(FProgram + "lang/polish.lng", kPolish);
    // The identifier is not a number, so the file is refused: it must be reported at the start and
    // stay out of the language list.
    Spit(FProgram + "lang/broken.lng", "[Language]\nIdentifier=x\n");
  }
  // Qt calls this after each test, also after a failed one, when the test's own window is already
  // destroyed.
  void cleanup() { FHome.reset(); }

  void firstStartAndClose() {
    auto main = Start();
    QVERIFY(!main->OldMode());
    TdtpDocument& doc = main->Document;
    QCOMPARE(doc.PageCount(), 1);
    QCOMPARE(QString::fromStdString(doc.GetPages(0)->GetName()), QString("Page 1"));
    QVERIFY(doc.PagesVisible());
    QVERIFY(!doc.Modified());
    QCOMPARE(doc.UndoCount(), 0);
    // 300 dots per inch over 25.4 mm per inch is 11.811024 dots per mm.
    QCOMPARE(doc.RenderDpm(), 11.811024f);
    QCOMPARE(main->SettingsTab().edDefaultGridSize->value(), 1.0);  // no GridSize: the box's least
    QCOMPARE(doc.DefaultGridSize(), 1.0f);
    QCOMPARE(main->windowTitle(), QString("Orvelle []"));
    QCOMPARE(int(doc.RulerUnits()), int(ruCenti));
    QCOMPARE(int(main->DisplayUnit().Kind()), int(duCentimetre));  // millimetres are not remembered
    // The factor is the number of millimetres in one unit, so a step of 0.1 is one millimetre.
    QCOMPARE(main->DisplayUnit().Factor(), 10.0f);
    QCOMPARE(main->DisplayUnit().Increment(), 0.1f);
    QCOMPARE(main->SettingsTab().cbLanguage->count(), 2);  // English and Polish; never the built-in, never the broken
    // The broken one is named, with what is wrong with it.
    QCOMPARE(FStartSaid, QStringList{"The language file \"" + FProgram +
                                     "lang/broken.lng\" cannot be read: Language file: \"x\" is not a language identifier"});
    QCOMPARE(main->SettingsTab().cbLanguage->currentText(), QString("English (United States)"));
    // No settings file was written by this test, so what is read below comes from the program
    // itself.
    QVERIFY(main->close());
    TMemIniFile ini(IniName().toStdString());
    // The lists are compared as ordered vectors, so a section or key that moves fails the test
    // just as a missing one does.
    QCOMPARE(ini.Sections(), (std::vector<std::string>{"Render", "Selection", "View", "File", "Paper", "CMYK"}));
    QCOMPARE(ini.Keys("Render"), (std::vector<std::string>{"PrintQuality", "RenderDPI", "ResampleMethod",
                                                           "AutoPageUpdate", "RenderAtScreenRes", "Performance"}));
    const QString file = QString::fromUtf8(Slurp(IniName()));
    // Compares the raw text as well, which fixes the layout the reader would hide: no blanks
    // around "=", and one empty line between sections.
    QVERIFY2(file.startsWith("[Render]\nPrintQuality=3\nRenderDPI=300\nResampleMethod=0\nAutoPageUpdate=1\n"
                             "RenderAtScreenRes=0\nPerformance=0\n\n[Selection]\n"),
             qPrintable(file));
    QCOMPARE(ini.ReadString("View", "Saturation", ""), std::string("-30"));
    QCOMPARE(ini.ReadString("View", "Themes", ""), std::string("Topaz"));
    QCOMPARE(ini.ReadString("View", "Language2", ""), std::string("1033"));
  }

  void storedValuesAreReadAndBounded() {
    // Mixes values the start bounds (GridSize), values it replaces (PrintQuality, RenderDPI,
    // Saturation), one it honours (CMorINCH) and a key it does not know (Mine).
    Spit(IniName(), "; hand-made\n[Render]\nPrintQuality=1\nRenderDPI=1000\n[View]\nGridSize=80\nSaturation=55\n"
                    "Mine=kept\nCMorINCH=1\n");
    auto main = Start();
    // 80 is above the box's greatest value and becomes 50, which reaches the document and, after
    // closing, the file.
    QCOMPARE(main->SettingsTab().edDefaultGridSize->value(), 50.0);
    QCOMPARE(main->Document.DefaultGridSize(), 50.0f);
    QCOMPARE(main->Document.RenderDPI(), 300.0f);
    QCOMPARE(int(main->Document.RulerUnits()), int(ruInch));
    QCOMPARE(int(main->DisplayUnit().Kind()), int(duInch));
    QCOMPARE(main->DisplayUnit().Factor(), 25.4f);
    QCOMPARE(main->DisplayUnit().Decimals(), 3);
    // Compares addresses: the panels must see the window's own unit object, so that a change of
    // unit reaches them.
    QCOMPARE(&main->PanelHost().DisplayUnit(), &main->DisplayUnit());
    QVERIFY(main->close());
    TMemIniFile ini(IniName().toStdString());
    QCOMPARE(QString::fromStdString(ini.ReadString("View", "GridSize", "")), QString("50"));
    QCOMPARE(ini.ReadString("View", "Saturation", ""), std::string("-30"));
    QCOMPARE(ini.ReadString("Render", "PrintQuality", ""), std::string("3"));
    QCOMPARE(ini.ReadString("Render", "RenderDPI", ""), std::string("300"));
    // Saving keeps what it does not recognise: the foreign key here and the leading comment line
    // below.
    QCOMPARE(ini.ReadString("View", "Mine", ""), std::string("kept"));
    QCOMPARE(ini.ReadString("View", "CMorINCH", ""), std::string("1"));
    QVERIFY(Slurp(IniName()).startsWith("; hand-made\n"));
    // As read, before the start overrides it: clamped to 600.
    Spit(IniName(), "[Render]\nRenderDPI=1000\n");
    main = Start();
    // The start has put its own 300 in place by now. Reading the file again on its own shows the
    // limit applied to the stored 1000.
    main->LoadSettings();
    QCOMPARE(main->Settings().RenderDPI, 600.0f);
  }

  void languages() {
    // The language is chosen by its identifier; the name in the settings is filled in from it, as
    // checked below.
    Spit(IniName(), "[View]\nLanguage2=1045\n");
    auto main = Start();
    QCOMPARE(main->SettingsTab().cbLanguage->currentText(), QString("Polish (Poland)"));
    QCOMPARE(main->pcEdit->tabText(main->pcEdit->indexOf(main->tsUser)), QString(" Ustawienia "));
    QCOMPARE(main->SettingsTab().btnSaveSettings->text(), QString("Save settings"));  // not translated: the form's text
    QCOMPARE(main->WarningRow(), 9);
    QCOMPARE(QString::fromStdString(main->Document.GetPages(0)->GetName()), QString("Strona 1"));
    QCOMPARE(QString::fromStdString(main->Settings().Language), QString("Polish (Poland)"));
    // The third entry is chosen under its Polish name. Changing the language replaces the words of
    // the list, and the choice has to stay at index 2, now called "High".
    main->SettingsTab().cbbResampleMethod->setCurrentIndex(2);
    QCOMPARE(main->SettingsTab().cbbResampleMethod->currentText(), QString("Wysoko"));
    // Setting the index is enough to switch the running window: the tab, the list and the dialog
    // row change without a restart.
    main->SettingsTab().cbLanguage->setCurrentIndex(main->SettingsTab().cbLanguage->findText("English (United States)"));
    QCOMPARE(main->pcEdit->tabText(main->pcEdit->indexOf(main->tsUser)), QString(" Settings "));
    QCOMPARE(main->SettingsTab().cbbResampleMethod->currentIndex(), 2);
    QCOMPARE(main->SettingsTab().cbbResampleMethod->currentText(), QString("High"));
    QCOMPARE(main->Settings().Language2, 1033);
    // The English file brings the row back to 0, so the Polish 9 does not linger.
    QCOMPARE(main->WarningRow(), 0);
    QVERIFY(main->close());
    // The window has to be gone before its home is deleted below.
    main.reset();
    // An identifier without a file: the forms' own texts, and the dialogs' row 0.
    FHome.reset();
    // The close above stored English in the old home; a new one starts without that file.
    init();
    Spit(IniName(), "[View]\nLanguage2=2057\n");
    main = Start();
    // No entry is selected, rather than some other language being put in its place.
    QCOMPARE(main->SettingsTab().cbLanguage->currentIndex(), -1);
    QCOMPARE(main->pcEdit->tabText(main->pcEdit->indexOf(main->tsUser)), QString(" Settings "));
    QCOMPARE(main->WarningRow(), 0);
  }

  void skins() {
    // Only the hue is given, so the saturation is the program's own -30, which is the factor 0.7
    // used below.
    Spit(IniName(), "[View]\nHUE=120\n");
    auto main = Start();
    QCOMPARE(main->SettingsTab().swgl->currentText(), QString("Topaz"));
    // Topaz's highlight #b7862f is H 38.38, S 0.5913, L 0.4510; turned by 120 degrees and
    // its saturation times 0.7 it is H 158.38, S 0.4139: RGB (67, 163, 128).
    const QColor turned = qApp->palette().color(QPalette::Highlight);
    QCOMPARE(turned, QColor(67, 163, 128));
    // Zero for hue and saturation means no change, and the colour must come back exactly, with no
    // rounding from the conversion to HSL and back.
    QCOMPARE(SkinColor(QColor(0xb7, 0x86, 0x2f), 0, 0), QColor(0xb7, 0x86, 0x2f));
    // The turned colour has to reach the style sheet as well as the palette.
    QVERIFY(qApp->styleSheet().contains(turned.name()));
    const QString before = qApp->styleSheet();
    main->SettingsTab().swgl->setCurrentIndex(main->SettingsTab().swgl->findText("Graphite"));
    QVERIFY(qApp->styleSheet() != before);
    QCOMPARE(QString::fromStdString(main->Settings().Themes), QString("Graphite"));
    QVERIFY(main->close());
    // The skin chosen in the box is stored on closing, and the hue read at the start is kept
    // beside it.
    QCOMPARE(TMemIniFile(IniName().toStdString()).ReadString("View", "Themes", ""), std::string("Graphite"));
    QCOMPARE(TMemIniFile(IniName().toStdString()).ReadString("View", "HUE", ""), std::string("120"));
  }

  void oldModeWhileAnotherInstanceHoldsTheLock() {
    TInstanceLock other;
    // The test takes the lock itself, under the name and in the folder where the program looks for
    // it, so the window below finds it held by another.
    QVERIFY(other.TryExclusive((FHome->path() + "/run/Orvelle 3.0.lock").toStdString()));
    auto main = Start();
    QVERIFY(main->SettingsTab().chkOldMode->isChecked());
    // The box only carries the state; the user does not get to see it.
    QVERIFY(main->SettingsTab().chkOldMode->isHidden());
    // Old mode is settled at the start, so the lock's release is tested with a new window, built
    // after both the old window and the lock are gone.
    main.reset();
    other.Release();
    main = Start();
    QVERIFY(!main->SettingsTab().chkOldMode->isChecked());
  }

  void dialogButtonsAndKeys() {
    // Each row gives the buttons offered, the key pressed and the answer expected. Escape takes
    // Cancel if it is there, then No, and a lone OK also answers to it.
    struct Case { TMsgDlgButtons buttons; Qt::Key key; int result; } cases[] = {
      {mbYes | mbNo | mbCancel, Qt::Key_Return, mrYes},  // Yes is the default
      {mbYes | mbNo | mbCancel, Qt::Key_Escape, mrCancel},
      {mbNo, Qt::Key_Escape, mrNo},                      // No is the cancel button without Cancel
      {mbOK, Qt::Key_Escape, mrOk},
      {mbRetry | mbIgnore, Qt::Key_Return, mrRetry},
    };
    for (const Case& c : cases) {
      // MessageDlgLang() returns only when the dialog closes, so the watch that presses the key
      // has to be set up first. It lives for one pass, so each dialog meets only its own key.
      TDialogWatch watch1([&](QWidget* d) { PressOn(d, c.key); });
      QCOMPARE(MessageDlgLang("Question?", mtConfirmation, c.buttons, 0, 0), c.result);
    }
  }

  void dialogWordsAndLayout() {
    // Row 9 holds the Polish words for the buttons and the titles. The form is only built here and
    // never run, so its layout can be inspected without an answer.
    std::unique_ptr<TMessageForm> form(CreateMessageDialogLang("Zapisać?", mtConfirmation, mbYes | mbNo | mbCancel, 9));
    QCOMPARE(form->findChild<QPushButton*>("Yes")->text(), QString("Tak"));
    QCOMPARE(form->findChild<QPushButton*>("No")->text(), QString("Nie"));
    QCOMPARE(form->findChild<QPushButton*>("Cancel")->text(), QString("Anuluj"));
    QCOMPARE(form->windowTitle(), QString("Potwierdzenie"));
    QCOMPARE(form->findChild<QPushButton*>("Yes")->height(), 32);
    QVERIFY(form->findChild<QLabel*>("Image"));
    // A row without words of its own falls back to English, both for the button and for the title.
    form.reset(CreateMessageDialogLang("x", mtWarning, mbYes, 40));
    QCOMPARE(form->findChild<QPushButton*>("Yes")->text(), QString("Yes"));
    QCOMPARE(form->windowTitle(), QString("Warning"));
    // The custom kind has neither a picture nor a title of its own; the application's display name
    // is used as the title.
    QApplication::setApplicationDisplayName("Orvelle");
    form.reset(CreateMessageDialogLang("x", mtCustom, mbOK, 0));
    QVERIFY(!form->findChild<QLabel*>("Image"));
    QCOMPARE(form->windowTitle(), QString("Orvelle"));
    // A long message wraps at half the screen's width: the dialog grows downwards.
    const int half = QApplication::primaryScreen()->geometry().width() / 2;
    // A thousand characters, far more than fits on one line of half the screen.
    form.reset(CreateMessageDialogLang(QString("word ").repeated(200), mtError, mbOK, 0));
    QLabel* message = form->findChild<QLabel*>("Message");
    QVERIFY(message->width() <= half);
    // More than four lines high, which shows that the text was wrapped and not cut off at the
    // limit.
    QVERIFY(message->height() > 4 * message->fontMetrics().height());
    // The 100 pixels leave room for the picture and the margins beside the text.
    QVERIFY(form->width() < half + 100);
    QCOMPARE(form->findChild<QPushButton*>("OK")->height(), 32);
  }

  void theReplaceQuestionCanBeSilenced() {
    Spit(IniName(), "[View]\nLanguage2=1045\n");
    auto main = Start();
    // Set up before the question, which blocks until it is answered. The checks inside return only
    // from this function if they fail.
    TDialogWatch watch2([](QWidget* d) {
      QCOMPARE(d->findChild<QPushButton*>("Yes")->text(), QString("Tak"));
      auto* box = d->findChild<QCheckBox*>("AskAgain");
      QCOMPARE(box->text(), QString("Nie pytaj więcej"));
      QCOMPARE(box->pos(), QPoint(8, 129));
      QCOMPARE(d->height(), 184);
      // Ticked before the button is pressed, because the answer closes the dialog and the box is
      // read with it.
      box->setChecked(true);
      QTest::mouseClick(d->findChild<QPushButton*>("No"), Qt::LeftButton);
    });
    QCOMPARE(main->AskReplaceImage(), mrNo);
    QVERIFY(!main->FAskReplace);
    // From now on for this run: no question, the answer given holds.
    bool asked = false;
    // Should a question still come up, Escape closes it, so a failure shows as asked being true
    // and not as a test that hangs.
    TDialogWatch watch3([&](QWidget* d) { asked = true; PressOn(d, Qt::Key_Escape); });
    QCOMPARE(main->ReplaceImageAnswer(), mrNo);
    // Gives a dialog that appears late the time to be noticed.
    QTest::qWait(50);
    QVERIFY(!asked);
  }

  void exceptionsGoToTheLog() {
    // The cast relies on the test runner having created the application as a TOrvelleApplication.
    auto* app = static_cast<TOrvelleApplication*>(qApp);
    TExceptionHandler handler(FHome->path() + "/");
    app->ExceptionHandler = &handler;
    auto main = Start();
    // Belongs to the tab and is destroyed with the window. It throws from a slot, so the exception
    // has to be caught by the application while it delivers the click.
    auto* button = new QPushButton("fail", main->tsUser);
    button->setObjectName("btnFail");
    button->show();
    bool withCode = false;
    connect(button, &QPushButton::clicked, [&] {
      if (withCode) throw EOSError("Access denied", 13);
      throw Exception("Something failed");
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // One exception makes three lines, its text between two blank ones. So the first is found at
    // index 1 and the second, after six lines, at index 4.
    QCOMPARE(handler.Log().size(), 3);
    QCOMPARE(handler.Log()[0], QString(" "));
    QCOMPARE(handler.Log()[2], QString(" "));
    const QString line = handler.Log()[1];
    QVERIFY2(line.startsWith("TExceptionHandler->From:QPushButton->Active Control:"), qPrintable(line));
    QVERIFY2(line.contains("-> with message:Something failed->Date:"), qPrintable(line));
    // The code appears only for an EOSError; a plain Exception has none to show.
    QVERIFY(!line.contains("Errorcode:"));
    // The log is the only trace of it: no message box may be left open.
    QVERIFY(!QApplication::activeModalWidget());
    withCode = true;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(handler.Log().size(), 6);
    QVERIFY2(handler.Log()[4].contains("-> with message:Access denied->Errorcode:13-> Date:"), qPrintable(handler.Log()[4]));
    // The program runs on: the window still answers.
    main->SettingsTab().cbbResampleMethod->setCurrentIndex(3);
    QCOMPARE(main->Settings().ResampleDivisor(), 1);
    // The handler is a local variable; the application must not keep its address after this test.
    app->ExceptionHandler = nullptr;
    // A log grown to 10 MiB is read from its last MiB only.
    QFile big(FHome->path() + "/VelloranLog.log");
    // WriteOnly truncates, so whatever stood in the log before is replaced.
    QVERIFY(big.open(QIODevice::WriteOnly));
    const QByteArray line100 = QByteArray(99, 'y') + '\n';
    // 10485760 / 100 is cut to 104857 lines of 100 bytes. With the 33 bytes written after them the
    // file has 10485733 bytes.
    for (int i = 0; i < 10 * 1024 * 1024 / 100; ++i) big.write(line100);
    big.write(" \nTExceptionHandler->From:last\n \n");
    // Closed first, so that the buffered end of the file is on disk when the next handler reads
    // it.
    big.close();
    TExceptionHandler loaded(FHome->path() + "/");
    qsizetype bytes = 0;
    // Adds one byte for each line's end. The "last" entry must still be there, which shows that
    // the end of the file was kept and not its beginning.
    for (const QString& l : loaded.Log()) bytes += l.toUtf8().size() + 1;
    QVERIFY(bytes <= 1024 * 1024);
    QCOMPARE(loaded.Log().last(), QString(" "));
    QCOMPARE(loaded.Log()[loaded.Log().size() - 2], QString("TExceptionHandler->From:last"));
  }

  void anArrowHeldOnASelectedShapeIsOneUndoStep() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpPage* page = doc.CurrentPage();
    page->AddShape(MakeFill(20, 30, 40, 25));
    TdtpShape* shape = page->GetShapes(0);
    // Adding the shape is itself a step that could be undone; without this the count at the end
    // would not be 0.
    doc.ClearUndo();
    shape->SetSelected(true);
    main->DocumentWidget->setFocus();
    // One press, two repeats while the key is held, one release.
    auto send = [&](QEvent::Type type, bool repeat) {
      QKeyEvent e(type, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
      QApplication::sendEvent(main->DocumentWidget, &e);
    };
    send(QEvent::KeyPress, false);
    // The first press opens the undo step, and it stays open until the release that is not a
    // repeat.
    QVERIFY(doc.IsUndoing());
    send(QEvent::KeyPress, true);
    send(QEvent::KeyRelease, true);  // the window system's repeats end nothing
    send(QEvent::KeyPress, true);
    QVERIFY(doc.IsUndoing());
    send(QEvent::KeyRelease, false);
    QVERIFY(!doc.IsUndoing());
    QVERIFY(doc.AllowKeyInput());
    // Three presses of one millimetre each: 20 becomes 23, and the top does not move.
    QCOMPARE(shape->DocLeft(), 23.0f);
    QCOMPARE(shape->DocTop(), 30.0f);
    // A single undo takes back all three moves, and nothing is left to undo.
    doc.Undo();
    QCOMPARE(shape->DocLeft(), 20.0f);
    QCOMPARE(doc.UndoCount(), 0);
  }

  void theSidePanelTheLibraryTabsAndTheStatusBar() {
    auto main = Start();
    QVERIFY(main->pnlLeft->isAncestorOf(main->pcEdit));
    // In the order of the tabs. The captions are compared with the blanks around them.
    const QStringList names{"tsShape", "tsEffect", "tsLayer", "sTabSheet7", "tsUser"};
    const QStringList captions{" Shape      ", "  Effect       ", "Layers", "Page", " Settings "};
    QCOMPARE(main->pcEdit->count(), 5);
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(main->pcEdit->widget(i)->objectName(), names[i]);
      QCOMPARE(main->pcEdit->tabText(i), captions[i]);
    }
    QVERIFY(main->sTabSheet7->isAncestorOf(main->Pages().lvThumbs));
    QVERIFY(main->tsUser->isAncestorOf(main->SettingsTab().btnSaveSettings));
    // The library tabs: below the document, in their row beside the browser's preview.
    QVERIFY(main->Library().Panel3->isAncestorOf(main->Library().sPageControl1));
    QCOMPARE(main->Library().sPageControl1->count(), 6);
    // The panel sits in a row widget, and that row shares its parent with the document. Only
    // because of this can the two positions be compared in the next check.
    QCOMPARE(main->Library().Panel3->parentWidget()->parentWidget(), main->pnlDocument->parentWidget());
    QVERIFY(main->Library().Panel3->parentWidget()->y() >= main->pnlDocument->geometry().bottom());
    // The status bar: the running operation in panel 1, the others untouched.
    QCOMPARE(main->sbMain->PanelCount(), 3);
    main->SetStatusText("Saving page 2");
    QCOMPARE(main->sbMain->PanelText(1), QString("Saving page 2"));
    QCOMPARE(main->sbMain->PanelText(0), QString());
    QCOMPARE(main->sbMain->PanelText(2), QString());
    // The progress bar keeps to panel 2 as the window changes its width.
    QRect first;
    // The layout follows a resize through the event loop, so width and geometry are retried until
    // they settle.
    for (int width : {1000, 1400}) {
      main->resize(width, 700);
      QTRY_COMPARE(main->sbMain->width(), width);
      const QRect panel = main->sbMain->PanelRect(2);
      // QRect::right() is the last pixel inside, hence width - 1: panel 2 reaches the window's
      // edge.
      QCOMPARE(panel.right(), width - 1);
      // The bar begins 100 pixels into the panel and is 215 narrower, which leaves 115 pixels free
      // at its right.
      QTRY_COMPARE(main->sProgressBar1->geometry(),
                   QRect(panel.left() + 100, panel.top(), panel.width() - 215, panel.height()));
      QVERIFY(main->sProgressBar1->width() > 0);
      if (first.isNull()) first = main->sProgressBar1->geometry();
    }
    // The window grew by 400 pixels and the bar by the same 400, so panel 2 takes up the whole
    // change.
    QCOMPARE(main->sProgressBar1->width(), first.width() + 400);
  }

  // "Automatic Thumbnail update" shows whether the page thumbnails follow the edits,
  // which only the Page tab switches on; choosing it cannot turn that around.
  void theAutoThumbnailCommandShowsWhatThePageTabChose() {
    auto main = Start();
    auto* button = main->tsUser->findChild<QToolButton*>("tbAutoThumbUpdate");
    QVERIFY(button);
    QCOMPARE(button->defaultAction(), main->SettingsTab().acAutoThumbUpdate);
    // The Page tab comes first and must switch the updating on; the Settings tab must then switch
    // it off again.
    for (QWidget* tab : {static_cast<QWidget*>(main->sTabSheet7), static_cast<QWidget*>(main->tsUser)}) {
      main->pcEdit->setCurrentWidget(tab);
      // Triggering a checkable action flips its check mark by itself, so the window has to set it
      // back to what the current tab calls for.
      main->SettingsTab().acAutoThumbUpdate->trigger();
      QCOMPARE(main->SettingsTab().acAutoThumbUpdate->isChecked(), tab == main->sTabSheet7);
      QCOMPARE(main->Document.AutoPageUpdate(), tab == main->sTabSheet7);
    }
  }

  // Delete on the document: one shape goes at once; several only after a Yes, and
  // then only those that may be deleted.
  void deleteAsksBeforeSeveralShapes() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpPage* page = doc.CurrentPage();
    main->DocumentWidget->setFocus();
    auto pressDelete = [&] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
      QApplication::sendEvent(main->DocumentWidget, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
      QApplication::sendEvent(main->DocumentWidget, &release);
    };
    page->AddShape(MakeFill(10, 10, 20, 20));
    page->GetShapes(0)->SetSelected(true);
    {
      // The block ends this watch before the next ones are made, so it cannot answer their
      // questions with Escape.
      bool asked = false;
      TDialogWatch watch([&](QWidget* d) { asked = true; PressOn(d, Qt::Key_Escape); });
      pressDelete();
      QCOMPARE(page->GetShapeCount(), 0);
      QTest::qWait(50);
      QVERIFY(!asked);
    }
    for (int i = 0; i < 3; ++i) {
      page->AddShape(MakeFill(10 + 30 * i, 10, 20, 20));
      page->GetShapes(i)->SetSelected(true);
    }
    // The middle shape is protected but stays selected: it counts in the question, yet must
    // survive the Yes.
    page->GetShapes(1)->AllowDelete = false;
    // Yes has to be last: No and Cancel leave the three shapes selected for the next pass, while
    // Yes leaves only the protected one.
    struct Answer { const char* button; int left; } answers[] = {{"No", 3}, {"Cancel", 3}, {"Yes", 1}};
    for (const Answer& a : answers) {
      QString question, caption;
      TDialogWatch watch([&](QWidget* d) {
        question = d->findChild<QLabel*>("Message")->text();
        caption = d->windowTitle();
        QTest::mouseClick(d->findChild<QPushButton*>(a.button), Qt::LeftButton);
      });
      pressDelete();
      QCOMPARE(question, QString("Delete the 3 selected shapes?"));
      QCOMPARE(caption, QString("Confirm"));
      QCOMPARE(page->GetShapeCount(), a.left);
    }
    // Shows that the shape left over is the protected one and not just any of the three.
    QVERIFY(!page->GetShapes(0)->AllowDelete);
    // Nothing selected: Delete does nothing, and asks nothing.
    page->GetShapes(0)->SetSelected(false);
    pressDelete();
    QCOMPARE(page->GetShapeCount(), 1);
  }

  // Every project keeps the paper in its index, and a fresh window reads it back.
  void projectsKeepTheirPaperKeys() {
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/paper.ort").toStdString();
    {
      auto main = Start();
      main->Paper().FPaperSizeName = "A4";
      main->Paper().FPaperOrientation = "Portrait";
      // Set empty on purpose: the key must still be written, which the check of the index tells
      // apart from a key that is absent.
      main->Paper().FPaperCustomName = "";
      main->Document.SaveToFile(file);
    }
    TsdStorage storage;
    // Opens the project as a bare container, past the document's own reader, so the check does not
    // depend on saving and loading making the same mistake.
    storage.LoadFromFile(file);
    TMemoryStream index;
    storage.ReadStream("Index.xml", index);
    TNativeXml xml;
    xml.LoadFromStream(index);
    const TXmlNode root = xml.Root();
    QCOMPARE(QString::fromStdString(root.Name()), QString("Document"));
    const std::vector<std::pair<std::string, std::string>> keys = {
      {"PaperSizeName", "A4"}, {"PaperOrientation", "Portrait"}, {"PaperCustomName", ""}};
    for (const auto& [name, value] : keys) {
      // Exactly one node for each key. The default "absent" separates an empty value from a
      // missing one.
      QCOMPARE(int(root.NodesByName(name).size()), 1);
      QCOMPARE(root.ReadString(name, "absent"), value);
    }
    {
      auto main = Start();
      // A leftover value shows that loading really sets the field; without it an unread key could
      // pass unnoticed.
      main->Paper().FPaperSizeName = "stale";
      main->Document.LoadFromFile(file);
      QCOMPARE(QString::fromStdString(main->Paper().FPaperSizeName), QString("A4"));
      QCOMPARE(QString::fromStdString(main->Paper().FPaperOrientation), QString("Portrait"));
      QCOMPARE(QString::fromStdString(main->Paper().FPaperCustomName), QString());
    }
    // A project without the keys reads them empty.
    TdtpDocument plain;
    const std::string old = (dir.path() + "/old.ort").toStdString();
    plain.SaveToFile(old);
    auto main = Start();
    // All three are filled, since the paper of an earlier project must not carry over to one that
    // names none.
    main->Paper().FPaperSizeName = "stale";
    main->Paper().FPaperOrientation = "stale";
    main->Paper().FPaperCustomName = "stale";
    main->Document.LoadFromFile(old);
    QCOMPARE(QString::fromStdString(main->Paper().FPaperSizeName), QString());
    QCOMPARE(QString::fromStdString(main->Paper().FPaperOrientation), QString());
    QCOMPARE(QString::fromStdString(main->Paper().FPaperCustomName), QString());
  }

  // Paste is offered for the document's own shapes (text starting "<?xml") or a picture,
  // through the clipboard the program has; a clipboard that fails offers nothing.
  void pasteIsOfferedForShapesOrAPicture() {
    auto main = Start();
    IClipboard& clipboard = Clipboard();
    TBitmap32 picture(600, 400);
    // The order matters: the plain text must displace the earlier picture for paste to be refused,
    // and the last case has that text to clear.
    struct Case { const char* what; std::function<void()> set; bool offered; } cases[] = {
      {"a picture", [&] { clipboard.SetPicture(picture); }, true},
      {"shapes", [&] { clipboard.SetText("<?xml version=\"1.0\"?><Shapes/>"); }, true},
      {"other text", [&] { clipboard.SetText("hello"); }, false},
      {"nothing", [&] { clipboard.Clear(); }, false},
    };
    for (const Case& c : cases) {
      c.set();
      QVERIFY2(main->Edit().PasteAvailable() == c.offered, c.what);
    }
    // Throws where a busy system clipboard would; PasteAvailable() has to turn that into a plain
    // no.
    class TBusyClipboard : public TMemoryClipboard {
    public:
      bool HasText() const override { throw Exception("The clipboard is busy"); }
      bool HasPicture() const override { throw Exception("The clipboard is busy"); }
    } busy;
    // With a picture in it, an offer would be right if the clipboard could be asked, so the false
    // can only come from the failure.
    busy.SetPicture(picture);
    SetClipboard(&busy);
    const bool offered = main->Edit().PasteAvailable();
    // Taken out before the check, which returns from the test if it fails; the clipboard is a
    // local variable and must not stay in use after that.
    SetClipboard(nullptr);
    QVERIFY(!offered);
  }

  // What the panels see of the window.
  void thePanelHost() {
    Spit(IniName(), "[View]\nLanguage2=1045\n");
    auto main = Start();
    IPanelHost& host = main->PanelHost();
    QCOMPARE(QString::fromStdString(host.ProgramFolder()), FProgram);
    QCOMPARE(QString::fromStdString(host.SettingsFolder()), SettingsFolder());
    QCOMPARE(host.Constant("strStrona"), QString("Strona"));
    // The address again: the panels work on the window's document and not on a copy.
    QCOMPARE(&host.Document(), &main->Document);
    QString caption;
    TDialogWatch watch([&](QWidget* d) {
      caption = d->windowTitle();
      QTest::mouseClick(d->findChild<QPushButton*>("No"), Qt::LeftButton);
    });
    // The host's dialog takes no row from the caller, so the Polish title has to come from the
    // language in use.
    QCOMPARE(host.MessageDlgLang("Usunąć?", mtConfirmation, mbYes | mbNo), int(mrNo));
    QCOMPARE(caption, QString("Potwierdzenie"));  // the dialog row the language names
  }

  void theSplashFillsItsBarAndCloses() {
    TfrmSplash splash;
    splash.resize(TfrmSplash::FormWidth, TfrmSplash::SplashHeight);
    splash.show();
    QCOMPARE(splash.width(), 419);
    QVERIFY(splash.Timer1->isActive());
    QCOMPARE(splash.Timer1->interval(), 100);
    QVERIFY(splash.stranslated1->isHidden());  // not translated: not shown
    // The ticks are called directly and no event loop runs between them, so the real timer adds
    // none: 24 ticks of 4 make 96.
    for (int tick = 1; tick < 25; ++tick) splash.Timer1Timer();
    QCOMPARE(splash.pgb1->value(), 96);
    QVERIFY(splash.isVisible());
    splash.Timer1Timer();  // 25 ticks of 100 ms: at 100 it closes
    QCOMPARE(splash.pgb1->value(), 100);
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.Timer1->isActive());
  }

  void theApplicationCursors() {
    QSet<QRgb> seen;
    // Two separate ranges of identifiers, eleven in all.
    for (TCursor id : {101, 102, 103, 104, 105, 106, 1001, 1002, 1003, 1004, 1005}) {
      const QPixmap picture = QtCursor(id).pixmap();
      QVERIFY2(!picture.isNull(), qPrintable(QString::number(id)));
      const QImage image = picture.toImage();
      QRgb sum = 0;
      // Folds the pixels into one number in reading order, so the same pixels arranged differently
      // also count as another picture. QRgb is unsigned, so the overflow simply wraps.
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum = sum * 31 + image.pixel(x, y);
      seen.insert(sum);
    }
    QCOMPARE(seen.size(), 11);  // eleven different pictures
    // The first number after the lower range has no picture, and gives a null one instead of
    // another cursor's.
    QVERIFY(ApplicationCursorPicture(107).isNull());
  }

  void aSettingsFolderThatCannotBeWritten() {
    { auto first = Start(); QVERIFY(first->close()); }
    // The first run has written a complete settings file; its text is what must still be there at
    // the end.
    const QString before = QString::fromUtf8(Slurp(IniName()));
    QVERIFY(!before.isEmpty());
    if (!MakeReadOnly(SettingsFolder(), true)) QSKIP("this file system cannot make a folder read-only");
    // Permissions alone do not prove much, as a privileged user can write in spite of them, so a
    // file is actually opened for writing.
    const bool writable = QFile(SettingsFolder() + "probe").open(QIODevice::WriteOnly);
    if (writable) {
      QFile::remove(SettingsFolder() + "probe");
      // QSKIP returns from the test, so the folder is made writable first; otherwise cleanup()
      // could not delete it.
      MakeReadOnly(SettingsFolder(), false);
      QSKIP("the folder stays writable here");
    }
    auto main = Start();
    // A change the stored file does not have, so that the comparison at the end would notice a
    // save that got through.
    main->SettingsTab().edDefaultGridSize->setValue(7.5);
    QString shown;
    TDialogWatch watch4([&](QWidget* d) {
      shown = d->windowTitle() + ": " + d->findChild<QLabel*>("Message")->text();
      PressOn(d, Qt::Key_Escape);
    });
    // Returns once the watch has closed the error box, so its title and text can be checked on the
    // next line.
    main->SettingsTab().btnSaveSettings->click();
    QVERIFY2(shown.startsWith("Error: Cannot create file \"" + IniName() + "\""), qPrintable(shown));
    shown.clear();
    main->Document.SetModified(false);  // the grid size is the document's too: no save question here
    TDialogWatch watch5([&](QWidget* d) {
      shown = d->windowTitle();
      PressOn(d, Qt::Key_Return);
    });
    QVERIFY(main->close());  // shown, and closed all the same
    QCOMPARE(shown, QString("Error"));
    QVERIFY(!main->isVisible());
    main.reset();  // destruction has nothing left to save
    // Needed before cleanup(), which could not remove the files of a read-only folder.
    MakeReadOnly(SettingsFolder(), false);
    // The failed saves must leave the old file whole, neither emptied nor partly rewritten.
    QCOMPARE(QString::fromUtf8(Slurp(IniName())), before);
  }
};

}  // namespace main_window_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.MainWindow, orv::test::RunAppTest<orv::test::main_window_qtest::MainWindowTest>);

#include "main_window_qtest.moc"

// The open project's file changed or held elsewhere, in the real window on an X server
// (Xvfb): the file cut short by another program, then Ctrl+S; another project copied
// over it, then Ctrl+S; a project whose page 3 does not read, its tab clicked; the
// project opened in a second window. Each message is read and grabbed over the window
// as the server shows it, and written as store-*.png into the folder that
// ORVELLE_STORE_SHOTS names, when it names one (which is how docs/store-*.png are made).
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "app/io/project_file.h"
#include "app/io/project_lock.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "engine/document.h"
#include "engine/page.h"
#include "qtbridge/control_widget.h"
#include "shapes/text_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"
#include "tests/support/engine/nested_streams.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace store_xvfb_qtest {

namespace {

void AddText(TdtpDocument& doc, const std::u16string& text) {
  auto created = std::make_unique<TdtpTextShape>();
  created->SetDocBounds(10, 20, 120, 20);
  created->SetFontSizePt(24);
  created->SetText(text);
  doc.ShapeAdd(std::move(created));
}

// A project of pages pages, page 1 the card (or a line of text on a page of the default
// size, whose later pages the open leaves unread), each later one a line of text.
void WriteProject(const QString& file, int pages, const std::u16string& text, bool card = true) {
  TdtpDocument doc;
  if (card) MakeCard(doc);
  else AddText(doc, u"Page one");
  doc.SetPageCount(pages);
  for (int i = 1; i < pages; ++i) {
    doc.SetCurrentPageIndex(i);
    AddText(doc, text);
  }
  doc.SetCurrentPageIndex(0);
  SaveProjectFile(doc, file.toStdString());
}

bool HasText(TdtpPage& page, const std::u16string& text) {
  for (int i = 0; i < page.GetShapeCount(); ++i)
    if (auto* shape = dynamic_cast<TdtpTextShape*>(page.GetShapes(i)); shape && shape->Text() == text) return true;
  return false;
}

struct TShown {
  QString Text;
  QImage Shot;
};

// Runs act; the first message that shows meanwhile is read, grabbed with window from the
// screen once the server shows its text (and the window what shows asks, when given), and
// answered by its button named button.
TShown MessageDuring(QWidget& window, const char* button, const std::function<void()>& act,
                     const std::function<bool()>& shows = {}) {
  TShown shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || !shown.Shot.isNull()) return;
    poll.stop();
    if (!QTest::qWaitForWindowExposed(dialog)) return;
    if (auto* label = dialog->findChild<QLabel*>("Message")) shown.Text = label->text();
    // The window and the message, wherever the message stands.
    const QRect windowArea(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QRect dialogArea(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    const QRect all = windowArea | dialogArea;
    for (int attempt = 0; attempt < 250; ++attempt) {
      shown.Shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, all.x(), all.y(), all.width(), all.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
      QSet<QRgb> colours;
      const QRect area = dialogArea.translated(-all.topLeft()) & shown.Shot.rect();
      for (int y = area.top(); y < area.bottom(); y += 2)
        for (int x = area.left(); x < area.right(); x += 2) colours.insert(shown.Shot.pixel(x, y));
      if (colours.size() > 20 && (!shows || shows())) break;
      QTest::qWait(20);
    }
    if (auto* answer = dialog->findChild<QPushButton*>(button)) answer->click();
    else QTest::keyClick(dialog, Qt::Key_Escape);
  });
  poll.start(20);
  act();
  // A message told once the event loop is back.
  if (!QTest::qWaitFor([&] { return !shown.Shot.isNull() && !QApplication::activeModalWidget(); }, 5000))
    qWarning("no message was shown and answered");
  return shown;
}

void SaveShot(const TShown& shown, const char* name) {
  const QByteArray folder = qgetenv("ORVELLE_STORE_SHOTS");
  if (!folder.isEmpty() && !shown.Shot.isNull())
    shown.Shot.save(QString::fromLocal8Bit(folder) + "/" + name, "PNG");
}

// As a person presses it: the window's shortcut answers only in the active window.
void PressSave(TfrmMain& main) {
  main.activateWindow();
  if (!QTest::qWaitForWindowActive(&main)) qWarning("the window did not become active");
  QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
}

}  // namespace

class StoreOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  // Cut short, then another project copied over it: each Ctrl+S asks, naming the file,
  // and the answer Yes writes this project whole (every page from the program's own
  // copy), never the other's bytes.
  void aChangedFileIsToldBeforeCtrlSWritesOverIt() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 720);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QDir().mkpath(main.ProjectsFolder);
    const QString file = main.ProjectsFolder + "holiday.ort", other = main.ProjectsFolder + "other.ort";
    WriteProject(file, 3, u"Later page");
    WriteProject(other, 5, u"Another project");
    main.Project().OpenProjectFile(file);
    QCOMPARE(main.Project().ProjectFileName(), file);
    QVERIFY(FadeEnded(main.DocumentWidget));
    main.Document.Storage()->WaitForWorkingCopy();
    QVERIFY(main.Document.Storage()->WorkingCopyState() == TWorkingCopyState::wcComplete);

    struct Step {
      const char* What;
      std::function<void()> Change;
      const char* Shot;
    } steps[] = {
        {"cut short", [&] { QVERIFY(::truncate(file.toLocal8Bit().constData(), QFileInfo(file).size() / 2) == 0); },
         "store-truncated.png"},
        {"another project copied over it", [&] { Spit(file, Slurp(other)); }, "store-overwritten.png"},
    };
    for (const Step& step : steps) {
      AddText(main.Document, u"Edited");
      step.Change();
      const TShown shown = MessageDuring(main, "Yes", [&] { PressSave(main); });
      QVERIFY2(shown.Text.startsWith("holiday.ort was changed by another program at "), qPrintable(shown.Text));
      QVERIFY2(shown.Text.contains("Overwrite it with this project?"), qPrintable(shown.Text));
      SaveShot(shown, step.Shot);
      QVERIFY(!main.Document.Modified());
      TdtpDocument back;
      LoadProjectFile(back, file.toStdString());
      QCOMPARE(back.PageCount(), 3);
      for (int i = 0; i < 3; ++i) {
        back.SetCurrentPageIndex(i);
        QVERIFY2(!back.GetPages(i)->Unreadable() && back.GetPages(i)->GetShapeCount() > 0, step.What);
      }
      QVERIFY(HasText(*back.GetPages(0), u"Edited"));
      QVERIFY(!HasText(*back.GetPages(1), u"Another project"));
    }
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // Page 3 does not read: its tab, clicked, names it once, shows it empty (never page
  // 1's shapes) and marks the tab; an edit on it is refused with the same words. A
  // second window on the same project is told it is open elsewhere and opens it as an
  // untitled copy; the lock goes with the first window.
  void aDamagedPageAndASecondWindow() {
    auto main = std::make_unique<TfrmMain>(ORVELLE_PROGRAM);
    main->resize(1000, 720);
    // Low enough on the screen that its page tabs show below the message, which stands
    // in the screen's middle.
    main->move(0, 200);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QDir().mkpath(main->ProjectsFolder);
    const QString file = main->ProjectsFolder + "damaged.ort";
    WriteProject(file, 4, u"Later page", false);
    const std::string page3 = TdtpDocument::PageStreamName(3);
    std::string xml = NestedStream(file.toStdString(), ProjectDocumentStream, page3);
    xml.insert(xml.rfind("</") + 2, "Not");
    ReplaceNestedStream(file.toStdString(), ProjectDocumentStream, page3, xml);
    main->Project().OpenProjectFile(file);
    QVERIFY(FadeEnded(main->DocumentWidget));
    QVERIFY(!main->Document.GetPages(2)->IsLoaded());

    auto* tabs = main->findChild<QTabBar*>("sTabPages1");
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 4);
    // Grabbed once the canvas shows the page: empty and white.
    auto pageShown = [&] {
      const QImage canvas = ShownOnScreen(*main->DocumentWidget);
      int white = 0;
      for (int y = 0; y < canvas.height(); y += 4)
        for (int x = 0; x < canvas.width(); x += 4) white += canvas.pixel(x, y) == qRgb(255, 255, 255);
      return white > 1000;
    };
    const TShown damaged = MessageDuring(
        *main, "OK", [&] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center()); }, pageShown);
    SaveShot(damaged, "store-damaged-page.png");
    QVERIFY2(damaged.Text.startsWith("Page 3 of damaged.ort cannot be read ("), qPrintable(damaged.Text));
    QCOMPARE(main->Document.CurrentPageIndex(), 2);
    QCOMPARE(main->Document.ShapeCount(), 0);
    QVERIFY(!tabs->tabIcon(2).isNull());
    QVERIFY(tabs->tabIcon(0).isNull());
    // Shown again: no second message; an edit is refused with the same words.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(main->Document.CurrentPageIndex(), 2);
    const TShown refused = MessageDuring(*main, "OK", [&] {
      try {
        AddText(main->Document, u"Refused");
      } catch (const EPageUnreadable&) {
      }
    });
    QCOMPARE(refused.Text, damaged.Text);

    QCOMPARE(main->Document.ShapeCount(), 0);

    // The same project in a second window.
    {
      TfrmMain second(ORVELLE_PROGRAM);
      second.resize(1000, 720);
      second.move(main->pos() + QPoint(40, 40));
      second.show();
      QVERIFY(QTest::qWaitForWindowExposed(&second));
      const TShown elsewhere = MessageDuring(second, "OK", [&] { second.Project().OpenProjectFile(file); });
      SaveShot(elsewhere, "store-open-elsewhere.png");
      QVERIFY2(elsewhere.Text.startsWith("damaged.ort is open in another Orvelle window ("), qPrintable(elsewhere.Text));
      QVERIFY(second.Project().ProjectFileName().isEmpty());
      QCOMPARE(second.Document.PageCount(), 4);
      second.Document.SetModified(false);
      QVERIFY(second.close());
    }
    const QString lock = QString::fromStdString(ProjectLockFileName(file.toStdString()));
    QVERIFY(QFile::exists(lock));
    main->Document.SetModified(false);
    QVERIFY(main->close());
    main.reset();
    QVERIFY(!QFile::exists(lock));
  }
};

}  // namespace store_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.StoreOnAnXServer, orv::test::RunAppTest<orv::test::store_xvfb_qtest::StoreOnAnXServer>);

#include "store_xvfb_qtest.moc"

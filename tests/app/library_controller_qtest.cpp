// The libraries' controller without the main window: the panel under the page with
// its six tabs and the strip the index walks fill, Help > Templates before the Help
// menu's separator, a folder tab rooted on the program's library folder and listing it,
// a double-click handed to the window as a drop on the focused shape, and the photo
// browser taking the window's menus and tool bar and giving them back.
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

#include "app/index/index_controller.h"
#include "app/library/library_controller.h"
#include "app/toolbars/toolbars_controller.h"
#include "qtbridge/thumbnail_view.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace library_controller_qtest {

class LibraryControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;
  std::unique_ptr<TIndexController> FIndex;
  std::unique_ptr<TToolbarsController> FToolbars;
  std::unique_ptr<TLibraryController> FLibrary;
  QWidget* FColumn = nullptr;

private slots:
  void init() {
    FShell = std::make_unique<TFakeShell>();
    // A frame library beside the program, with one picture.
    const QString frames = FShell->Folders().ProgramFolder + "frames/";
    QDir().mkpath(frames);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    QVERIFY(picture.save(frames + "gold.png"));
    FIndex = std::make_unique<TIndexController>(*FShell);
    FToolbars = std::make_unique<TToolbarsController>(*FShell);
    FLibrary = std::make_unique<TLibraryController>(*FShell, *FIndex, *FToolbars);
    FColumn = new QWidget(FShell->Frame.centralWidget());
    FShell->Frame.centralWidget()->layout()->addWidget(FColumn);
    FLibrary->BuildLibraryPanel(FColumn, new QVBoxLayout(FColumn));
    FLibrary->Build();
  }
  void cleanup() {
    FLibrary.reset();
    FToolbars.reset();
    FIndex.reset();
    FShell.reset();
  }

  void buildsThePanelAndItsMenus() {
    QTabWidget* tabs = FLibrary->sPageControl1;
    QStringList sheets;
    for (int i = 0; i < tabs->count(); ++i) sheets << tabs->widget(i)->objectName();
    QCOMPARE(sheets, (QStringList{"sTabSheet1", "sTabSheet3", "sTabSheet4", "sTabSheet5", "sTabSheet6", "sTabSheet8"}));
    // The index fills and counts on this strip.
    QCOMPARE(FIndex->ImageEnMView1, FLibrary->ImageEnMView1);
    QCOMPARE(FIndex->sPageControl1, tabs);
    const QList<QAction*> help = FShell->Frame.findChild<QMenu*>("mniHelp1")->actions();
    QCOMPARE(help.size(), 2);
    QCOMPARE(help[0], FLibrary->mniMoreTemplates);
    QVERIFY(help[1]->isSeparator());
    QVERIFY(FShell->Frame.menuBar()->actions().contains(FLibrary->mmBrowser->menuAction()));
    QVERIFY(!FLibrary->mmBrowser->menuAction()->isVisible());
  }

  void aFolderTabListsTheProgramsLibrary() {
    FShell->Frame.show();
    FLibrary->LibraryPanelShow({});
    QTabWidget* tabs = FLibrary->sPageControl1;
    tabs->setCurrentWidget(tabs->findChild<QWidget*>("sTabSheet3"));
    QCOMPARE(QString::fromStdString(FShell->Prefs.srframe), FShell->Folders().ProgramFolder + "frames");
    QTRY_COMPARE(FLibrary->ImageEnMView1->Count(), 1);
    QVERIFY(FLibrary->StripItemFile(0).endsWith("frames/gold.png"));
  }

  void aDoubleClickIsADropOnTheFocusedShape() {
    FLibrary->ImageEnMView1->AppendFile(FShell->Folders().ProgramFolder + "frames/gold.png");
    FLibrary->ImageEnMView1ImageSelect(0);
    FLibrary->ImageEnMView1DblClick();
    QCOMPARE(FShell->DragSource.FDropTarget, 1000);
    QCOMPARE(FShell->Drops.size(), size_t(1));
    QCOMPARE(FShell->Drops[0].Source, static_cast<QObject*>(FLibrary->ImageEnMView1));
  }

  void theBrowserTakesTheWindowAndGivesItBack() {
    FShell->Frame.show();
    QMenu* file = FShell->File;
    auto* bar = FShell->Frame.findChild<QToolBar*>("ToolBar1");
    const int updates = FShell->ActionStateUpdates;
    FLibrary->showbrowser1Click();
    QVERIFY(FLibrary->BrowserMode());
    // Save follows the mode through the window's action states.
    QCOMPARE(FShell->ActionStateUpdates, updates + 1);
    QVERIFY(FLibrary->mmBrowser->menuAction()->isVisible());
    QVERIFY(!file->menuAction()->isVisible());
    QVERIFY(!bar->isEnabled());
    QVERIFY(FShell->Frame.findChild<QWidget*>("pnlLeft")->isHidden());
    QCOMPARE(FLibrary->StripState, 82);
    FLibrary->Exit1->trigger();
    QVERIFY(!FLibrary->BrowserMode());
    QVERIFY(file->menuAction()->isVisible());
    QVERIFY(!FLibrary->mmBrowser->menuAction()->isVisible());
    QVERIFY(bar->isEnabled());
    QCOMPARE(FShell->ActionStateUpdates, updates + 2);
    QVERIFY(!FShell->Frame.findChild<QWidget*>("pnlLeft")->isHidden());
    QCOMPARE(FLibrary->StripState, 47);
  }
};

}  // namespace library_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.LibraryController,
                    orv::test::RunAppTest<orv::test::library_controller_qtest::LibraryControllerTest>);

#include "library_controller_qtest.moc"

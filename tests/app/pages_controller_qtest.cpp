// The pages' controller without the main window: the Page tab's list with its tool
// bar, the page tabs and the Page menu before Tools; adding, inserting and stepping
// through pages with the commands enabled as the document allows; deleting pages after
// the question, always keeping one; a page drag carrying the list's record.
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "app/pages/page_view.h"
#include "app/pages/pages_controller.h"
#include "app/paper/paper_controller.h"
#include "engine/page.h"
#include "qtbridge/control_widget.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace pages_controller_qtest {

// Runs the pages' controller against a fake shell, whose document starts each test with one page
// named "A". Each test triggers the controller's actions or calls it directly, then compares the
// document with what the list and the tab bar show. Enabled states are read only after Refresh is
// called by hand, while page changes are checked straight after the trigger. Questions to the user
// are answered by a dialog watch set up before the call that asks.
QStringList TabCaptions(const QTabBar& tabs) {
  QStringList captions;
  for (int i = 0; i < tabs.count(); ++i) captions << tabs.tabText(i);
  return captions;
}

class PagesControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;
  std::unique_ptr<TPaperController> FPaper;
  std::unique_ptr<TPagesController> FPages;

private slots:
  void init() {
    FShell = std::make_unique<TFakeShell>();
    FPaper = std::make_unique<TPaperController>(*FShell);
    FPages = std::make_unique<TPagesController>(*FShell, *FPaper);
    // The frame's central widget is the parent, so Qt deletes the column and its layout with it.
    auto* column = new QWidget(FShell->Frame.centralWidget());
    FPages->BuildPageTabs(column, new QVBoxLayout(column));
    FPages->Build();
    // The page gets its name after Build, so the controller is then told of the current page by
    // hand; the tests expect the tab to read "A".
    FShell->Doc.GetPages(0)->SetName("A");
    FPages->DocumentPageChanged(FShell->Doc.CurrentPage());
  }
  void cleanup() {
    // Reverse order of init: both controllers were built on the shell, and the pages' one on the
    // paper's as well. Without this, the next init would replace the shell while the old
    // controllers still stood on it.
    FPages.reset();
    FPaper.reset();
    FShell.reset();
  }

  void buildsTheListTheTabsAndThePageMenu() {
    QCOMPARE(FPages->lvThumbs->parentWidget(), FShell->Tabs->findChild<QWidget*>("sTabSheet7"));
    QCOMPARE(TabCaptions(*FPages->sTabPages1), QStringList{"A"});
    QCOMPARE(FPages->FPageModel->rowCount(), 1);
    // Before Tools; the list's switch at the end of View.
    const QList<QAction*> menus = FShell->Frame.menuBar()->actions();
    const qsizetype page = menus.indexOf(FPages->mniPage1->menuAction());
    // indexOf gives -1 for a menu that is not in the bar, and the next line would then look at
    // item 0.
    QVERIFY(page >= 0);
    QCOMPARE(menus[page + 1]->menu()->objectName(), QString("mniTools1"));
    QCOMPARE(FShell->Frame.findChild<QMenu*>("mniView1")->actions().last(), FPages->acViewThumbs);
  }

  void theCommandsFollowThePages() {
    TdtpDocument& doc = FShell->Doc;
    FPages->Refresh();
    QVERIFY(!FPages->acPageDelete->isEnabled() && !FPages->acPagePrev->isEnabled() && !FPages->acPageNext->isEnabled());
    FPages->acPageAdd->trigger();
    QCOMPARE(doc.PageCount(), 2);
    QCOMPARE(doc.CurrentPageIndex(), 1);
    FPages->Refresh();
    QCOMPARE(TabCaptions(*FPages->sTabPages1).size(), 2);
    QCOMPARE(FPages->sTabPages1->currentIndex(), 1);
    QVERIFY(FPages->acPageDelete->isEnabled() && FPages->acPagePrev->isEnabled() && !FPages->acPageNext->isEnabled());
    // Counted after the last Refresh, so the difference of one below belongs to the Prev command
    // alone.
    const int refreshes = FShell->MainWindowRefreshes;
    FPages->acPagePrev->trigger();
    QCOMPARE(doc.CurrentPageIndex(), 0);
    QCOMPARE(FPages->lvThumbs->currentIndex().row(), 0);
    QCOMPARE(FShell->MainWindowRefreshes, refreshes + 1);
    FPages->acPageInsert->trigger();  // before the current page, which it becomes
    QCOMPARE(doc.PageCount(), 3);
    QCOMPARE(doc.CurrentPageIndex(), 0);
    // The current index stays 0 but now means the new page; "A" has moved from 0 to 1.
    QCOMPARE(QString::fromStdString(doc.GetPages(1)->GetName()), QString("A"));
  }

  void deletingAsksAndKeepsOnePage() {
    TdtpDocument& doc = FShell->Doc;
    FPages->acPageAdd->trigger();
    {
      TDialogWatch watch([](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>("No"), Qt::LeftButton); });
      // The list names both pages there are, so after Yes only the rule of keeping one leaves "A"
      // standing.
      FPages->DeletePagesConfirmed(std::vector<int>{0, 1});
    }
    QCOMPARE(doc.PageCount(), 2);
    {
      TDialogWatch watch([](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>("Yes"), Qt::LeftButton); });
      FPages->DeletePagesConfirmed(std::vector<int>{0, 1});
    }
    QCOMPARE(doc.PageCount(), 1);
    QCOMPARE(QString::fromStdString(doc.GetPages(0)->GetName()), QString("A"));
  }

  void aPageDragCarriesTheListsRecord() {
    std::unique_ptr<QMimeData> data(FPages->PageDragData(0));
    TDragInfo info;
    QVERIFY(TControlWidget::ReadDragData(data.get(), info));
    // A failed check returns from the test, so the record is not read below when there is none.
    QVERIFY(info.Record);
    QCOMPARE(info.Record->Kind, dikPage);
    QCOMPARE(QString::fromStdString(info.Record->Source), QString("lvThumbs"));
    QCOMPARE(info.Record->Index, 0);
  }
};

}  // namespace pages_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PagesController, orv::test::RunAppTest<orv::test::pages_controller_qtest::PagesControllerTest>);

#include "pages_controller_qtest.moc"

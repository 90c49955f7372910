// The Page tab's list and the page tabs in the main window under the offscreen platform:
// adding, inserting, deleting, renaming, moving and copying pages, shapes dropped on a
// thumbnail, pictures from the file manager, the 25-page limit, the thumbnails with
// their placeholders, and the captions shortened unless selected.
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <memory>

#include "app/common/shell_host.h"
#include "app/pages/page_view.h"
#include "app/pages/pages_controller.h"
#include "app/shell/document_events.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/control_widget.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace page_list_qtest {

namespace {

QStringList PageNames(const TdtpDocument& doc) {
  QStringList names;
  for (int i = 0; i < doc.PageCount(); ++i) names << QString::fromStdString(doc.GetPages(i)->GetName());
  return names;
}

QStringList TabTexts(const QTabBar* tabs) {
  QStringList texts;
  for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
  return texts;
}

void NamePages(TdtpDocument& doc, const QStringList& names) {
  doc.SetPageCount(int(names.size()));
  for (int i = 0; i < doc.PageCount(); ++i) doc.GetPages(i)->SetName(names[i].toStdString());
}

QPoint ItemCentre(const TfrmMain& main, int index) {
  return main.Pages().lvThumbs->visualRect(main.Pages().FPageModel->index(index)).center();
}

// A point of the list's viewport over no item: empty space, or a gap between items.
QPoint EmptySpot(const TfrmMain& main) {
  const QRect area = main.Pages().lvThumbs->viewport()->rect();
  for (int y = area.bottom() - 2; y > 0; y -= 3)
    for (int x = area.right() - 2; x > 0; x -= 3)
      if (!main.Pages().lvThumbs->indexAt({x, y}).isValid()) return {x, y};
  return {-1, -1};
}

// A drag entering the list's viewport, moving and dropped at one point, as one from
// outside ends; the drop only when the list took the drag. Whether it took it.
bool Drop(TfrmMain& main, QMimeData* mime, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
  std::unique_ptr<QMimeData> owned(mime);
  QWidget* w = main.Pages().lvThumbs->viewport();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, owned.get(), Qt::LeftButton, modifiers);
  QApplication::sendEvent(w, &enter);
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, owned.get(), Qt::LeftButton, modifiers);
  if (enter.isAccepted()) QApplication::sendEvent(w, &move);
  if (!enter.isAccepted() || !move.isAccepted()) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(w, &leave);
    return false;
  }
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, owned.get(), Qt::LeftButton, modifiers);
  QApplication::sendEvent(w, &drop);
  return drop.isAccepted();
}

QMimeData* Files(const QString& file) {
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(file)});
  return mime;
}

// How many shapes each page holds.
QList<int> ShapeCounts(const TdtpDocument& doc) {
  QList<int> counts;
  for (int i = 0; i < doc.PageCount(); ++i) counts << doc.GetPages(i)->GetShapeCount();
  return counts;
}

}  // namespace

class PageListTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram, FFiles;

  std::unique_ptr<TfrmMain> Start() {
    auto main = ShowMainWindow(FProgram);
    main->pcEdit->setCurrentWidget(main->sTabSheet7);
    return main;
  }
  static void Close(TfrmMain& main) {
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

private slots:
  void initTestCase() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    FFiles = FHome->path() + "/files/";
    QDir().mkpath(FFiles);
    TBitmap32 picture;
    MakePicture(picture, 120, 80);
    EncodeImageFile(picture, ifPng, (FFiles + "photo.png").toStdString());
    Spit(FFiles + "broken.png", "\x89PNG\r\n\x1a\n but nothing of a picture follows");
  }

  // Add names the new last page in the language and makes it current, in the list and
  // the tabs; Insert (the list's Insert key) puts an unnamed page before the current one.
  void addAndInsert() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    NamePages(doc, {"A", "B", "C"});
    main->Pages().acPageAdd->trigger();
    QCOMPARE(PageNames(doc), QStringList({"A", "B", "C", "Page 4"}));
    QCOMPARE(doc.CurrentPageIndex(), 3);
    QCOMPARE(TabTexts(main->Pages().sTabPages1), PageNames(doc));
    QCOMPARE(main->Pages().sTabPages1->currentIndex(), 3);
    QCOMPARE(main->Pages().lvThumbs->currentIndex().row(), 3);
    QCOMPARE(main->Pages().FPageModel->rowCount(), 4);

    doc.SetCurrentPageIndex(1);
    main->Pages().lvThumbs->setFocus();
    QTest::keyClick(main->Pages().lvThumbs, Qt::Key_Insert);
    QCOMPARE(PageNames(doc), QStringList({"A", "2", "B", "C", "Page 4"}));
    QVERIFY(doc.GetPages(1)->Name().empty());
    QCOMPARE(doc.CurrentPageIndex(), 1);
    QCOMPARE(main->Pages().FPageModel->data(main->Pages().FPageModel->index(1), Qt::DisplayRole).toString(), QString("2"));
    QCOMPARE(doc.GetPages(1)->PageWidth(), doc.DefaultPageWidth());
    QCOMPARE(TabTexts(main->Pages().sTabPages1), PageNames(doc));
    Close(*main);
  }

  // Prev and Next walk the pages and are off at the ends; a tab chooses the page, and
  // the list follows; the thumbnails can be hidden and shown again.
  void choosingPages() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    NamePages(doc, {"A", "B", "C"});
    doc.SetCurrentPageIndex(0);
    main->UpdateActionStates();
    QVERIFY(!main->Pages().acPagePrev->isEnabled());
    QVERIFY(main->Pages().acPageNext->isEnabled());
    QVERIFY(main->Pages().acPageDelete->isEnabled());
    main->Pages().acPageNext->trigger();
    main->Pages().acPageNext->trigger();
    QCOMPARE(doc.CurrentPageIndex(), 2);
    QVERIFY(main->Pages().acPagePrev->isEnabled());
    QVERIFY(!main->Pages().acPageNext->isEnabled());
    QCOMPARE(main->Pages().sTabPages1->currentIndex(), 2);
    QCOMPARE(main->Pages().lvThumbs->currentIndex().row(), 2);
    main->Pages().acPagePrev->trigger();
    QCOMPARE(doc.CurrentPageIndex(), 1);
    main->Pages().sTabPages1->setCurrentIndex(0);
    QCOMPARE(doc.CurrentPageIndex(), 0);
    QCOMPARE(main->Pages().lvThumbs->currentIndex().row(), 0);
    // A click on an item chooses its page.
    QTest::mouseClick(main->Pages().lvThumbs->viewport(), Qt::LeftButton, {}, ItemCentre(*main, 2));
    QCOMPARE(doc.CurrentPageIndex(), 2);
    QCOMPARE(main->Pages().sTabPages1->currentIndex(), 2);
    main->Pages().acViewThumbs->trigger();
    QVERIFY(main->Pages().lvThumbs->isHidden());
    QVERIFY(!main->Pages().acViewThumbs->isChecked());
    main->Pages().acViewThumbs->trigger();
    QVERIFY(!main->Pages().lvThumbs->isHidden());
    // One page left: nothing to delete.
    doc.SetPageCount(1);
    main->UpdateActionStates();
    QVERIFY(!main->Pages().acPageDelete->isEnabled());
    Close(*main);
  }

  // Every page chosen in the focused list and Delete: one page stays. The Delete command
  // deletes pages while the list has the focus.
  void deletingChosenPages() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    NamePages(doc, {"A", "B", "C"});
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    main->Pages().lvThumbs->setFocus();
    QTRY_VERIFY(main->Pages().lvThumbs->hasFocus());
    main->Pages().lvThumbs->selectAll();
    main->UpdateActionStates();
    QVERIFY(main->Edit().Action("acDelete")->isEnabled());
    QCOMPARE(main->Pages().ChosenPages(), (std::vector<int>{0, 1, 2}));
    {
      TDialogWatch watch([](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>("Yes"), Qt::LeftButton); });
      QTest::keyClick(main->Pages().lvThumbs, Qt::Key_Delete);
    }
    QCOMPARE(PageNames(doc), QStringList({"A"}));
    QCOMPARE(main->Pages().FPageModel->rowCount(), 1);
    QCOMPARE(main->Pages().sTabPages1->count(), 1);

    NamePages(doc, {"A", "B", "C"});
    main->activateWindow();
    main->Pages().lvThumbs->setFocus();
    QTRY_VERIFY(main->Pages().lvThumbs->hasFocus());
    main->Pages().lvThumbs->selectionModel()->select(main->Pages().FPageModel->index(1), QItemSelectionModel::ClearAndSelect);
    main->UpdateActionStates();
    {
      TDialogWatch watch([](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>("Yes"), Qt::LeftButton); });
      main->Edit().Action("acDelete")->trigger();
    }
    QCOMPARE(PageNames(doc), QStringList({"A", "C"}));
    Close(*main);
  }

  // A page dragged onto another moves there, with Ctrl a copy goes in; a layer row, a
  // library thumbnail or a page record the list did not start changes nothing.
  void draggingPages() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    NamePages(doc, {"A", "B", "C"});
    // The drag's picture is the item as the list shows it.
    QCOMPARE(main->Pages().lvThumbs->ItemPixels(0).size(), main->Pages().lvThumbs->visualRect(main->Pages().FPageModel->index(0)).size());
    std::unique_ptr<QMimeData> carried(main->Pages().PageDragData(0));
    TDragInfo info;
    QVERIFY(TControlWidget::ReadDragData(carried.get(), info));
    QCOMPARE(*info.Record, (TDragRecord{"lvThumbs", dikPage, 0, ""}));

    auto pageDrag = [&](int index, int onto, Qt::KeyboardModifiers modifiers) {
      main->ShellHost().Drag().FDragSourceKind = dikPage;
      main->ShellHost().Drag().FDragSourceControl = main->Pages().lvThumbs;
      Drop(*main, main->Pages().PageDragData(index), ItemCentre(*main, onto), modifiers);
      QCOMPARE(main->ShellHost().Drag().FDragSourceControl, nullptr);
    };
    pageDrag(0, 2, {});
    QCOMPARE(PageNames(doc), QStringList({"B", "C", "A"}));
    QCOMPARE(main->Pages().lvThumbs->currentIndex().row(), 2);
    QCOMPARE(TabTexts(main->Pages().sTabPages1), PageNames(doc));
    pageDrag(0, 2, Qt::ControlModifier);
    QCOMPARE(PageNames(doc), QStringList({"B", "C", "A", "B"}));
    QVERIFY(doc.GetPages(0) != doc.GetPages(3));

    const QStringList before = PageNames(doc);
    struct TCase {
      TDragRecord Record;
      bool FromList;
    };
    const TCase refused[] = {
      {{"Layers", dikLayer, 0, ""}, false},
      {{"Layers", dikLayer, 0, ""}, true},
      {{"ImageEnMView1", dikThumbnail, 0, FFiles.toStdString() + "photo.png"}, false},
      {{"lvThumbs", dikPage, 0, ""}, false},  // another program's, or a drag already over
      {{"lvThumbs", dikPage, 7, ""}, true},   // an index the document does not have
    };
    for (const TCase& c : refused) {
      main->ShellHost().Drag().FDragSourceControl = c.FromList ? main->Pages().lvThumbs : nullptr;
      Drop(*main, TControlWidget::CreateDragData(c.Record), ItemCentre(*main, 2), Qt::ControlModifier);
      QCOMPARE(PageNames(doc), before);
      QCOMPARE(ShapeCounts(doc), QList<int>({0, 0, 0, 0}));
    }
    Close(*main);
  }

  // Shapes dragged off the page onto another page's thumbnail move there, and with Ctrl
  // are copied; the system clipboard keeps what it held.
  void shapesOntoAThumbnail() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    NamePages(doc, {"A", "B"});
    doc.SetCurrentPageIndex(0);
    auto rect = std::make_unique<TdtpRectangleShape>();
    rect->SetDocBounds(20, 30, 40, 25);
    TdtpShape* shape = rect.get();
    doc.ShapeAdd(std::move(rect));
    shape->SetSelected(true);
    QGuiApplication::clipboard()->setText("the user's own text");
    auto shapeDrag = [&](int onto, Qt::KeyboardModifiers modifiers) {
      main->Events().DocumentStartDrag();
      Drop(*main, TControlWidget::CreateDragData(doc.DragRecord()), ItemCentre(*main, onto), modifiers);
    };
    shapeDrag(1, {});
    QCOMPARE(ShapeCounts(doc), QList<int>({0, 1}));
    QCOMPARE(doc.CurrentPageIndex(), 1);
    TdtpShape* moved = doc.GetShapes(0);
    QVERIFY(dynamic_cast<TdtpRectangleShape*>(moved));
    QCOMPARE(moved->DocLeft(), 20.0f);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("the user's own text"));
    QVERIFY(!doc.HasPasteData());

    moved->SetSelected(true);
    shapeDrag(0, Qt::ControlModifier);
    QCOMPARE(ShapeCounts(doc), QList<int>({1, 1}));
    QCOMPARE(doc.CurrentPageIndex(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("the user's own text"));
    // Onto its own page's thumbnail, or from a control of another name: nothing.
    doc.GetShapes(0)->SetSelected(true);
    shapeDrag(0, Qt::ControlModifier);
    QCOMPARE(ShapeCounts(doc), QList<int>({1, 1}));
    main->Events().DocumentStartDrag();
    Drop(*main, TControlWidget::CreateDragData({"Other", dikShape, 0, ""}), ItemCentre(*main, 1), Qt::ControlModifier);
    QCOMPARE(ShapeCounts(doc), QList<int>({1, 1}));
    // Undo takes the copy off the page it went to.
    doc.Undo();
    QCOMPARE(ShapeCounts(doc), QList<int>({0, 1}));
    Close(*main);
  }

  // A picture from the file manager: on a thumbnail it becomes an unnamed crop bitmap at
  // (5, 5) mm on that page; on empty space it goes on a new page; a file that is no
  // picture adds neither a page nor a shape.
  void filesFromTheFileManager() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    NamePages(doc, {"A", "B"});
    doc.SetCurrentPageIndex(0);
    Drop(*main, Files(FFiles + "photo.png"), ItemCentre(*main, 1));
    QCOMPARE(ShapeCounts(doc), QList<int>({0, 1}));
    QCOMPARE(doc.CurrentPageIndex(), 1);
    auto* photo = dynamic_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    QVERIFY(photo);
    QVERIFY(photo->Name().empty());
    QVERIFY(!photo->HasNoImage());
    QVERIFY(std::fabs(photo->GetBoundsLeft() - 5) < 0.01f);
    QVERIFY(std::fabs(photo->GetBoundsTop() - 5) < 0.01f);

    const QPoint empty = EmptySpot(*main);
    QVERIFY(empty.x() >= 0);
    Drop(*main, Files(FFiles + "photo.png"), empty);
    QCOMPARE(ShapeCounts(doc), QList<int>({0, 1, 1}));
    QCOMPARE(doc.CurrentPageIndex(), 2);
    QVERIFY(dynamic_cast<TdtpCropBitmap*>(doc.GetShapes(0)));
    QCOMPARE(main->Pages().sTabPages1->count(), 3);

    for (const QPoint at : {EmptySpot(*main), ItemCentre(*main, 0)})
      Drop(*main, Files(FFiles + "broken.png"), at);
    Drop(*main, Files(FFiles + "missing.png"), EmptySpot(*main));
    QCOMPARE(ShapeCounts(doc), QList<int>({0, 1, 1}));
    // A point beside the list is not the list's.
    QVERIFY(!main->Pages().DropFileOnPageList(FFiles + "photo.png", main->DocumentWidget->mapToGlobal(QPoint(50, 50))));
    Close(*main);
  }

  // At 25 pages Add and Insert are off and do nothing when called; a Ctrl copy and a
  // file dropped on empty space are refused; a file onto a page still lands.
  void twentyFivePages() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.SetPageCount(TdtpDocument::MaxPageCount);
    main->UpdateActionStates();
    QVERIFY(!main->Pages().acPageAdd->isEnabled());
    QVERIFY(!main->Pages().acPageInsert->isEnabled());
    main->Pages().acPageAddExecute();
    main->Pages().acPageInsertExecute();
    QCOMPARE(doc.PageCount(), 25);
    main->ShellHost().Drag().FDragSourceControl = main->Pages().lvThumbs;
    Drop(*main, main->Pages().PageDragData(0), ItemCentre(*main, 1), Qt::ControlModifier);
    QCOMPARE(doc.PageCount(), 25);
    const QPoint empty = EmptySpot(*main);
    QVERIFY(empty.x() >= 0);
    Drop(*main, Files(FFiles + "photo.png"), empty);
    QCOMPARE(doc.PageCount(), 25);
    Drop(*main, Files(FFiles + "photo.png"), ItemCentre(*main, 1));
    QCOMPARE(doc.GetPages(1)->GetShapeCount(), 1);
    // A move keeps the count and is still taken.
    main->ShellHost().Drag().FDragSourceControl = main->Pages().lvThumbs;
    Drop(*main, main->Pages().PageDragData(1), ItemCentre(*main, 0));
    QCOMPARE(doc.GetPages(0)->GetShapeCount(), 1);
    Close(*main);
  }

  // A caption edited in place names the page and its tab; an empty one shows the
  // page's number again.
  void renaming() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    NamePages(doc, {"A", "B", "C"});
    for (const QString& text : {QString("Cover"), QString()}) {
      main->Pages().lvThumbs->edit(main->Pages().FPageModel->index(1));
      auto* editor = main->Pages().lvThumbs->findChild<QLineEdit*>();
      QVERIFY(editor);
      editor->setText(text);
      QTest::keyClick(editor, Qt::Key_Return);
      QTRY_COMPARE(QString::fromStdString(doc.GetPages(1)->Name()), text);  // committed after the key
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      const QString shown = text.isEmpty() ? "2" : text;
      QCOMPARE(main->Pages().FPageModel->data(main->Pages().FPageModel->index(1), Qt::DisplayRole).toString(), shown);
      QCOMPARE(main->Pages().sTabPages1->tabText(1), shown);
    }
    Close(*main);
  }

  // Pages the list holds no picture of show "?"; choosing a page whose thumbnail is out
  // of date rebuilds it.
  void thumbnails() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    // Pages that came without a word of them, as a project's do before they are shown.
    doc.SetSilentUpdate(true);
    doc.SetPageCount(3);
    doc.SetSilentUpdate(false);
    doc.GetPages(2)->UpdateThumbnail();
    QCOMPARE(main->Pages().FPageModel->rowCount(), 3);
    const QSize size(doc.ThumbnailWidth(), doc.ThumbnailHeight());
    QCOMPARE(main->Pages().lvThumbs->iconSize(), size);
    const QImage placeholder = PagePlaceholder(size);
    QVERIFY(main->Pages().FPageModel->Thumbnail(0) != placeholder);  // the first page's, from the start
    QCOMPARE(main->Pages().FPageModel->Thumbnail(1), placeholder);
    QVERIFY(main->Pages().FPageModel->Thumbnail(2) != placeholder);
    QCOMPARE(main->Pages().FPageModel->Thumbnail(2).size(), size);
    // A black mark in the middle of white.
    int dark = 0;
    for (int y = 0; y < placeholder.height(); ++y)
      for (int x = 0; x < placeholder.width(); ++x) dark += qGray(placeholder.pixel(x, y)) < 64;
    QVERIFY(dark > 10);
    QCOMPARE(placeholder.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(qGray(placeholder.pixel(0, placeholder.height() / 2)), 255);

    doc.SetCurrentPageIndex(0);
    doc.GetPages(1)->UpdateThumbnail();
    const QImage before = main->Pages().FPageModel->Thumbnail(1);
    QVERIFY(before != placeholder);
    auto rect = std::make_unique<TdtpRectangleShape>();
    rect->SetDocBounds(0, 0, 200, 280);
    doc.GetPages(1)->AddShape(std::move(rect));
    doc.GetPages(1)->SetThumbnailDirty(true);
    QTest::mouseClick(main->Pages().lvThumbs->viewport(), Qt::LeftButton, {}, ItemCentre(*main, 1));
    QCOMPARE(doc.CurrentPageIndex(), 1);
    QVERIFY(!doc.GetPages(1)->ThumbnailDirty());
    QVERIFY(main->Pages().FPageModel->Thumbnail(1) != before);
    QVERIFY(main->Pages().FPageModel->Thumbnail(1) != placeholder);
    Close(*main);
  }

  // A caption longer than its label shows its beginning and "..." until the item is
  // selected, when it takes the item's room.
  void captions() {
    const QFontMetrics metrics(QFont("Tahoma", 8));
    const int line = metrics.height(), w = metrics.horizontalAdvance("Page 10 of ten");
    // Cut: its beginning and "...", within the width.
    struct TCase {
      QString Caption;
      int Width, Height;
      bool Cut;
    };
    const TCase cases[] = {
      {"Page 1", w, line, false},
      {"Page 10 of ten", w, line, false},
      {"Page 10 of ten and more", w, 2 * line, false},  // wrapped onto the second line
      {"Page 10 of ten and more", w, line, true},
      {"a&b", w, line, false},
      {"", w, line, false},
      {"WWWWWWWWWWWWWWWWWWWWWWWWWWWW", w, 3 * line, true},  // one word wider than the label
    };
    for (const TCase& c : cases) {
      const QString shown = FitPageCaption(metrics, c.Caption, c.Width, c.Height);
      if (c.Cut) {
        QVERIFY2(shown.endsWith("...") && shown.size() > 3 && c.Caption.startsWith(shown.chopped(3)), qPrintable(shown));
        QVERIFY(metrics.horizontalAdvance(shown) <= c.Width);
      } else {
        QCOMPARE(shown, c.Caption);
      }
    }
    QCOMPARE(FitPageCaption(metrics, "Page", 1, line), QString("..."));
    QVERIFY(FitPageCaption(metrics, "Page 10 of ten and more", w, line).startsWith("Page 10 of"));

    // In the list: cut while not selected, whole once selected.
    auto main = Start();
    TdtpDocument& doc = main->Document;
    NamePages(doc, {"A", "A long page name"});
    const QModelIndex item = main->Pages().FPageModel->index(1);
    QStyleOptionViewItem option;
    option.initFrom(main->Pages().lvThumbs);
    option.rect = main->Pages().lvThumbs->visualRect(item);
    option.font = main->Pages().lvThumbs->font();
    option.fontMetrics = main->Pages().lvThumbs->fontMetrics();
    option.index = item;
    auto* delegate = qobject_cast<TPageItemDelegate*>(main->Pages().lvThumbs->itemDelegate());
    QVERIFY(delegate);
    option.state &= ~QStyle::State_Selected;
    QVERIFY(delegate->ShownCaption(option, item).endsWith("..."));
    option.state |= QStyle::State_Selected;
    QCOMPARE(delegate->ShownCaption(option, item), QString("A long page name"));
    Close(*main);
  }
};

}  // namespace page_list_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PageList, orv::test::RunAppTest<orv::test::page_list_qtest::PageListTest>);

#include "page_list_qtest.moc"

// The Layers tab under the offscreen platform: the rows' captions and icons, clicks and
// marks on the page's shapes, the all-shapes menus, the caption fitting, the header
// beside the scroll bar, the rows made again after the commands and page changes that
// move shapes away from their rows, the layer drag, a row that cannot be made, and the
// work of making the rows of a page of photos.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <vector>

#include "app/common/shell_host.h"
#include "app/layers/layers_controller.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "app/shell/style_view.h"
#include "effects/shadow_effect.h"
#include "engine/page.h"
#include "engine/resources/resource.h"
#include "panels/layers/layer_component.h"
#include "panels/layers/layers.h"
#include "platform/rtl/exception.h"
#include "platform/ui/drag_record.h"
#include "qtbridge/control_widget.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "shapes/text_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace layers_qtest {

namespace {

// A photo that counts how often it is drawn.
class TCountedPhoto : public TdtpCropBitmap {
public:
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override {
    ++Paints;
    TdtpCropBitmap::Paint(bitmap, device);
  }
  int Paints = 0;
};

// A shape that cannot be drawn.
class TBrokenShape : public TestFillShape {
public:
  void Paint(TBitmap32&, TDeviceContext&) override { throw Exception("no pixels"); }
};

template <class T = TdtpCropBitmap> std::unique_ptr<T> Photo(float l, float t, const char* name = "Photo") {
  auto photo = std::make_unique<T>();
  photo->SetDocBounds(l, t, 40, 30);
  photo->SetName(name);
  TBitmap32 picture;
  MakePicture(picture, 120, 90);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  return photo;
}

std::unique_ptr<TdtpShape> Named(float l, const char* name) {
  auto shape = MakeFill(l, 20, 20, 20);
  shape->SetName(name);
  return shape;
}

}  // namespace

class LayersTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

  std::unique_ptr<TfrmMain> Start(int width = 1000, int height = 700) {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->resize(width, height);
    main->show();
    if (!QTest::qWaitForWindowExposed(main.get())) qWarning("the window did not show");
    return main;
  }
  static void ShowTab(TfrmMain& main) {
    main.pcEdit->setCurrentWidget(main.tsLayer);
    QVERIFY(main.Layers().Layers);
  }
  static TLayerComponent* Row(TfrmMain& main, int i) { return main.Layers().Layers->GetLayerComponent(i); }
  static QStringList Captions(TfrmMain& main) {
    QStringList list;
    for (int i = 0; i < main.Layers().Layers->LayerCount(); ++i) list << Row(main, i)->Caption();
    return list;
  }
  static void Click(QWidget* row, QWidget* part, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(row, Qt::LeftButton, modifiers, part->geometry().center());
  }
  static void ClickCaption(TfrmMain& main, int i, Qt::KeyboardModifiers modifiers = {}) {
    Click(Row(main, i), Row(main, i)->CaptionLabel, modifiers);
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
  }
  void cleanup() { FHome.reset(); }

  // Bottom first: the background by its command's caption, a photo by its name and
  // index, a text by its text with the text picture, a figure by its add command.
  void rowsShowTheShapes() {
    auto main = Start();
    TdtpPage* page = main->Document.CurrentPage();
    page->AddShape(Photo(0, 0, "BackGr"));
    page->AddShape(Photo(50, 20));
    auto text = std::make_unique<TdtpTextShape>();
    text->SetDocBounds(20, 70, 60, 15);
    text->SetText(u"Happy birthday");
    page->AddShape(std::move(text));
    auto ellipse = std::make_unique<TdtpEllipseShape>();
    ellipse->SetDocBounds(100, 20, 30, 30);
    page->AddShape(std::move(ellipse));
    page->AddShape(Named(140, "any"));
    ShowTab(*main);
    QCOMPARE(Captions(*main), QStringList({"Back ground", "Photo 1", "Happy birthday", "Add Ellipse 3", "Shapes 4"}));
    const QImage textIcon = Row(*main, 2)->GetIcon();
    QCOMPARE(textIcon.size(), QSize(28, 28));
    // The photo's icon is the photo drawn small: it is neither blank nor the text's picture.
    const QImage photoIcon = Row(*main, 1)->GetIcon();
    QCOMPARE(photoIcon.size(), QSize(30, 30));
    QVERIFY(photoIcon.pixelColor(15, 15).alpha() > 0);
    QVERIFY(main->Layers().sToolBar1->isVisible() && main->Layers().Layers->isVisible());
  }

  // The shipped card as the design wizard opens it: its background is a plain picture
  // filling the page, and its row shows it small as the photos' rows show theirs.
  void aBackgroundRowShowsItsPicture() {
    auto main = Start();
    main->Project().OpenProjectFile(QString(ORVELLE_DATA) + "/new/card.ort");
    ShowTab(*main);
    QCOMPARE(Captions(*main), QStringList({"Add Image 0", "Photo 1", "Photo 2"}));
    for (int i = 0; i < main->Layers().Layers->LayerCount(); ++i) {
      const QImage icon = Row(*main, i)->GetIcon();
      QCOMPARE(icon.size(), QSize(30, 30));
      QVERIFY2(icon.pixelColor(15, 15).alpha() == 255, qPrintable(Row(*main, i)->Caption()));
    }
  }

  // Shift takes only that row out; a plain click leaves that row and its shape alone
  // selected. A selected row is drawn low, its marks' "off" dots white.
  void clicksChooseShapes() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    for (int i = 0; i < 3; ++i) doc.CurrentPage()->AddShape(Named(10 + 30 * i, "s"));
    ShowTab(*main);
    ClickCaption(*main, 0);
    ClickCaption(*main, 1, Qt::ShiftModifier);
    ClickCaption(*main, 2, Qt::ShiftModifier);
    QCOMPARE(doc.SelectedCount(), 3);
    QCOMPARE(main->Layers().Layers->SelectionCount(), 3);
    ClickCaption(*main, 1, Qt::ShiftModifier);
    QVERIFY(doc.GetShapes(0)->Selected() && !doc.GetShapes(1)->Selected() && doc.GetShapes(2)->Selected());
    QCOMPARE(main->Layers().Layers->SelectionCount(), 2);
    QCOMPARE(main->Layers().Layers->SelectedIndex(), 1);

    ClickCaption(*main, 1);
    QCOMPARE(doc.SelectedCount(), 1);
    QVERIFY(doc.GetShapes(1)->Selected());
    QCOMPARE(main->Layers().Layers->SelectionCount(), 1);
    QCOMPARE(main->Layers().Layers->GetSelection(0), Row(*main, 1));
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(Row(*main, i)->Selected(), i == 1);
      QCOMPARE(Row(*main, i)->Look(), i == 1 ? TLayerComponent::lkPanelLow : TLayerComponent::lkPanel);
      QCOMPARE(Row(*main, i)->LockDot->property("picture").toString(), i == 1 ? "BBWHITEDOT" : "BBBLACKDOT");
    }

    // Under the pointer an unselected row is drawn as a button; the selected one stays low.
    for (int over : {2, 1}) {
      QCursor::setPos(Row(*main, over)->mapToGlobal(QPoint(5, 5)));
      main->Layers().Layers->UpdateHover();
      QCOMPARE(Row(*main, 0)->Look(), TLayerComponent::lkPanel);
      QCOMPARE(Row(*main, 1)->Look(), TLayerComponent::lkPanelLow);
      QCOMPARE(Row(*main, 2)->Look(), over == 2 ? TLayerComponent::lkButton : TLayerComponent::lkPanel);
    }
  }

  // Delete where the rows have the focus deletes the shapes they chose, as Delete
  // Shape(s) does: one at once, two after the question, and none on No.
  void deleteOnTheRowsDeletesTheirShapes() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    for (const char* name : {"a", "b", "c", "d"}) doc.CurrentPage()->AddShape(Named(10 + 30 * (*name - 'a'), name));
    ShowTab(*main);
    auto names = [&doc] {
      QStringList list;
      for (int i = 0; i < doc.CurrentPage()->GetShapeCount(); ++i) list << QString::fromStdString(doc.GetShapes(i)->Name());
      return list;
    };
    QStringList asked;
    struct Case {
      std::vector<int> rows;
      const char* answer;  // nullptr: no question
      QStringList left;
    } cases[] = {
        {{3}, nullptr, {"a", "b", "c"}},
        {{0, 2}, "No", {"a", "b", "c"}},
        {{0, 2}, "Yes", {"b"}},
    };
    for (const Case& c : cases) {
      // The offscreen platform gives the window no activation back after a dialog.
      main->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(main.get()));
      ClickCaption(*main, c.rows[0]);
      for (size_t i = 1; i < c.rows.size(); ++i) ClickCaption(*main, c.rows[i], Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), main->Layers().Layers);
      asked.clear();
      TDialogWatch watch([&](QWidget* d) {
        asked << d->findChild<QLabel*>("Message")->text();
        d->findChild<QPushButton*>(c.answer ? c.answer : "Cancel")->click();
      });
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
      QCOMPARE(names(), c.left);
      QCOMPARE(asked.size(), c.answer ? 1 : 0);
      QCOMPARE(Captions(*main).size(), c.left.size());
    }
    doc.SetModified(false);
  }

  // A row clicked focuses its shape, which the Efekty menu then works on, and ends the
  // typing into a text it leaves out; a row taken out with Shift hands the focus on.
  void aClickedRowIsTheFocusedShape() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.CurrentPage()->AddShape(Photo(10, 10));
    auto made = std::make_unique<TdtpTextShape>();
    made->SetDocBounds(20, 70, 60, 15);
    made->SetText(u"Happy birthday");
    TdtpTextShape* text = made.get();
    doc.CurrentPage()->AddShape(std::move(made));
    auto* photo = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    text->SetSelected(true);
    doc.SetFocusedShape(text);
    doc.DoEditStart(text);
    QCOMPARE(doc.EditedShape(), text);
    ShowTab(*main);
    ClickCaption(*main, 0);
    QCOMPARE(doc.EditedShape(), nullptr);
    QCOMPARE(doc.FocusedShape(), photo);
    QVERIFY(!text->Selected());
    ClickCaption(*main, 1, Qt::ShiftModifier);
    QCOMPARE(doc.FocusedShape(), text);
    ClickCaption(*main, 1, Qt::ShiftModifier);
    QCOMPARE(doc.FocusedShape(), photo);
    QAction* shadow = main->Styles().mniEfekty->findChild<QAction*>("TdtpShadowEffect");
    QVERIFY(shadow);
    shadow->trigger();
    QVERIFY(photo->FindEffectOfClass<TdtpShadowEffect>());
    QVERIFY(!text->FindEffectOfClass<TdtpShadowEffect>());
    doc.SetModified(false);
  }

  // The lock mark takes the shape out of reach of a click on the page; the second
  // click on the mark gives it back.
  void lockMarkGuardsThePage() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.CurrentPage()->AddShape(Photo(30, 30));
    TdtpShape* photo = doc.GetShapes(0);
    ShowTab(*main);
    const auto pageClick = [&] {
      doc.ClearSelection();
      const TPoint at = CentreOf(photo);
      QTest::mouseClick(main->DocumentWidget, Qt::LeftButton, {}, QPoint(at.X, at.Y));
      return photo->Selected();
    };
    QVERIFY(pageClick());
    Click(Row(*main, 0), Row(*main, 0)->LockDot);
    QVERIFY(Row(*main, 0)->Locked());
    QVERIFY(!photo->AllowSelect() && !photo->AllowDelete && !photo->AllowEdit);
    QVERIFY(doc.Modified());
    QVERIFY(!pageClick());
    Click(Row(*main, 0), Row(*main, 0)->LockDot);
    QVERIFY(photo->AllowSelect() && photo->AllowDelete && photo->AllowEdit);
    QVERIFY(pageClick());

    // The popup menu's Lock shows on the row at once.
    doc.SetFocusedShape(photo);
    main->Edit().mniLockShape1->trigger();
    QVERIFY(Row(*main, 0)->Locked() && Row(*main, 0)->Outlined());
    QVERIFY(!Row(*main, 0)->Selected());
  }

  // The outline mark holds the shape in place; the eye hides it, and a hidden shape is
  // no longer selected. A "tlo" shape is never edited, and unpinning it only makes it
  // selectable.
  void marksSetTheFlags() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.CurrentPage()->AddShape(Named(10, "a"));
    doc.CurrentPage()->AddShape(Named(40, "tlo"));
    TdtpShape* a = doc.GetShapes(0);
    TdtpShape* tlo = doc.GetShapes(1);
    ShowTab(*main);
    TLayerComponent* rowA = Row(*main, 0);
    Click(rowA, rowA->OutlineRect);
    QVERIFY(!a->AllowMove && !a->AllowResize && !a->AllowRotate);
    Click(rowA, rowA->OutlineRect);
    QVERIFY(a->AllowMove && a->AllowResize && a->AllowRotate);

    ClickCaption(*main, 0);
    QVERIFY(a->Selected());
    Click(Row(*main, 0), Row(*main, 0)->VisibleDot);
    QVERIFY(!a->Visible());
    QVERIFY(!a->Selected());
    QCOMPARE(Row(*main, 0)->VisibleDot->property("picture").toString(), "BBDELETE");
    QVERIFY(!Row(*main, 0)->Selected());

    TLayerComponent* rowT = Row(*main, 1);
    Click(rowT, rowT->LockDot);
    Click(rowT, rowT->LockDot);
    QVERIFY(tlo->AllowSelect() && tlo->AllowDelete);
    QVERIFY(!tlo->AllowEdit);
    tlo->SetAllowSelect(false);
    Click(rowT, rowT->OutlineRect);
    QVERIFY(!tlo->AllowMove);
    Click(rowT, rowT->OutlineRect);
    QVERIFY(tlo->AllowSelect());
    QVERIFY(!tlo->AllowMove && !tlo->AllowResize && !tlo->AllowRotate);
  }

  // Each of the tool bar's menus sets its lock of every shape and every row's mark.
  void checkAllMenus() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    for (int i = 0; i < 3; ++i) doc.CurrentPage()->AddShape(Named(10 + 30 * i, "s"));
    ShowTab(*main);
    struct Case {
      QAction* TLayersController::*item;
      bool selectable, movable;
    } cases[] = {{&TLayersController::MenuItem1, false, true},
                 {&TLayersController::MenuItem3, true, true},
                 {&TLayersController::mniCheckAll1, true, false},
                 {&TLayersController::mniUncheckAll1, true, true}};
    for (const Case& c : cases) {
      (main->Layers().*c.item)->trigger();
      const QString what = (main->Layers().*c.item)->objectName();
      for (int i = 0; i < 3; ++i) {
        const TdtpShape* s = doc.GetShapes(i);
        QVERIFY2(s->AllowSelect() == c.selectable && s->AllowDelete == c.selectable && s->AllowEdit == c.selectable,
                 qPrintable(what));
        QVERIFY2(s->AllowMove == c.movable && s->AllowResize == c.movable && s->AllowRotate == c.movable,
                 qPrintable(what));
        QCOMPARE(Row(*main, i)->Locked(), !c.selectable);
        QCOMPARE(Row(*main, i)->Outlined(), !c.movable);
      }
    }
  }

  void captionFitting() {
    const QFont font("DejaVu Sans", 9);
    const QFontMetrics m(font);
    const QString text = "Summer holiday";
    const int whole = m.horizontalAdvance(text);
    struct Case {
      QString caption;
      int width;
      QString shown;
    } cases[] = {
        {text, whole, text},                                              // exactly fits
        {text, whole + 50, text},
        {text, m.horizontalAdvance("Summer...") , "Summer..."},           // the longest beginning
        {text, m.horizontalAdvance("Summer...") - 1, "Summe..."},
        {text, m.horizontalAdvance("S...") - 1, "S..."},                  // not even one character
        {text, 0, "S..."},
        {"", 0, ""},
        {QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), 1,
         QString::fromUtf8("\xF0\x9F\x98\x80...")},                       // a pair is never cut
    };
    for (const Case& c : cases) QCOMPARE(FitLayerCaption(c.caption, m, c.width), c.shown);

    // A row narrower than its caption shows the fitted one.
    TLayerComponent row;
    row.resize(160, 48);
    row.SetCaption("A caption much longer than the row has room for");
    QVERIFY(row.CaptionLabel->text().endsWith("..."));
    QVERIFY(row.CaptionLabel->fontMetrics().horizontalAdvance(row.CaptionLabel->text()) <= row.CaptionLabel->width());
  }

  // More rows than fit show the scroll bar; the header's pictures move left by its width.
  void scrollBarMovesTheHeader() {
    auto main = Start(1000, 600);
    TdtpDocument& doc = main->Document;
    doc.CurrentPage()->AddShape(Named(10, "s"));
    ShowTab(*main);
    QWidget* buttons = main->Layers().Layers->ButtonsPanel();
    QTRY_COMPARE(buttons->width(), 75);
    const int right = buttons->geometry().right();
    const QPoint eye = buttons->findChild<QLabel*>("BBEYE")->mapTo(main->Layers().Layers, QPoint(0, 0));
    QCOMPARE(buttons->findChild<QLabel*>("BBRECT")->x(), 28);
    QCOMPARE(buttons->findChild<QLabel*>("BBLOCK")->x(), 56);

    for (int i = 0; i < 30; ++i) doc.ShapeAdd(Named(10, "s"));
    QCOMPARE(main->Layers().Layers->LayerCount(), 31);
    QTRY_VERIFY(main->Layers().Layers->ScrollBox()->verticalScrollBar()->isVisible());
    const int bar = main->Layers().Layers->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QTRY_COMPARE(buttons->width(), 75 + bar);
    QCOMPARE(buttons->geometry().right(), right);
    QCOMPARE(buttons->findChild<QLabel*>("BBEYE")->mapTo(main->Layers().Layers, QPoint(0, 0)), eye - QPoint(bar, 0));
  }

  // Undo, group and z-order move shapes away from their rows: the rows are made again,
  // and a mark flipped afterwards reaches the shape its row shows.
  void commandsRebuildTheRows() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.CurrentPage()->AddShape(Photo(10, 10, "A"));
    doc.CurrentPage()->AddShape(Photo(60, 10, "B"));
    ShowTab(*main);
    doc.ClearUndo();
    doc.ShapeAdd(Photo(110, 10, "C"));
    QCOMPARE(Captions(*main), QStringList({"A 0", "B 1", "C 2"}));
    main->Edit().Action("acUndo")->trigger();
    QCOMPARE(doc.ShapeCount(), 2);
    QCOMPARE(Captions(*main), QStringList({"A 0", "B 1"}));
    Click(Row(*main, 1), Row(*main, 1)->LockDot);
    QVERIFY(!doc.GetShapes(1)->AllowSelect());
    QVERIFY(doc.GetShapes(0)->AllowSelect());
    main->Layers().MenuItem3->trigger();

    doc.ClearSelection();
    doc.GetShapes(0)->SetSelected(true);
    main->UpdateActionStates();
    main->Edit().Action("acMoveFwd")->trigger();
    QCOMPARE(Captions(*main), QStringList({"B 0", "A 1"}));
    QVERIFY(Row(*main, 1)->Selected());

    doc.SelectAll();
    main->UpdateActionStates();
    QVERIFY(main->Edit().Action("acGroup")->isEnabled());
    main->Edit().Action("acGroup")->trigger();
    QCOMPARE(main->Layers().Layers->LayerCount(), 1);
    QCOMPARE(Captions(*main), QStringList({"Shapes 0"}));
    main->Edit().Action("acUndo")->trigger();
    QCOMPARE(Captions(*main), QStringList({"B 0", "A 1"}));
  }

  // Rows are bound to their shapes: after a switch to a page with as many shapes a lock
  // toggle changes only that row's shape, and a row whose shape went without notice
  // does nothing.
  void rowsFollowThePage() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.CurrentPage()->AddShape(Named(10, "p1a"));
    doc.CurrentPage()->AddShape(Named(40, "p1b"));
    TdtpPage* first = doc.CurrentPage();
    auto second = std::make_unique<TdtpPage>();
    second->AddShape(Named(10, "p2a"));
    second->AddShape(Named(40, "p2b"));
    TdtpPage* other = second.get();
    doc.PageAdd(std::move(second));
    doc.SetCurrentPage(first);
    ShowTab(*main);
    Click(Row(*main, 1), Row(*main, 1)->LockDot);
    QVERIFY(!first->GetShapes(1)->AllowSelect());

    doc.SetCurrentPage(other);
    QCOMPARE(doc.CurrentPage(), other);
    QVERIFY(!Row(*main, 1)->Locked());
    Click(Row(*main, 0), Row(*main, 0)->LockDot);
    QVERIFY(!other->GetShapes(0)->AllowSelect());
    QVERIFY(other->GetShapes(1)->AllowSelect());
    QVERIFY(first->GetShapes(0)->AllowSelect());
    QVERIFY(!first->GetShapes(1)->AllowSelect());

    // A shape taken off the page behind the panel's back: its row reaches nothing.
    other->FreeShape(1);
    QCOMPARE(main->Layers().Layers->LayerCount(), 2);
    Click(Row(*main, 1), Row(*main, 1)->VisibleDot);
    QVERIFY(other->GetShapes(0)->Visible());
    main->Layers().MenuItem1->trigger();
    QVERIFY(!other->GetShapes(0)->AllowSelect());
  }

  // A row dragged carries a record of kind layer with the panel's chosen row; the main
  // window remembers the panel as the drag's source.
  void layerDragKind() {
    auto main = Start();
    for (int i = 0; i < 3; ++i) main->Document.CurrentPage()->AddShape(Named(10 + 30 * i, "s"));
    ShowTab(*main);
    std::optional<TDragRecord> record;
    main->Layers().OnLayersDrag = [&](QMimeData* data) {
      record = ParseDragRecord(data->data(TControlWidget::DragSourceMimeType).toStdString());
    };
    TLayerComponent* row = Row(*main, 2);
    const QPoint from = row->CaptionLabel->geometry().center();
    QTest::mousePress(row, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, from + QPoint(30, 0), row->mapToGlobal(from + QPoint(30, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    QTest::mouseRelease(row, Qt::LeftButton, {}, from + QPoint(30, 0));
    QVERIFY(record);
    QCOMPARE(record->Kind, dikLayer);
    QCOMPARE(record->Index, 2);
    QCOMPARE(record->Source, std::string("Layers"));
    QCOMPARE(main->ShellHost().Drag().FDragSourceKind, dikLayer);
    QCOMPARE(main->ShellHost().Drag().FDragSourceIndex, 2);
    QCOMPARE(main->ShellHost().Drag().FDragSourceControl, static_cast<QObject*>(main->Layers().Layers));
  }

  // A shape that cannot be drawn: the rows raise the system's error and still show.
  void aRowThatCannotBeMade() {
    auto main = Start();
    main->Document.CurrentPage()->AddShape(Named(10, "s"));
    auto broken = std::make_unique<TBrokenShape>();
    broken->SetDocBounds(40, 20, 20, 20);
    main->Document.CurrentPage()->AddShape(std::move(broken));
    main->pcEdit->blockSignals(true);
    main->pcEdit->setCurrentWidget(main->tsLayer);
    main->pcEdit->blockSignals(false);
    QString message;
    try {
      main->Layers().FillLayers();
    } catch (const Exception& e) {
      message = QString::fromStdString(e.what());
    }
    QCOMPARE(message, QString("layer create error !!!"));
    QVERIFY(main->Layers().Layers->isVisible() && main->Layers().sToolBar1->isVisible());
    QCOMPARE(main->Layers().Layers->LayerCount(), 1);
  }

  // The rows of a page of 50 photos: each photo drawn once from the picture it holds,
  // and no file read or picture decoded for it.
  void rebuildWorkIsBounded() {
    auto main = Start();
    std::vector<TCountedPhoto*> photos;
    for (int i = 0; i < 50; ++i) {
      auto photo = Photo<TCountedPhoto>(float(i % 10) * 15, float(i / 10) * 15);
      photos.push_back(photo.get());
      main->Document.CurrentPage()->AddShape(std::move(photo));
    }
    main->pcEdit->blockSignals(true);
    main->pcEdit->setCurrentWidget(main->tsLayer);
    main->pcEdit->blockSignals(false);
    for (TCountedPhoto* p : photos) p->Paints = 0;
    const TResourceCounts before = ResourceCounts();
    main->Layers().FillLayers();
    const TResourceCounts after = ResourceCounts();
    QCOMPARE(main->Layers().Layers->LayerCount(), 50);
    for (TCountedPhoto* p : photos) QCOMPARE(p->Paints, 1);
    QCOMPARE(after.FileReads, before.FileReads);
    QCOMPARE(after.Decodes, before.Decodes);
  }
};

}  // namespace layers_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.Layers, orv::test::RunAppTest<orv::test::layers_qtest::LayersTest>);

#include "layers_qtest.moc"

// The main window's editing, view, tool and help commands as a user meets them: each
// by its objectName with its caption and keys (the second keys of its items on the menu
// bar included), and what it offers for four pages: an empty one, one photo chosen, one
// locked rectangle, and a background under two shapes with the lower one chosen, which
// nothing can go below.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/shell/main_window.h"
#include "engine/page.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace action_table_qtest {

enum TPageKind { pkEmpty, pkPhoto, pkLocked, pkBackground, pkKinds };

std::unique_ptr<TdtpShape> Rectangle(float left, const char* name = "") {
  auto shape = std::make_unique<TdtpRectangleShape>();
  shape->SetDocBounds(left, 10, 20, 20);
  shape->SetName(name);
  return shape;
}

void Choose(TdtpDocument& doc, TdtpShape* shape) {
  shape->SetSelected(true);
  doc.SetFocusedShape(shape);
}

void MakePage(TdtpDocument& doc, TPageKind kind) {
  TdtpPage* page = doc.CurrentPage();
  switch (kind) {
    case pkEmpty: break;
    case pkPhoto: {
      auto photo = std::make_unique<TdtpCropBitmap>();
      photo->SetDocBounds(10, 10, 30, 20);
      photo->SetName("Photo");
      TdtpShape* shape = photo.get();
      page->AddShape(std::move(photo));
      Choose(doc, shape);
      break;
    }
    case pkLocked: {
      auto locked = Rectangle(10);
      locked->SetAllowSelect(false);
      page->AddShape(std::move(locked));
      break;
    }
    case pkBackground: {
      page->AddShape(Rectangle(0, "BackGr"));
      auto lower = Rectangle(10, "A");
      TdtpShape* chosen = lower.get();
      page->AddShape(std::move(lower));
      page->AddShape(Rectangle(40, "B"));
      Choose(doc, chosen);
      break;
    }
    default: break;
  }
  doc.ClearUndo();
  // Something to undo on the last page.
  if (kind == pkBackground) doc.GetShapes(2)->SetBoundsLeft(50);
}

class ActionTableTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
  }
  void cleanup() { FHome.reset(); }

  void theCommandsAsTheyWere() {
    constexpr bool T = true, F = false;
    struct Row {
      const char* name;
      const char* caption;
      const char* key;
      bool enabled[pkKinds];  // empty, photo, locked, background
      bool checkable = false, checked = false;
    } rows[] = {
        {"acUndo", "&Undo", "Ctrl+Z", {F, F, F, T}},
        {"acRedo", "Redo", "Ctrl+Shift+Z", {F, F, F, F}},
        {"acCut", "Cut", "Ctrl+X", {F, T, F, T}},
        {"acCopy", "Copy", "Ctrl+C", {F, T, F, T}},
        {"acPaste", "Paste", "Ctrl+V", {F, F, F, F}},
        {"acDelete", "Delete", "", {F, T, F, T}},
        {"acShapeDelete", "Delete Shape(s)", "", {F, T, F, T}},
        {"acSelectAllShape", "Select All", "Ctrl+A", {F, T, T, T}},
        {"acGroup", "Group", "Ctrl+G", {F, F, F, F}},
        {"acUngroup", "Ungroup", "Ctrl+Shift+G", {F, F, F, F}},
        // Above the background is as low as a shape goes.
        {"acMoveBack", "Move Back", "Ctrl+[", {F, F, F, F}},
        {"acMoveFwd", "Move Fwd", "Ctrl+]", {F, F, F, T}},
        {"acMoveToBg", "To Bkgnd", "Ctrl+Shift+[", {F, F, F, F}},
        {"acMoveToFg", "To Fgnd", "Ctrl+Shift+]", {F, F, F, T}},
        {"acAlignLft", "Align Left", "", {F, F, F, F}},
        {"acAlignRgt", "Align Right", "", {F, F, F, F}},
        {"acAlignTop", "Align Top", "", {F, F, F, F}},
        {"acAlignBtm", "Align Bottom", "", {F, F, F, F}},
        {"acAlignCtr", "Align Center", "", {F, T, F, T}},
        {"acAlignMid", "Align Middle", "", {F, T, F, T}},
        {"acAlign", "Align", "", {F, T, F, T}},
        {"acFitToPage", "Fit To Page", "", {F, T, F, F}},  // hidden, hence disabled, but over a photo
        {"acZoomPlus", "Zoom In", "Ctrl+=", {T, T, T, T}},
        {"acZoomMinus", "Zoom out", "Ctrl+-", {T, T, T, T}},
        {"acZoomPage", "Zoom Page", "Ctrl+0", {T, T, T, T}},
        {"acZoomWidth", "Zoom Width", "", {T, T, T, T}},
        {"acStyleLayout", "Print Layout", "", {T, T, T, T}, T, T},
        {"acStyleNormal", "No borders", "", {T, T, T, T}, T, F},
        {"acRulers", "Rulers", "", {T, T, T, T}, T, T},
        {"acMargin", "Show Margins", "", {T, T, T, T}, T, F},
        {"acHelpersNone", "No Helpers", "", {T, T, T, T}, T, T},
        {"acHelpersDots", "Show Dots", "", {T, T, T, T}, T, F},
        {"acHelpersPattern", "Show Pattern", "", {T, T, T, T}, T, F},
        {"acHelpersGrid", "Show Grid", "Ctrl+Alt+'", {T, T, T, T}, T, F},
        {"acSnapToGrid", "Snap To Grid", "Ctrl+;", {T, T, T, T}, T, F},
        {"acStepRotation", "Step-Rotation", "", {T, T, T, T}, T, F},
        {"acHotZoneNever", "Never", "", {T, T, T, T}, T, T},
        {"acHotZoneAlways", "Always", "", {T, T, T, T}, T, F},
        {"acHotZoneMouseDown", "When mouse down", "", {T, T, T, T}, T, F},
        {"acHandlesWK", "Word2003 Handles", "", {T, T, T, T}, T, T},
        {"acViewEditpane", "Edit panel", "", {T, T, T, T}, T, T},
        {"acViewToolBar", "ToolBar", "", {T, T, T, T}},
        {"acToolAutoLevels", "AutoLevels", "", {F, T, F, T}},
        {"acToolHistogram", "Histogram", "", {F, T, F, T}},
        {"acHelpContents", "&Help (english)", "", {T, T, T, T}},  // the Help menu's caption
        {"acAbout", "About...", "", {T, T, T, T}},
    };
    // The items on the menu bar with keys of their own besides their command's.
    const struct {
      const char* item;
      const char* command;
      const char* key;
    } items[] = {
        {"mniacUndo1", "acUndo", "Ctrl+Z"},
        {"mniacRedo1", "acRedo", "Ctrl+Shift+Z"},
        {"mniacShapeDelete", "acShapeDelete", "Shift+Del"},
        {"mniacMoveBack", "acMoveBack", "Ctrl+PgDown"},
        {"mniacMoveFwd", "acMoveFwd", "Ctrl+PgUp"},
        {"mniacMoveToBg", "acMoveToBg", "Ctrl+End"},
        {"mniacMoveToFg", "acMoveToFg", "Ctrl+Home"},
        {"mniacZoomPlus", "acZoomPlus", "Ctrl+="},
        {"mniacZoomMinus", "acZoomMinus", "Ctrl+-"},
    };
    for (int kind = 0; kind < pkKinds; ++kind) {
      TfrmMain main(FProgram);
      main.resize(1100, 760);
      main.show();
      MakePage(main.Document, TPageKind(kind));
      main.UpdateActionStates();
      for (const Row& row : rows) {
        const QString what = QString("%1 on page %2").arg(row.name).arg(kind);
        auto* action = main.findChild<QAction*>(row.name);
        QVERIFY2(action, qPrintable(what));
        QCOMPARE(action->text(), QString(row.caption));
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), QString(row.key));
        QVERIFY2(action->isEnabled() == row.enabled[kind], qPrintable(what));
        QVERIFY2(action->isCheckable() == row.checkable, qPrintable(what));
        QVERIFY2(action->isChecked() == row.checked, qPrintable(what));
        // Fit To Page shows over a photo alone.
        const bool visible = QLatin1String(row.name) != QLatin1String("acFitToPage") || kind == pkPhoto;
        QVERIFY2(action->isVisible() == visible, qPrintable(what));
      }
      for (const auto& item : items) {
        QAction* entry = nullptr;
        for (QMenu* menu : main.menuBar()->findChildren<QMenu*>())
          if (auto* found = menu->findChild<QAction*>(item.item, Qt::FindDirectChildrenOnly)) entry = found;
        QVERIFY2(entry, item.item);
        QCOMPARE(entry->shortcut().toString(QKeySequence::PortableText), QString(item.key));
        QCOMPARE(entry->isEnabled(), main.findChild<QAction*>(item.command)->isEnabled());
      }
      main.Document.SetModified(false);
      QVERIFY(main.close());
    }
  }
};

}  // namespace action_table_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.ActionTable, orv::test::RunAppTest<orv::test::action_table_qtest::ActionTableTest>);

#include "action_table_qtest.moc"

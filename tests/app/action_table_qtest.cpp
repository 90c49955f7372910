// The main window's editing, view, tool and help commands as a user meets them: each
// by its objectName with its caption and keys (the second keys of its items on the menu
// bar included), and what it offers for four pages: an empty one, one photo chosen, one
// locked rectangle, and a background under two shapes with the lower one chosen, which
// nothing can go below. Then the keys pressed on the window, and the undo keys in a
// number field of a property frame.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/shell/frame_hosting.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "engine/page.h"
#include "panels/num_field.h"
#include "panels/shape_frame.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/fake_dialogs.h"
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

// Closes each modal window as it shows, keeping its name: what a command opened.
class TModalCloser {
public:
  TModalCloser() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        Shown << dialog->objectName();
        dialog->reject();
      }
    });
    FTimer.start(10);
  }
  QStringList Shown;

private:
  QTimer FTimer;
};

std::unique_ptr<TfrmMain> ActiveWindow(const QString& program) {
  auto main = std::make_unique<TfrmMain>(program);
  main->resize(1100, 760);
  main->show();
  main->activateWindow();
  if (!QTest::qWaitForWindowActive(main.get())) qWarning("the window did not become active");
  return main;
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

  // Each key pressed on the window reaches its command: the desktop's file keys and
  // Ctrl+Y for Redo beside the table's keys and the Shape menu's own. No key belongs to
  // two commands, and the File menu shows its keys.
  void theKeysReachTheirCommands() {
    TFakePictureDialogs dialogs;
    TModalCloser closer;
    auto main = ActiveWindow(FProgram);
    TdtpDocument& doc = main->Document;
    auto shapes = [&doc] { return doc.CurrentPage()->GetShapeCount(); };
    using Seen = std::function<bool()>;
    const auto shown = [&closer](const char* name) { return [&closer, name] { return closer.Shown.contains(name); }; };
    constexpr bool kFresh = true, kAfter = false;
    struct Key {
      QKeySequence key;
      const char* command;
      bool fresh;  // on a new page of three, the lower shape chosen, something to undo
      Seen seen;
    } keys[] = {
        {QKeySequence("Ctrl+Z"), "acUndo", kFresh, [&] { return doc.RedoCount() == 1; }},
        {QKeySequence("Ctrl+Y"), "acRedo", kAfter, [&] { return doc.RedoCount() == 0; }},
        {QKeySequence("Ctrl+Z"), "acUndo", kAfter, [&] { return doc.RedoCount() == 1; }},
        {QKeySequence("Ctrl+Shift+Z"), "acRedo", kAfter, [&] { return doc.RedoCount() == 0; }},
        {QKeySequence("Ctrl+A"), "acSelectAllShape", kFresh, [&] { return doc.SelectedCount() >= 2; }},
        {QKeySequence("Ctrl+Home"), "acMoveToFg", kFresh, [&] { return doc.GetShapes(2)->Name() == "A"; }},
        {QKeySequence("Ctrl+]"), "acMoveFwd", kFresh, [&] { return doc.GetShapes(2)->Name() == "A"; }},
        {QKeySequence("Shift+Del"), "acShapeDelete", kFresh, [&] { return shapes() == 2; }},
        {QKeySequence("Ctrl+S"), "acFileSave", kFresh, [&] { return dialogs.SaveRequests.size() == 1; }},
        {QKeySequence("Ctrl+Shift+S"), "acFileSaveAs", kFresh, [&] { return dialogs.SaveRequests.size() == 2; }},
        {QKeySequence("Ctrl+P"), "acPrintPreview", kFresh, shown("frmPrint")},
        {QKeySequence("Ctrl+O"), "acFileOpen", kFresh, shown("frmTemplates")},
        {QKeySequence("Ctrl+N"), "acFileNew", kFresh, [&] { return shapes() == 0; }},
        {QKeySequence("Ctrl+Q"), "acExit", kFresh, [&] { return !main->isVisible(); }},
    };
    for (const Key& k : keys) {
      const QString what = k.key.toString() + " " + k.command;
      if (k.fresh) {
        doc.Clear();
        doc.SetPageCount(1);
        MakePage(doc, pkBackground);
      }
      // Unmodified, so the open commands ask nothing first; modified for Save.
      doc.SetModified(QString(k.command) == "acFileSave");
      // The offscreen platform gives the window no activation back after a dialog.
      main->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(main.get()));
      main->UpdateActionStates();
      QAction* command = main->findChild<QAction*>(k.command);
      QVERIFY2(command && command->isEnabled(), qPrintable(what));
      QSignalSpy triggered(command, &QAction::triggered);
      QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : main.get();
      QTest::keySequence(focus, k.key);
      QVERIFY2(triggered.count() == 1, qPrintable(what));
      QVERIFY2(QTest::qWaitFor(k.seen), qPrintable(what));
    }

    auto again = ActiveWindow(FProgram);
    QMap<QString, QString> owners;
    auto claim = [&owners](const QKeySequence& key, const QString& owner) {
      const QString name = key.toString(QKeySequence::PortableText);
      QVERIFY2(!owners.contains(name), qPrintable(name + ": " + owners.value(name) + " and " + owner));
      owners.insert(name, owner);
    };
    for (QAction* action : again->findChildren<QAction*>())
      if (action->shortcutContext() != Qt::WidgetShortcut)
        for (const QKeySequence& key : action->shortcuts()) claim(key, action->objectName());
    for (QShortcut* shortcut : again->findChildren<QShortcut*>())
      if (shortcut->context() != Qt::WidgetShortcut && shortcut->isEnabled())
        for (const QKeySequence& key : shortcut->keys()) claim(key, shortcut->objectName());
    const struct {
      const char* command;
      const char* key;
    } fileMenu[] = {{"acFileNew", "Ctrl+N"},      {"acFileOpen", "Ctrl+O"},     {"acFileSave", "Ctrl+S"},
                    {"acFileSaveAs", "Ctrl+Shift+S"}, {"acPrintPreview", "Ctrl+P"}, {"acExit", "Ctrl+Q"}};
    const QList<QAction*> entries = again->Project().mniFile1->actions();
    for (const auto& entry : fileMenu) {
      auto* action = again->findChild<QAction*>(entry.command);
      QVERIFY2(entries.contains(action), entry.command);
      QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), QString(entry.key));
    }
    QVERIFY(again->close());
  }

  // Ctrl+Z where a number field has the focus first applies what was typed, as Enter
  // does, then undoes it; the redo keys bring it back. The field shows the document's
  // value each time.
  void theUndoKeysInANumberField() {
    auto main = ActiveWindow(FProgram);
    TdtpDocument& doc = main->Document;
    main->DisplayUnit().SetKind(duMillimetre);
    auto made = Rectangle(20);
    TdtpShape* shape = made.get();
    doc.CurrentPage()->AddShape(std::move(made));
    doc.ClearUndo();
    Choose(doc, shape);
    main->pcEdit->setCurrentWidget(main->tsShape);
    auto* frame = qobject_cast<TfrShape*>(main->Frames().ShapeFrame());
    QVERIFY(frame);
    NumField* left = frame->edleft;
    QCOMPARE(left->text(), QString("20.00"));
    // Typing not yet applied is the field's to take back; an applied value is one step,
    // undone at once; the keys themselves add none.
    struct Step {
      const char* typed;  // nullptr: nothing typed
      bool enter;
      const char* key;
      float left;
      const char* shown;
      int undo, redo;
    } steps[] = {
        {"35", false, "Ctrl+Z", 20, "20.00", 0, 0},  // typed only: the document never saw it
        {"35", true, "Ctrl+Z", 20, "20.00", 0, 1},   // applied with Enter
        {nullptr, false, "Ctrl+Y", 35, "35.00", 1, 0},
        {nullptr, false, "Ctrl+Z", 20, "20.00", 0, 1},
        {nullptr, false, "Ctrl+Shift+Z", 35, "35.00", 1, 0},
    };
    for (const Step& step : steps) {
      const QString what = QString("%1 %2").arg(step.typed ? step.typed : "-", step.key);
      left->setFocus();
      QCOMPARE(QApplication::focusWidget(), left);
      if (step.typed) {
        left->selectAll();
        QTest::keyClick(left, Qt::Key_Backspace);
        QTest::keyClicks(left, step.typed);
        if (step.enter) QTest::keyClick(left, Qt::Key_Return);
      }
      QTest::keySequence(QApplication::focusWidget(), QKeySequence(step.key));
      QVERIFY2(shape->DocLeft() == step.left, qPrintable(what));
      QVERIFY2(left->text() == step.shown, qPrintable(what + ": " + left->text()));
      QVERIFY2(doc.UndoCount() == step.undo && doc.RedoCount() == step.redo, qPrintable(what));
    }
    doc.SetModified(false);
    QVERIFY(main->close());
  }
};

}  // namespace action_table_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.ActionTable, orv::test::RunAppTest<orv::test::action_table_qtest::ActionTableTest>);

#include "action_table_qtest.moc"

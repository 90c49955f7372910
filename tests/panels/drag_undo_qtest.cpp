// A panel control held by the user is one undo step: a slider dragged over two shapes,
// however the drag ends, a spin box arrow held down, and a screen pick that switches
// the white-balance effect off to sample the picture below it.
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <memory>
#include <vector>

#include "effects/filter_effects.h"
#include "engine/page.h"
#include "panels/drag_undo.h"
#include "shapes/polygon_shape.h"
#include "tests/support/fake_panel_host.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace drag_undo_qtest {

namespace {

// Derived only to reach initStyleOption, which is protected in QSlider.
class TSlider : public QSlider {
public:
  using QSlider::QSlider;
  // Asks the style where the handle lies for the current value, so that a press grabs the handle
  // and not the groove. The answer goes stale once the value changes.
  QPoint HandleCentre() {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).center();
  }
};

class TSpinBox : public QSpinBox {
public:
  // The style places the arrows, so the point is asked for instead of being worked out from the
  // widget's size.
  QPoint DownArrowCentre() {
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, this).center();
  }
};

// A move carries no changed button, only the held ones, while press and release name the left one.
// held is the state after the event, hence none on a release. sendEvent delivers at once, so the
// effects can be checked on the next line.
void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// Two rectangles on the host's page and a control whose every value change is applied
// to both as a panel applies it: in one undo and update bracket per change.
struct TTwoShapes {
  TFakePanelHost Host;
  // Borrowed pointers: the page owns the shapes, so these are valid only while Host lives.
  std::vector<TdtpRectangleShape*> Shapes;

  TTwoShapes() {
    for (float left : {10.0f, 60.0f}) {
      auto shape = std::make_unique<TdtpRectangleShape>();
      shape->SetDocBounds(left, 10, 40, 30);
      Shapes.push_back(shape.get());
      Host.Doc.CurrentPage()->AddShape(std::move(shape));
    }
    // Setting up the scene must not count as undo steps, since the tests expect the count to
    // return to 0 after undoing the drag alone.
    Host.Doc.ClearUndo();
  }
  // Opens and closes a complete undo group for each value, the update bracket closing first.
  // Called ten times in a drag, it would leave ten steps unless an outer group held them together.
  void Apply(int alpha) {
    TdtpDocument& doc = Host.Document();
    TUndoGroup group(doc);
    TUpdateBracket update(doc);
    for (TdtpShape* s : Shapes) s->SetMasterAlpha(alpha);
    update.Close();
    group.Close();
  }
  int Alpha(int i) const { return Shapes[i]->MasterAlpha(); }
};

}  // namespace

class DragUndoTest : public QObject {
  Q_OBJECT
private slots:
  void SliderDragIsOneUndoStep_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("tracking");
    QTest::newRow("release") << "release" << true;
    // Without tracking a slider reports its value only on release, so the single change arrives at
    // the very end of the drag and must still fall inside the group.
    QTest::newRow("release, tracking off") << "release" << false;
    QTest::newRow("focus lost") << "focus" << true;
    QTest::newRow("hidden") << "hide" << true;
    QTest::newRow("destroyed mid-drag") << "destroy" << true;
  }
  void SliderDragIsOneUndoStep() {
    QFETCH(QString, end);
    QFETCH(bool, tracking);
    TTwoShapes scene;
    TdtpDocument& doc = scene.Host.Document();
    // On the heap because one row destroys it in the middle of the drag.
    auto* slider = new TSlider(Qt::Horizontal);
    slider->setRange(0, 255);
    slider->setValue(255);
    slider->setTracking(tracking);
    slider->resize(300, 30);
    new TDragUndoGroup(slider, doc);
    int applied = 0;
    connect(slider, &QSlider::valueChanged, slider, [&](int v) { ++applied; scene.Apply(v); });
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider));

    const QPoint from = slider->HandleCentre();
    Send(slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The press alone opens the group, before a value has changed.
    QCOMPARE(doc.UndoGroupCount(), 1);
    // Ten moves of 10 pixels over at most 300 pixels of travel for 255 values: each passes at
    // least 8 values, so each one changes the value.
    for (int i = 1; i <= 10; ++i) Send(slider, QEvent::MouseMove, from - QPoint(10 * i, 0), Qt::LeftButton);
    QCOMPARE(applied, tracking ? 10 : 0);

    if (end == "release") {
      Send(slider, QEvent::MouseButtonRelease, from - QPoint(100, 0), Qt::NoButton);
      // After a release the group is closed from the event loop, so pending events must run first.
      // The other endings are checked without this and must close it at once.
      QCoreApplication::processEvents();
    } else if (end == "focus") {
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(slider, &out);
    } else if (end == "hide") {
      slider->hide();
    } else {
      delete slider;
      // Makes the delete at the end of the test do nothing for this row.
      slider = nullptr;
    }
    QCOMPARE(doc.UndoGroupCount(), 0);
    QCOMPARE(doc.UpdateCount(), 0);  // the held-back change events have gone out
    // With tracking off the release itself brought the one change.
    QCOMPARE(applied, tracking ? 10 : 1);
    const int dragged = scene.Alpha(0);
    // The handle moved 100 of at most 300 pixels, which takes off at least 255 * 100 / 300 = 85
    // and leaves about 170, well below 200.
    QVERIFY(dragged < 200);
    QCOMPARE(scene.Alpha(1), dragged);

    doc.Undo();  // once: the whole drag over both shapes
    QCOMPARE(scene.Alpha(0), 255);
    QCOMPARE(scene.Alpha(1), 255);
    // Nothing is left to undo, so the drag made no second entry.
    QCOMPARE(doc.UndoCount(), 0);
    doc.Redo();
    QCOMPARE(scene.Alpha(0), dragged);
    QCOMPARE(scene.Alpha(1), dragged);
    delete slider;
  }

  void SecondDragIsASecondStep() {
    // The release's end runs from the event loop; a press before it starts a new drag.
    TTwoShapes scene;
    TdtpDocument& doc = scene.Host.Document();
    // Declared after the scene, the slider is destroyed before it, while the document still
    // exists.
    TSlider slider(Qt::Horizontal);
    slider.setRange(0, 255);
    slider.setValue(255);
    slider.resize(300, 30);
    new TDragUndoGroup(&slider, doc);
    connect(&slider, &QSlider::valueChanged, &slider, [&](int v) { scene.Apply(v); });
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    for (int drag = 0; drag < 2; ++drag) {
      // Asked for anew in each round, because the first drag moved the handle 60 pixels.
      const QPoint from = slider.HandleCentre();
      Send(&slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
      for (int i = 1; i <= 3; ++i) Send(&slider, QEvent::MouseMove, from - QPoint(20 * i, 0), Qt::LeftButton);
      // No events are processed between the rounds, so the end of the first drag is still waiting
      // when the second press comes. That press has to close the first group itself, or both drags
      // would merge into one step.
      Send(&slider, QEvent::MouseButtonRelease, from - QPoint(60, 0), Qt::NoButton);
    }
    QCoreApplication::processEvents();
    QCOMPARE(doc.UndoGroupCount(), 0);
    const int second = scene.Alpha(0);
    doc.Undo();
    const int first = scene.Alpha(0);
    // A value between the two shows that the first undo took back the second drag only.
    QVERIFY(first > second && first < 255);
    QCOMPARE(scene.Alpha(1), first);
    doc.Undo();
    QCOMPARE(scene.Alpha(0), 255);
    QCOMPARE(scene.Alpha(1), 255);
  }

  void SpinBoxArrowHeldIsOneUndoStep() {
    TTwoShapes scene;
    TdtpDocument& doc = scene.Host.Document();
    TSpinBox spin;
    spin.setRange(0, 255);
    spin.setValue(255);
    spin.resize(120, 30);
    new TDragUndoGroup(&spin, doc);
    connect(&spin, &QSpinBox::valueChanged, &spin, [&](int v) { scene.Apply(v); });
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    const QPoint arrow = spin.DownArrowCentre();
    Send(&spin, QEvent::MouseButtonPress, arrow, Qt::LeftButton);
    // From 255 to 251 takes four steps, so the press and several repeats are covered, each applied
    // in a bracket of its own. The macro keeps the event loop running while it waits, which the
    // repeat timer needs.
    QTRY_VERIFY_WITH_TIMEOUT(spin.value() <= 251, 5000);  // the arrow's auto-repeat steps
    Send(&spin, QEvent::MouseButtonRelease, arrow, Qt::NoButton);
    QCoreApplication::processEvents();
    QCOMPARE(doc.UndoGroupCount(), 0);
    QVERIFY(scene.Alpha(0) <= 251);
    doc.Undo();
    QCOMPARE(scene.Alpha(0), 255);
    QCOMPARE(scene.Alpha(1), 255);
    QCOMPARE(doc.UndoCount(), 0);
  }

  void WhiteBalancePickIsOneEntry_data() {
    QTest::addColumn<bool>("enabled");
    QTest::newRow("effect on") << true;
    QTest::newRow("effect off") << false;
  }
  void WhiteBalancePickIsOneEntry() {
    QFETCH(bool, enabled);
    TFakePanelHost host;
    TdtpDocument& doc = host.Document();
    TdtpPage* page = doc.CurrentPage();
    constexpr TColor kFill = 0x00306090;  // red 0x90, green 0x60, blue 0x30
    auto owned = std::make_unique<TdtpRectangleShape>();
    TdtpRectangleShape* shape = owned.get();
    // The shape covers the whole page, so the pixel sampled at the middle is certain to be its
    // fill.
    shape->SetDocBounds(0, 0, page->PageWidth(), page->PageHeight());
    shape->SetFillColor(kFill);
    page->AddShape(std::move(owned));
    auto effect = std::make_unique<TdtpWhiteBalanceEffect>();
    TdtpWhiteBalanceEffect* wb = effect.get();
    shape->AddEffect(std::move(effect));
    wb->SetBlur(1);  // balanced at its colour, which it shows as white
    wb->SetColor(kFill);
    wb->SetEnabled(enabled);
    // Creating the shape and setting up the effect must not count, as the checks below expect
    // exactly one entry for the pick.
    doc.ClearUndo();

    // What the screen shows at the middle of the page.
    auto sample = [&] {
      TBitmap32 bitmap(int(page->PageWidth()), int(page->PageHeight()));
      // Opaque black, so a page that painted nothing would match neither the white nor the fill
      // colour.
      bitmap.Clear(0xFF000000);
      TDeviceContext device;
      // One pixel to a document unit, which matches the bitmap made in the page's own size.
      device.Dpm = device.OutputDpm = 1;
      page->PaintTo(bitmap, {0, 0, page->PageWidth(), page->PageHeight()}, device);
      return bitmap.Pixel(bitmap.Width() / 2, bitmap.Height() / 2);
    };
    if (enabled) QCOMPARE(sample(), 0xFFFFFFFFu);

    TEffectOffWhilePicking pick;
    // Begin remembers whether the effect was on and switches it off; End puts that state back, so
    // an effect that was off stays off.
    pick.Begin(*wb);
    QVERIFY(!wb->Enabled());
    const TColor32 picked = sample();
    pick.End();
    QCOMPARE(picked, ColorToColor32(kFill));  // the picture under the effect
    QCOMPARE(wb->Enabled(), enabled);
    // Switching off and on leaves no entry, so the user's undo goes straight to the colour.
    QCOMPARE(doc.UndoCount(), 0);
    const TColor pickedColour = 0x00102030;  // a value the pick gives, unlike the colour before
    wb->SetColor(pickedColour);
    QCOMPARE(doc.UndoCount(), 1);

    doc.Undo();
    QCOMPARE(wb->Color(), kFill);
    // Neither undo nor redo may bring back the switched-off state that held during the pick.
    QCOMPARE(wb->Enabled(), enabled);
    QCOMPARE(doc.UndoCount(), 0);
    doc.Redo();
    QCOMPARE(wb->Color(), pickedColour);
    QCOMPARE(wb->Enabled(), enabled);
  }

  void PickNeverEndedPutsTheEffectBack() {
    TFakePanelHost host;
    auto owned = std::make_unique<TdtpRectangleShape>();
    TdtpRectangleShape* shape = owned.get();
    host.Doc.CurrentPage()->AddShape(std::move(owned));
    // AddEffect returns the index of the new effect. The cast holds because the effect at that
    // index was made as this type in the same expression.
    auto* wb = static_cast<TdtpWhiteBalanceEffect*>(shape->GetEffects(shape->AddEffect(std::make_unique<TdtpWhiteBalanceEffect>())));
    host.Doc.ClearUndo();
    {
      TEffectOffWhilePicking pick;
      pick.Begin(*wb);
      // By now the effect is off. Were that state remembered in place of the first, the effect
      // would stay off for good.
      pick.Begin(*wb);  // a second press of the picker: still the state before the first
    }
    // End was never called: leaving the scope was enough to switch the effect on again.
    QVERIFY(wb->Enabled());
    QCOMPARE(host.Doc.UndoCount(), 0);
  }
};

}  // namespace drag_undo_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.DragUndo, orv::test::RunQtTestPlain<orv::test::drag_undo_qtest::DragUndoTest>);

#include "drag_undo_qtest.moc"

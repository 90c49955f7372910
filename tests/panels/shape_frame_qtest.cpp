// The shape frame on a fake host, driven through its real widgets: binding the selected
// shapes (the focused one first), entries in the display unit applied by Enter, Up, Down
// and the arrows, one undo step per edit and per held slider, what several shapes show,
// a setter that fails inside the edit bracket, and the side-panel rule.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <memory>

#include "panels/io/display_unit.h"
#include "panels/num_field.h"
#include "panels/shape_frame.h"
#include "platform/rtl/exception.h"
#include "shapes/polygon_shape.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace shape_frame_qtest {

namespace {

// A rectangle whose left edge cannot be set.
class TStuckShape : public TdtpRectangleShape {
public:
  void SetDocLeft(float) override { throw Exception("the left edge is stuck"); }
};

// The frame shown on the scene's host and bound to its document.
struct TFrameScene : TPanelScene {
  std::unique_ptr<TfrShape> Frame;
  TFrameScene() {
    Frame = std::make_unique<TfrShape>(Host);
    // As the main window does: the frame is bound again after every change.
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (Frame && Frame->Document()) Frame->BindDocument(Frame->Document());
    };
  }
  void Show(QSize size = {300, 500}) {
    Frame->resize(size);
    Frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(Frame.get()));
  }
  void Bind() { Frame->BindDocument(&Doc()); }
};

QString Text(NumField* f) { return f->text(); }

}  // namespace

class ShapeFrameTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  // ---- binding ----------------------------------------------------------------------

  void focusedShapeComesFirstTheRestInZOrder() {
    TFrameScene s;
    auto* a = s.Add<TdtpRectangleShape>(10, 10, 20, 20);
    auto* b = s.Add<TdtpRectangleShape>(40, 10, 20, 20);
    auto* c = s.Add<TdtpRectangleShape>(70, 10, 20, 20);
    s.Doc().SetFocusedShape(c);
    s.Bind();
    QCOMPARE(s.Frame->ShapeCount(), 3);
    QCOMPARE(s.Frame->GetShapes(0), c);  // one exchange, not a rotation
    QCOMPARE(s.Frame->GetShapes(1), b);
    QCOMPARE(s.Frame->GetShapes(2), a);
    QCOMPARE(s.Frame->GetShapes(3), nullptr);
    QCOMPARE(s.Frame->GetShapes(-1), nullptr);
    QCOMPARE(s.Frame->lblTitle->text(), QString("Shape (3 items)"));

    // A focused shape that is not selected leaves the selection in z-order.
    auto* d = s.Add<TdtpRectangleShape>(10, 50, 20, 20, false);
    s.Doc().SetFocusedShape(d);
    s.Bind();
    QCOMPARE(s.Frame->GetShapes(0), a);
    QCOMPARE(s.Frame->GetShapes(2), c);
  }

  void unboundFrameTouchesNothing() {
    TFrameScene s;
    s.Add<TdtpRectangleShape>(10, 10, 20, 20, false);
    s.Settle();
    s.Show();
    s.Bind();
    QCOMPARE(s.Frame->ShapeCount(), 0);
    QCOMPARE(s.Frame->GetShapes(0), nullptr);
    const std::string before = s.Xml();
    QCOMPARE(Text(s.Frame->edleft), QString());  // never filled
    const QString title = s.Frame->lblTitle->text();
    s.Frame->edleft->SetValue(5);  // what a person could leave in a field
    s.Frame->edAngle->SetValue(45);
    s.Frame->trbAlpha->setValue(10);
    s.Frame->edLeftExit();
    s.Frame->edTopExit();
    s.Frame->edWidthExit();
    s.Frame->edHeightExit();
    s.Frame->edAngleExit();
    s.Frame->trbAlphaChange();
    ClickArrow(s.Frame->edleft, 1);
    QTest::keyClick(s.Frame->edleft, Qt::Key_Return);
    QCOMPARE(Text(s.Frame->edleft), QString("5.00"));  // the arrow stepped nothing
    QCOMPARE(s.Frame->lblTitle->text(), title);
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), 0);

    // Bound to no document at all: the same.
    s.Frame->BindDocument(nullptr);
    s.Frame->edLeftExit();
    QCOMPARE(s.Xml(), before);
  }

  // Shapes freed with their page before the frame is bound again (a document cleared)
  // are not followed by the handlers.
  void freedShapesAreLeftAlone() {
    TFrameScene s;
    s.Add<TdtpRectangleShape>(10, 10, 20, 20);
    s.Show();
    s.Bind();
    s.Doc().CurrentPage()->FreeShapes();
    s.Settle();
    s.Frame->edleft->SetValue(30);
    s.Frame->trbAlpha->setValue(20);
    ClickArrow(s.Frame->edTop, 1);
    s.Frame->edAngleExit();
    QCOMPARE(s.Doc().UndoCount(), 0);
    QCOMPARE(s.Doc().UpdateCount(), 0);
  }

  // ---- entries ---------------------------------------------------------------------

  void inchEntryIsOneUndoStep() {
    TFrameScene s;
    s.Host.Unit.SetKind(duInch);
    auto* r = s.Add<TdtpRectangleShape>(10, 10, 25.4f, 30);
    s.Settle();
    s.Show();
    s.Bind();
    QCOMPARE(Text(s.Frame->edWidth), QString("1.000"));
    const std::string before = s.Xml();
    TypeInto(s.Frame->edWidth, "2");
    QCOMPARE(r->DocWidth(), 25.4f);  // digits wait for Enter
    QTest::keyClick(s.Frame->edWidth, Qt::Key_Return);
    QCOMPARE(r->DocWidth(), 50.8f);
    QCOMPARE(s.Doc().UndoCount(), 1);
    QCOMPARE(s.Doc().UndoGroupCount(), 0);
    QCOMPARE(s.Doc().UpdateCount(), 0);
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
  }

  // Leaving a field with typed digits applies nothing, shows the shape's value again and
  // ends typing, so that the arrows of every field work again.
  void leavingAfterTypingEndsTyping() {
    TFrameScene s;
    auto* r = s.Add<TdtpRectangleShape>(10, 20, 30, 40);
    s.Settle();
    s.Show();
    s.Bind();
    TypeInto(s.Frame->edTop, "12");
    QVERIFY(s.Frame->Typing());
    QTest::keyClick(s.Frame->edTop, Qt::Key_Tab);
    QTRY_VERIFY(!s.Frame->edTop->hasFocus());
    QCOMPARE(r->DocTop(), 20.0f);
    QCOMPARE(Text(s.Frame->edTop), QString("20.00"));
    QVERIFY(!s.Frame->Typing());
    QCOMPARE(s.Doc().UndoCount(), 0);
    ClickArrow(s.Frame->edleft, 1);
    QCOMPARE(r->DocLeft(), 11.0f);
    QCOMPARE(Text(s.Frame->edleft), QString("11.00"));
    QCOMPARE(s.Doc().UndoCount(), 1);
  }

  void stepsFollowTheGridAndTheUnit() {
    TFrameScene s;
    s.Host.Unit.SetKind(duCentimetre);
    s.Doc().SetSnapToGrid(true);
    s.Doc().SetDefaultGridSize(5);
    auto* r = s.Add<TdtpRectangleShape>(20, 20, 30, 40);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    QCOMPARE(Text(s.Frame->edleft), QString("2.00"));
    ClickArrow(s.Frame->edleft, 1);
    QCOMPARE(Text(s.Frame->edleft), QString("2.50"));
    QCOMPARE(r->DocLeft(), 25.0f);
    ClickArrow(s.Frame->edleft, -1);
    QCOMPARE(r->DocLeft(), 20.0f);
    ClickArrow(s.Frame->edAngle, 1);
    QCOMPARE(r->DocAngle(), 5.0f);
    // The Up key steps by the unit's increment and applies.
    s.Frame->edWidth->setFocus();
    QTest::keyClick(s.Frame->edWidth, Qt::Key_Up);
    QCOMPARE(Text(s.Frame->edWidth), QString("3.10"));
    QCOMPARE(r->DocWidth(), 31.0f);
    for (int step = 0; step < 4; ++step) s.Doc().Undo();  // each click and key one step
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), 0);
  }

  // An arrow held down repeats its step; the whole hold is one undo step.
  void heldArrowIsOneUndoStep() {
    TFrameScene s;
    auto* r = s.Add<TdtpRectangleShape>(20, 20, 30, 40);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    const QPoint at = ArrowCentre(s.Frame->edHeight, 1);
    SendMouse(s.Frame->edHeight, QEvent::MouseButtonPress, at, true);
    QTRY_VERIFY_WITH_TIMEOUT(r->DocHeight() >= 43.0f, 5000);
    SendMouse(s.Frame->edHeight, QEvent::MouseButtonRelease, at, false);
    QCoreApplication::processEvents();
    const float held = r->DocHeight();
    QTest::qWait(200);
    QCOMPARE(r->DocHeight(), held);  // released: no more steps
    QCOMPARE(s.Doc().UndoGroupCount(), 0);
    QCOMPARE(Text(s.Frame->edHeight), QString::number(held, 'f', 2));
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
  }

  void angleEntries_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("angle");
    QTest::addColumn<QString>("shown");
    QTest::newRow("360 is no turn") << "360" << 0.0f << "0.00";
    QTest::newRow("-360 is no turn") << "-360" << 0.0f << "0.00";
    QTest::newRow("-90") << "-90" << 270.0f << "270.00";
    QTest::newRow("400 ignored") << "400" << 30.0f << "400";
  }
  void angleEntries() {
    QFETCH(QString, typed);
    QFETCH(float, angle);
    QFETCH(QString, shown);
    TFrameScene s;
    auto* r = s.Add<TdtpRectangleShape>(20, 20, 30, 40);
    r->RotateAroundCenter(30);
    s.Show();
    s.Bind();
    TypeInto(s.Frame->edAngle, typed);
    QTest::keyClick(s.Frame->edAngle, Qt::Key_Return);
    QCOMPARE(r->DocAngle(), angle);
    QCOMPARE(Text(s.Frame->edAngle), shown);
  }

  // The setters take any size; the frame leaves out what would leave no shape.
  void sizesOutsideTheRangeAreIgnored_data() {
    QTest::addColumn<bool>("star");
    QTest::addColumn<QString>("typed");
    for (bool star : {false, true})
      for (const char* typed : {"1000", "0", "0.05", "-5", "-999"})
        QTest::addRow("%s %s", star ? "star" : "rectangle", typed) << star << QString(typed);
  }
  void sizesOutsideTheRangeAreIgnored() {
    QFETCH(bool, star);
    QFETCH(QString, typed);
    TFrameScene s;
    if (star) s.Add<TdtpStarShape>(20, 20, 30, 30);
    else s.Add<TdtpRectangleShape>(20, 20, 30, 40);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    for (NumField* edit : {s.Frame->edWidth, s.Frame->edHeight}) {
      TypeInto(edit, typed);
      QTest::keyClick(edit, Qt::Key_Return);
      QCOMPARE(s.Xml(), before);
    }
    QCOMPARE(s.Doc().UndoCount(), 0);
  }

  void starKeepsItsSidesEqual() {
    TFrameScene s;
    auto* star = s.Add<TdtpStarShape>(20, 20, 40, 40);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    TypeInto(s.Frame->edWidth, "30");
    QTest::keyClick(s.Frame->edWidth, Qt::Key_Return);
    QCOMPARE(star->DocWidth(), 30.0f);
    QCOMPARE(star->DocHeight(), 30.0f);
    QCOMPARE(Text(s.Frame->edHeight), QString("30.00"));  // bound again after the edit
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
  }

  void newUnitShowsAtOnce() {
    TFrameScene s;
    s.Add<TdtpRectangleShape>(25.4f, 20, 50.8f, 40);
    s.Show();
    s.Bind();
    QCOMPARE(Text(s.Frame->edWidth), QString("50.80"));
    s.Host.Unit.SetKind(duInch);
    QCOMPARE(Text(s.Frame->edWidth), QString("2.000"));
    QCOMPARE(Text(s.Frame->edleft), QString("1.000"));
    QCOMPARE(s.Frame->edWidth->Increment(), double(0.025f));
    // The frame gone, a unit change reaches nothing of it.
    s.Frame.reset();
    s.Host.Unit.SetKind(duMillimetre);
  }

  // ---- several shapes ---------------------------------------------------------------

  void sharedValuesShowOthersBlank_data() {
    QTest::addColumn<int>("secondAlpha");
    QTest::addColumn<QString>("alphaShown");
    QTest::newRow("common alpha") << 200 << "200";
    QTest::newRow("different alpha") << 90 << "Various";
  }
  void sharedValuesShowOthersBlank() {
    QFETCH(int, secondAlpha);
    QFETCH(QString, alphaShown);
    TFrameScene s;
    s.Add<TdtpRectangleShape>(15, 10, 20, 30)->SetMasterAlpha(200);
    s.Add<TdtpRectangleShape>(15, 60, 35, 30)->SetMasterAlpha(secondAlpha);
    s.Bind();
    QCOMPARE(Text(s.Frame->edleft), QString("15.00"));
    QCOMPARE(Text(s.Frame->edWidth), QString());
    QCOMPARE(Text(s.Frame->edTop), QString());
    QCOMPARE(Text(s.Frame->edHeight), QString("30.00"));
    QCOMPARE(Text(s.Frame->edAngle), QString("0.00"));
    QCOMPARE(s.Frame->lbAlpha->text(), alphaShown);
    QCOMPARE(s.Frame->trbAlpha->value(), 200);  // the first shape's
    // A blank field stands for several values: its arrows step nothing.
    s.Settle();
    ClickArrow(s.Frame->edWidth, 1);
    QCOMPARE(s.Doc().UndoCount(), 0);
  }

  void pageBackgroundShowsItsAlphaOnly() {
    TFrameScene s;
    s.Add<TdtpRectangleShape>(0, 0, 210, 297)->SetName("tlo");
    s.Show();
    s.Bind();
    for (QWidget* w : std::initializer_list<QWidget*>{s.Frame->edleft, s.Frame->edTop, s.Frame->edWidth,
                                                      s.Frame->edHeight, s.Frame->edAngle, s.Frame->AngleLabel,
                                                      s.Frame->LeftLabel, s.Frame->TopLabel, s.Frame->WidthLabel,
                                                      s.Frame->HeightLabel})
      QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    for (QWidget* w : std::initializer_list<QWidget*>{s.Frame->AlphaLabel, s.Frame->trbAlpha, s.Frame->lbAlpha})
      QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    // Another shape focused: everything again.
    auto* other = s.Add<TdtpRectangleShape>(10, 10, 20, 20);
    s.Doc().SetFocusedShape(other);
    s.Bind();
    QVERIFY(s.Frame->edleft->isVisible());
  }

  void alphaDragOverTwoShapesIsOneUndoStep() {
    TFrameScene s;
    s.Add<TdtpRectangleShape>(10, 10, 20, 20);
    s.Add<TdtpRectangleShape>(40, 10, 20, 20);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    const int undoBefore = s.Doc().UndoCount();
    QSlider* slider = s.Frame->trbAlpha;
    const QPoint from = HandleCentre(slider);
    SendMouse(slider, QEvent::MouseButtonPress, from, true);
    for (int i = 1; i <= 10; ++i) SendMouse(slider, QEvent::MouseMove, from - QPoint(8 * i, 0), true);
    SendMouse(slider, QEvent::MouseButtonRelease, from - QPoint(80, 0), false);
    QCoreApplication::processEvents();
    QCOMPARE(s.Doc().UndoGroupCount(), 0);
    QCOMPARE(s.Doc().UpdateCount(), 0);
    const int dragged = s.Frame->GetShapes(0)->MasterAlpha();
    QVERIFY(dragged < 255);
    QCOMPARE(s.Frame->GetShapes(1)->MasterAlpha(), dragged);
    QCOMPARE(s.Frame->lbAlpha->text(), QString::number(dragged));
    const std::string afterDrag = s.Xml();

    // A page step of the slider is a step of its own.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);
    QCOMPARE(s.Frame->GetShapes(1)->MasterAlpha(), std::min(dragged + slider->pageStep(), 255));
    s.Doc().Undo();
    QCOMPARE(s.Xml(), afterDrag);
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), undoBefore);
  }

  // ---- failures --------------------------------------------------------------------

  void failingSetterLeavesNoBracketOpen() {
    TFrameScene s;
    s.Add<TStuckShape>(10, 10, 20, 20);
    s.Settle();
    int changes = 0;
    s.Doc().OnShapeChanged = [&](TdtpDocument*, TdtpShape*) { ++changes; };
    s.Show();
    s.Bind();
    {
      const QSignalBlocker quiet(s.Frame->edleft);
      s.Frame->edleft->SetValue(30);
    }
    QVERIFY_THROWS_EXCEPTION(Exception, s.Frame->edLeftExit());
    QCOMPARE(s.Doc().UpdateCount(), 0);
    QCOMPARE(s.Doc().UndoGroupCount(), 0);
    QVERIFY(!s.Frame->Updating());
    changes = 0;
    TypeInto(s.Frame->edTop, "25");
    QTest::keyClick(s.Frame->edTop, Qt::Key_Return);
    QCOMPARE(s.Frame->GetShapes(0)->DocTop(), 25.0f);
    QVERIFY(changes > 0);  // the next edit's events are not held back
  }

  // ---- the side panel --------------------------------------------------------------

  void sidePanelMakesRoomForTheScrollBar() {
    TFrameScene s;
    QWidget window, side, libraries, document;
    window.resize(1000, 734);
    side.setFixedWidth(275);
    libraries.resize(700, 100);
    document.resize(700, 500);
    s.Host.SidePanel = {&window, &side, &libraries, &document};
    s.Add<TdtpRectangleShape>(10, 10, 20, 20);
    s.Show({280, 120});  // lower than its controls: the bar has something to scroll
    s.Bind();
    s.Frame->sPanel1Resize();
    QCOMPARE(side.width(), 295);
    QCOMPARE(libraries.width(), 680);
    QCOMPARE(document.width(), 680);
    QCOMPARE(s.Frame->sPanel1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QTRY_VERIFY(s.Frame->sPanel1->verticalScrollBar()->isVisible());
    QVERIFY(window.updatesEnabled());

    s.Frame->sPanel1Resize();  // the same height again: nothing changes
    QCOMPARE(side.width(), 295);
    QCOMPARE(document.width(), 680);

    window.resize(1000, 735);
    s.Frame->sPanel1Resize();
    QCOMPARE(side.width(), 275);
    QCOMPARE(libraries.width(), 700);
    QCOMPARE(document.width(), 700);
    QCOMPARE(s.Frame->sPanel1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // A host without a library panel: the others still change. The rule also runs when
    // the scroll box itself is resized.
    s.Host.SidePanel.Libraries = nullptr;
    window.resize(1000, 600);
    s.Frame->resize(281, 121);
    QCOMPARE(side.width(), 295);
    QCOMPARE(document.width(), 680);
    QCOMPARE(libraries.width(), 700);
  }
};

}  // namespace shape_frame_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.ShapeFrame, orv::test::RunQtTestMain<orv::test::shape_frame_qtest::ShapeFrameTest>);
#include "shape_frame_qtest.moc"

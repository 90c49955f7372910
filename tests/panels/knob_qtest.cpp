// The rotary knob driven with the mouse as a person turns it: where a press lands in
// positions, the range the mouse can reach, the mark drawn onto the face, the clamp and
// the change reports of SetPosition, a knob that may not be dragged, an empty range, and
// the order of the mouse events against the knob's own move.
#include <QApplication>
#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "panels/effects/knob.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace knob_qtest {

namespace {

// An 88 px knob of the editors, -200..200, shown on a blank face.
std::unique_ptr<TmKnob> EditorKnob(int min = -200, int max = 200) {
  auto knob = std::make_unique<TmKnob>();
  knob->resize(88, 88);
  knob->SetMax(max);
  knob->SetMin(min);
  QImage face(88, 88, QImage::Format_ARGB32_Premultiplied);
  face.fill(Qt::white);
  knob->SetPicture(face);
  knob->show();
  return knob;
}

void Press(TmKnob& knob, QPoint at) { SendMouse(&knob, QEvent::MouseButtonPress, at, true); }
void Move(TmKnob& knob, QPoint at) { SendMouse(&knob, QEvent::MouseMove, at, true); }
void Release(TmKnob& knob, QPoint at) { SendMouse(&knob, QEvent::MouseButtonRelease, at, false); }

bool RedPixel(const QImage& picture, int x, int y) {
  const QColor c = picture.pixelColor(x, y);
  return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// A red pixel at the place or beside it: a 2 px pen covers one of the neighbours too.
bool Red(const QImage& picture, int x, int y) {
  return RedPixel(picture, x - 1, y) || RedPixel(picture, x, y) || RedPixel(picture, x + 1, y);
}

// The farthest red pixel from the mark's centre.
double MarkLength(const QImage& picture) {
  double longest = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (RedPixel(picture, x, y)) longest = std::max(longest, std::hypot(x - 42.0, y - 42.0));
  return longest;
}

}  // namespace

class KnobTest : public QObject {
  Q_OBJECT

private slots:
  // The press is judged from the true centre (44, 44): up is the middle of the range,
  // straight right a quarter turn (400 x 1.5708 / 7 = 89.76), straight down half a turn
  // with the side of the centre line deciding between -180 and the far end.
  void pressesLandOnTheAngleOfThePoint() {
    struct Case {
      QPoint at;
      int position;
    } cases[] = {{{44, 10}, 0}, {{80, 44}, 90}, {{44, 84}, -180}, {{45, 84}, 178}, {{8, 44}, -90}};
    for (const Case& c : cases) {
      auto knob = EditorKnob();
      knob->SetPosition(33);
      Press(*knob, c.at);
      Release(*knob, c.at);
      QCOMPARE(knob->Position(), c.position);
    }
  }

  // Over 0..360 the top is 180; seven radians leave the bottom out of the mouse's
  // reach: the pointer held far below, just either side of the centre line, gives the
  // ends 18 and 342.
  void aWideRangeIsOnlyPartlyReachable() {
    auto knob = EditorKnob(0, 360);
    Press(*knob, {44, 4});
    QCOMPARE(knob->Position(), 180);
    int lowest = 1000, highest = -1000;
    for (int step = 0; step < 1440; ++step) {
      const double a = step * std::numbers::pi / 720;
      const QPoint at(44 + int(std::lround(40 * std::sin(a))), 44 - int(std::lround(40 * std::cos(a))));
      Move(*knob, at);
      lowest = std::min(lowest, knob->Position());
      highest = std::max(highest, knob->Position());
    }
    for (QPoint at : {QPoint(44, 3000), QPoint(45, 3000)}) {
      Move(*knob, at);
      lowest = std::min(lowest, knob->Position());
      highest = std::max(highest, knob->Position());
    }
    Release(*knob, {44, 4});
    QCOMPARE(lowest, 18);
    QCOMPARE(highest, 342);
    knob->SetPosition(0);  // code reaches what the mouse cannot
    QCOMPARE(knob->Position(), 0);
  }

  // The line runs 33 px from (42, 42), and a new position takes the old mark away.
  void theMarkIsDrawnFromTheSavedFace() {
    auto knob = EditorKnob();
    knob->UpdatePositionAngle();
    const QImage up = knob->Picture();
    QVERIFY(Red(up, 42, 40));
    QVERIFY(Red(up, 42, 12));
    QVERIFY(!Red(up, 42, 5));
    QVERIFY(std::abs(MarkLength(up) - 33) <= 1.5);
    for (int position : {-150, 90, 120, 200}) {
      const QImage before = knob->Picture();
      knob->SetPosition(position);
      QCOMPARE(knob->Picture(), before);  // SetPosition alone does not redraw the mark
      knob->UpdatePositionAngle();
      const QImage drawn = knob->Picture();
      QVERIFY2(std::abs(MarkLength(drawn) - 33) <= 1.5, qPrintable(QString::number(position)));
      QVERIFY2(!Red(drawn, 42, 12), qPrintable(QString::number(position)));
    }
    // The circle style: a disc at the centre, filled with the tick colour.
    knob->SetMarkStyle(msCircle);
    knob->SetTickColor(clBlue);
    knob->UpdatePositionAngle();
    QCOMPARE(knob->Picture().pixelColor(42, 42), QColor(0, 0, 255));
    QVERIFY(MarkLength(knob->Picture()) < 5);
    // Below Min only the clean face is put back.
    knob->SetMin(300);
    knob->UpdatePositionAngle();
    QCOMPARE(MarkLength(knob->Picture()), -1.0);
  }

  // Each report is the stored value: above Max it is Max, again at Max, and the
  // same position reports nothing.
  void setPositionClampsAndReports() {
    auto knob = EditorKnob();
    std::vector<int> reports;
    knob->OnChange = [&](TmKnob* sender, int position) {
      QCOMPARE(sender, knob.get());
      QCOMPARE(sender->Position(), position);
      reports.push_back(position);
    };
    struct Step {
      int value;
      int stored;
      std::vector<int> reports;
    } steps[] = {{250, 200, {200}},
                 {300, 200, {200, 200}},
                 {200, 200, {200, 200}},
                 {-999, -200, {200, 200, -200}},
                 {5, 5, {200, 200, -200, 5}}};
    for (const Step& s : steps) {
      knob->SetPosition(s.value);
      QCOMPARE(knob->Position(), s.stored);
      QCOMPARE(reports, s.reports);
    }
  }

  // Without AllowUserDrag only the mouse events come through.
  void aKnobThatMayNotBeDraggedRaisesOnlyMouseEvents() {
    auto knob = EditorKnob();
    int changes = 0, downs = 0, moves = 0, ups = 0;
    knob->OnChange = [&](TmKnob*, int) { ++changes; };
    knob->OnMouseDown = [&](TmKnob*, Qt::MouseButton, Qt::MouseButtons, int, int) { ++downs; };
    knob->OnMouseMove = [&](TmKnob*, Qt::MouseButton, Qt::MouseButtons, int, int) { ++moves; };
    knob->OnMouseUp = [&](TmKnob*, Qt::MouseButton, Qt::MouseButtons, int, int) { ++ups; };
    knob->SetAllowUserDrag(false);
    Press(*knob, {80, 44});
    Move(*knob, {44, 84});
    Release(*knob, {44, 84});
    QCOMPARE(knob->Position(), 0);
    QCOMPARE(changes, 0);
    QCOMPARE(downs, 1);
    QCOMPARE(moves, 1);
    QCOMPARE(ups, 1);
    QVERIFY(!knob->Dragging());
  }

  // Min = Max leaves nothing to divide by: the mark points up, a press keeps the position.
  void anEmptyRangeIsSafe() {
    auto knob = EditorKnob(5, 5);
    knob->SetPosition(9);
    QCOMPARE(knob->Position(), 5);
    int changes = 0;
    knob->OnChange = [&](TmKnob*, int) { ++changes; };
    Press(*knob, {80, 44});
    Move(*knob, {44, 84});
    Release(*knob, {44, 84});
    QCOMPARE(knob->Position(), 5);
    QCOMPARE(changes, 0);
    QVERIFY(Red(knob->Picture(), 42, 12));
    QCOMPARE(knob->AngleOf(5), 0.0);
  }

  // A handler of each mouse event sees the position from before the knob moved.
  void mouseHandlersSeeThePreviousPosition() {
    auto knob = EditorKnob();
    std::vector<int> seenDown, seenMove, seenUp;
    knob->OnMouseDown = [&](TmKnob* k, Qt::MouseButton, Qt::MouseButtons, int, int) { seenDown.push_back(k->Position()); };
    knob->OnMouseMove = [&](TmKnob* k, Qt::MouseButton, Qt::MouseButtons, int, int) { seenMove.push_back(k->Position()); };
    knob->OnMouseUp = [&](TmKnob* k, Qt::MouseButton, Qt::MouseButtons, int, int) { seenUp.push_back(k->Position()); };
    knob->SetPosition(-20);
    Press(*knob, {44, 10});
    Move(*knob, {80, 44});
    Move(*knob, {8, 44});
    Release(*knob, {8, 44});
    QCOMPARE(seenDown, std::vector<int>{-20});
    QCOMPARE(seenMove, (std::vector<int>{0, 90}));
    QCOMPARE(seenUp, std::vector<int>{-90});
    QVERIFY(!knob->Dragging());
  }
};

}  // namespace knob_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.Knob, orv::test::RunQtTestMain<orv::test::knob_qtest::KnobTest>);
#include "knob_qtest.moc"

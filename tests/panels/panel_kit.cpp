/*
 * Turns simple requests into the Qt events that mouse and keyboard input would raise. Arrow and
 * handle positions come from the widget's own style, so clicks and drags land where the control is
 * drawn. Clicks pass through SendMouse, which delivers each event before it returns. The scene's
 * code saves and restores shapes through the document's undo, then empties it.
 */
#include "tests/panels/panel_kit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QTest>

#include "panels/num_field.h"

namespace orv::test {

TPanelScene::TPanelScene() { Host.Captions["tsShape"] = " Shape      "; }

// Each shape's state is saved and undone at once, which rebuilds it from that saved state. Settle
// comes last so that undo starts empty.
void TPanelScene::ReadBack() {
  for (int i = 0; i < Doc().ShapeCount(); ++i) {
    Doc().GetShapes(i)->AddReplaceUndo();
    Doc().Undo();
  }
  Settle();
}

QPoint ArrowCentre(QAbstractSpinBox* spin, int direction) {
  QStyleOptionSpinBox option;
  option.initFrom(spin);
  option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                       QStyle::SC_SpinBoxDown;
  option.buttonSymbols = spin->buttonSymbols();
  // Both steps count as enabled whatever the spin box's value.
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  option.frame = spin->hasFrame();
  const auto part = direction > 0 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
  return spin->style()->subControlRect(QStyle::CC_SpinBox, &option, part, spin).center();
}

void SendMouse(QWidget* w, int type, QPoint at, bool held) {
  const auto t = static_cast<QEvent::Type>(type);
  // Qt reports no button as the cause of a move; a held one appears only in the buttons state.
  const Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(t, QPointF(at), QPointF(w->mapToGlobal(at)), button, held ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

void ClickArrow(QAbstractSpinBox* spin, int direction) {
  const QPoint at = ArrowCentre(spin, direction);
  SendMouse(spin, QEvent::MouseButtonPress, at, true);
  SendMouse(spin, QEvent::MouseButtonRelease, at, false);
  QCoreApplication::processEvents();  // the release's end of the undo group
}

void TypeInto(NumField* field, const QString& text) {
  field->setFocus();
  QCoreApplication::processEvents();
  field->selectAll();
  // Clearing first means that an empty text leaves the field empty.
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

QPoint HandleCentre(QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.upsideDown = slider->invertedAppearance();
  option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

}  // namespace orv::test

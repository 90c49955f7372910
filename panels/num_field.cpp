#include "panels/num_field.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orv {

namespace {

// An arrow held down repeats after this long, then at the shorter pace.
constexpr int kRepeatDelayMs = 400, kRepeatMs = 60;

// Number text is the program's own, whatever the system's locale: "." before the decimals.
std::optional<double> Parse(const QString& text) {
  bool ok = false;
  const double v = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

NumField::NumField(QWidget* parent) : QAbstractSpinBox(parent) {
  // The field reads its own text; the base class has no value of its own to track.
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  connect(lineEdit(), &QLineEdit::textChanged, this, &NumField::TextEdited);
  connect(&FRepeat, &QTimer::timeout, this, [this] {
    FRepeat.setInterval(kRepeatMs);
    if (FRepeatDirection) emit stepClicked(FRepeatDirection);
  });
}

QString NumField::Format(double value) const { return QLocale::c().toString(value, 'f', FDecimals); }

void NumField::ShowText(const QString& text) {
  const bool quiet = std::exchange(FQuiet, true), setting = std::exchange(FSetting, true);
  lineEdit()->setText(text);
  FQuiet = quiet;
  FSetting = setting;
}

void NumField::Shown() {
  FTyped = false;
  FShownText = lineEdit()->text();
  FShownValue = FValue;
}

void NumField::SetValue(double value) {
  // The value kept is the one given: the text's rounding is for the eye only.
  FValue = value;
  const bool setting = std::exchange(FSetting, true);
  lineEdit()->setText(Format(value));  // reports the change, as a value set in code does
  FSetting = setting;
  Shown();
}

void NumField::SetBlank() {
  FValue.reset();
  lineEdit()->clear();
  Shown();
}

void NumField::SetDecimals(int decimals) {
  FDecimals = std::clamp(decimals, 0, 10);
  if (FValue) ShowText(Format(*FValue));
  if (!FTyped) Shown();
}

void NumField::SetRange(double minimum, double maximum) {
  FMinimum = std::min(minimum, maximum);
  FMaximum = std::max(minimum, maximum);
}

void NumField::TextEdited(const QString& text) {
  if (!FSetting) {
    FValue = Parse(text);
    FTyped = true;
  }
  if (!FQuiet) emit changed();
}

QValidator::State NumField::validate(QString& input, int&) const {
  const QString t = input.trimmed();
  if (t.isEmpty() || t == "-" || t == "+" || t == "." || t == "-." || t == "+.") return QValidator::Intermediate;
  return Parse(t) ? QValidator::Acceptable : QValidator::Invalid;
}

void NumField::stepBy(int steps) {
  const double from = FValue.value_or(0);
  const double to = std::clamp(from + steps * FIncrement, std::min(from, FMinimum), std::max(from, FMaximum));
  SetValue(to);
}

QAction* NumField::WindowUndoCommand(const QKeyEvent* key) const {
  const QKeySequence pressed(key->keyCombination());
  static const QKeySequence undoKeys[] = {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                          QKeySequence(Qt::CTRL | Qt::Key_Y)};
  if (std::find(std::begin(undoKeys), std::end(undoKeys), pressed) == std::end(undoKeys)) return nullptr;
  const QWidget* top = window();
  if (!top) return nullptr;
  for (QAction* command : top->actions())
    if (command->shortcuts().contains(pressed)) return command;
  return nullptr;
}

bool NumField::event(QEvent* event) {
  // The line edit would take these keys for its own undo: the field keeps them, so they
  // come to keyPressEvent rather than to the line edit or the window's shortcut.
  if (event->type() == QEvent::ShortcutOverride && WindowUndoCommand(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QAbstractSpinBox::event(event);
}

void NumField::keyPressEvent(QKeyEvent* event) {
  if (QAction* command = WindowUndoCommand(event)) {
    event->accept();
    if (FTyped) {
      // The typing is the field's own to take back; the document never saw it.
      if (QKeySequence(event->keyCombination()) == QKeySequence(Qt::CTRL | Qt::Key_Z)) {
        ShowText(FShownText);
        FValue = FShownValue;
        FTyped = false;
        lineEdit()->selectAll();
      }
      return;
    }
    if (command->isEnabled()) command->trigger();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const double from = FValue.value_or(0);
      const double step = event->key() == Qt::Key_Up ? FIncrement : -FIncrement;
      const double to = std::clamp(from + step, std::min(from, FMinimum), std::max(from, FMaximum));
      FValue = to;
      ShowText(Format(to));
      event->accept();
      emit keyDown(event->key() == Qt::Key_Up ? KeyUp : KeyDown);
      Shown();  // applied: nothing typed is left to take back
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      emit keyDown(KeyEnter);
      Shown();
      return;
    default:
      break;
  }
  // Other keys by their Windows codes where they have one; the frames only tell the three
  // above from the rest.
  const int key = event->key();
  emit keyDown(key >= 0x20 && key < 0x7F ? QChar(key).toUpper().unicode() : key & 0xFFFF);
  QAbstractSpinBox::keyPressEvent(event);
}

void NumField::focusOutEvent(QFocusEvent* event) {
  StopRepeat();
  // The base class would correct the text; the handlers decide what a left text means.
  QCoreApplication::sendEvent(lineEdit(), event);
  QWidget::focusOutEvent(event);
  emit exited();
}

void NumField::mousePressEvent(QMouseEvent* event) {
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  const QStyle::SubControl hit =
      style()->hitTestComplexControl(QStyle::CC_SpinBox, &option, event->position().toPoint(), this);
  if (event->button() == Qt::LeftButton && (hit == QStyle::SC_SpinBoxUp || hit == QStyle::SC_SpinBoxDown)) {
    event->accept();
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    FRepeatDirection = hit == QStyle::SC_SpinBoxUp ? 1 : -1;
    FRepeat.start(kRepeatDelayMs);
    emit stepClicked(FRepeatDirection);
    return;
  }
  QAbstractSpinBox::mousePressEvent(event);
}

void NumField::mouseReleaseEvent(QMouseEvent* event) {
  if (FRepeatDirection) {
    StopRepeat();
    event->accept();
    return;
  }
  QAbstractSpinBox::mouseReleaseEvent(event);
}

void NumField::wheelEvent(QWheelEvent* event) { event->ignore(); }

void NumField::hideEvent(QHideEvent* event) {
  StopRepeat();
  QAbstractSpinBox::hideEvent(event);
}

void NumField::StopRepeat() {
  FRepeatDirection = 0;
  FRepeat.stop();
}

QSize NumField::sizeHint() const {
  const QSize base = QAbstractSpinBox::sizeHint();
  return {std::max(base.width(), fontMetrics().horizontalAdvance(QStringLiteral("-0000.000")) + 30), base.height()};
}

QSize NumField::minimumSizeHint() const { return sizeHint(); }

}  // namespace orv

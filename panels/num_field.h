// The numeric entry of the property frames: a spin box whose text is the value, shown
// with a number of decimals, which may be blank (the bound shapes differ) or hold a value
// outside its range until a handler clamps it and writes it back. It decides nothing
// itself: it reports its keys, changes, arrow clicks and leaving, and the frame's
// handlers decide when a value is applied. The window's undo and redo keys are the
// field's own while it holds typing not yet applied (Ctrl+Z takes the typing back to the
// value last shown, the document untouched), and the window's once it holds none: one
// key is never both.
#pragma once

#include <QAbstractSpinBox>
#include <QTimer>

#include <optional>

class QAction;
class QKeyEvent;

namespace orv {

class NumField : public QAbstractSpinBox {
  Q_OBJECT
public:
  // The key codes keyDown reports for the keys that apply a value.
  static constexpr int KeyUp = 38, KeyDown = 40, KeyEnter = 13;

  explicit NumField(QWidget* parent = nullptr);

  // The value of the text; none while it is blank or no number.
  std::optional<double> Value() const { return FValue; }
  // Shows value with Decimals() digits; the value kept is the one given, unrounded.
  void SetValue(double value);
  void SetBlank();
  bool Blank() const { return !FValue; }

  int Decimals() const { return FDecimals; }
  void SetDecimals(int decimals);      // the value shown again with them
  double Increment() const { return FIncrement; }
  void SetIncrement(double increment) { FIncrement = increment; }
  // Only the keyboard's steps stay inside; a typed or set value may lie outside.
  void SetRange(double minimum, double maximum);
  double Minimum() const { return FMinimum; }
  double Maximum() const { return FMaximum; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString&) const override {}  // a text is never corrected behind the handlers' back
  void stepBy(int steps) override;        // PageUp, PageDown: steps of the increment

signals:
  // Every key pressed in the field, as its Windows key code (Up 38, Down 40, Enter 13),
  // before the field handles it. The Up and Down keys have stepped the value by the
  // increment already, silently, when this reports them.
  void keyDown(int key);
  // The text changed: typed, stepped or set.
  void changed();
  // The field lost the focus.
  void exited();
  // An arrow was clicked (+1 up, -1 down), and again while it is held.
  void stepClicked(int direction);

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;  // left to the scroll box the field is in
  void hideEvent(QHideEvent* event) override;
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
  // The window's command of an undo or redo key; nullptr for any other key, or where the
  // window has none (a dialog), which leaves the key to the line edit.
  QAction* WindowUndoCommand(const QKeyEvent* key) const;
  QString Format(double value) const;
  void ShowText(const QString& text);  // without reporting a change
  void TextEdited(const QString& text);
  void StopRepeat();
  // The value last shown from outside, which Ctrl+Z brings back over typing.
  void Shown();

  std::optional<double> FValue;
  int FDecimals = 2;
  double FIncrement = 1;
  double FMinimum = -1e9, FMaximum = 1e9;
  bool FQuiet = false;    // a text shown without reporting a change
  bool FSetting = false;  // the text shows FValue, which is not read back from it
  // Typed since the value was last shown or applied (Enter, Up, Down): the undo keys
  // are the field's own until then.
  bool FTyped = false;
  QString FShownText;
  std::optional<double> FShownValue;
  int FRepeatDirection = 0;
  QTimer FRepeat;
};

}  // namespace orv

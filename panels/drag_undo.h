// Undo of what a panel control changes while the user holds it. A slider dragged over
// several shapes sets each shape's property at every step; the undo list folds a
// repeated change only into its last record, so the steps would be undone one shape
// and one position at a time. A drag group makes the whole drag one undo step, and a
// screen pick that switches an effect off to sample the picture below records neither
// switch, so that its Undo only takes the picked value back.
#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

#include "engine/brackets.h"
#include "engine/document.h"

class QAbstractSlider;
class QAbstractSpinBox;
class QWidget;

namespace orv {

class TdtpEffect;

// Attached to a slider or a spin box (it becomes the control's child): a mouse press
// on the control opens one undo group of the document (BeginUndo), and the release, the
// control losing the focus or being hidden, or the control's destruction closes it
// (EndUndo). The release closes it once the control has handled the release, so that a
// value a slider sets on release (tracking off) still joins the drag. While the group
// is open the document holds its change events back, as every panel edit does, so
// the panels are re-bound once, when the drag ends. Key presses and wheel turns are
// single changes and get no group of their own.
// The document must outlive the control.
class TDragUndoGroup : public QObject {
  Q_OBJECT
public:
  TDragUndoGroup(QAbstractSlider* slider, TdtpDocument& document);
  TDragUndoGroup(QAbstractSpinBox* spinBox, TdtpDocument& document);
  // Any other control turned by a held mouse button, such as a knob.
  TDragUndoGroup(QWidget* control, TdtpDocument& document);
  ~TDragUndoGroup() override;  // a drag still open ends here

  bool Dragging() const { return FGroup.has_value(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Begin();
  void End();

  TdtpDocument& FDocument;
  std::optional<TUndoGroup<TdtpDocument>> FGroup;
  bool FEndPending = false;  // released: ends once the control has seen the release
};

// A screen pick with an effect switched off, so that the colour picked is that of the
// picture the effect works on: Begin switches the effect off, End puts back the state
// it had before Begin; neither switch is recorded. The picked value is then set through
// the effect's own setter, which records one entry: one Undo takes the value back and
// leaves the effect as it was. A pick never ended (the panel closes while picking) puts
// the state back on destruction. The effect must outlive the pick.
class TEffectOffWhilePicking {
public:
  TEffectOffWhilePicking() = default;
  ~TEffectOffWhilePicking();
  TEffectOffWhilePicking(const TEffectOffWhilePicking&) = delete;
  TEffectOffWhilePicking& operator=(const TEffectOffWhilePicking&) = delete;

  void Begin(TdtpEffect& effect);  // a pick already running ends first
  void End();                      // nothing when no pick runs
  bool Picking() const { return FEffect != nullptr; }

private:
  TdtpEffect* FEffect = nullptr;
  bool FWasEnabled = false;
};

}  // namespace orv

#include "panels/drag_undo.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QEvent>
#include <QTimer>

#include "effects/effect.h"
#include "effects/effect_shape.h"
#include "platform/rtl/exception.h"

namespace orv {

TDragUndoGroup::TDragUndoGroup(QWidget* control, TdtpDocument& document) : QObject(control), FDocument(document) {
  control->installEventFilter(this);
}

TDragUndoGroup::TDragUndoGroup(QAbstractSlider* slider, TdtpDocument& document)
    : TDragUndoGroup(static_cast<QWidget*>(slider), document) {}

TDragUndoGroup::TDragUndoGroup(QAbstractSpinBox* spinBox, TdtpDocument& document)
    : TDragUndoGroup(static_cast<QWidget*>(spinBox), document) {}

TDragUndoGroup::~TDragUndoGroup() { End(); }

void TDragUndoGroup::Begin() {
  if (FEndPending) End();  // a new press before the last release's end ran: a new drag
  if (!FGroup) FGroup.emplace(FDocument);
}

void TDragUndoGroup::End() {
  FEndPending = false;
  // The bracket's end swallows a failing EndUndo: this runs inside Qt's event
  // delivery and in a destructor, where nothing may be thrown.
  FGroup.reset();
}

bool TDragUndoGroup::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      Begin();
      break;
    case QEvent::MouseButtonRelease:
      if (FGroup && !FEndPending) {
        FEndPending = true;
        // Runs after the control's own release handling, from the event loop; a
        // destruction before that ends the group in the destructor.
        QTimer::singleShot(0, this, [this] {
          if (FEndPending) End();
        });
      }
      break;
    case QEvent::FocusOut:
    case QEvent::Hide:
      End();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

namespace {

// Neither switch of a pick is an edit of the user's: nothing of it is recorded.
void SwitchUnrecorded(TdtpEffect& effect, bool enabled) {
  TdtpDocument* document = effect.Shape() ? effect.Shape()->Document() : nullptr;
  std::optional<TUndoDisabled<TdtpDocument>> disabled;
  if (document) disabled.emplace(*document);
  effect.SetEnabled(enabled);
}

}  // namespace

TEffectOffWhilePicking::~TEffectOffWhilePicking() {
  try {
    End();
  } catch (const Exception&) {
    // A repaint that fails while a closing panel puts the effect back: the state is
    // stored before the repaint, and a destructor must not throw.
  }
}

void TEffectOffWhilePicking::Begin(TdtpEffect& effect) {
  End();
  FEffect = &effect;
  FWasEnabled = effect.Enabled();
  SwitchUnrecorded(effect, false);
}

void TEffectOffWhilePicking::End() {
  if (!FEffect) return;
  TdtpEffect& effect = *FEffect;
  FEffect = nullptr;
  SwitchUnrecorded(effect, FWasEnabled);
}

}  // namespace orv

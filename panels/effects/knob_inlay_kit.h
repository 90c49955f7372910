// What the knob and picture editors build their controls with: sliders and spin edits
// with their ranges and steps, the angle wrap of the shadow, and the undo group a knob
// drag is one step of. Rounding and value labels are the editors' shared conventions.
#pragma once

#include <QSlider>
#include <QString>

#include <algorithm>
#include <optional>

#include "effects/effect.h"
#include "effects/effect_shape.h"
#include "engine/brackets.h"
#include "engine/document.h"
#include "panels/effects/inlay_conventions.h"
#include "panels/num_field.h"
#include "platform/rtl/scope.h"

namespace orv::knob_inlays {

// A shadow's angle shown to the user is counter-clockwise from the right, the knob's
// clockwise from the top: 90 - position, brought into -180..180.
inline int WrapAngle(int angle) { return angle > 180 ? angle - 360 : angle; }

inline QSlider* NewSlider(QWidget* parent, const char* name, int min, int max, int line, int page, int ticks) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(name);
  slider->setRange(min, max);
  slider->setSingleStep(line);
  slider->setPageStep(page);
  if (ticks > 0) {
    slider->setTickInterval(ticks);
    slider->setTickPosition(QSlider::TicksBelow);
  }
  return slider;
}

// A spin edit of a range and step; its arrows step the value within the range (the
// field itself only reports them), which then reports its change.
inline NumField* NewSpin(QWidget* parent, const char* name, double min, double max, double increment,
                         int decimals, bool arrowsStep = true) {
  auto* spin = new NumField(parent);
  spin->setObjectName(name);
  spin->SetRange(min, max);
  spin->SetIncrement(increment);
  spin->SetDecimals(decimals);
  spin->SetValue(min > 0 ? min : 0);
  if (arrowsStep)
    QObject::connect(spin, &NumField::stepClicked, spin, [spin](int direction) {
      const double from = spin->Value().value_or(0);
      spin->SetValue(std::clamp(from + direction * spin->Increment(), spin->Minimum(), spin->Maximum()));
    });
  return spin;
}

// A refresh shows the value, unless the edit holds it already: then what the user is
// typing ("2." on the way to "2.5") stays as it is.
inline void ShowValue(NumField* spin, double value) {
  if (spin->Value() != value) spin->SetValue(value);
}

// The integer a spin edit without decimals shows.
inline int SpinInt(const NumField* spin) { return RoundHalfEven(spin->Value().value_or(0)); }

// The document an effect's changes are recorded in: its owner's, else none.
inline TdtpDocument* DocumentOf(const TdtpEffect* effect) {
  return effect && effect->Shape() ? effect->Shape()->Document() : nullptr;
}

// One undo group held open from a knob's press to its release, since the knob sets
// its property at every position and property records never fold into each other.
class TKnobDragGroup {
public:
  void Begin(TdtpDocument* document) {
    End();
    if (document) FGroup.emplace(*document);
  }
  void End() { FGroup.reset(); }
  bool Open() const { return FGroup.has_value(); }

private:
  std::optional<TUndoGroup<TdtpDocument>> FGroup;
};

}  // namespace orv::knob_inlays

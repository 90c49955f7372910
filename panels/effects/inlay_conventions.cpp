/*
 * Converts between control positions, effect values and label text, and attaches helper objects to
 * the editors' controls. The conversions keep no state. The helpers listen to their control, take
 * the bound effect from the editor when a press or a pick starts, and undo their temporary change
 * to it when that ends.
 */
#include "panels/effects/inlay_conventions.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/effect.h"
#include "effects/effect_shape.h"
#include "panels/colour/color_panel.h"
#include "panels/effects/inlay.h"
#include "panels/named_widgets.h"
#include "panels/panel_host.h"

namespace orv {

int32_t RoundHalfEven(double x) {
  if (std::isnan(x)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::nearbyint(std::clamp(x, lo, hi)));
}

int64_t DivRoundHalfEven(int64_t numerator, int64_t denominator) {
  int64_t q = numerator / denominator;
  int64_t r = numerator % denominator;  // the sign of the numerator
  // Division truncates towards zero, so a negative remainder is brought to the floor form: -150 /
  // 100 gives q = -1, r = -50, then q = -2, r = 50. That is a tie with q even, so the result is
  // -2.
  if (r < 0) {
    --q;
    r += denominator;
  }
  // Now numerator = q x denominator + r with 0 <= r < denominator.
  if (2 * r > denominator || (2 * r == denominator && q % 2 != 0)) ++q;
  return q;
}

// For 50, 12750 / 100 is 127 remainder 50, a tie on an odd q, so 128; for 30, 7650 / 100 is 76
// remainder 50, and the even 76 stays.
int32_t IntensityOfPercent(int32_t percent) { return static_cast<int32_t>(DivRoundHalfEven(int64_t(percent) * 255, 100)); }

int32_t PercentOfIntensity(int32_t intensity) {
  return static_cast<int32_t>(DivRoundHalfEven(int64_t(intensity) * 100, 255));
}

TInlayRange ReflectionGapRange(double heightMm) {
  TInlayRange range;
  if (!std::isfinite(heightMm) || heightMm <= 0) return range;
  // The cap keeps the cast within int32_t. A height of 123.7 gives Max 123 and a step of 24.6
  // rounded to 25; a height of 2 gives 0.4, rounded to 0 and lifted to 1.
  range.Max = static_cast<int32_t>(std::floor(std::min(heightMm, 1e9)));
  range.Step = std::max(1, RoundHalfEven(2.0 * range.Max / 10));
  return range;
}

QString InlayNumberText(const char* format, double value) {
  const QString f = QString::fromLatin1(format);
  // The letter decides the argument's type: %d must be given an int, the fixed-point forms a
  // double.
  if (f.contains('d')) return QString::asprintf(format, RoundHalfEven(value));
  QString text = QString::asprintf(format, std::isfinite(value) ? value : 0.0);
  const QString point = QLocale().decimalPoint();
  if (point != ".") text.replace('.', point);
  return text;
}

void SetOwnerAdjusting(TdtpEffect* effect, bool on) {
  TdtpEffectShape* shape = effect ? effect->Shape() : nullptr;
  if (shape && shape->Adjusting() != on) shape->SetAdjusting(on);
}

TAdjustWhileHeld::TAdjustWhileHeld(QWidget* control, TfrInlay& inlay) : QObject(control), FInlay(inlay) {
  control->installEventFilter(this);
}

TAdjustWhileHeld::~TAdjustWhileHeld() {
  // The control goes with its editor; the shape may stay and must draw sharply again.
  // The effect is the editor's and outlives a control of the editor.
  Release();
}

void TAdjustWhileHeld::Release() {
  TdtpEffect* effect = FEffect;
  FEffect = nullptr;
  SetOwnerAdjusting(effect, false);
}

bool TAdjustWhileHeld::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // The effect is remembered from the press, so the release reaches the same owner even if the
      // editor was bound to another effect meanwhile. A second button pressed during the hold
      // changes nothing.
      if (!FEffect && FInlay.Effect()) {
        FEffect = FInlay.Effect();
        SetOwnerAdjusting(FEffect, true);
      }
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::FocusOut:
    case QEvent::Hide:
      Release();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void HoldAsOneStep(QWidget* control, TfrInlay& inlay) { new TDragUndoGroup(control, inlay.Host().Document()); }

TPickWithEffectOff::TPickWithEffectOff(TsColorPanel* panel, TfrInlay& inlay) : QObject(panel), FInlay(inlay) {
  connect(panel, &TsColorPanel::pickStarted, this, [this] {
    if (FInlay.Updating() || !FInlay.Effect()) return;
    FPick.Begin(*FInlay.Effect());
  });
  connect(panel, &TsColorPanel::pickEnded, this, [this](bool) { FPick.End(); });
}

TReplaceRow NewReplaceRow(QWidget* body, QObject* owner) {
  // The layout has no parent yet; the caller has to insert it into the editor's own layout.
  TReplaceRow replace{new QHBoxLayout, new QButtonGroup(owner), {}};
  replace.Row->addWidget(NewLabel(body, "sLabel1", "Replace:"));
  const char* names[] = {"rbRed", "rbGreen", "rbBlue", "rbAlpha", "rbAny"};
  const char* captions[] = {"R", "G", "B", "Alpha", "Any"};
  for (int i = 0; i < 5; ++i) {
    replace.Buttons[i] = new QRadioButton(captions[i], body);
    replace.Buttons[i]->setObjectName(names[i]);
    replace.Group->addButton(replace.Buttons[i], i);
    replace.Row->addWidget(replace.Buttons[i]);
  }
  // Hidden but still in the exclusive group, so checking it from code unticks the visible four.
  replace.Buttons[4]->hide();
  replace.Row->addStretch();
  return replace;
}

}  // namespace orv

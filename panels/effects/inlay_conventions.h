// The rules every effect editor follows, in one place so that the editors of sliders
// and those of knobs and pictures behave alike: the exact conversions between control
// positions and effect values, the value labels, the owner shape's adjusting mode while
// a control is held, one undo step per drag, and a screen pick made with the effect
// switched off.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

#include "panels/drag_undo.h"

class QButtonGroup;
class QHBoxLayout;
class QRadioButton;
class QWidget;

namespace orv {

class TdtpEffect;
class TfrInlay;
class TsColorPanel;

// ---- conversions ------------------------------------------------------------------

// To the nearest integer, halves to even; a value outside the int range (or NaN, from
// a damaged file) gives the nearer end (0 for NaN) instead of undefined behaviour.
int32_t RoundHalfEven(double x);
// numerator / denominator rounded to the nearest integer, halves to even, in integers
// only; denominator > 0.
int64_t DivRoundHalfEven(int64_t numerator, int64_t denominator);

// An edge effect's intensity (0..255) from the editors' per cent (0..100) and back,
// round(pos x 255 / 100) and round(I x 100 / 255) in integers: 50 % is 128, where
// pos x 2.55 in doubles would give 127.
int32_t IntensityOfPercent(int32_t percent);
int32_t PercentOfIntensity(int32_t intensity);

// The reflection's gap slider for an owner shape heightMm high: -Max..Max with
// Max = Floor(height), and one step of max(1, round(2 x Max / 10)) for the line, the
// page and the ticks.
struct TInlayRange {
  int32_t Max = 0;
  int32_t Step = 1;
};
TInlayRange ReflectionGapRange(double heightMm);

// A value label: format is a printf form with one number ("%3.1f", "%2.2f", "%3.3f",
// "%3.1f%%" for fixed point, "%d" for a whole number, rounded halves to even), shown
// with the user's decimal separator.
QString InlayNumberText(const char* format, double value);

// ---- held controls ----------------------------------------------------------------

// Switches the adjusting mode of the effect's owner shape, only when it differs:
// while a shape adjusts, pictures draw with their fast filter, and switching it off
// draws once more at full quality. Nothing without an effect or an owner.
void SetOwnerAdjusting(TdtpEffect* effect, bool on);

// Keeps the owner shape of the editor's bound effect adjusting while the control is
// held: on at the mouse press, off at the release, and off as well when the control
// loses the focus or is hidden mid-drag, so that a shape is never left drawing with
// its fast filter. It becomes the control's child.
class TAdjustWhileHeld : public QObject {
  Q_OBJECT
public:
  TAdjustWhileHeld(QWidget* control, TfrInlay& inlay);
  ~TAdjustWhileHeld() override;
  bool Held() const { return FEffect != nullptr; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Release();

  TfrInlay& FInlay;
  TdtpEffect* FEffect = nullptr;  // the effect whose owner was switched on
};

// One undo step per drag of a slider, a knob or a spin box's held arrow, on the host's
// document: every step of the drag records its own entry, since effect records never
// fold, and the group makes them one.
void HoldAsOneStep(QWidget* control, TfrInlay& inlay);

// A colour panel's screen pick with the editor's bound effect switched off, so that
// the colour picked is that of the picture the effect works on. At the pick's start
// the effect's Enabled is remembered and switched off; at its end, picked or not, it
// is put back. Neither switch is recorded, so a pick records only the colour that the
// editor's colour handler sets: one entry, and none for Escape or the same colour.
// The panel's hex edit has nothing to do with Enabled. Nothing while the editor
// fills its controls or has no effect bound. It becomes the panel's child.
class TPickWithEffectOff : public QObject {
  Q_OBJECT
public:
  TPickWithEffectOff(TsColorPanel* panel, TfrInlay& inlay);
  bool Picking() const { return FPick.Picking(); }

private:
  TfrInlay& FInlay;
  TEffectOffWhilePicking FPick;
};

// The row of a replacement effect's editor that chooses the channel it reads: "Replace:"
// with R, G, B, Alpha and the hidden Any, buttons 0 to 4 of the group (rmRed to rmAny).
struct TReplaceRow {
  QHBoxLayout* Row;
  QButtonGroup* Group;
  QRadioButton* Buttons[5];
};
TReplaceRow NewReplaceRow(QWidget* body, QObject* owner);

}  // namespace orv

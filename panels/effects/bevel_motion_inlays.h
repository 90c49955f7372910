// The bevel's and the motion blur's editors. Both effects are slow to draw, so their
// size slider and their direction knob apply once, when the mouse lets go: while either
// is held the editor only shows the value it would take. Keys on the slider apply at
// once.
#pragma once

#include "panels/effects/inlay.h"
#include "panels/effects/knob_inlay_kit.h"

class QLabel;
class QSlider;

namespace orv {

class NumField;
class TmKnob;

// What the two share: the depth slider with its spin edit applied on release, and the
// knob with its value label applied on release, under the one FDragging guard.
class TfrReleaseKnobInlay : public TfrInlay {
  Q_OBJECT
public:
  TfrReleaseKnobInlay(IPanelHost& host, QWidget* parent, TdtpEffectClass effectClass);
  ~TfrReleaseKnobInlay() override;

  QWidget* Body = nullptr;  // every control but the title; shown only for the editor's effect
  QLabel* sLabel1 = nullptr;  // the depth slider's caption
  QSlider* trbDepth = nullptr;
  NumField* DSEBlur = nullptr;
  QLabel* sLabel2 = nullptr;  // "azimuth"
  TmKnob* mKnob1 = nullptr;
  QLabel* sLabAng1 = nullptr;

  // Applies the knob's position, once; nothing while a drag or a refresh runs.
  void ApplyKnob();

protected:
  // Makes the depth slider, which sets the effect's "Blur", and the knob, whose
  // binding the editor adds; the caller places them.
  void BuildDepthAndKnob(const char* depthCaption, int depthMax, int depthStep, int knobMin, int knobMax);
  // The knob's position has reached the effect: the label shows it.
  virtual void KnobApplied(int position) = 0;
  virtual void ShowKnobValue(int position) = 0;  // the label while the knob is held
  void RefreshControls() override;
  // Fills the controls; runs with FDragging set, so that no handler applies.
  virtual void FillControls() = 0;

  void DepthChange();
  void DepthSpinChange();

  bool FDragging = false;
};

class TfrBevelInlay : public TfrReleaseKnobInlay {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrBevelInlay";
  static TdtpEffectClass EditedClass();
  explicit TfrBevelInlay(IPanelHost& host, QWidget* parent = nullptr);
  const char* InlayClassName() const override { return ClassName; }

  QLabel* lbDepth = nullptr;  // hidden
  QLabel* sLabel3 = nullptr;  // "Depth:"
  QSlider* sDepth1 = nullptr;
  NumField* DSEDepth = nullptr;
  QLabel* sLabel4 = nullptr;  // "Smooth"
  QSlider* sElevation1 = nullptr;
  NumField* DSEElev = nullptr;

protected:
  QString LanguageSection() const override { return "frBevelInlay"; }
  void KnobApplied(int position) override;
  void ShowKnobValue(int position) override;
  void FillControls() override;

private:
  void BevelDepthChange();
  void ElevationChange();
};

class TfrMotionBlurInlay : public TfrReleaseKnobInlay {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrMotionBlurInlay";
  static TdtpEffectClass EditedClass();
  explicit TfrMotionBlurInlay(IPanelHost& host, QWidget* parent = nullptr);
  const char* InlayClassName() const override { return ClassName; }

  NumField* sDecimalSpinEdit1 = nullptr;  // hidden: the angle between knob and label

  // The direction of a knob position: 90 - position on the right half, -90 - position
  // on the left.
  static int AngleOf(int position) { return position >= 0 ? 90 - position : -90 - position; }

protected:
  QString LanguageSection() const override { return "frMotionBlurInlay"; }
  void KnobApplied(int position) override;
  void ShowKnobValue(int position) override;
  void FillControls() override;
};

}  // namespace orv

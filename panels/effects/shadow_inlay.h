// The shadow's editor: its distance, colour, blur and strength, and its direction on a
// knob beside an angle edit. The knob turns clockwise from the top; the angle the user
// reads and types runs counter-clockwise from the right, so the two are kept in step
// under one guard, and the shadow follows the knob at every position it is dragged to.
#pragma once

#include "panels/effects/inlay.h"
#include "panels/effects/knob_inlay_kit.h"

class QGridLayout;
class QLabel;
class QSlider;

namespace orv {

class NumField;
class TdtpDocument;
class TdtpShadowEffect;
class TmKnob;
class TsColorSelectEx;

class TfrShadowInlay : public TfrInlay {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrShadowInlay";
  static TdtpEffectClass EditedClass();
  explicit TfrShadowInlay(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrShadowInlay() override;
  const char* InlayClassName() const override { return ClassName; }

  QWidget* Body = nullptr;  // every control but the title; shown only for a shadow
  QLabel* DepthLabel = nullptr;
  NumField* shsize = nullptr;
  QLabel* ColorLabel = nullptr;
  TsColorSelectEx* cpbColor = nullptr;
  TmKnob* mKnob1 = nullptr;
  NumField* sDecimalSpinEdit1 = nullptr;  // the angle
  QLabel* sLabAng1 = nullptr;
  QLabel* BlurLabel = nullptr;
  QSlider* trbBlur = nullptr;
  NumField* DSEBlur = nullptr;
  QLabel* lbBlur = nullptr;
  QLabel* IntensityLabel = nullptr;
  QSlider* trbIntensity = nullptr;
  NumField* DSEIntensity = nullptr;
  QLabel* lbIntensity = nullptr;

  // The replacements of the depth edit's arrows: one more or one less, applied at once.
  void SizeUpClick();
  void SizeDownClick();

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frshadowinlay"; }

private:
  // The constructor's parts: depth, colour and the angle's knob; the blur and intensity
  // sliders; the rows of the effect's table; the handlers.
  void BuildDepthAndAngle(QGridLayout* grid, TdtpDocument& document);
  void BuildBlurAndIntensity(QGridLayout* grid, TdtpDocument& document);
  void BindControls();
  void ConnectControls();
  TdtpShadowEffect* Shadow() const;
  void ApplySize();
  void StepSize(int delta);
  void KnobChange(int position);
  void AngleChange();
  void BlurChange();
  void BlurSpinChange();
  void IntensityChange();
  void IntensitySpinChange();
  void ColorChange();
  void ShowBlur(float blur);
  void ShowIntensity(float intensity);

  bool FSyncing = false;
  knob_inlays::TKnobDragGroup FKnobDrag;
};

}  // namespace orv

#include "panels/effects/slider_inlays.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "effects/border_effects.h"
#include "effects/colour_effects.h"
#include "effects/effect_shape.h"
#include "effects/filter_effects.h"
#include "effects/mask_effect.h"
#include "effects/reflection_effect.h"
#include "panels/colour/color_panel.h"
#include "panels/effects/inlay_conventions.h"

namespace orv {

double BrightnessOfPos(int32_t pos) { return pos / 1000.0 * 200; }
int32_t PosOfBrightness(double value) { return RoundHalfEven(value / 200 * 1000); }

double ContrastOfPos(int32_t pos) {
  const double root = pos / 1000.0 + 1;
  return root * root;
}
int32_t PosOfContrast(double value) { return RoundHalfEven((std::sqrt(std::max(value, 0.0)) - 1) * 1000); }

double HslOfPos(int32_t pos) { return pos / 1000.0; }
int32_t PosOfHsl(double value) { return RoundHalfEven(value * 1000); }

namespace {

double IntensityOfPos(int32_t pos) { return IntensityOfPercent(pos); }
int32_t PosOfIntensity(double value) { return PercentOfIntensity(RoundHalfEven(value)); }

// ---- hooks ------------------------------------------------------------------------

// The reflection's gap follows its shape's height. Only an effect with an owner has a
// height to follow; any other binding leaves the range as it is.
class TReflectionRangeHook : public TInlayHook {
public:
  void BeforeClassTest(InlayEditor& editor) override {
    TdtpEffect* effect = editor.Effect();
    if (!effect || !effect->Shape()) return;
    const TInlayRange range = ReflectionGapRange(effect->Shape()->DocHeight());
    QSlider* gap = editor.Slider(0);
    gap->setRange(-range.Max, range.Max);
    gap->setSingleStep(range.Step);
    gap->setPageStep(range.Step);
    gap->setTickInterval(range.Step);
  }
};

// "Invert" flips the first mask's alpha; without a mask there is nothing to flip.
class TMaskHook : public TInlayHook {
public:
  void Build(InlayEditor& editor) override {
    sInvert1 = new QCheckBox("Invert", editor.Inside());
    sInvert1->setObjectName("sInvert1");
    QObject::connect(sInvert1, &QCheckBox::clicked, &editor, [this, &editor] {
      auto* effect = static_cast<TdtpMaskEffect*>(editor.BoundEffect());
      if (editor.Updating() || !effect) return;
      TdtpMask* mask = effect->GetMasks(0);
      if (!mask) return;
      if (mask->Effect()) mask->Effect()->MergeNextUndo();
      mask->SetFlipAlphaChannel(sInvert1->isChecked());
    });
    editor.AddRow(sInvert1);
  }
  void Refresh(InlayEditor& /*editor*/, TdtpEffect& effect) override {
    const TdtpMask* mask = static_cast<TdtpMaskEffect&>(effect).GetMasks(0);
    sInvert1->setEnabled(mask != nullptr);
    sInvert1->setChecked(mask && mask->FlipAlphaChannel());
  }

private:
  QCheckBox* sInvert1 = nullptr;
};

// Automatic balance, or balance to a colour picked from the screen: the picker is
// there only for the second.
class TWhiteBalanceHook : public TInlayHook {
public:
  void Build(InlayEditor& editor) override {
    sRadioAuto1 = new QRadioButton("Auto White Balanced", editor.Inside());
    sRadioAuto1->setObjectName("sRadioAuto1");
    sRadioAuto1->setChecked(true);
    sRadioColor1 = new QRadioButton("White Balanced At Color", editor.Inside());
    sRadioColor1->setObjectName("sRadioColor1");
    for (QRadioButton* radio : {sRadioAuto1, sRadioColor1}) {
      const int blur = radio == sRadioColor1 ? 1 : 0;
      QObject::connect(radio, &QRadioButton::clicked, &editor, [&editor, blur] {
        TdtpEffect* effect = editor.BoundEffect();
        if (editor.Updating() || !effect) return;
        SetEffectValue(*effect, "Blur", blur);
        editor.sColorPanel1->sSpeedButton1->setEnabled(blur == 1);
      });
      editor.AddRow(radio);
    }
  }
  void Refresh(InlayEditor& editor, TdtpEffect& effect) override {
    const bool atColour = static_cast<TdtpWhiteBalanceEffect&>(effect).Blur() == 1;
    (atColour ? sRadioColor1 : sRadioAuto1)->setChecked(true);
    editor.sColorPanel1->sSpeedButton1->setEnabled(atColour);
  }

private:
  QRadioButton* sRadioAuto1 = nullptr;
  QRadioButton* sRadioColor1 = nullptr;
};

template <class T> std::unique_ptr<TInlayHook> MakeHook() { return std::make_unique<T>(); }

// ---- tables -----------------------------------------------------------------------

constexpr unsigned kMergeAdj = ifMerge | ifAdj;

const TInlaySlider kBrightContr[] = {
    {"trbBrightness", "Brightness", -1000, 1000, 100, 50, 100, 0, kMergeAdj, BrightnessOfPos, PosOfBrightness,
     {"Label1", "Brightness:"}, {}, {}, {"lbBrightness", "%3.1f"}, {"DSEBrightness", -200, 200, 20, 3, 0}},
    {"trbContrast", "Contrast", -1000, 1000, 100, 50, 100, 0, kMergeAdj, ContrastOfPos, PosOfContrast,
     {"Label2", "Contrast:"}, {}, {}, {"lbContrast", "%2.2f"}, {"DSEContrast", 0, 4, 0.1, 3, 1}},
};

const TInlaySlider kHsl[] = {
    {"trbHue", "Hue", -1000, 1000, 100, 50, 100, 0, kMergeAdj, HslOfPos, PosOfHsl, {"Label1", "Hue:"}, {}, {},
     {"lbHue", "%3.3f"}, {"DSEHue", -1, 1, 0.1, 3, 0}},
    {"trbSaturation", "Saturation", -1000, 1000, 100, 50, 100, 0, kMergeAdj, HslOfPos, PosOfHsl,
     {"Label2", "Saturation:"}, {}, {}, {"lbSaturation", "%3.3f"}, {"DSESaturation", -1, 1, 0.1, 3, 0}},
    {"trbLightness", "Lightness", -1000, 1000, 100, 50, 100, 0, kMergeAdj, HslOfPos, PosOfHsl,
     {"Label3", "Lightness:"}, {}, {}, {"lbLightness", "%3.3f"}, {"DSELightness", -1, 1, 0.1, 3, 0}},
};

const TInlaySlider kSepia[] = {
    {"trbDepth", "Depth", 0, 255, 12, 50, 12, 0, kMergeAdj, nullptr, nullptr, {"Label1", "Depth:"}, {}, {},
     {"lbDepth", "%d"}, {"DSESepia", 0, 255, 5, 0, 0}},
};

// Blur and sharpen render slowly: a drag applies once, when the slider is let go.
const TInlaySlider kBlur[] = {
    {"trbDepth", "Blur", 0, 20, 5, 5, 5, 0, ifMerge | ifRelease, nullptr, nullptr, {"Label1", "Depth:"}, {}, {},
     {"lbDepth", "%d"}, {"DSEBlur", 0, 20, 1, 0, 0}},
};

const TInlaySlider kSharpen[] = {
    {"trbDepth", "Sharpen", 0, 20, 5, 5, 5, 0, ifMerge | ifRelease, nullptr, nullptr, {"Label1", "Depth:"}, {}, {},
     {"lbDepth", "%d"}, {"DSEBlur", 0, 20, 1, 0, 0}},
};

const TInlaySlider kNoise[] = {
    {"trbDepth", "Amount", 0, 400, 25, 5, 25, 0, ifMerge, nullptr, nullptr, {"Label1", "Depth:"}, {}, {},
     {"lbDepth", "%d"}, {"DSEBlur", 0, 400, 1, 0, 0}},
};
// Grey noise is TypeNoise 0, colour noise 1.
const TInlayCheck kNoiseChecks[] = {{"sMono1", "Monochromatic", "TypeNoise", 0, 1, true}};

const TInlaySlider kPencil[] = {
    {"trbDepth", "Pencil", 0, 100, 10, 10, 10, 0, ifMerge, nullptr, nullptr, {"Label1", "Depth:"}, {}, {},
     {"lbDepth", "%d"}, {"DSEBlur", 0, 100, 1, 0, 0}},
};

// The gap's range is the hook's, from the shape's height.
const TInlaySlider kReflect[] = {
    {"trbHue", "DeltaY", -10, 10, 2, 2, 2, 0, ifMerge, nullptr, nullptr, {"Label1", "Shift-Y"}, {}, {},
     {"lbHue", "%3.3f"}},
    {"trbSaturation", "DeltaX", 1, 20, 1, 1, 0, 2, ifMerge, nullptr, nullptr, {"Label2", "Opacity"}, {}, {},
     {"lbSaturation", "%d"}},
    {"trbLightness", "DeltaZ", 1, 100, 10, 10, 10, 1, ifMerge, nullptr, nullptr, {"Label3", "Size:"}, {}, {},
     {"lbLightness", "%d"}},
};

const TInlaySlider kAccent[] = {
    {"trbRange", "Range", 0, 100, 10, 10, 10, 10, 0, nullptr, nullptr, {"Label1", "Range:"}},
};

constexpr TInlaySpin EdgeSpin(const char* name, double min = 0, double initial = 0) {
  return {name, min, 100, 1, 3, initial};
}

const TInlaySlider kVignette[] = {
    {"trbBlur", "Blur", 0, 100, 5, 5, 5, 0, kMergeAdj, nullptr, nullptr, {"Label1", "Blur"}, {}, {}, {},
     EdgeSpin("DSEBlur")},
    {"trbCoverage", "Coverage", 0, 100, 10, 10, 10, 10, kMergeAdj, nullptr, nullptr, {"Label2", "Coverage"}, {}, {},
     {}, EdgeSpin("DSECoverage", 0, 10)},
    {"trbRounded", "Rounded", 0, 100, 10, 10, 10, 0, kMergeAdj, nullptr, nullptr, {}, {"sLabel1", "Rectangle"},
     {"sLabel2", "Ellipse"}, {}, EdgeSpin("DSERounded")},
    {"trbOffsetY", "YOffset", -100, 100, 20, 20, 20, 0, kMergeAdj, nullptr, nullptr, {"Label3", "Offset"}},
    {"trbOffsetX", "XOffset", -100, 100, 20, 20, 20, 0, kMergeAdj | ifSameRow},
    {"trbIntensity", "Intensity", 0, 100, 10, 10, 10, 0, kMergeAdj | ifSpinShowsPos, IntensityOfPos, PosOfIntensity,
     {"Label4", "Intensity"}, {}, {}, {}, EdgeSpin("DSEIntensity")},
};

const TInlaySlider kImageBorder[] = {
    {"trbBlur", "Blur", 0, 100, 5, 5, 5, 0, kMergeAdj, nullptr, nullptr, {"Label1", "Blur"}, {}, {}, {},
     EdgeSpin("DSEBlur")},
    {"trbCoverage", "Coverage", 1, 100, 10, 10, 10, 10, kMergeAdj, nullptr, nullptr, {"Label2", "Coverage"}, {}, {},
     {}, EdgeSpin("DSECoverage", 1, 1)},
    {"trbRounded", "Rounded", 0, 100, 10, 10, 10, 1, kMergeAdj, nullptr, nullptr, {}, {"sLabel1", "Rectangle"},
     {"sLabel2", "Ellipse"}, {}, EdgeSpin("DSERounded")},
    {"trbIntensity", "Intensity", 0, 100, 10, 10, 10, 0, kMergeAdj | ifSpinShowsPos, IntensityOfPos, PosOfIntensity,
     {"Label4", "Intensity"}, {}, {}, {}, EdgeSpin("DSEIntensity")},
};

const TInlayColour kWhiteColour{"Color", cpPickerOnly, true};
// The accent keeps the hue of its colour and reads only the colour's RGB.
const TInlayColour kAccentColour{"SelColor", cpButtonAndPicker, true, true};
const TInlayColour kBorderColour{"BorderColor", cpWhole, false};

}  // namespace

std::span<const TInlayTable> SliderInlayTables() {
  static const TInlayTable tables[] = {
      {"TfrBrightContrInlay", "frbrightcontrinlay", "Brightness / Contrast", EffectClassOf<TdtpBrightContrEffect>(),
       kBrightContr},
      {"TfrHslAdjustInlay", "frhsladjustinlay", "HSL Adjustment", EffectClassOf<TdtpHSLAdjustEffect>(), kHsl},
      {"TfrSepiaInlay", "frsepiainlay", "Sepia", EffectClassOf<TdtpSepiaEffect>(), kSepia},
      {"TfrReflectInlay", "frreflectinlay", "Reflection", EffectClassOf<TdtpReflectionEffect>(), kReflect, {},
       nullptr, MakeHook<TReflectionRangeHook>},
      {"TfrMaskInlay", "frMaskinlay", "Mask", EffectClassOf<TdtpMaskEffect>(), {}, {}, nullptr, MakeHook<TMaskHook>},
      {"TfrBlurInlay", "frBlurinlay", "Blur", EffectClassOf<TdtpBlurEffect>(), kBlur},
      {"TfrWhiteInlay", "frwhiteinlay", "White Balanced", EffectClassOf<TdtpWhiteBalanceEffect>(), {}, {},
       &kWhiteColour, MakeHook<TWhiteBalanceHook>},
      {"TfrNoiseInlay", "frnoiseinlay", "Noise", EffectClassOf<TdtpNoiseEffect>(), kNoise, kNoiseChecks},
      {"TfrSharpenInlay", "frSharpeninlay", "Sharpen", EffectClassOf<TdtpSharpenEffect>(), kSharpen},
      {"TfrVignetteInlay", "frVignetteinlay", "Vignette", EffectClassOf<TdtpVignetteEffect>(), kVignette, {},
       &kBorderColour},
      {"TfrAccentInlay", "frAccentInlay", "Accent color", EffectClassOf<TdtpAccentEffect>(), kAccent, {},
       &kAccentColour},
      {"TfrImageBorderInlay", "frImageBorderInlay", "Image Border", EffectClassOf<TdtpImageBorderEffect>(),
       kImageBorder, {}, &kBorderColour},
      {"TfrPencilInlay", "frpencilinlay", "Pencil", EffectClassOf<TdtpPencilEffect>(), kPencil},
  };
  return tables;
}

const TInlayTable* FindSliderInlayTable(const std::string& className) {
  for (const TInlayTable& table : SliderInlayTables())
    if (className == table.ClassName) return &table;
  return nullptr;
}

}  // namespace orv

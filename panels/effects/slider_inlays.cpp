/*
 * Describes a family of effect editors as constant data. Each TInlayTable joins an effect class
 * with its sliders, checks and colour panel, and a slider row names the property it edits, its
 * range and, where position and value differ, a pair of conversion functions. What a row cannot
 * express is left to a hook, which changes a range or adds controls and bindings to the
 * InlayEditor it is given. SliderInlayTables hands out the whole set and FindSliderInlayTable
 * picks one by class name. The tables refer to the arrays above them, and some hooks rely on
 * particular entries there.
 */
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

// The slider's ends are -200 and 200, the same as the spin edit's limits; position 500 is 100.
double BrightnessOfPos(int32_t pos) { return pos / 1000.0 * 200; }
int32_t PosOfBrightness(double value) { return RoundHalfEven(value / 200 * 1000); }

// Squaring puts the neutral contrast 1 at the slider's centre: -1000 gives 0, 0 gives 1, 500 gives
// 2.25 and 1000 gives 4.
double ContrastOfPos(int32_t pos) {
  const double root = pos / 1000.0 + 1;
  return root * root;
}
// The inverse of ContrastOfPos: 2.25 has the root 1.5 and gives 500. Without the max a negative
// value would make the root NaN, which has no position; with it the result is -1000.
int32_t PosOfContrast(double value) { return RoundHalfEven((std::sqrt(std::max(value, 0.0)) - 1) * 1000); }

// Position -250 is a shift of -0.25, so one position is the third decimal that the labels show.
double HslOfPos(int32_t pos) { return pos / 1000.0; }
int32_t PosOfHsl(double value) { return RoundHalfEven(value * 1000); }

namespace {

// These two give the per cent conversions the signatures that ToValue and ToPos expect. The
// position is the per cent figure itself.
double IntensityOfPos(int32_t pos) { return IntensityOfPercent(pos); }
// The value is rounded to a whole intensity first and only then turned into per cent.
int32_t PosOfIntensity(double value) { return PercentOfIntensity(RoundHalfEven(value)); }

// ---- hooks ------------------------------------------------------------------------

// The reflection's gap follows its shape's height. Only an effect with an owner has a
// height to follow; any other binding leaves the range as it is.
class TReflectionRangeHook : public TInlayHook {
public:
  // Works through the base TdtpEffect alone, without a cast to the reflection class, so it makes
  // no assumption about which effect is bound.
  void BeforeClassTest(InlayEditor& editor) override {
    TdtpEffect* effect = editor.Effect();
    if (!effect || !effect->Shape()) return;
    const TInlayRange range = ReflectionGapRange(effect->Shape()->DocHeight());
    // Index 0 is the DeltaY row of kReflect. That row must stay first, or another slider would get
    // the gap's range.
    QSlider* gap = editor.Slider(0);
    // The range is symmetric, so the gap can go either way from zero. Qt pulls a position that
    // lies outside the new range to its nearer end.
    gap->setRange(-range.Max, range.Max);
    gap->setSingleStep(range.Step);
    gap->setPageStep(range.Step);
    gap->setTickInterval(range.Step);
  }
};

// "Invert" flips the first mask's alpha; without a mask there is nothing to flip. A
// mask keeps no records of its own: the edit records the shape's former state.
class TMaskHook : public TInlayHook {
public:
  void Build(InlayEditor& editor) override {
    sInvert1 = new QCheckBox("Invert", editor.Inside());
    sInvert1->setObjectName("sInvert1");
    // Apply uses the first mask without testing it and depends on the condition in Concerns. The
    // casts likewise need the bound effect to be a TdtpMaskEffect.
    editor.AddBinding({
        .Control = sInvert1,
        .Concerns = [](const TdtpEffect& e) { return static_cast<const TdtpMaskEffect&>(e).GetMasks(0) != nullptr; },
        .Apply = [this](TdtpEffect& e) { static_cast<TdtpMaskEffect&>(e).GetMasks(0)->SetFlipAlphaChannel(sInvert1->isChecked()); },
        .Record = erReplace,
    });
    // The clicked signal comes from the user and not from setChecked, so Refresh can set the box
    // without applying an edit.
    QObject::connect(sInvert1, &QCheckBox::clicked, &editor, [this, &editor] { editor.ApplyBinding(sInvert1); });
    editor.AddRow(sInvert1);
  }
  void Refresh(InlayEditor& /*editor*/, TdtpEffect& effect) override {
    const TdtpMask* mask = static_cast<TdtpMaskEffect&>(effect).GetMasks(0);
    sInvert1->setEnabled(mask != nullptr);
    // Without a mask the box is cleared as well as disabled, so it does not keep the state of an
    // effect shown earlier.
    sInvert1->setChecked(mask && mask->FlipAlphaChannel());
  }

private:
  // Filled by Build, which must therefore run before Refresh.
  QCheckBox* sInvert1 = nullptr;
};

// Automatic balance, or balance to a colour picked from the screen: the picker is
// there only for the second.
class TWhiteBalanceHook : public TInlayHook {
public:
  // The effect keeps the choice in its Blur property: 0 is automatic, 1 is the picked colour. Each
  // radio button has a binding of its own that returns its fixed number, so applying a button
  // stores that number whatever the other one shows.
  void Build(InlayEditor& editor) override {
    sRadioAuto1 = new QRadioButton("Auto White Balanced", editor.Inside());
    sRadioAuto1->setObjectName("sRadioAuto1");
    sRadioAuto1->setChecked(true);
    sRadioColor1 = new QRadioButton("White Balanced At Color", editor.Inside());
    sRadioColor1->setObjectName("sRadioColor1");
    // Both buttons have the same parent, so Qt keeps them exclusive, and checking one clears the
    // other.
    for (QRadioButton* radio : {sRadioAuto1, sRadioColor1}) {
      const int blur = radio == sRadioColor1 ? 1 : 0;
      editor.AddBinding(EffectRowBinding(radio, "Blur", [blur] { return double(blur); }));
      // The picker follows the choice only when ApplyBinding reports success; otherwise it stays
      // as it was. The lambda copies radio and blur because both change with each turn of the
      // loop, and keeps only the editor by reference.
      QObject::connect(radio, &QRadioButton::clicked, &editor, [&editor, radio, blur] {
        if (editor.ApplyBinding(radio)) editor.sColorPanel1->sSpeedButton1->setEnabled(blur == 1);
      });
      editor.AddRow(radio);
    }
  }
  void Refresh(InlayEditor& editor, TdtpEffect& effect) override {
    // Any Blur other than 1 shows as automatic and disables the picker.
    const bool atColour = static_cast<TdtpWhiteBalanceEffect&>(effect).Blur() == 1;
    (atColour ? sRadioColor1 : sRadioAuto1)->setChecked(true);
    editor.sColorPanel1->sSpeedButton1->setEnabled(atColour);
  }

private:
  QRadioButton* sRadioAuto1 = nullptr;
  QRadioButton* sRadioColor1 = nullptr;
};

// The tables store this function, not a hook. Each call makes a new object, which matters because
// hooks keep pointers to the controls of one editor and cannot be shared between two.
template <class T> std::unique_ptr<TInlayHook> MakeHook() { return std::make_unique<T>(); }

// ---- tables -----------------------------------------------------------------------

constexpr unsigned kMergeAdj = ifMerge | ifAdj;

// The shift sliders of brightness, contrast and HSL: -1000..1000 in steps of 100 and 50.
constexpr TInlaySlider Shift(const char* name, const char* property, double (*toValue)(int32_t),
                             int32_t (*toPos)(double), TInlayText caption, TInlayText value, TInlaySpin spin) {
  return {.Name = name, .Property = property, .Min = -1000, .Max = 1000, .Line = 100, .Page = 50, .Ticks = 100,
          .Flags = kMergeAdj, .ToValue = toValue, .ToPos = toPos, .Caption = caption, .ValueLabel = value,
          .Spin = spin};
}

// The spin limits are the converted ends of the sliders: -200..200 for brightness, 0..4 for
// contrast. The contrast edit starts at 1, which is what position 0 means there. A change to a
// conversion needs the same change to these limits.
const TInlaySlider kBrightContr[] = {
    Shift("trbBrightness", "Brightness", BrightnessOfPos, PosOfBrightness, {"Label1", "Brightness:"},
          {"lbBrightness", "%3.1f"}, {.Name = "DSEBrightness", .Min = -200, .Max = 200, .Increment = 20, .Decimals = 3}),
    Shift("trbContrast", "Contrast", ContrastOfPos, PosOfContrast, {"Label2", "Contrast:"}, {"lbContrast", "%2.2f"},
          {.Name = "DSEContrast", .Min = 0, .Max = 4, .Increment = 0.1, .Decimals = 3, .Initial = 1}),
};

// The limits -1 and 1 are what HslOfPos gives for the slider's ends, -1000 and 1000.
constexpr TInlaySpin HslSpin(const char* name) {
  return {.Name = name, .Min = -1, .Max = 1, .Increment = 0.1, .Decimals = 3};
}

const TInlaySlider kHsl[] = {
    Shift("trbHue", "Hue", HslOfPos, PosOfHsl, {"Label1", "Hue:"}, {"lbHue", "%3.3f"}, HslSpin("DSEHue")),
    Shift("trbSaturation", "Saturation", HslOfPos, PosOfHsl, {"Label2", "Saturation:"}, {"lbSaturation", "%3.3f"},
          HslSpin("DSESaturation")),
    Shift("trbLightness", "Lightness", HslOfPos, PosOfHsl, {"Label3", "Lightness:"}, {"lbLightness", "%3.3f"},
          HslSpin("DSELightness")),
};

// No conversion is named here: slider and spin edit share the range 0..255.
const TInlaySlider kSepia[] = {
    {.Name = "trbDepth", .Property = "Depth", .Min = 0, .Max = 255, .Line = 12, .Page = 50, .Ticks = 12,
     .Flags = kMergeAdj, .Caption = {"Label1", "Depth:"}, .ValueLabel = {"lbDepth", "%d"},
     .Spin = {.Name = "DSESepia", .Min = 0, .Max = 255, .Increment = 5}},
};

// The one "Depth:" slider of the filters, with its spin edit "DSEBlur".
constexpr TInlaySlider Depth(const char* property, int32_t max, int32_t line, int32_t page, int32_t ticks,
                             unsigned flags) {
  // One max bounds both the slider and the spin edit, so the two ranges cannot drift apart.
  return {.Name = "trbDepth", .Property = property, .Min = 0, .Max = max, .Line = line, .Page = page,
          .Ticks = ticks, .Flags = flags, .Caption = {"Label1", "Depth:"}, .ValueLabel = {"lbDepth", "%d"},
          .Spin = {.Name = "DSEBlur", .Min = 0, .Max = double(max), .Increment = 1}};
}

// Blur and sharpen render slowly: a drag applies once, when the slider is let go.
const TInlaySlider kBlur[] = {Depth("Blur", 20, 5, 5, 5, ifMerge | ifRelease)};
const TInlaySlider kSharpen[] = {Depth("Sharpen", 20, 5, 5, 5, ifMerge | ifRelease)};
// Noise and pencil go without ifRelease, the flag that blur and sharpen carry to hold a drag back
// until its end.
const TInlaySlider kNoise[] = {Depth("Amount", 400, 25, 5, 25, ifMerge)};
// Grey noise is TypeNoise 0, colour noise 1.
const TInlayCheck kNoiseChecks[] = {
    {.Name = "sMono1", .Text = "Monochromatic", .Property = "TypeNoise", .Checked = 0, .Unchecked = 1, .Merge = true},
};
const TInlaySlider kPencil[] = {Depth("Pencil", 100, 10, 10, 10, ifMerge)};

// The gap's range is the hook's, from the shape's height.
const TInlaySlider kReflect[] = {
    {.Name = "trbHue", .Property = "DeltaY", .Min = -10, .Max = 10, .Line = 2, .Page = 2, .Ticks = 2,
     .Flags = ifMerge, .Caption = {"Label1", "Shift-Y"}, .ValueLabel = {"lbHue", "%3.3f"}},
    {.Name = "trbSaturation", .Property = "DeltaX", .Min = 1, .Max = 20, .Line = 1, .Page = 1, .Ticks = 0,
     .Initial = 2, .Flags = ifMerge, .Caption = {"Label2", "Opacity"}, .ValueLabel = {"lbSaturation", "%d"}},
    {.Name = "trbLightness", .Property = "DeltaZ", .Min = 1, .Max = 100, .Line = 10, .Page = 10, .Ticks = 10,
     .Initial = 1, .Flags = ifMerge, .Caption = {"Label3", "Size:"}, .ValueLabel = {"lbLightness", "%d"}},
};

// The one slider in these tables that sets no flags; it has no spin edit and no value label
// either.
const TInlaySlider kAccent[] = {
    {.Name = "trbRange", .Property = "Range", .Min = 0, .Max = 100, .Line = 10, .Page = 10, .Ticks = 10,
     .Initial = 10, .Caption = {"Label1", "Range:"}},
};

// The sliders of the vignette and the image border: 0..100 in steps of step, with a
// spin edit of three decimals.
constexpr TInlaySlider Edge(const char* name, const char* property, int32_t min, int32_t step, int32_t initial,
                            TInlayText caption, const char* spin, double spinInitial = 0) {
  // The lower bound min serves the slider and the spin edit alike. Their starting values are
  // separate arguments, and spinInitial is 0 unless a row gives it.
  return {.Name = name, .Property = property, .Min = min, .Max = 100, .Line = step, .Page = step, .Ticks = step,
          .Initial = initial, .Flags = kMergeAdj, .Caption = caption,
          .Spin = {.Name = spin, .Min = double(min), .Max = 100, .Increment = 1, .Decimals = 3, .Initial = spinInitial}};
}

constexpr TInlaySlider EdgeRounded(int32_t initial) {
  // The caption is left empty because the two end labels explain the scale instead: 0 is a
  // rectangle, 100 an ellipse.
  TInlaySlider s = Edge("trbRounded", "Rounded", 0, 10, initial, {}, "DSERounded");
  s.LeftEnd = {"sLabel1", "Rectangle"};
  s.RightEnd = {"sLabel2", "Ellipse"};
  return s;
}

// Intensity is 0..255, shown and typed in per cent.
constexpr TInlaySlider EdgeIntensity() {
  TInlaySlider s = Edge("trbIntensity", "Intensity", 0, 10, 0, {"Label4", "Intensity"}, "DSEIntensity");
  // The spin edit ends at 100, like the position. If it showed the value, an intensity of 255
  // would lie far beyond that end.
  s.Flags |= ifSpinShowsPos;
  s.ToValue = IntensityOfPos;
  s.ToPos = PosOfIntensity;
  return s;
}

// The horizontal offset carries ifSameRow and has no caption of its own, so it belongs directly
// after the vertical one, whose "Offset" caption serves both.
const TInlaySlider kVignette[] = {
    Edge("trbBlur", "Blur", 0, 5, 0, {"Label1", "Blur"}, "DSEBlur"),
    Edge("trbCoverage", "Coverage", 0, 10, 10, {"Label2", "Coverage"}, "DSECoverage", 10),
    EdgeRounded(0),
    {.Name = "trbOffsetY", .Property = "YOffset", .Min = -100, .Max = 100, .Line = 20, .Page = 20, .Ticks = 20,
     .Flags = kMergeAdj, .Caption = {"Label3", "Offset"}},
    {.Name = "trbOffsetX", .Property = "XOffset", .Min = -100, .Max = 100, .Line = 20, .Page = 20, .Ticks = 20,
     .Flags = kMergeAdj | ifSameRow},
    EdgeIntensity(),
};

// Unlike the vignette, coverage starts its range at 1 here, so a border of zero coverage cannot be
// set, and there are no offsets.
const TInlaySlider kImageBorder[] = {
    Edge("trbBlur", "Blur", 0, 5, 0, {"Label1", "Blur"}, "DSEBlur"),
    Edge("trbCoverage", "Coverage", 1, 10, 10, {"Label2", "Coverage"}, "DSECoverage", 1),
    EdgeRounded(1),
    EdgeIntensity(),
};

// TWhiteBalanceHook uses the colour panel's sSpeedButton1 without testing the panel, so the white
// balance table must keep this entry.
const TInlayColour kWhiteColour{.Property = "Color", .Parts = cpPickerOnly, .Pick = true};
// The accent keeps the hue of its colour and reads only the colour's RGB.
const TInlayColour kAccentColour{.Property = "SelColor", .Parts = cpButtonAndPicker, .Pick = true, .HueOnly = true};
// Shared by the vignette and the image border; a change here reaches both editors.
const TInlayColour kBorderColour{.Property = "BorderColor", .Parts = cpWhole};

}  // namespace

std::span<const TInlayTable> SliderInlayTables() {
  // Built once, at the first call, and kept until the program ends, so the returned span and
  // pointers into it stay valid. The rows hold addresses of the constants above, which live as
  // long.
  static const TInlayTable tables[] = {
      {.ClassName = "TfrBrightContrInlay", .Section = "frbrightcontrinlay", .Title = "Brightness / Contrast",
       .EffectClass = EffectClassOf<TdtpBrightContrEffect>(), .Sliders = kBrightContr},
      {.ClassName = "TfrHslAdjustInlay", .Section = "frhsladjustinlay", .Title = "HSL Adjustment",
       .EffectClass = EffectClassOf<TdtpHSLAdjustEffect>(), .Sliders = kHsl},
      {.ClassName = "TfrSepiaInlay", .Section = "frsepiainlay", .Title = "Sepia",
       .EffectClass = EffectClassOf<TdtpSepiaEffect>(), .Sliders = kSepia},
      {.ClassName = "TfrReflectInlay", .Section = "frreflectinlay", .Title = "Reflection",
       .EffectClass = EffectClassOf<TdtpReflectionEffect>(), .Sliders = kReflect,
       .MakeHook = MakeHook<TReflectionRangeHook>},
      {.ClassName = "TfrMaskInlay", .Section = "frMaskinlay", .Title = "Mask",
       .EffectClass = EffectClassOf<TdtpMaskEffect>(), .MakeHook = MakeHook<TMaskHook>},
      {.ClassName = "TfrBlurInlay", .Section = "frBlurinlay", .Title = "Blur",
       .EffectClass = EffectClassOf<TdtpBlurEffect>(), .Sliders = kBlur},
      {.ClassName = "TfrWhiteInlay", .Section = "frwhiteinlay", .Title = "White Balanced",
       .EffectClass = EffectClassOf<TdtpWhiteBalanceEffect>(), .Colour = &kWhiteColour,
       .MakeHook = MakeHook<TWhiteBalanceHook>},
      {.ClassName = "TfrNoiseInlay", .Section = "frnoiseinlay", .Title = "Noise",
       .EffectClass = EffectClassOf<TdtpNoiseEffect>(), .Sliders = kNoise, .Checks = kNoiseChecks},
      {.ClassName = "TfrSharpenInlay", .Section = "frSharpeninlay", .Title = "Sharpen",
       .EffectClass = EffectClassOf<TdtpSharpenEffect>(), .Sliders = kSharpen},
      {.ClassName = "TfrVignetteInlay", .Section = "frVignetteinlay", .Title = "Vignette",
       .EffectClass = EffectClassOf<TdtpVignetteEffect>(), .Sliders = kVignette, .Colour = &kBorderColour},
      {.ClassName = "TfrAccentInlay", .Section = "frAccentInlay", .Title = "Accent color",
       .EffectClass = EffectClassOf<TdtpAccentEffect>(), .Sliders = kAccent, .Colour = &kAccentColour},
      {.ClassName = "TfrImageBorderInlay", .Section = "frImageBorderInlay", .Title = "Image Border",
       .EffectClass = EffectClassOf<TdtpImageBorderEffect>(), .Sliders = kImageBorder, .Colour = &kBorderColour},
      {.ClassName = "TfrPencilInlay", .Section = "frpencilinlay", .Title = "Pencil",
       .EffectClass = EffectClassOf<TdtpPencilEffect>(), .Sliders = kPencil},
  };
  return tables;
}

// Compares the text exactly, including case, and returns the first match. The pointer leads into
// the static table, so the caller must not delete it.
const TInlayTable* FindSliderInlayTable(const std::string& className) {
  for (const TInlayTable& table : SliderInlayTables())
    if (className == table.ClassName) return &table;
  return nullptr;
}

}  // namespace orv

#include "effects/effect_properties.h"

#include <algorithm>
#include <cmath>

#include "effects/border_effects.h"
#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/effect_registry.h"
#include "effects/effect_values.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/gradient_effect.h"
#include "effects/mask_effect.h"
#include "effects/recorded_ops_effect.h"
#include "effects/reflection_effect.h"
#include "effects/shadow_effect.h"
#include "effects/texture_effect.h"
#include "effects/transparent_effect.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/text/font_manager.h"
#include "platform/ui/color.h"

namespace orv {

namespace {

using TStarts = TEffectStartValues;

constexpr unsigned pfRecorded = pfUndo;
constexpr unsigned pfRecordedWidens = pfUndo | pfWidens;
// Angles and blur widths read from a file are held to what any picture could use.
constexpr double MaxFilterFloat = 1e6;
// Percentages read from a file are held here: past it every window is empty anyway,
// and the pixel arithmetic stays far from overflowing.
constexpr double MaxPercent = 100000;
// A length in mm from a file (effect_values.h says why).
constexpr double MaxMm = MaxEffectMillimetres;

// A table over the rows and its base class's table. It carries no name: the class's
// ClassName() is the one spelling, which the registry and the files take.
template <size_t N>
TEffectTable MakeTable(const TEffectTable& parent, const TEffectRow (&rows)[N]) {
  return TEffectTable{"", &parent, std::span<const TEffectRow>(rows, N)};
}

}  // namespace

TEffectRow WrittenAsRgb(TEffectRow row) {
  row.WriteAs = [](TPropertyValue v) { return TPropertyValue(ColorToRGB(static_cast<TColor>(static_cast<int64_t>(v)))); };
  return row;
}

const TEffectTable* FindEffectTable(const std::string& className) {
  const TdtpEffectClass c = FindEffectClass(className);
  if (c->ClassName != className) return nullptr;
  // The tables are constants of their classes, alive after the effect asked goes.
  return &c->Create()->Properties();
}

double EffectValue(const TdtpEffect& effect, const char* property) {
  const TEffectRow* row = effect.Properties().Find(property);
  return row ? row->Get(effect) : 0;
}

void SetEffectValue(TdtpEffect& effect, const char* property, double value) {
  const TEffectRow* row = effect.Properties().Find(property);
  if (!row || row->Has(pfNoSet)) return;
  if (row->Set) row->Set(effect, value);
  else SetPropertyValue(*row, effect, value);
}

// ---- the base -----------------------------------------------------------------------

const TEffectTable& TdtpEffect::Table() {
  using C = TdtpEffect;
  static const TEffectRow rows[] = {
      EffectRow<&C::FEnabled, &C::SetEnabled>("Enabled", pkBool, 0, pfRecorded),
      EffectRow<&C::FSource, &C::SetSource>("Source", pkInt, srcRunning, pfRecorded),
  };
  static const TEffectTable table{"", nullptr, rows};
  return table;
}

// ---- colour effects -----------------------------------------------------------------
// Their setters record nothing; set by name (an editor, an undo replay) they are recorded.

const TEffectTable& TdtpBrightContrEffect::Table() {
  using C = TdtpBrightContrEffect;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::BrightContr, &TBrightContrStartValues::Brightness>(
          EffectRow<&C::FBrightness, &C::SetBrightness>("Brightness", pkFloat, 0)),
      Remembered<&TStarts::BrightContr, &TBrightContrStartValues::Contrast>(
          EffectRow<&C::FContrast, &C::SetContrast>("Contrast", pkFloat, 0)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpHSLAdjustEffect::Table() {
  using C = TdtpHSLAdjustEffect;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::HSLAdjust, &THSLAdjustStartValues::Hue>(EffectRow<&C::FHue, &C::SetHue>("Hue", pkFloat, 0)),
      Remembered<&TStarts::HSLAdjust, &THSLAdjustStartValues::Saturation>(
          EffectRow<&C::FSaturation, &C::SetSaturation>("Saturation", pkFloat, 0)),
      Remembered<&TStarts::HSLAdjust, &THSLAdjustStartValues::Lightness>(
          EffectRow<&C::FLightness, &C::SetLightness>("Lightness", pkFloat, 0)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpSepiaEffect::Table() {
  using C = TdtpSepiaEffect;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Sepia, &TSepiaStartValues::Depth>(EffectRow<&C::FDepth, &C::SetDepth>("Depth", pkInt, 0)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpAccentEffect::Table() {
  using C = TdtpAccentEffect;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Accent, &TAccentStartValues::SelColor>(
          EffectRow<&C::FSelColor, &C::SetSelColor>("SelColor", pkColour, 0)),
      Remembered<&TStarts::Accent, &TAccentStartValues::Range>(EffectRow<&C::FRange, &C::SetRange>("Range", pkFloat, 0)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

// ---- decorations --------------------------------------------------------------------

const TEffectTable& TdtpShadowEffect::Table() {
  using C = TdtpShadowEffect;
  using V = TShadowStartValues;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Shadow, &V::DeltaA>(
          EffectRow<&C::FDeltaA, &C::SetDeltaA>("DeltaA", pkInt, 13, pfRecordedWidens | pfBounded, -3600, 3600)),
      Remembered<&TStarts::Shadow, &V::DeltaS>(
          EffectRow<&C::FDeltaS, &C::SetDeltaS>("DeltaS", pkMm, 1, pfRecordedWidens | pfBounded, -MaxMm, MaxMm)),
      // Follow the angle: remembered for the next shadow; the angle's record brings them back.
      Remembered<&TStarts::Shadow, &V::DeltaX>(
          EffectRow<&C::FDeltaX, &C::SetDeltaX>("DeltaX", pkMm, 0, pfBounded, -MaxMm, MaxMm)),
      Remembered<&TStarts::Shadow, &V::DeltaY>(
          EffectRow<&C::FDeltaY, &C::SetDeltaY>("DeltaY", pkMm, 0, pfBounded, -MaxMm, MaxMm)),
      Remembered<&TStarts::Shadow, &V::Intensity>(
          EffectRow<&C::FIntensity, &C::SetIntensity>("Intensity", pkFloat, 0, pfRecorded | pfBounded, -1000, 1000)),
      Remembered<&TStarts::Shadow, &V::Blur>(
          EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkMm, 0, pfRecordedWidens | pfBounded, -MaxMm, MaxMm)),
      Remembered<&TStarts::Shadow, &V::Color>(WrittenAsRgb(EffectRow<&C::FColor, &C::SetColor>("Color", pkColour, 0, pfRecorded))),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

// Its setters record nothing; set by name they are recorded.
const TEffectTable& TdtpFrameEffect::Table() {
  using C = TdtpFrameEffect;
  using V = TFrameStartValues;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Frame, &V::FillAlpha>(
          EffectRow<&C::FFillAlpha, &C::SetFillAlpha>("FillAlpha", pkInt, 0, pfBounded, 0, 255)),
      Remembered<&TStarts::Frame, &V::FillColor>(WrittenAsRgb(EffectRow<&C::FFillColor, &C::SetFillColor>("FillColor", pkColour, 0))),
      Remembered<&TStarts::Frame, &V::FrameWidth>(
          EffectRow<&C::FFrameWidth, &C::SetFrameWidth>("FrameWidth", pkMm, 0, pfWidens | pfBounded, -MaxMm, MaxMm)),
      Remembered<&TStarts::Frame, &V::FrameSpacing>(
          EffectRow<&C::FFrameSpacing, &C::SetFrameSpacing>("FrameSpacing", pkMm, 0, pfWidens | pfBounded, -MaxMm, MaxMm)),
      Remembered<&TStarts::Frame, &V::FrameRadius>(
          EffectRow<&C::FFrameRadius, &C::SetFrameRadius>("FrameRadius", pkMm, 0, pfBounded, -MaxMm, MaxMm)),
      Remembered<&TStarts::Frame, &V::FrameColor>(
          WrittenAsRgb(EffectRow<&C::FFrameColor, &C::SetFrameColor>("FrameColor", pkColour, 0))),
      // After the frame's picture in the file: the effect reads and writes it there.
      Remembered<&TStarts::Frame, &V::FillMethod>(
          EffectRow<&C::FFillMethod, &C::SetFillMethod>("FillMethod", pkInt, 0, pfNoXml)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

// The vignette and the image border share these; each remembers its own start values.
const TEffectTable& TdtpEdgeEffect::Table() {
  using C = TdtpEdgeEffect;
  constexpr unsigned percent = pfRecordedWidens | pfBounded;
  static const TEffectRow rows[] = {
      EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkFloat, 0, pfRecordedWidens | pfBounded, -MaxFilterFloat, MaxFilterFloat),
      EffectRow<&C::FRounded, &C::SetRounded>("Rounded", pkInt, 0, percent, -MaxPercent, MaxPercent),
      EffectRow<&C::FCoverage, &C::SetCoverage>("Coverage", pkInt, 0, percent, -MaxPercent, MaxPercent),
      EffectRow<&C::FXOffset, &C::SetXOffset>("XOffset", pkInt, 0, percent, -MaxPercent, MaxPercent),
      EffectRow<&C::FYOffset, &C::SetYOffset>("YOffset", pkInt, 0, percent, -MaxPercent, MaxPercent),
      EffectRow<&C::FIntensity, &C::SetIntensity>("Intensity", pkInt, 0, pfRecorded | pfBounded, 0, 255),
      WrittenAsRgb(EffectRow<&C::FBorderColor, &C::SetBorderColor>("BorderColor", pkColour, 0, pfRecorded)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpReflectionEffect::Table() {
  using C = TdtpReflectionEffect;
  static const TEffectRow rows[] = {
      EffectRow<&C::FDeltaX, &C::SetDeltaX>("DeltaX", pkInt, 0, pfRecordedWidens),
      EffectRow<&C::FDeltaZ, &C::SetDeltaZ>("DeltaZ", pkInt, 0, pfRecordedWidens),
      EffectRow<&C::FDeltaY, &C::SetDeltaY>("DeltaY", pkMm, 0, pfRecordedWidens | pfBounded, -MaxMm, MaxMm),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

// ---- replacements -------------------------------------------------------------------
// Their setters record nothing; set by name they are recorded.

const TEffectTable& TdtpReplacementEffect::Table() {
  using C = TdtpReplacementEffect;
  static const TEffectRow rows[] = {
      EffectRow<&C::FReplace, &C::SetReplace>("Replace", pkInt, 0, pfBounded, 0, 255),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpGradientEffect::Table() {
  using C = TdtpGradientEffect;
  using V = TGradientStartValues;
  // A name the file does not know leaves the value as it stands.
  auto named = [](TEffectRow row, std::span<const char* const> names) {
    row.EnumNames = names;
    row.Flags |= pfEnumByName | pfKeepWhenAbsent;
    return row;
  };
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Gradient, &V::Color1>(EffectRow<&C::FColor1, &C::SetColor1>("Color1", pkColour, 0)),
      Remembered<&TStarts::Gradient, &V::Color2>(EffectRow<&C::FColor2, &C::SetColor2>("Color2", pkColour, 0)),
      Remembered<&TStarts::Gradient, &V::Direction>(
          named(EffectRow<&C::FDirection, &C::SetDirection>("Direction", pkEnum, 0), GradientDirectionNames)),
      Remembered<&TStarts::Gradient, &V::FillMethod>(
          named(EffectRow<&C::FFillMethod, &C::SetFillMethod>("FillMethod", pkEnum, 0), GradientFillMethodNames)),
      Remembered<&TStarts::Gradient, &V::PaletteMethod>(
          EffectRow<&C::FPaletteMethod, &C::SetPaletteMethod>("PaletteMethod", pkInt, 0, pfBounded, 0, 255)),
      // Only with the preset palette method: the effect reads and writes it itself.
      Remembered<&TStarts::Gradient, &V::Preset>(
          named(EffectRow<&C::FPreset, &C::SetPreset>("Preset", pkEnum, 0, pfNoXml), GradientPresetNames)),
  };
  static const TEffectTable table = MakeTable(TdtpReplacementEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpTextureEffect::Table() {
  using C = TdtpTextureEffect;
  static const TEffectRow rows[] = {
      EffectRow<&C::FOffsetX, &C::SetOffsetX>("OffsetX", pkMm, 0, pfBounded, -MaxMm, MaxMm),
      EffectRow<&C::FOffsetY, &C::SetOffsetY>("OffsetY", pkMm, 0, pfBounded, -MaxMm, MaxMm),
      EffectRow<&C::FRenderDpm, &C::SetRenderDpm>("RenderDpm", pkFloat, DefaultTextureDpm),
      EffectRow<&C::FTiled, &C::SetTiled>("Tiled", pkBool, 0),
  };
  static const TEffectTable table = MakeTable(TdtpReplacementEffect::Table(), rows);
  return table;
}

// A colour keyed out of the picture; the file keeps the window colour as a number.
const TEffectTable& TdtpTransparentEffect::Table() {
  using C = TdtpTransparentEffect;
  static const TEffectRow rows[] = {
      EffectRow<&C::FTolerance, &C::SetTolerance>("Tolerance", pkInt, 0, pfRecordedWidens),
      EffectRow<&C::FTransColor, &C::SetTransColor>("TransColor", pkInt, 0, pfRecorded),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

// ---- filters ------------------------------------------------------------------------

const TEffectTable& TdtpBlurEffect::Table() {
  using C = TdtpBlurEffect;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Blur, &TBlurStartValues::Blur>(EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkInt, 0, pfRecordedWidens)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpSharpenEffect::Table() {
  using C = TdtpSharpenEffect;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Sharpen, &TSharpenStartValues::Sharpen>(
          EffectRow<&C::FSharpen, &C::SetSharpen>("Sharpen", pkInt, 0, pfRecordedWidens)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

// Channel, EmbossP and Preview are the editor's; Preview is not remembered.
const TEffectTable& TdtpBevelEffect::Table() {
  using C = TdtpBevelEffect;
  using V = TBevelStartValues;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Bevel, &V::Channel>(EffectRow<&C::FChannel, &C::SetChannel>("Channel", pkInt, 0, pfRecorded)),
      Remembered<&TStarts::Bevel, &V::EmbossP>(EffectRow<&C::FEmbossP, &C::SetEmbossP>("EmbossP", pkInt, 0, pfRecorded)),
      Remembered<&TStarts::Bevel, &V::Azimuth>(EffectRow<&C::FAzimuth, &C::SetAzimuth>(
          "Azimuth", pkFloat, 0, pfRecordedWidens | pfBounded, -MaxFilterFloat, MaxFilterFloat)),
      Remembered<&TStarts::Bevel, &V::Blur>(EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkInt, 0, pfRecordedWidens)),
      Remembered<&TStarts::Bevel, &V::Elevation>(EffectRow<&C::FElevation, &C::SetElevation>(
          "Elevation", pkFloat, 0, pfRecordedWidens | pfBounded, -MaxFilterFloat, MaxFilterFloat)),
      Remembered<&TStarts::Bevel, &V::Depth>(EffectRow<&C::FDepth, &C::SetDepth>("Depth", pkInt, 0, pfRecorded)),
      EffectRow<&C::FPreview, &C::SetPreview>("Preview", pkBool, 0, pfRecorded),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpWhiteBalanceEffect::Table() {
  using C = TdtpWhiteBalanceEffect;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::WhiteBalance, &TWhiteBalanceStartValues::Blur>(
          EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkInt, 0, pfRecorded)),
      Remembered<&TStarts::WhiteBalance, &TWhiteBalanceStartValues::Color>(
          WrittenAsRgb(EffectRow<&C::FColor, &C::SetColor>("Color", pkColour, 0, pfRecorded))),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpNoiseEffect::Table() {
  using C = TdtpNoiseEffect;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Noise, &TNoiseStartValues::TypeNoise>(
          EffectRow<&C::FTypeNoise, &C::SetTypeNoise>("TypeNoise", pkInt, 0, pfRecorded)),
      Remembered<&TStarts::Noise, &TNoiseStartValues::Amount>(
          EffectRow<&C::FAmount, &C::SetAmount>("Amount", pkInt, 0, pfRecorded)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpMotionBlurEffect::Table() {
  using C = TdtpMotionBlurEffect;
  using V = TMotionBlurStartValues;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::MotionBlur, &V::Blur>(EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkInt, 0, pfRecorded)),
      Remembered<&TStarts::MotionBlur, &V::Azimuth>(EffectRow<&C::FAzimuth, &C::SetAzimuth>("Azimuth", pkInt, 0, pfRecorded)),
      Remembered<&TStarts::MotionBlur, &V::AzimuthK>(
          EffectRow<&C::FAzimuthK, &C::SetAzimuthK>("AzimuthK", pkInt, 0, pfRecorded)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpPencilEffect::Table() {
  using C = TdtpPencilEffect;
  static const TEffectRow rows[] = {
      Remembered<&TStarts::Pencil, &TPencilStartValues::Pencil>(
          EffectRow<&C::FPencil, &C::SetPencil>("Pencil", pkInt, 0, pfRecorded)),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

// ---- hidden kinds -------------------------------------------------------------------

// Only stored: the print and export dialogs set them, and nothing records or replays them.
const TEffectTable& TdtpCMYKEffect::Table() {
  using C = TdtpCMYKEffect;
  using R = TEffectRows;
  static const TEffectRow rows[] = {
      R::Text<&C::FSrcProfile>("srcprofile"),
      R::Text<&C::FDestProfile>("destprofile"),
      // An absent intent reads empty, which builds no transform (a new effect has "0").
      R::Text<&C::FIntent>("intentprofile"),
      R::Field<&C::FBlackComp>("blackcomp", pkBool, 0, pfNoSet),
      R::Field<&C::FProofing>("Proofing", pkBool, 1, pfNoSet),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

// The recorded lines; an undo record holds the old text (SetValueByName takes it).
const TEffectTable& TdtpImageEnEffect::Table() {
  using C = TdtpImageEnEffect;
  using R = TEffectRows;
  static const TEffectRow rows[] = {
      // Line breaks come back as CR LF or LF depending on who wrote the file; one form
      // keeps a read effect writing what it read.
      [] {
        TEffectRow row = R::Text<&C::FImageEnEffect>("ImageEnEffect", pfRecorded);
        row.ReadXml = [](const TEffectRow& r, TdtpEffect& e, TXmlNode node) {
          std::string& text = static_cast<C&>(e).FImageEnEffect;
          text = node.ReadString(r.Name, "");
          for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
        };
        return row;
      }(),
      // The resource writes itself into the element, always.
      [] {
        TEffectRow row{"DialogParams", pkInt, [](const TdtpEffect&) { return TPropertyValue(0); },
                       [](TdtpEffect&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TEffectRow& r, TdtpEffect& e, TXmlNode node) {
          static_cast<C&>(e).FDialogParams->ReadResourceXml(node.NodeByName(r.Name));
        };
        row.WriteXml = [](const TEffectRow& r, const TdtpEffect& e, TXmlNode node) {
          static_cast<const C&>(e).FDialogParams->WriteResourceXml(node.NodeFindOrCreate(r.Name));
        };
        return row;
      }(),
  };
  static const TEffectTable table = MakeTable(TdtpEffect::Table(), rows);
  return table;
}

// ---- masks --------------------------------------------------------------------------
// Masks keep no undo records and are not set by name: their tables give the XML.

namespace {

using TMaskRows = TPropertyRows<TdtpMask>;

// A fraction of the shape's rectangle read from a file: finite and within [lo, hi],
// which keeps the pixel arithmetic far from overflowing; anything else reads the
// default (an infinity too, which the generic bound would clamp).
template <auto Member>
TMaskRow FractionRow(const char* name, float xmlDefault, double lo = -1000) {
  TMaskRow row = TMaskRows::Field<Member>(name, pkFloat, xmlDefault, pfBounded, lo, 1000);
  row.ReadXml = [](const TMaskRow& r, TdtpMask& mask, TXmlNode node) {
    const double v = node.ReadFloat(r.Name, r.XmlDefault);
    r.Store(mask, std::isfinite(v) ? static_cast<float>(std::clamp(v, r.Lo, r.Hi)) : static_cast<float>(r.XmlDefault));
  };
  return row;
}

// A byte from a file: a whole number held to 0..255.
template <auto Member>
TMaskRow ByteRow(const char* name) {
  return TMaskRows::Field<Member>(name, pkInt, 0, pfBounded, 0, 255);
}

template <size_t N>
TMaskTable MakeMaskTable(const char* className, const TMaskTable* parent, const TMaskRow (&rows)[N]) {
  return TMaskTable{className, parent, std::span<const TMaskRow>(rows, N)};
}

}  // namespace

const TMaskTable& TdtpMask::Table() {
  using C = TdtpMask;
  static const TMaskRow rows[] = {
      TMaskRows::Field<&C::FEnabled>("Enabled", pkBool, 0),
      TMaskRows::Field<&C::FFlipAlphaChannel>("FlipAlphaChannel", pkBool, 0),
      ByteRow<&C::FOperation>("Operation"),
  };
  static const TMaskTable table = MakeMaskTable("TdtpMask", nullptr, rows);
  return table;
}

const TMaskTable& TdtpFeatherMask::Table() {
  // No negative feather: it would grow the margins inwards.
  static const TMaskRow rows[] = {FractionRow<&TdtpFeatherMask::Feather>("Feather", 0, 0)};
  static const TMaskTable table = MakeMaskTable("TdtpFeatherMask", &TdtpMask::Table(), rows);
  return table;
}

const TMaskTable& TdtpPositionMask::Table() {
  using C = TdtpPositionMask;
  static const TMaskRow rows[] = {
      FractionRow<&C::Height>("Height", 1), FractionRow<&C::Left>("Left", 0), FractionRow<&C::Top>("Top", 0),
      FractionRow<&C::Width>("Width", 1),   ByteRow<&C::Rotation>("Rotation"),
  };
  static const TMaskTable table = MakeMaskTable("TdtpPositionMask", &TdtpMask::Table(), rows);
  return table;
}

const TMaskTable& TdtpBitmapMask::Table() {
  using C = TdtpBitmapMask;
  static const TMaskRow rows[] = {
      TMaskRows::Field<&C::OutsideIsTransparent>("OutsideIsTransparent", pkBool, 0),
      // The picture writes itself into the element, once it knows the document whose
      // archive holds its bytes.
      [] {
        TMaskRow row{"Image", pkInt, [](const TdtpMask&) { return TPropertyValue(0); }, [](TdtpMask&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TMaskRow& r, TdtpMask& m, TXmlNode node) {
          C& mask = static_cast<C&>(m);
          mask.AttachDocument();
          mask.FImage->ReadResourceXml(node.NodeByName(r.Name));
        };
        row.WriteXml = [](const TMaskRow& r, const TdtpMask& m, TXmlNode node) {
          const C& mask = static_cast<const C&>(m);
          mask.AttachDocument();
          mask.FImage->WriteResourceXml(node.NodeFindOrCreate(r.Name));
        };
        return row;
      }(),
  };
  static const TMaskTable table = MakeMaskTable("TdtpBitmapMask", &TdtpPositionMask::Table(), rows);
  return table;
}

const TMaskTable& TdtpPolygonMask::Table() {
  using C = TdtpPolygonMask;
  static const TMaskRow rows[] = {
      TMaskRows::Text<&C::GlyphFontName>("GlyphFontName"),
      ByteRow<&C::Shape>("Shape"),
      // An absent style reads 0 (the contours given), not the new mask's 3.
      ByteRow<&C::Style>("Style"),
      // Four Booleans under one element, written only for a style with a bit set.
      [] {
        TMaskRow row = TMaskRows::Field<&C::GlyphFontStyle>("GlyphFontStyle", pkInt, 0, pfNoSet);
        row.ReadXml = [](const TMaskRow& r, TdtpMask& m, TXmlNode node) {
          const TXmlNode style = node.NodeByName(r.Name);
          static_cast<C&>(m).GlyphFontStyle = style ? ReadFontStyleXml(style) : 0;
        };
        row.WriteXml = [](const TMaskRow& r, const TdtpMask& m, TXmlNode node) {
          const uint8_t style = static_cast<const C&>(m).GlyphFontStyle;
          if (style != 0) WriteFontStyleXml(node.NodeFindOrCreate(r.Name), style);
        };
        return row;
      }(),
      TMaskRows::Text<&C::GlyphText>("GlyphText"),
  };
  static const TMaskTable table = MakeMaskTable("TdtpPolygonMask", &TdtpPositionMask::Table(), rows);
  return table;
}

}  // namespace orv

/*
 * Changes the colours of a bitmap's pixels in place, either through one 256-entry table per
 * channel or through a function called for the visible pixels. The effects with settings take
 * their start values from their own property table in the constructor. Brightness and contrast are
 * worked into the channel tables by Prepare, which has to run again once new values have been
 * read; the hue, sepia and accent effects use their settings directly at each pass. AutoLevels
 * joins the parts: it renders a shape small, gathers a weighted histogram, has LevelsFromHistogram
 * derive brightness and contrast, and gives the shape a new effect holding them.
 */
#include "effects/colour_effects.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_properties.h"
#include "effects/effect_shape.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/channel_tables.h"
#include "platform/gfx/fast_paths.h"

namespace orv {

// ---- lookup tables --------------------------------------------------------------

TdtpColorLUTEffect::TdtpColorLUTEffect() {
  // Identity tables, so the colours stay as they are until a derived class fills in its own.
  for (int i = 0; i < 256; ++i) RedTable[i] = GreenTable[i] = BlueTable[i] = uint8_t(i);
  SetCategory("Kolor");
}

void TdtpColorLUTEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  // The workers share a copy of the tables that nothing changes while they run; with the
  // split pass held off, the plain loop runs, which the split pass is tested against.
  const TChannelTables tables(RedTable, GreenTable, BlueTable);
  const bool plain = !FastPathOn(fpEffectRows);
  ForEachPixelRow(bitmap, bitmap.BoundsRect(), [&](TColor32* p, int32_t count) {
    if (plain) {
      tables.ApplyToRowPlain(p, count);
    } else {
      tables.ApplyToRow(p, count);
    }
  });
}

TdtpBrightContrEffect::TdtpBrightContrEffect() {
  ApplyStartValues(Table(), *this);
  // The base constructor left identity tables, so they are built here, after the start values are
  // in place.
  Prepare();
}

void TdtpBrightContrEffect::Prepare() {
  for (int i = 0; i < 256; ++i) {
    // Contrast turns about level 127, then brightness shifts the result. With contrast 2 and
    // brightness 10, level 100 becomes -54 + 127 + 10 = 83, and level 200 becomes 283, held to
    // 255. Contrast 1 with brightness 0 is the identity. LevelsFromHistogram solves this same
    // formula, so the two must change together.
    const double v = std::nearbyint((i - 127) * double(FContrast) + 127 + double(FBrightness));
    // An infinite contrast times zero at level 127 is NaN, which clamp would let through to an
    // undefined conversion.
    const uint8_t t = uint8_t(std::isnan(v) ? 0 : std::clamp(v, 0.0, 255.0));
    RedTable[i] = GreenTable[i] = BlueTable[i] = t;
  }
}

void TdtpBrightContrEffect::SetBrightness(float value) {
  SetProperty(FBrightness, value);
}

void TdtpBrightContrEffect::SetContrast(float value) {
  SetProperty(FContrast, value);
}

// The lookup tables follow what was read, as they follow every setter.
void TdtpBrightContrEffect::ReadEffectXml(TXmlNode node) {
  TdtpColorLUTEffect::ReadEffectXml(node);
  if (node) Prepare();
}

// ---- per-pixel functions ------------------------------------------------------------

void TdtpColorFunctionEffect::Apply(TBitmap32& bitmap, TDeviceContext&) { ApplyToRect(bitmap, bitmap.BoundsRect()); }

TdtpHSLAdjustEffect::TdtpHSLAdjustEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Kolor");
}

void TdtpHSLAdjustEffect::ApplyToRect(TBitmap32& bitmap, const TRect& rect) {
  const float dh = FHue, ds = FSaturation, dl = FLightness;
  // A setting that is infinite or NaN leaves the picture unchanged; an infinite hue would make the
  // shift NaN, which the wrapping below cannot bring back into 0..1.
  if (!std::isfinite(dh) || !std::isfinite(ds) || !std::isfinite(dl)) return;
  // A hue shift of many turns wraps in one step, the same as turning it turn by turn.
  const float shift = dh - std::trunc(dh);
  ForEachVisiblePixel(bitmap, rect, [=](TColor32 c) {
    float h, s, l;
    Color32ToHSL(c, h, s, l);
    // Hue is counted in turns: a setting of 2.75 gives a shift of 0.75, and a pixel at 0.5 goes to
    // 1.25 and wraps to 0.25.
    h += shift;
    while (h > 1) h -= 1;
    while (h < 0) h += 1;
    return HSLToColor32(h, std::clamp(s + ds, 0.0f, 1.0f), std::clamp(l + dl, 0.0f, 1.0f));
  });
}

void TdtpHSLAdjustEffect::SetHue(float value) { SetProperty(FHue, value); }
void TdtpHSLAdjustEffect::SetSaturation(float value) {
  SetProperty(FSaturation, value);
}
void TdtpHSLAdjustEffect::SetLightness(float value) {
  SetProperty(FLightness, value);
}

TdtpSepiaEffect::TdtpSepiaEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Kolor");
}

void TdtpSepiaEffect::ApplyToRect(TBitmap32& bitmap, const TRect& rect) {
  // At 255 either way red and green are already saturated for every y, so the limit alters no
  // result and keeps 2 * depth from overflowing.
  const int32_t depth = std::clamp(FDepth, -255, 255);
  ForEachVisiblePixel(bitmap, rect, [=](TColor32 c) {
    // The weights add up to 256, so y stays within 0..255. Red 200, green 100, blue 50 give 30650
    // >> 8 = 119; with depth 20 the pixel becomes 159, 139, 119.
    const int32_t y = (int32_t((c >> 16) & 0xFF) * 61 + int32_t((c >> 8) & 0xFF) * 174 + int32_t(c & 0xFF) * 21) >> 8;
    const uint32_t r = uint32_t(std::clamp(y + 2 * depth, 0, 255)), g = uint32_t(std::clamp(y + depth, 0, 255));
    return (r << 16) | (g << 8) | uint32_t(y);
  });
}

void TdtpSepiaEffect::SetDepth(int32_t value) { SetProperty(FDepth, value); }

TdtpAccentEffect::TdtpAccentEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Kolor");
}

void TdtpAccentEffect::ApplyToRect(TBitmap32& bitmap, const TRect& rect) {
  const double centre = WinColorToHue(TColor(FSelColor & 0x00FFFFFF));
  // The range is centred on the chosen hue and may cross 0 degrees. Centre 120 with range 40 gives
  // 100 to 140; centre 10 gives 350 to 30, where lo exceeds hi and the test below accepts either
  // side of zero.
  const double lo = FloatMod(360, centre - double(FRange) / 2 + 360);
  const double hi = FloatMod(360, centre + double(FRange) / 2);
  ForEachVisiblePixel(bitmap, rect, [=](TColor32 c) {
    float h, s, v;
    Color32ToHSV(c, h, s, v);
    const bool keep = lo < hi ? (lo < h && h < hi) : (h < hi || h > lo);
    // Zero saturation makes a grey, with the pixel's HSV value as its lightness.
    return keep ? c : HSLToColor32(0, 0, v);
  });
}

void TdtpAccentEffect::SetRange(float value) { SetProperty(FRange, value); }
void TdtpAccentEffect::SetSelColor(uint32_t value) {
  SetProperty(FSelColor, value);
}

// ---- automatic levels ---------------------------------------------------------------

void LevelsFromHistogram(const std::array<uint32_t, 256>& histogram, float& brightness, float& contrast) {
  double total = 0;
  for (uint32_t e : histogram) total += e;
  const double p2 = total * 0.02, p98 = total * 0.98;
  // lo and hi are the levels where the running sum crosses 2% and 98%, interpolated from the last
  // level that had weight. With 100 counts each at levels 50 and 150, lo is 0 + 4 * 50 / 100 = 2
  // and hi is 50 + 96 * 100 / 100 = 146.
  double lo = 0, hi = 255, prev = 0, prevIndex = 0, cum = 0;
  for (int i = 0; i < 256; ++i) {
    cum += histogram[i];
    // Levels without weight are passed over, which also keeps the divisor from being zero.
    if (cum != prev) {
      if (cum >= p2 && prev <= p2) lo = prevIndex + (p2 - prev) * (i - prevIndex) / (cum - prev);
      if (cum >= p98 && prev <= p98) hi = prevIndex + (p98 - prev) * (i - prevIndex) / (cum - prev);
    }
    if (cum > prev) {
      prev = cum;
      prevIndex = i;
    }
  }
  // A histogram without weight keeps the points at the ends of the range and gets a
  // definite, slight stretch; only coinciding points would divide by zero.
  if (!(hi - lo > 1e-9)) {
    // Reached when all the weight is at level 0, for instance; these values make Prepare's table
    // the identity.
    brightness = 0;
    contrast = 1;
    return;
  }
  // Each target moves only 15% of the way from 0.98 or 0.02 towards the point measured, so hi =
  // 146 aims at about 0.919, level 234.
  const double hiTarget = (hi / 255 - 0.98) * 0.15 + 0.98;
  const double loTarget = (lo / 255 - 0.02) * 0.15 + 0.02;
  const double c = (hiTarget - loTarget) * 255 / (hi - lo);
  contrast = float(c);
  // Prepare's formula solved for brightness at hi, so that hi lands on its target; the slope c
  // then brings lo to its own.
  brightness = float(hiTarget * 255 - ((hi - 127) * c + 127));
}

void AutoLevels(TdtpEffectShape* shape) {
  if (!shape) return;
  while (auto* e = shape->FindEffectOfClass<TdtpBrightContrEffect>()) shape->RemoveEffect(e);
  std::array<uint32_t, 256> histogram{};
  float brightness = 0, contrast = 1;
  // A side from a damaged file is held to what a bitmap can have at all.
  auto side = [](float mm) {
    // Two pixels per millimetre: 210 mm gives 420 pixels. A side that rounds to 0 skips the
    // rendering.
    const double v = std::nearbyint(double(mm) * 2);
    return std::isfinite(v) ? int32_t(std::clamp(v, 0.0, 1e6)) : 0;
  };
  const int32_t w = side(shape->DocWidth()), h = side(shape->DocHeight());
  std::unique_ptr<TBitmap32> rendered = w > 0 && h > 0 ? shape->RenderToBitmap(w, h, 0, dtTransparent) : nullptr;
  if (rendered && !rendered->Empty()) {
    // Each channel value is counted at its own level with its luma weight, 256 per pixel in all,
    // so the shift by 8 below turns the sums back into pixel counts.
    std::array<uint64_t, 256> sums{};
    const TColor32* p = rendered->Bits();
    for (int64_t i = 0, n = rendered->PixelCount(); i < n; ++i) {
      sums[p[i] & 0xFF] += 21;
      sums[(p[i] >> 8) & 0xFF] += 174;
      sums[(p[i] >> 16) & 0xFF] += 61;
    }
    for (int i = 0; i < 256; ++i) histogram[i] = uint32_t(std::min<uint64_t>(sums[i] >> 8, UINT32_MAX));
  }
  rendered.reset();
  // Nothing rendered is a histogram without weight, which has levels of its own.
  LevelsFromHistogram(histogram, brightness, contrast);
  auto effect = std::make_unique<TdtpBrightContrEffect>();
  effect->SetBrightness(brightness);
  effect->SetContrast(contrast);
  shape->InsertEffect(0, std::move(effect));
}

// ---- the property tables ------------------------------------------------------------
// Their setters record nothing; set by name (an editor, an undo replay) they are recorded.

const TEffectTable& TdtpBrightContrEffect::Table() {
  using C = TdtpBrightContrEffect;
  using S = TEffectStartValues;
  static const TEffectRow rows[] = {
      Remembered<&S::BrightContr, &TBrightContrStartValues::Brightness>(
          EffectRow<&C::FBrightness, &C::SetBrightness>("Brightness", pkFloat, 0)),
      Remembered<&S::BrightContr, &TBrightContrStartValues::Contrast>(
          EffectRow<&C::FContrast, &C::SetContrast>("Contrast", pkFloat, 0)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpHSLAdjustEffect::Table() {
  using C = TdtpHSLAdjustEffect;
  using S = TEffectStartValues;
  static const TEffectRow rows[] = {
      Remembered<&S::HSLAdjust, &THSLAdjustStartValues::Hue>(EffectRow<&C::FHue, &C::SetHue>("Hue", pkFloat, 0)),
      Remembered<&S::HSLAdjust, &THSLAdjustStartValues::Saturation>(
          EffectRow<&C::FSaturation, &C::SetSaturation>("Saturation", pkFloat, 0)),
      Remembered<&S::HSLAdjust, &THSLAdjustStartValues::Lightness>(
          EffectRow<&C::FLightness, &C::SetLightness>("Lightness", pkFloat, 0)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpSepiaEffect::Table() {
  using C = TdtpSepiaEffect;
  using S = TEffectStartValues;
  // The row sets no limits on the depth; ApplyToRect applies them at use.
  static const TEffectRow rows[] = {
      Remembered<&S::Sepia, &TSepiaStartValues::Depth>(EffectRow<&C::FDepth, &C::SetDepth>("Depth", pkInt, 0)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpAccentEffect::Table() {
  using C = TdtpAccentEffect;
  using S = TEffectStartValues;
  // The colour is kept whole here, and its top byte is masked off only when the hue is taken.
  static const TEffectRow rows[] = {
      Remembered<&S::Accent, &TAccentStartValues::SelColor>(
          EffectRow<&C::FSelColor, &C::SetSelColor>("SelColor", pkColour, 0)),
      Remembered<&S::Accent, &TAccentStartValues::Range>(EffectRow<&C::FRange, &C::SetRange>("Range", pkFloat, 0)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

}  // namespace orv

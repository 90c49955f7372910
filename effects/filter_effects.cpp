/*
 * Filters that rewrite the pixels of a shape's bitmap in place. Each class's constructor loads its
 * fields through its property table, its setters go through SetProperty, and Apply reads the
 * fields when the effect runs. Blur, sharpen, bevel, motion blur and pencil first multiply their
 * sizes by the output's scale, so one setting looks alike at different resolutions, while noise
 * and white balance use their numbers unscaled. The tables at the end tie a field to its setter,
 * its name, its flags and its remembered start value, so a new property needs a row there as well
 * as a setter.
 */
#include "effects/filter_effects.h"

#include <algorithm>

#include "effects/effect_properties.h"
#include "effects/effect_shape.h"
#include "effects/effect_values.h"
#include "effects/pixel_ops.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/blur.h"
#include "platform/gfx/clamp.h"
#include "platform/imaging/sharpen.h"
#include "platform/imaging/white_balance.h"

namespace orv {

// ---- blur --------------------------------------------------------------------------

TdtpBlurEffect::TdtpBlurEffect() {
  // FBlur has no initialiser in the class, so the start values must be applied before anything
  // reads it.
  ApplyStartValues(Table(), *this);
  SetCategory("Efekt");
}

void TdtpBlurEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  // The radius is turned into output pixels here: a Blur of 5 on a device with twice ScreenDpm
  // blurs by 10 pixels.
  FastBlur(bitmap, static_cast<float>(FBlur * ScreenScale(device)), bitmap.ClipRect());
}

void TdtpBlurEffect::ExpandMargins(float& left, float& top, float& right, float& bottom) const {
  // A Blur of 4 asks for 6 on each side. A negative Blur gives 0, so this effect can't shrink the
  // margins.
  const float m = std::max(FBlur * 1.5f, 0.0f);
  // Added to what is already there, not compared with it, because blurs in a chain spread each
  // other's result further.
  left += m, top += m, right += m, bottom += m;
}

void TdtpBlurEffect::SetBlur(int32_t value) { SetProperty(FBlur, value); }

// ---- sharpen -----------------------------------------------------------------------

TdtpSharpenEffect::TdtpSharpenEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Efekt");
}

void TdtpSharpenEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  // The orv:: is needed: inside this class the plain name finds the Sharpen() getter. The amount
  // is rounded to a whole number, halves to even, so Sharpen 1 at scale 0.5 gives 2.5 and passes
  // 2.
  orv::Sharpen(bitmap, 8, RoundPixels(FSharpen * ScreenScale(device) * 5));
}

void TdtpSharpenEffect::SetSharpen(int32_t value) {
  SetProperty(FSharpen, value);
}

// ---- bevel -------------------------------------------------------------------------

TdtpBevelEffect::TdtpBevelEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Efekt");
}

void TdtpBevelEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  const double k = ScreenScale(device);
  // Lengths are scaled, but FAzimuth is an angle and goes to the bevel as it stands.
  const float depth = static_cast<float>(FDepth * k), amount = static_cast<float>(FBlur * k);
  const float postBlur = static_cast<float>(FElevation * k);
  // Text is tested before Elevation, so letters are masked even when there is no final blur.
  if (Shape() && Shape()->IsTextShape()) {
    // Letters keep their own soft edges: the relief's blur must not spread them.
    TBitmap32 letters;
    // The copy must be taken before the bevel overwrites the bitmap, since its alpha is the mask
    // used afterwards.
    CopyPixels(letters, bitmap);
    // The outer colour has zero alpha, so that anything read beyond the copy's edge counts as
    // transparent.
    letters.SetOuterColor(0x00FFFFFF);
    BevelFromAlpha(bitmap, FAzimuth, postBlur, depth, amount);
    ApplyAlphaMask(bitmap, letters);
  } else if (FElevation == 0) {
    // With no final blur the inside is not put back, and the bevel's result stands over the whole
    // bitmap.
    BevelFromAlpha(bitmap, FAzimuth, 0, depth, amount);
  } else {
    // A photo keeps its inside as it was: only a border as wide as the relief is lit.
    TBitmap32 inside;
    CopyPixels(inside, bitmap);
    BevelFromAlpha(bitmap, FAzimuth, postBlur, depth, amount);
    // The border is counted in 64 bits because RoundPixels may return the int32 limit, and 2 * r
    // would then overflow. Negative widths become 0, which puts the whole picture back.
    const int64_t r = std::max<int64_t>(RoundPixels(amount), 0);
    const int64_t w = bitmap.Width(), h = bitmap.Height();
    // With r = 10 on a 100 x 80 bitmap, rows 10 to 69 get back 80 pixels each, starting at column
    // 10. When the two borders meet or overlap there is no inside, and the bevelled picture is
    // left as it is.
    if (w - 2 * r > 0 && h - 2 * r > 0)
      for (int64_t y = r; y < h - r; ++y)
        std::copy_n(inside.ScanLine(int32_t(y)) + r, w - 2 * r, bitmap.ScanLine(int32_t(y)) + r);
    bitmap.Changed();
  }
}

void TdtpBevelEffect::SetChannel(int32_t value) { SetProperty(FChannel, value); }
void TdtpBevelEffect::SetEmbossP(int32_t value) { SetProperty(FEmbossP, value); }
void TdtpBevelEffect::SetAzimuth(float value) {
  SetProperty(FAzimuth, value);
}
void TdtpBevelEffect::SetElevation(float value) {
  SetProperty(FElevation, value);
}
void TdtpBevelEffect::SetDepth(int32_t value) { SetProperty(FDepth, value); }
void TdtpBevelEffect::SetPreview(bool value) { SetProperty(FPreview, value); }
void TdtpBevelEffect::SetBlur(int32_t value) { SetProperty(FBlur, value); }

// ---- white balance -----------------------------------------------------------------

TdtpWhiteBalanceEffect::TdtpWhiteBalanceEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Kolor");
}

void TdtpWhiteBalanceEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  // FBlur is a mode switch in this class, not a width, so it must not be scaled by the device.
  if (FBlur == 1) {
    const TColor32 white = WinColorToColor32(FColor);
    WhiteBalanceToColor(bitmap, RedComponent(white), GreenComponent(white), BlueComponent(white));
  } else {
    AutoWhiteBalance(bitmap);
  }
}

void TdtpWhiteBalanceEffect::SetColor(TColor value) {
  SetProperty(FColor, value);
}
void TdtpWhiteBalanceEffect::SetBlur(int32_t value) {
  SetProperty(FBlur, value);
}

// ---- noise -------------------------------------------------------------------------

TdtpNoiseEffect::TdtpNoiseEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Efekt");
}

void TdtpNoiseEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  // The device is ignored, so the same Amount is passed on at any resolution.
  if (FTypeNoise == 1) AddColorNoise(bitmap, FAmount);
  else AddMonoNoise(bitmap, FAmount);
}

void TdtpNoiseEffect::SetAmount(int32_t value) { SetProperty(FAmount, value); }
void TdtpNoiseEffect::SetTypeNoise(int32_t value) {
  SetProperty(FTypeNoise, value);
}

// ---- motion blur -------------------------------------------------------------------

TdtpMotionBlurEffect::TdtpMotionBlurEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Efekt");
}

void TdtpMotionBlurEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  // The margins round the shape stay as they are.
  const TRect bounds = Shape() ? Shape()->GetPaintRect(device) : bitmap.BoundsRect();
  // The length is doubled on top of the scale: Blur 10 at scale 1 passes 20. An effect without a
  // shape has no paint rectangle, so the bounds fall back to the whole bitmap.
  MotionBlur(bitmap, static_cast<float>(FBlur * ScreenScale(device) * 2), static_cast<float>(FAzimuth), bounds, true);
}

void TdtpMotionBlurEffect::SetBlur(int32_t value) {
  SetProperty(FBlur, value);
}
void TdtpMotionBlurEffect::SetAzimuth(int32_t value) {
  SetProperty(FAzimuth, value);
}
void TdtpMotionBlurEffect::SetAzimuthK(int32_t value) {
  SetProperty(FAzimuthK, value);
}

// ---- pencil ------------------------------------------------------------------------

TdtpPencilEffect::TdtpPencilEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Efekt");
}

// The lower limit matters: with an unblurred negative, the dodge in Apply would turn every grey
// above 0 white and no lines would remain. At k = 2, a Pencil of 3 gives 6, 15 is held to 20 and 0
// becomes 1.
int32_t TdtpPencilEffect::StrokeWidth(int32_t pencil, double k) { return RoundClamp(1, 20, pencil * k); }

void TdtpPencilEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  const int32_t w = StrokeWidth(FPencil, ScreenScale(device));
  TBitmap32 negative;
  CopyPixels(negative, bitmap);
  ConvertToGrayscale(negative);
  // The grey picture goes back into the bitmap before the inversion, so that the two hold the
  // positive and the negative of the same greys.
  CopyPixels(bitmap, negative);
  InvertRGB(negative);
  FastBlur(negative, static_cast<float>(w), bitmap.ClipRect());
  // Colour dodge of the grey picture by its blurred negative: flat areas go white,
  // edges stay as dark as the picture.
  const int32_t width = bitmap.Width();
  // A row reads the finished negative and writes only its own pixels, so rows can run in any order
  // on the workers.
  EffectRows(0, bitmap.Height(), [&](int32_t y) {
    const TColor32* b = negative.ScanLine(y);
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      // Alpha is carried over untouched; only the three colour bytes are dodged.
      TColor32 out = p[x] & 0xFF000000;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t bc = (b[x] >> shift) & 0xFF, pc = (p[x] >> shift) & 0xFF;
        // Flat grey 100 has the negative 155, so 100 * 255 / 100 gives 255, white. A darker 50
        // where the blurred negative is 100 gives 12750 / 155 = 82 and stays visible as a line.
        // Quotients above 255 are cut, and bc = 255 keeps pc because the divisor would be 0.
        const uint32_t v = bc < 255 ? std::min<uint32_t>(255, pc * 255 / (255 - bc)) : pc;
        out |= v << shift;
      }
      p[x] = out;
    }
  });
  bitmap.Changed();
}

void TdtpPencilEffect::SetPencil(int32_t value) { SetProperty(FPencil, value); }

// ---- the property tables ------------------------------------------------------------

const TEffectTable& TdtpBlurEffect::Table() {
  using C = TdtpBlurEffect;
  using S = TEffectStartValues;
  // The rows and the table are function statics, built at the first call, which is why the
  // constructor can already use them.
  static const TEffectRow rows[] = {
      Remembered<&S::Blur, &TBlurStartValues::Blur>(EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkInt, 0, pfRecordedWidens)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpSharpenEffect::Table() {
  using C = TdtpSharpenEffect;
  using S = TEffectStartValues;
  static const TEffectRow rows[] = {
      Remembered<&S::Sharpen, &TSharpenStartValues::Sharpen>(
          EffectRow<&C::FSharpen, &C::SetSharpen>("Sharpen", pkInt, 0, pfRecordedWidens)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

// Channel, EmbossP and Preview are the editor's; Preview is not remembered.
const TEffectTable& TdtpBevelEffect::Table() {
  using C = TdtpBevelEffect;
  using V = TBevelStartValues;
  using S = TEffectStartValues;
  // Only the two float rows are bounded, which holds them within plus or minus
  // MaxEffectFilterValue.
  static const TEffectRow rows[] = {
      Remembered<&S::Bevel, &V::Channel>(EffectRow<&C::FChannel, &C::SetChannel>("Channel", pkInt, 0, pfRecorded)),
      Remembered<&S::Bevel, &V::EmbossP>(EffectRow<&C::FEmbossP, &C::SetEmbossP>("EmbossP", pkInt, 0, pfRecorded)),
      Remembered<&S::Bevel, &V::Azimuth>(EffectRow<&C::FAzimuth, &C::SetAzimuth>(
          "Azimuth", pkFloat, 0, pfRecordedWidens | pfBounded, -MaxEffectFilterValue, MaxEffectFilterValue)),
      Remembered<&S::Bevel, &V::Blur>(EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkInt, 0, pfRecordedWidens)),
      Remembered<&S::Bevel, &V::Elevation>(EffectRow<&C::FElevation, &C::SetElevation>(
          "Elevation", pkFloat, 0, pfRecordedWidens | pfBounded, -MaxEffectFilterValue, MaxEffectFilterValue)),
      Remembered<&S::Bevel, &V::Depth>(EffectRow<&C::FDepth, &C::SetDepth>("Depth", pkInt, 0, pfRecorded)),
      EffectRow<&C::FPreview, &C::SetPreview>("Preview", pkBool, 0, pfRecorded),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpWhiteBalanceEffect::Table() {
  using C = TdtpWhiteBalanceEffect;
  using S = TEffectStartValues;
  // Blur is a plain integer row although Apply treats it as a choice between two methods; values
  // other than 1 all mean automatic.
  static const TEffectRow rows[] = {
      Remembered<&S::WhiteBalance, &TWhiteBalanceStartValues::Blur>(
          EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkInt, 0, pfRecorded)),
      Remembered<&S::WhiteBalance, &TWhiteBalanceStartValues::Color>(
          WrittenAsRgb(EffectRow<&C::FColor, &C::SetColor>("Color", pkColour, 0, pfRecorded))),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpNoiseEffect::Table() {
  using C = TdtpNoiseEffect;
  using S = TEffectStartValues;
  static const TEffectRow rows[] = {
      Remembered<&S::Noise, &TNoiseStartValues::TypeNoise>(
          EffectRow<&C::FTypeNoise, &C::SetTypeNoise>("TypeNoise", pkInt, 0, pfRecorded)),
      Remembered<&S::Noise, &TNoiseStartValues::Amount>(
          EffectRow<&C::FAmount, &C::SetAmount>("Amount", pkInt, 0, pfRecorded)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpMotionBlurEffect::Table() {
  using C = TdtpMotionBlurEffect;
  using V = TMotionBlurStartValues;
  using S = TEffectStartValues;
  // These rows are recorded but don't carry the widening flag, in step with Apply, which keeps the
  // smear inside the shape's rectangle.
  static const TEffectRow rows[] = {
      Remembered<&S::MotionBlur, &V::Blur>(EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkInt, 0, pfRecorded)),
      Remembered<&S::MotionBlur, &V::Azimuth>(EffectRow<&C::FAzimuth, &C::SetAzimuth>("Azimuth", pkInt, 0, pfRecorded)),
      Remembered<&S::MotionBlur, &V::AzimuthK>(
          EffectRow<&C::FAzimuthK, &C::SetAzimuthK>("AzimuthK", pkInt, 0, pfRecorded)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

const TEffectTable& TdtpPencilEffect::Table() {
  using C = TdtpPencilEffect;
  using S = TEffectStartValues;
  // The row has no limits of its own; StrokeWidth holds the value when the effect is drawn, so the
  // stored number may lie outside 1 to 20.
  static const TEffectRow rows[] = {
      Remembered<&S::Pencil, &TPencilStartValues::Pencil>(
          EffectRow<&C::FPencil, &C::SetPencil>("Pencil", pkInt, 0, pfRecorded)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

}  // namespace orv

#include "effects/border_effects.h"

#include <algorithm>

#include "effects/effect_properties.h"
#include "effects/effect_shape.h"
#include "effects/effect_values.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/blur.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/round_rect.h"

namespace orv {

namespace {

// round(size / 2 / 100 x percent), as the window and the band are measured.
int32_t HalfPercent(int32_t size, int32_t percent) { return RoundPixels(double(size) / 2 / 100 * percent); }

}  // namespace

// ---- shared ------------------------------------------------------------------------

TdtpEdgeEffect::TdtpEdgeEffect(TBorderStartValues& start)
    : FStart(start),
      FBlur(start.Blur),
      FRounded(start.Rounded),
      FCoverage(start.Coverage),
      FXOffset(start.XOffset),
      FYOffset(start.YOffset),
      FIntensity(start.Intensity),
      FBorderColor(static_cast<TColor>(start.BorderColor)) {
  SetCategory("Dekor");
}

TRect TdtpEdgeEffect::BlurBounds(const TBitmap32& bitmap, const TDeviceContext& device) const {
  return Shape() ? Shape()->GetPaintRect(device) : bitmap.BoundsRect();
}

void TdtpEdgeEffect::SetBlur(float value) { SetProperty(FBlur, value, [this] { FStart.Blur = FBlur; }); }
void TdtpEdgeEffect::SetRounded(int32_t value) {
  SetProperty(FRounded, value, [this] { FStart.Rounded = FRounded; });
}
void TdtpEdgeEffect::SetCoverage(int32_t value) {
  SetProperty(FCoverage, value, [this] { FStart.Coverage = FCoverage; });
}
void TdtpEdgeEffect::SetXOffset(int32_t value) {
  SetProperty(FXOffset, value, [this] { FStart.XOffset = FXOffset; });
}
void TdtpEdgeEffect::SetYOffset(int32_t value) {
  SetProperty(FYOffset, value, [this] { FStart.YOffset = FYOffset; });
}
void TdtpEdgeEffect::SetIntensity(int32_t value) {
  SetProperty(FIntensity, value, [this] { FStart.Intensity = FIntensity; });
}
void TdtpEdgeEffect::SetBorderColor(TColor value) {
  if (SetProperty(FBorderColor, value)) FStart.BorderColor = static_cast<uint32_t>(value);
}

// ---- vignette ----------------------------------------------------------------------

TdtpVignetteEffect::TdtpVignetteEffect() : TdtpEdgeEffect(EffectStartValues().Vignette) {}

TRect TdtpVignetteEffect::Window(int32_t w, int32_t h, int32_t coverage, int32_t xOffset, int32_t yOffset) {
  const int32_t cx = HalfPercent(w, coverage), cy = HalfPercent(h, coverage);
  const int32_t ox = HalfPercent(w, xOffset), oy = HalfPercent(h, yOffset);
  auto at = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  return {at(int64_t(cx) + ox), at(int64_t(cy) + oy), at(int64_t(w) - cx + ox), at(int64_t(h) - cy + oy)};
}

void TdtpVignetteEffect::CornerEllipse(const TRect& window, int32_t rounded, int32_t& rx, int32_t& ry) {
  rx = RoundPixels(double(window.Right - window.Left) / 100 * rounded);
  ry = RoundPixels(double(window.Bottom - window.Top) / 100 * rounded);
}

void TdtpVignetteEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const TColor32 c = WinColorToColor32(FBorderColor);
  // A mask of its own rather than one from the arena, which the blur below takes its
  // larger block from while the mask is held: both from the arena would leave it more
  // idle than it keeps, and every page would allocate them anew.
  TBitmap32 mask(w, h);
  mask.SetOuterColor(c & 0x00FFFFFF);
  const TRect window = Window(w, h, FCoverage, FXOffset, FYOffset);
  int32_t rx, ry;
  CornerEllipse(window, FRounded, rx, ry);
  // The colour round the window (its rows as the aliased round rectangle covers them),
  // taking the picture's alpha where that is below 254 so that the colour does not
  // spill over the shape's transparent parts.
  EffectRows(0, h, [&](int32_t y) {
    int64_t x0, x1;
    RoundRectRowSpan(window, rx, ry, y, x0, x1);
    x0 = std::clamp<int64_t>(x0, 0, w), x1 = std::clamp<int64_t>(x1, x0, w);
    TColor32* m = mask.ScanLine(y);
    const TColor32* p = bitmap.ScanLine(y);
    // Three runs without a test of the place in each: the colour, the window, the colour.
    auto run = [m, p](int64_t from, int64_t to, TColor32 v) {
      for (int64_t x = from; x < to; ++x) m[x] = p[x] < 0xFE000000u ? (v & 0x00FFFFFF) | (p[x] & 0xFF000000) : v;
    };
    run(0, x0, c);
    run(x0, x1, 0);
    run(x1, w, c);
  });
  FastBlur(mask, static_cast<float>(5 * FBlur * ScreenScale(device)), BlurBounds(bitmap, device));
  if (!FastPathOn(fpEffectRows)) return BlendBitmapAt(mask, bitmap, 0, 0, FIntensity);
  // Where the blurred mask is transparent (the window's middle) the merge gives the
  // picture's pixel back, so it is neither read nor written there.
  EffectRows(0, h, [&](int32_t y) {
    const TColor32* m = mask.ScanLine(y);
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x)
      if (m[x] > 0x00FFFFFFu) p[x] = MergeColorWithAlpha(m[x], p[x], FIntensity);
  });
}

// ---- image border ------------------------------------------------------------------

TdtpImageBorderEffect::TdtpImageBorderEffect() : TdtpEdgeEffect(EffectStartValues().ImageBorder) {}

void TdtpImageBorderEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  const double k = ScreenScale(device);
  TBitmap32 band;
  CopyPixels(band, bitmap);
  FastBlur(band, static_cast<float>(5 * FBlur * k), BlurBounds(bitmap, device));
  const int64_t w = bitmap.Width(), h = bitmap.Height();
  const int64_t m = HalfPercent(bitmap.Width(), FCoverage);
  const int64_t r = RoundPixels(FRounded * 5 * k);
  const TColor32 c = WinColorToColor32(FBorderColor);
  // Within the band: the ring r + 1 pixels wide in the border colour, and inside it a
  // hole through which the picture shows unblurred.
  const int64_t x0 = std::max<int64_t>(m, 0), x1 = std::min(w - m, w - 1);
  EffectRows(static_cast<int32_t>(std::max<int64_t>(m, 0)), static_cast<int32_t>(std::min(h - m, h - 1) + 1),
             [&](int32_t y) {
               TColor32* p = band.ScanLine(y);
               const bool innerRow = m + r < y && y < h - m - r;
               for (int64_t x = x0; x <= x1; ++x) {
                 if (innerRow && m + r < x && x < w - m - r) p[x] &= 0x00FFFFFF;
                 else p[x] = c;
               }
             });
  BlendBitmapAt(band, bitmap, 0, 0, FIntensity);
}

// ---- the property table -------------------------------------------------------------

// The vignette and the image border share these; each remembers its own start values.
const TEffectTable& TdtpEdgeEffect::Table() {
  using C = TdtpEdgeEffect;
  constexpr unsigned percent = pfRecordedWidens | pfBounded;
  static const TEffectRow rows[] = {
      EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkFloat, 0, pfRecordedWidens | pfBounded, -MaxEffectFilterValue,
                                        MaxEffectFilterValue),
      EffectRow<&C::FRounded, &C::SetRounded>("Rounded", pkInt, 0, percent, -MaxEffectPercent, MaxEffectPercent),
      EffectRow<&C::FCoverage, &C::SetCoverage>("Coverage", pkInt, 0, percent, -MaxEffectPercent, MaxEffectPercent),
      EffectRow<&C::FXOffset, &C::SetXOffset>("XOffset", pkInt, 0, percent, -MaxEffectPercent, MaxEffectPercent),
      EffectRow<&C::FYOffset, &C::SetYOffset>("YOffset", pkInt, 0, percent, -MaxEffectPercent, MaxEffectPercent),
      EffectRow<&C::FIntensity, &C::SetIntensity>("Intensity", pkInt, 0, pfRecorded | pfBounded, 0, 255),
      WrittenAsRgb(EffectRow<&C::FBorderColor, &C::SetBorderColor>("BorderColor", pkColour, 0, pfRecorded)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

}  // namespace orv

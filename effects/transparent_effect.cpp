/*
 * Compares each visible pixel's channels with limits worked out once per call and overwrites the
 * matches in the bitmap itself. The setters pass values on unbounded; Apply resolves the colour
 * and bounds the tolerance when it runs. The property table ties the same fields and setters to
 * their names.
 */
#include "effects/transparent_effect.h"

#include <algorithm>

#include "effects/effect_properties.h"
#include "platform/gfx/fast_paths.h"
#include "platform/rtl/numtext.h"

namespace orv {

TdtpTransparentEffect::TdtpTransparentEffect() { SetCategory("Hidden"); }

void TdtpTransparentEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  // Red is the low byte here but bits 16 to 23 in a bitmap pixel, hence the different shifts
  // below.
  const uint32_t rgb = ColorToRGB(FTransColor);  // $00BBGGRR
  // At -1 each range is empty: channel 100 gives 101 to 99. The upper bound also keeps c + tol
  // from overflowing.
  const int32_t tol = std::clamp(FTolerance, -1, 255);  // below 0 keys out nothing
  auto lo = [tol](int32_t c) { return std::max(0, c - tol); };
  auto hi = [tol](int32_t c) { return std::min(255, c + tol); };
  const int32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  const int32_t rLo = lo(r), rHi = hi(r), gLo = lo(g), gHi = hi(g), bLo = lo(b), bHi = hi(b);
  const int32_t left = 0, right = bitmap.Width();
  auto row = [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = left; x < right; ++x) {
      const TColor32 c = p[x];
      // Alpha 0: already transparent, so its colour bits stay as they are.
      if (c <= 0x00FFFFFFu) continue;
      const int32_t cr = (c >> 16) & 0xFF, cg = (c >> 8) & 0xFF, cb = c & 0xFF;
      if (cr >= rLo && cr <= rHi && cg >= gLo && cg <= gHi && cb >= bLo && cb <= bHi) p[x] = 0x00FFFFFF;
    }
  };
  if (!FastPathOn(fpEffectRows)) {
    for (int32_t y = 0; y < bitmap.Height(); ++y) row(y);
  } else {
    // Each call writes only its own scan line, so rows may run in any order.
    ParallelRows(0, bitmap.Height(), row);
  }
}

void TdtpTransparentEffect::SetTolerance(int32_t value) { SetProperty(FTolerance, value); }

void TdtpTransparentEffect::SetTransColor(TColor value) { SetProperty(FTransColor, value); }

// ---- the property table -------------------------------------------------------------

// A colour keyed out of the picture; the file keeps the window colour as a number.
const TEffectTable& TdtpTransparentEffect::Table() {
  using C = TdtpTransparentEffect;
  static const TEffectRow rows[] = {
      EffectRow<&C::FTolerance, &C::SetTolerance>("Tolerance", pkInt, 0, pfRecordedWidens),
      EffectRow<&C::FTransColor, &C::SetTransColor>("TransColor", pkInt, 0, pfRecorded),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

}  // namespace orv

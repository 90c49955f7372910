#include "effects/shadow_effect.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_properties.h"
#include "effects/effect_values.h"
#include "effects/pixel_ops.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/blur.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"

namespace orv {

namespace {

TShadowStartValues& Start() { return EffectStartValues().Shadow; }

// The shadow's blur buffer in one pass on the row workers: the picture's alpha as the
// blur buffers hold it (alpha x 256 x opacity), moved n pixels on through the memory,
// 0 where nothing moved in; a move longer than the picture moves nothing. The same
// values as a copy, AlphaToBlurBuffer and ShiftBitmap one after the other, without
// the copy and the move on one thread.
void ShadowBuffer(TBitmap32& shadow, const TBitmap32& bitmap, float opacity, int32_t dx, int32_t dy) {
  shadow.SetSize(bitmap.Width(), bitmap.Height());
  const int64_t count = bitmap.PixelCount();
  int64_t n = int64_t(dx) + int64_t(dy) * bitmap.Width();
  if (n > count || -n > count) n = 0;
  const double scale = 256.0 * double(opacity);
  TColor32 value[256];
  for (int a = 0; a < 256; ++a) value[a] = static_cast<TColor32>(std::clamp(std::nearbyint(a * scale), 0.0, 2147483647.0));
  const TColor32* src = bitmap.Bits();
  TColor32* dst = shadow.Bits();
  ForChunks(count, 65536, [&](int64_t begin, int64_t end) {
    const int64_t lo = std::clamp(n, begin, end), hi = std::clamp(count + n, begin, end);  // where j - n is inside
    std::fill(dst + begin, dst + lo, TColor32(0));
    for (int64_t j = lo; j < hi; ++j) dst[j] = value[src[j - n] >> 24];
    std::fill(dst + std::max(lo, hi), dst + end, TColor32(0));
  });
  shadow.Changed();
}

bool Untouched(const TShadowStartValues& s) {
  const TShadowStartValues initial;
  return s.DeltaA == initial.DeltaA && s.DeltaS == initial.DeltaS && s.DeltaX == initial.DeltaX &&
         s.DeltaY == initial.DeltaY;
}

}  // namespace

TdtpShadowEffect::TdtpShadowEffect() {
  ApplyStartValues(Table(), *this);
  SetCategory("Dekor");
  // The initial start values hold the old offset (1, 1); a shadow the user last set to
  // 13 degrees at 1 mm is that, not an offset to convert.
  if (Untouched(Start())) ConvertLegacyOffset();
  UpdateShadowDirection();
}

void TdtpShadowEffect::DirectionOf(int32_t angle, float& dx, float& dy) {
  double b = 90.0 - double(angle);
  if (b > 180) b -= 360;
  const double c = b / 90.0;
  const double d = b >= 0 ? 1 - c : c + 1;
  const double e = (b > -90 && b < 90) ? -c : (b >= 90 && b <= 180) ? c - 2 : c + 2;
  dx = static_cast<float>(std::clamp(2 * d, -1.0, 1.0));
  dy = static_cast<float>(std::clamp(2 * e, -1.0, 1.0));
}

void TdtpShadowEffect::UpdateShadowDirection() { DirectionOf(FDeltaA, FDeltaX, FDeltaY); }

void TdtpShadowEffect::ConvertLegacyOffset() {
  if (FDeltaX != 0) FDeltaS = std::fabs(FDeltaX);
  if (FDeltaY != 0) FDeltaS = std::fabs(FDeltaY);
  if (FDeltaX == 0 && FDeltaY == 0) {
    FDeltaA = 0;
    FDeltaS = 0;
    return;
  }
  const int32_t x = RoundPixels(FDeltaX / FDeltaS), y = RoundPixels(FDeltaY / FDeltaS);
  if (y == 0) {
    if (x == -1) FDeltaA = -90;
    else if (x == 1) FDeltaA = 90;
  } else if (x == 0) {
    if (y == 1) FDeltaA = -180;
    else if (y == -1) FDeltaA = 0;
  } else if (x == 1 && y == 1) {
    FDeltaA = 135;
  } else if (x == -1 && y == 1) {
    FDeltaA = -135;
  } else if (x == -1 && y == -1) {
    FDeltaA = -45;
  } else if (x == 1 && y == -1) {
    FDeltaA = 45;
  }
  UpdateShadowDirection();
}

void TdtpShadowEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  const double p = device.Dpm;
  TBitmap32 shadow;
  const int32_t dx = RoundPixels(double(FDeltaS) * FDeltaX * p), dy = RoundPixels(double(FDeltaS) * FDeltaY * p);
  if (FastPathOn(fpEffectRows)) {
    ShadowBuffer(shadow, bitmap, FIntensity, dx, dy);
  } else {
    CopyPixels(shadow, bitmap);
    AlphaToBlurBuffer(&shadow, FIntensity);
    ShiftBitmap(shadow, dx, dy);
  }
  GaussianBlurBuffer(shadow, static_cast<float>(FBlur * p));
  BlurBufferToColor(&shadow, WinColorToColor32(FColor));
  BlendBitmapOver(bitmap, shadow, 255);
}

void TdtpShadowEffect::ExpandMargins(float& left, float& top, float& right, float& bottom) const {
  const float r = 1.5f * FBlur;
  left += std::max(0.0f, r - FDeltaX * FDeltaS);
  right += std::max(0.0f, FDeltaX * FDeltaS + r);
  top += std::max(0.0f, r - FDeltaY * FDeltaS);
  bottom += std::max(0.0f, FDeltaY * FDeltaS + r);
}

void TdtpShadowEffect::SetDeltaS(float value) {
  SetProperty(FDeltaS, value, [this] {
    UpdateShadowDirection();
    Start().DeltaX = FDeltaX, Start().DeltaY = FDeltaY;
  });
}

void TdtpShadowEffect::SetDeltaA(int32_t value) {
  SetProperty(FDeltaA, value, [this] {
    UpdateShadowDirection();
    Start().DeltaX = FDeltaX, Start().DeltaY = FDeltaY;
  });
}

void TdtpShadowEffect::SetIntensity(float value) { SetProperty(FIntensity, value); }
void TdtpShadowEffect::SetBlur(float value) { SetProperty(FBlur, value); }

void TdtpShadowEffect::SetColor(TColor value) { SetProperty(FColor, value); }

void TdtpShadowEffect::SetDeltaX(float value) {
  FDeltaX = value;
  Start().DeltaX = value;
}

void TdtpShadowEffect::SetDeltaY(float value) {
  FDeltaY = value;
  Start().DeltaY = value;
}

void TdtpShadowEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  // Only a shadow written before the angle existed has neither element; one the user
  // set to 13 degrees at 1 mm has both, and keeps them. Such a shadow kept the offset
  // alone, and its angle and distance come from it.
  const TEffectTable& table = Table();
  if (!node.NodeByName(table.FindField(*this, &FDeltaA)->Name) && !node.NodeByName(table.FindField(*this, &FDeltaS)->Name))
    ConvertLegacyOffset();
}

}  // namespace orv

#include "effects/shadow_effect.h"

#include <algorithm>
#include <cmath>

#include <memory>
#include <vector>

#include "effects/effect_properties.h"
#include "effects/effect_values.h"
#include "effects/pixel_ops.h"
#include "effects/shadow_effect_lanes.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/blur.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/scratch_arena.h"

namespace orv {

namespace shadow_detail {
namespace baseline {
#include "effects/shadow_kernels.inc"
}  // namespace baseline
}  // namespace shadow_detail

namespace {

TShadowStartValues& Start() { return EffectStartValues().Shadow; }

// The blur buffer's value of every alpha, as ShadowBuffer and AlphaToBlurBuffer make it.
void BufferValues(float opacity, TColor32* value) {
  const double scale = 256.0 * double(opacity);
  for (int a = 0; a < 256; ++a) value[a] = static_cast<TColor32>(std::clamp(std::nearbyint(a * scale), 0.0, 2147483647.0));
}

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
  TColor32 value[256];
  BufferValues(opacity, value);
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

void ShadowRowsBase(const shadow_detail::TShadowSource& src, int64_t begin, int segment, int w, const int* aheads,
                    bool exact, float* ring, uint16_t* out) {
  using namespace shadow_detail::baseline;
  const SSource s{src.Pixels, src.Count, src.Shift, src.Scale, src.Table};
  SShadowRows(s, begin, segment, w, aheads, exact, reinterpret_cast<SV8f*>(ring), out);
}

void ShadowColumnBase(const uint16_t* in, TColor32* pixels, int width, int height, int x0, int count, int w,
                      const int* aheads, bool exact, TColor32 colour, float* ring) {
  using namespace shadow_detail::baseline;
  SShadowColumn(in, pixels, width, height, x0, count, w, aheads, exact, colour, reinterpret_cast<SV8f*>(ring));
}

// A worker's ring of the lanes' passes, kept between jobs; 32-byte aligned.
float* ShadowRing(size_t floats) {
  thread_local std::vector<float> storage;
  if (storage.size() < floats + 8) storage.resize(floats + 8);
  void* p = storage.data();
  size_t space = storage.size() * sizeof(float);
  return static_cast<float*>(std::align(32, floats * sizeof(float), p, space));
}

// Stretches of the run side by side in the row pass's lanes, and their length: a job
// is 16 of them.
constexpr int ShadowLanes = 16;
constexpr int ShadowSegment = 8192;
constexpr int ShadowStrip = 32;  // columns of a strip of the column pass

// The shadow in two passes of the lanes, the same bytes as its blur buffer (ShadowBuffer),
// GaussianBlurBuffer, BlurBufferToColor and BlendBitmapOver one after the other: the row
// pass's four box passes along the memory as one run, reading the picture's alpha
// moved by shift, into 16-bit results (a mean is no larger than its values, which fit
// 16 bits); the column pass's four box passes down each column of those, a column's
// start reaching into the end of the one before it, and the blend of the picture over
// each result's shadow pixel. False, and nothing done, where the lanes do not hold the
// shadow: values past 16 bits or sums past 2^24, a window below 3, a picture shorter
// than the passes' reach or narrower than one strip.
bool ShadowInLanes(TBitmap32& bitmap, float opacity, int32_t dx, int32_t dy, float radius, TColor32 colour) {
  if (!FastPathOn(fpVectorLoops)) return false;
  int32_t w = static_cast<int32_t>(std::nearbyint(std::min(radius, 1e9f)));
  if (w < 2) return false;
  if (w == 2) w = 3;
  const int32_t width = bitmap.Width(), height = bitmap.Height();
  const int64_t count = bitmap.PixelCount();
  if (w > 257 || height < 4 * w || width < ShadowStrip || count < w) return false;
  TColor32 value[256];
  BufferValues(opacity, value);
  if (value[255] > 65280) return false;
  uint16_t table[256];
  for (int a = 0; a < 256; ++a) table[a] = uint16_t(value[a]);
  int64_t shift = int64_t(dx) + int64_t(dy) * width;
  if (shift > count || -shift > count) shift = 0;
  const bool exact = double(w) * value[255] + 0.5 >= double(1 << 22);
  const int32_t c = w / 2, d = (w % 2 == 1) ? c : c - 1;
  const int rowAheads[4] = {c, d, c, d}, columnAheads[4] = {d, c, d, c};  // as GaussianBlurBuffer's passes
#if defined(__x86_64__)
  const bool wide = WideVectorsOn();
  auto rows = wide ? shadow_detail::ShadowRowsWide : ShadowRowsBase;
  auto column = wide ? shadow_detail::ShadowColumnWide : ShadowColumnBase;
#else
  auto rows = ShadowRowsBase;
  auto column = ShadowColumnBase;
#endif
  // Every result is written before it is read; a strip reads 32 values of every row,
  // past the last column of the last row too, where they are cleared.
  const TScratch<uint16_t> results(size_t(count) + ShadowStrip);
  std::fill(results.Data() + count, results.Data() + count + ShadowStrip, uint16_t(0));
  const shadow_detail::TShadowSource src{bitmap.Bits(), count, shift, 256.0 * double(opacity), table};
  const int64_t job = int64_t(ShadowLanes) * ShadowSegment;
  ParallelRows(0, int32_t((count + job - 1) / job), [&](int32_t i) {
    rows(src, i * job, ShadowSegment, w, rowAheads, exact, ShadowRing(size_t(4) * w * 64), results.Data());
  });
  const TColor32 rgb = colour & 0x00FFFFFF;
  ParallelRows(0, (width + ShadowStrip - 1) / ShadowStrip, [&](int32_t s) {
    const int x0 = s * ShadowStrip;
    column(results.Data(), bitmap.Bits(), width, height, x0, std::min(ShadowStrip, width - x0), w, columnAheads, exact,
           rgb, ShadowRing(size_t(4) * w * 128));
  });
  bitmap.Changed();
  return true;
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
  const float radius = static_cast<float>(FBlur * p);
  if (FastPathOn(fpEffectRows) && ShadowInLanes(bitmap, FIntensity, dx, dy, radius, WinColorToColor32(FColor))) return;
  if (FastPathOn(fpEffectRows)) {
    ShadowBuffer(shadow, bitmap, FIntensity, dx, dy);
  } else {
    CopyPixels(shadow, bitmap);
    AlphaToBlurBuffer(&shadow, FIntensity);
    ShiftBitmap(shadow, dx, dy);
  }
  GaussianBlurBuffer(shadow, radius);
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

// ---- the property table -------------------------------------------------------------

const TEffectTable& TdtpShadowEffect::Table() {
  using C = TdtpShadowEffect;
  using V = TShadowStartValues;
  using S = TEffectStartValues;
  constexpr double MaxMm = MaxEffectMillimetres;
  static const TEffectRow rows[] = {
      Remembered<&S::Shadow, &V::DeltaA>(
          EffectRow<&C::FDeltaA, &C::SetDeltaA>("DeltaA", pkInt, 13, pfRecordedWidens | pfBounded, -3600, 3600)),
      Remembered<&S::Shadow, &V::DeltaS>(
          EffectRow<&C::FDeltaS, &C::SetDeltaS>("DeltaS", pkMm, 1, pfRecordedWidens | pfBounded, -MaxMm, MaxMm)),
      // Follow the angle: remembered for the next shadow; the angle's record brings them back.
      Remembered<&S::Shadow, &V::DeltaX>(
          EffectRow<&C::FDeltaX, &C::SetDeltaX>("DeltaX", pkMm, 0, pfBounded, -MaxMm, MaxMm)),
      Remembered<&S::Shadow, &V::DeltaY>(
          EffectRow<&C::FDeltaY, &C::SetDeltaY>("DeltaY", pkMm, 0, pfBounded, -MaxMm, MaxMm)),
      Remembered<&S::Shadow, &V::Intensity>(
          EffectRow<&C::FIntensity, &C::SetIntensity>("Intensity", pkFloat, 0, pfRecorded | pfBounded, -1000, 1000)),
      Remembered<&S::Shadow, &V::Blur>(
          EffectRow<&C::FBlur, &C::SetBlur>("Blur", pkMm, 0, pfRecordedWidens | pfBounded, -MaxMm, MaxMm)),
      Remembered<&S::Shadow, &V::Color>(WrittenAsRgb(EffectRow<&C::FColor, &C::SetColor>("Color", pkColour, 0, pfRecorded))),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

}  // namespace orv

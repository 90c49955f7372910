/*
 * Mixes straight-alpha pixels one at a time in rounded integer arithmetic, and the row forms loop
 * over those same pixel functions. The Ex forms first scale the foreground alpha by the master
 * alpha, then hand over to the plain form. No state is kept, so calls depend on nothing but their
 * arguments and the destination pixels.
 */
#include "platform/gfx/blend.h"

namespace orv {

TColor32 BlendColor32(TColor32 f, TColor32 b) {
  const uint32_t fa = AlphaComponent(f);
  if (fa == 0) return b;
  if (fa == 255) return (f & 0x00FFFFFF) | (b & 0xFF000000);
  // The weights add up to 255, so two rounded products never exceed 255 and no channel carries
  // into its neighbour.
  const uint32_t ia = 255 - fa;
  const uint32_t r = MulDiv255(RedComponent(f), fa) + MulDiv255(RedComponent(b), ia);
  const uint32_t g = MulDiv255(GreenComponent(f), fa) + MulDiv255(GreenComponent(b), ia);
  const uint32_t bl = MulDiv255(BlueComponent(f), fa) + MulDiv255(BlueComponent(b), ia);
  return (b & 0xFF000000) | (r << 16) | (g << 8) | bl;
}

// masterAlpha must be 0..255 here: a larger product would wrap in the cast to a byte.
TColor32 BlendColor32Ex(TColor32 f, TColor32 b, uint32_t masterAlpha) {
  return BlendColor32(WithAlpha(f, static_cast<uint8_t>(MulDiv255(AlphaComponent(f), masterAlpha))), b);
}

TColor32 MergeColor32(TColor32 f, TColor32 b) {
  const uint32_t fa = AlphaComponent(f);
  if (fa == 255) return f;
  // Two transparent pixels leave here, which keeps ra below from being a zero divisor.
  if (fa == 0) return b;
  const uint32_t ba = AlphaComponent(b);
  if (ba == 0) return f;
  // result alpha = fa + ba (1 - fa); colour = (F fa + B ba (1 - fa)) / result alpha
  const uint32_t bw = MulDiv255(ba, 255 - fa);
  // At most 255, since bw cannot exceed 255 - fa. With both alphas 128, bw is 64 and ra 192;
  // channels 255 over 0 then give 32736 / 192 = 170.
  const uint32_t ra = fa + bw;
  auto ch = [&](uint32_t cf, uint32_t cb) { return (cf * fa + cb * bw + ra / 2) / ra; };
  return (ra << 24) | (ch(RedComponent(f), RedComponent(b)) << 16) |
         (ch(GreenComponent(f), GreenComponent(b)) << 8) | ch(BlueComponent(f), BlueComponent(b));
}

TColor32 MergeColor32Ex(TColor32 f, TColor32 b, uint32_t masterAlpha) {
  return MergeColor32(WithAlpha(f, static_cast<uint8_t>(MulDiv255(AlphaComponent(f), masterAlpha))), b);
}

// Alpha is mixed like any colour channel, without weighting the colours by it: at weight 64, 200
// and 100 give 50 + 75 = 125.
TColor32 CombineColor32(TColor32 x, TColor32 y, uint32_t weight) {
  if (weight >= 255) return x;
  if (weight == 0) return y;
  const uint32_t iw = 255 - weight;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t cx = (x >> shift) & 0xFF, cy = (y >> shift) & 0xFF;
    out |= (MulDiv255(cx, weight) + MulDiv255(cy, iw)) << shift;
  }
  return out;
}

void BlendLine32(const TColor32* src, TColor32* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = BlendColor32(src[i], dst[i]);
}

void BlendLineEx32(const TColor32* src, TColor32* dst, int count, uint32_t masterAlpha) {
  // Scaling by 255 leaves each alpha as it was, so the plain loop gives the same pixels.
  if (masterAlpha >= 255) return BlendLine32(src, dst, count);
  for (int i = 0; i < count; ++i) dst[i] = BlendColor32Ex(src[i], dst[i], masterAlpha);
}

void MergeLine32(const TColor32* src, TColor32* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = MergeColor32(src[i], dst[i]);
}

void MergeLineEx32(const TColor32* src, TColor32* dst, int count, uint32_t masterAlpha) {
  if (masterAlpha >= 255) return MergeLine32(src, dst, count);
  for (int i = 0; i < count; ++i) dst[i] = MergeColor32Ex(src[i], dst[i], masterAlpha);
}

void BlendSpanCoverage(TColor32 color, const uint8_t* coverage, TColor32* dst, int count, TCombineMode mode) {
  const uint32_t ca = AlphaComponent(color);
  for (int i = 0; i < count; ++i) {
    const uint32_t cov = coverage[i];
    if (cov == 0) continue;
    // Coverage thins the colour's own alpha: 128 at coverage 128 becomes 64.
    const TColor32 c = WithAlpha(color, static_cast<uint8_t>(cov == 255 ? ca : MulDiv255(ca, cov)));
    dst[i] = mode == cmMerge ? MergeColor32(c, dst[i]) : BlendColor32(c, dst[i]);
  }
}

}  // namespace orv

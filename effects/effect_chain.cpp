// The chain pass of an effect shape and the blend of its layer.
#include "effects/effect_chain.h"

#include <algorithm>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/effect_shape.h"
#include "engine/raster/bitmap_utils.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/scope.h"

namespace orv {

namespace {

inline void BlendPixel(TColor32 s, TColor32& d) {
  const uint32_t a = s >> 24;
  if (a == 255) d = s;
  else if (a != 0) d = MergeColorWithAlpha(s, d, 255);
}

// A frame layer is mostly empty (the picture's opening) and its border mostly opaque:
// sixteen empty pixels are skipped and four opaque ones copied at a time.
void BlendRow(const TColor32* s, TColor32* d, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  auto load = [&](int32_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)); };
  while (i + 16 <= n) {
    const __m128i any = _mm_or_si128(_mm_or_si128(load(i), load(i + 4)), _mm_or_si128(load(i + 8), load(i + 12)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, alpha), zero)) == 0xFFFF) {
      i += 16;
      continue;
    }
    for (const int32_t end = i + 16; i < end; i += 4) {
      const __m128i v = load(i);
      const __m128i a = _mm_and_si128(v, alpha);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
        continue;
      }
      for (int32_t k = i; k < i + 4; ++k) BlendPixel(s[k], d[k]);
    }
  }
#endif
  for (; i < n; ++i) BlendPixel(s[i], d[i]);
}

}  // namespace

void BlendEffectLayer(const TBitmap32& layer, TBitmap32& bitmap) {
  if (layer.Width() != bitmap.Width() || layer.Height() != bitmap.Height())
    throw EInvalidArgument("The effect layer does not have the size of its bitmap");
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  auto row = [&](int32_t y) { BlendRow(layer.ScanLine(y), bitmap.ScanLine(y), w); };
  if (bitmap.PixelCount() >= ParallelPixelThreshold && h > 1) {
    ParallelRows(0, h, row);
  } else {
    for (int32_t y = 0; y < h; ++y) row(y);
  }
}

// ---- the chain ---------------------------------------------------------------------

namespace {

// The scratch pictures of one chain pass: the picture before any effect ran and the
// outputs later effects read. The pass holds them on its own thread and never on the
// shape, so that two passes over one shape at once (the screen's and an output's) do
// not share them, and they go however the pass ends, a raising Apply too.
struct TChainPass {
  const TdtpEffectShape* Shape = nullptr;
  std::unique_ptr<TBitmap32> Original;
  std::vector<bool> Keep;
  std::vector<std::unique_ptr<TBitmap32>> Kept;
  const TChainPass* Outer = nullptr;  // a chain that draws another shape nests its pass
};

thread_local const TChainPass* tChainPass = nullptr;

const TChainPass* PassOf(const TdtpEffectShape* shape) {
  for (const TChainPass* p = tChainPass; p; p = p->Outer)
    if (p->Shape == shape) return p;
  return nullptr;
}

}  // namespace

const TBitmap32* TdtpEffectShape::OriginalBitmap() const {
  const TChainPass* p = PassOf(this);
  return p ? p->Original.get() : nullptr;
}

const TBitmap32* TdtpEffectShape::KeptOutputOf(int index) const {
  const TChainPass* p = PassOf(this);
  return p && index >= 0 && size_t(index) < p->Kept.size() ? p->Kept[size_t(index)].get() : nullptr;
}

bool TdtpEffectShape::KeepsOutputOf(int index) const {
  const TChainPass* p = PassOf(this);
  return p && index >= 0 && size_t(index) < p->Keep.size() && p->Keep[size_t(index)];
}

void TdtpEffectShape::RenderEffects(TBitmap32& bitmap, TDeviceContext& device) {
  const int count = EffectCount();
  TChainPass pass;
  pass.Shape = this;
  pass.Keep.assign(size_t(count), false);
  pass.Kept.resize(size_t(count));
  for (const auto& e : FEffects) {
    if (e->FSource == srcOriginal) {
      if (!pass.Original) {
        pass.Original = std::make_unique<TBitmap32>();
        pass.Original->Assign(bitmap);
      }
    } else if (e->FSource >= 0 && e->FSource < count) {
      pass.Keep[static_cast<size_t>(e->FSource)] = true;
    }
  }
  pass.Outer = tChainPass;
  tChainPass = &pass;
  TScopeExit endPass([&pass] { tChainPass = pass.Outer; });

  // The plain pass makes the layer up front; the fast one only once a picture frame
  // needs it, and blends it by spans on the row workers. Both give the same bytes.
  const bool fast = FastPathOn(fpEffectLayer);
  std::unique_ptr<TBitmap32> layer;
  auto makeLayer = [&] {
    layer = std::make_unique<TBitmap32>(bitmap.Width(), bitmap.Height());
    if (fast && layer->PixelCount() >= ParallelPixelThreshold) {
      TBitmap32& l = *layer;
      ParallelRows(0, l.Height(), [&](int32_t y) { std::fill_n(l.ScanLine(y), l.Width(), EffectLayerColor); });
    } else {
      layer->Clear(EffectLayerColor);
    }
  };
  if (!fast) makeLayer();

  constexpr int NoLayer = 1000000;
  int startIndex = NoLayer;
  for (int i = 0; i < EffectCount(); ++i) {
    TdtpEffect& e = *FEffects[static_cast<size_t>(i)];
    if (e.Enabled()) {
      if (e.IsPictureFrame()) startIndex = i;
      if (i >= startIndex && !e.IsMask()) {
        if (!layer) makeLayer();
        e.Apply(*layer, device);
        if (fast) BlendEffectLayer(*layer, bitmap);
        else BlendBitmapAt(*layer, bitmap, 0, 0, 255);
      } else {
        e.Apply(bitmap, device);
      }
    }
    if (size_t(i) < pass.Keep.size() && pass.Keep[size_t(i)]) {
      pass.Kept[size_t(i)] = std::make_unique<TBitmap32>();
      pass.Kept[size_t(i)]->Assign(bitmap);
    }
  }
  TdtpShape::RenderEffects(bitmap, device);
}

}  // namespace orv

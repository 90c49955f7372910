#include "platform/gfx/transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/scratch_arena.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;
constexpr int32_t kWeightRound = kWeightOne / 2;

// One axis of a stretch, for the destination pixels of the clip only: pixel d reads
// Count[d] source pixels from Start[d] on with the integer weights at Offset[d], which
// add up to kWeightOne exactly.
struct TAxisWeights {
  std::vector<int32_t> Start, Count, Offset;
  std::vector<int16_t> Weights;
  int32_t First = 0, Last = 0;  // the source pixels read at all, inclusive

  void Add(int32_t start, const std::vector<double>& w, double sum) {
    // Cumulative rounding: each weight is off by less than one step and the total is
    // exact, even when a wide reduction spreads the weight thin.
    const size_t before = Weights.size();
    double cum = 0;
    int32_t prev = 0;
    for (double v : w) {
      cum += v / sum;
      const int32_t now = static_cast<int32_t>(std::lround(cum * kWeightOne));
      Weights.push_back(static_cast<int16_t>(std::clamp(now - prev, -32767, 32767)));
      prev = now;
    }
    // Drop zero weights at both ends (box kernels, far tails).
    size_t lo = before, hi = Weights.size();
    while (hi - lo > 1 && Weights[lo] == 0) ++lo, ++start;
    while (hi - lo > 1 && Weights[hi - 1] == 0) --hi;
    if (lo != before) std::memmove(&Weights[before], &Weights[lo], (hi - lo) * sizeof(int16_t));
    Weights.resize(before + (hi - lo));
    const int32_t count = static_cast<int32_t>(hi - lo);
    if (Start.empty()) First = start, Last = start + count - 1;
    First = std::min(First, start);
    Last = std::max(Last, start + count - 1);
    Start.push_back(start);
    Count.push_back(count);
    Offset.push_back(static_cast<int32_t>(before));
  }
};

// The geometry of one axis: destination rectangle [DstLo, DstLo + DstLen), the pixels
// of the clip [ClipLo, ClipHi), the mapped source [SrcLo, SrcLo + SrcLen) and the
// source pixels that may be read [ReadLo, ReadHi).
struct TAxis {
  int64_t DstLo, DstLen;
  int32_t ClipLo, ClipHi;
  int64_t SrcLo, SrcLen;
  int32_t ReadLo, ReadHi;
};

TAxis HorzAxis(const TRect& dstRect, const TRect& clip, const TRect& srcRect, const TBitmap32& src) {
  return {dstRect.Left, int64_t(dstRect.Right) - dstRect.Left, clip.Left, clip.Right,
          srcRect.Left, int64_t(srcRect.Right) - srcRect.Left, std::max(srcRect.Left, 0),
          std::min(srcRect.Right, src.Width())};
}

TAxis VertAxis(const TRect& dstRect, const TRect& clip, const TRect& srcRect, const TBitmap32& src) {
  return {dstRect.Top, int64_t(dstRect.Bottom) - dstRect.Top, clip.Top, clip.Bottom,
          srcRect.Top, int64_t(srcRect.Bottom) - srcRect.Top, std::max(srcRect.Top, 0),
          std::min(srcRect.Bottom, src.Height())};
}

int32_t ClampRead(const TAxis& a, int64_t j) { return static_cast<int32_t>(std::clamp<int64_t>(j, a.ReadLo, a.ReadHi - 1)); }

// The source pixel whose centre is nearest to destination pixel d's centre.
// Products of two rectangle extents can pass 2^63 when a caller's rectangles span the
// whole integer range, so they are formed in 128 bits.
using TWide = __int128;

int32_t NearestIndex(const TAxis& a, int32_t d) {
  const TWide i = d - a.DstLo;
  return ClampRead(a, int64_t(a.SrcLo + ((2 * i + 1) * a.SrcLen) / (2 * TWide(a.DstLen))));
}

std::vector<int32_t> NearestTable(const TAxis& a) {
  std::vector<int32_t> t(size_t(a.ClipHi - a.ClipLo));
  for (int32_t d = a.ClipLo; d < a.ClipHi; ++d) t[size_t(d - a.ClipLo)] = NearestIndex(a, d);
  return t;
}

TAxisWeights KernelWeights(const TAxis& a, const TCustomKernel& kernel) {
  TAxisWeights out;
  const double scale = double(a.SrcLen) / double(a.DstLen);
  const double fs = std::max(scale, 1.0);  // reducing widens the kernel over the source
  const double support = std::max(double(kernel.Width()) * fs, 0.5);
  std::vector<double> w;
  for (int32_t d = a.ClipLo; d < a.ClipHi; ++d) {
    const double c = double(a.SrcLo) + (double(d - a.DstLo) + 0.5) * scale;  // centre in source pixels
    const int64_t jmin = static_cast<int64_t>(std::ceil(c - support - 0.5));
    const int64_t jmax = static_cast<int64_t>(std::floor(c + support - 0.5));
    const int32_t lo = ClampRead(a, jmin), hi = ClampRead(a, jmax);
    w.assign(size_t(hi - lo + 1), 0.0);
    double sum = 0;
    // A source rectangle far larger than the bitmap would mean billions of taps, nearly
    // all on the repeated edge: past 65,536 taps the kernel is sampled with a stride.
    const int64_t stride = std::max<int64_t>(1, (jmax - jmin + 1) >> 16);
    for (int64_t j = jmin; j <= jmax; j += stride) {
      const double v = kernel.Filter(static_cast<float>((double(j) + 0.5 - c) / fs)) * double(stride);
      w[size_t(ClampRead(a, j) - lo)] += v;
      sum += v;
    }
    if (std::fabs(sum) < 1e-9) {  // a kernel that misses every pixel: take the nearest one
      w.assign(1, 1.0);
      out.Add(NearestIndex(a, d), w, 1.0);
    } else {
      out.Add(lo, w, sum);
    }
  }
  return out;
}

TAxisWeights DraftWeights(const TAxis& a) {
  TAxisWeights out;
  std::vector<double> w;
  for (int32_t d = a.ClipLo; d < a.ClipHi; ++d) {
    if (a.DstLen >= a.SrcLen) {
      w.assign(1, 1.0);
      out.Add(NearestIndex(a, d), w, 1.0);
      continue;
    }
    const TWide i = d - a.DstLo;
    int64_t b0 = int64_t(a.SrcLo + i * a.SrcLen / a.DstLen), b1 = int64_t(a.SrcLo + (i + 1) * a.SrcLen / a.DstLen);
    if (b1 <= b0) b1 = b0 + 1;
    const int32_t lo = ClampRead(a, b0), hi = ClampRead(a, b1 - 1);
    w.assign(size_t(hi - lo + 1), 0.0);
    // Pixels before and after the readable part count for the edge pixels.
    for (int64_t j = std::max<int64_t>(b0, a.ReadLo), e = std::min<int64_t>(b1, a.ReadHi); j < e; ++j)
      w[size_t(j - lo)] = 1.0;
    w.front() += double(std::clamp<int64_t>(a.ReadLo - b0, 0, b1 - b0));
    w.back() += double(std::clamp<int64_t>(b1 - a.ReadHi, 0, b1 - b0));
    out.Add(lo, w, double(b1 - b0));
  }
  return out;
}

// Puts a finished row onto the destination by the combine op.
void CombineRow(const TColor32* row, TColor32* dst, int n, TDrawMode op, const TBitmap32& src,
                const TPixelCombineEvent& cb) {
  switch (op) {
    case dmOpaque: std::memcpy(dst, row, size_t(n) * sizeof(TColor32)); break;
    case dmBlend:
      if (src.CombineMode() == cmMerge) MergeLineEx32(row, dst, n, src.MasterAlpha());
      else BlendLineEx32(row, dst, n, src.MasterAlpha());
      break;
    case dmCustom:
      for (int i = 0; i < n; ++i) cb(row[i], dst[i], src.MasterAlpha());
      break;
  }
}

// A callback written for one thread stays on one thread.
template <class F>
void ForRowSpan(int32_t top, int32_t bottom, bool parallel, F&& fn) {
  if (parallel) return ParallelRows(top, bottom, fn);
  for (int32_t y = top; y < bottom; ++y) fn(y);
}

// Scratch rows per thread, grown as needed and kept.
TColor32* ScratchRow(size_t n) {
  thread_local std::vector<TColor32> buffer;
  if (buffer.size() < n) buffer.resize(n);
  return buffer.data();
}

inline uint32_t ClampChannel(int32_t acc) {
  const int32_t v = (acc + kWeightRound) >> kWeightBits;
  return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

void HorzRowPlain(const TColor32* srcRow, const TAxisWeights& wx, TColor32* out, int n) {
  for (int x = 0; x < n; ++x) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(srcRow + wx.Start[size_t(x)]);
    const int16_t* w = wx.Weights.data() + wx.Offset[size_t(x)];
    int32_t b = 0, g = 0, r = 0, a = 0;
    for (int k = 0, c = wx.Count[size_t(x)]; k < c; ++k, s += 4) {
      b += s[0] * w[k];
      g += s[1] * w[k];
      r += s[2] * w[k];
      a += s[3] * w[k];
    }
    out[x] = ClampChannel(b) | ClampChannel(g) << 8 | ClampChannel(r) << 16 | ClampChannel(a) << 24;
  }
}

// rows[k] is the intermediate row of tap k, already offset to the clip's left.
void VertRowPlain(const TColor32* const* rows, const int16_t* w, int taps, TColor32* out, int n) {
  for (int x = 0; x < n; ++x) {
    int32_t acc[4] = {0, 0, 0, 0};
    for (int k = 0; k < taps; ++k) {
      const uint8_t* s = reinterpret_cast<const uint8_t*>(rows[k] + x);
      for (int ch = 0; ch < 4; ++ch) acc[ch] += s[ch] * w[k];
    }
    out[x] = ClampChannel(acc[0]) | ClampChannel(acc[1]) << 8 | ClampChannel(acc[2]) << 16 |
             ClampChannel(acc[3]) << 24;
  }
}

#if defined(__SSE2__)

inline __m128i Pair(const int16_t* w) {
  int32_t v;
  std::memcpy(&v, w, sizeof v);  // w[0] in the low half, w[1] in the high half
  return _mm_set1_epi32(v);
}

inline uint32_t PackPixel(__m128i acc) {
  acc = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(kWeightRound)), kWeightBits);
  acc = _mm_packs_epi32(acc, acc);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(acc, acc)));
}

void HorzRowVector(const TColor32* srcRow, const TAxisWeights& wx, TColor32* out, int n) {
  const __m128i zero = _mm_setzero_si128();
  for (int x = 0; x < n; ++x) {
    const TColor32* s = srcRow + wx.Start[size_t(x)];
    const int16_t* w = wx.Weights.data() + wx.Offset[size_t(x)];
    const int c = wx.Count[size_t(x)];
    __m128i acc = zero;
    int k = 0;
    for (; k + 4 <= c; k += 4) {
      // Four pixels: interleave p0 with p1 and p2 with p3 channel by channel so that one
      // multiply-add per pair gives b0 w0 + b1 w1 and so on.
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
      const __m128i p01 = _mm_unpacklo_epi8(p, _mm_srli_si128(p, 4));
      const __m128i p23 = _mm_unpacklo_epi8(_mm_srli_si128(p, 8), _mm_srli_si128(p, 12));
      const __m128i q = _mm_unpacklo_epi64(p01, p23);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(q, zero), Pair(w + k)));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpackhi_epi8(q, zero), Pair(w + k + 2)));
    }
    for (; k + 2 <= c; k += 2) {
      const __m128i p01 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(s[k])), _mm_cvtsi32_si128(int(s[k + 1])));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(p01, zero), Pair(w + k)));
    }
    if (k < c) {
      const __m128i p0 = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(s[k])), zero), zero);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(p0, _mm_set1_epi32(uint16_t(w[k]))));
    }
    out[x] = PackPixel(acc);
  }
}

void VertRowVector(const TColor32* const* rows, const int16_t* w, int taps, TColor32* out, int n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(kWeightRound);
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    for (int k = 0; k < taps; k += 2) {
      const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
      __m128i rb, wp;
      if (k + 1 < taps) {
        rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + x));
        wp = Pair(w + k);
      } else {
        rb = zero;
        wp = _mm_set1_epi32(uint16_t(w[k]));
      }
      const __m128i il = _mm_unpacklo_epi8(ra, rb), ih = _mm_unpackhi_epi8(ra, rb);
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(il, zero), wp));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(il, zero), wp));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(ih, zero), wp));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(ih, zero), wp));
    }
    a0 = _mm_srai_epi32(_mm_add_epi32(a0, round), kWeightBits);
    a1 = _mm_srai_epi32(_mm_add_epi32(a1, round), kWeightBits);
    a2 = _mm_srai_epi32(_mm_add_epi32(a2, round), kWeightBits);
    a3 = _mm_srai_epi32(_mm_add_epi32(a3, round), kWeightBits);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), packed);
  }
  if (x < n) {
    const TColor32* tail[512];
    if (taps <= 512) {
      for (int k = 0; k < taps; ++k) tail[k] = rows[k] + x;
      VertRowPlain(tail, w, taps, out + x, n - x);
    } else {
      std::vector<const TColor32*> many(static_cast<size_t>(taps));
      for (int k = 0; k < taps; ++k) many[size_t(k)] = rows[k] + x;
      VertRowPlain(many.data(), w, taps, out + x, n - x);
    }
  }
}

#endif

void HorzRow(const TColor32* srcRow, const TAxisWeights& wx, TColor32* out, int n) {
#if defined(__SSE2__)
  if (FastPathOn(fpVectorLoops)) return HorzRowVector(srcRow, wx, out, n);
#endif
  HorzRowPlain(srcRow, wx, out, n);
}

void VertRow(const TColor32* const* rows, const int16_t* w, int taps, TColor32* out, int n) {
#if defined(__SSE2__)
  if (FastPathOn(fpVectorLoops)) return VertRowVector(rows, w, taps, out, n);
#endif
  VertRowPlain(rows, w, taps, out, n);
}

// Rows first into an intermediate of the clip's width, then columns from it.
void StretchSeparable(TBitmap32& dst, const TRect& clip, const TBitmap32& src, const TAxisWeights& wx,
                      const TAxisWeights& wy, TDrawMode op, const TPixelCombineEvent& cb) {
  const int w = clip.Width();
  const int32_t rows = wy.Last - wy.First + 1;
  // Every row of it is written by the first pass before the second reads it. From the
  // scratch arena: a photo's rows across its shown width are tens of megabytes, whose
  // first touch would cost more than the pass.
  const TScratch<TColor32> mid(size_t(rows) * size_t(w));
  const bool parallel = op != dmCustom;
  ForRowSpan(0, rows, true, [&](int32_t r) { HorzRow(src.ScanLine(wy.First + r), wx, mid.Data() + size_t(r) * w, w); });
  ForRowSpan(clip.Top, clip.Bottom, parallel, [&](int32_t y) {
    const size_t d = size_t(y - clip.Top);
    const int taps = wy.Count[d];
    const TColor32* one[64];
    std::vector<const TColor32*> many;
    const TColor32** tap = one;
    if (taps > 64) {
      many.resize(size_t(taps));
      tap = many.data();
    }
    for (int k = 0; k < taps; ++k) tap[k] = mid.Data() + size_t(wy.Start[d] - wy.First + k) * w;
    TColor32* target = dst.ScanLine(y) + clip.Left;
    TColor32* row = op == dmOpaque ? target : ScratchRow(size_t(w));
    VertRow(tap, wy.Weights.data() + wy.Offset[d], taps, row, w);
    if (op != dmOpaque) CombineRow(row, target, w, op, src, cb);
  });
}

TRect LimitClip(const TBitmap32& dst, const TRect& dstRect, const TRect& clip) {
  return {std::max({clip.Left, dstRect.Left, 0}), std::max({clip.Top, dstRect.Top, 0}),
          std::min({clip.Right, dstRect.Right, dst.Width()}), std::min({clip.Bottom, dstRect.Bottom, dst.Height()})};
}

bool Prepared(const TBitmap32& src, const TRect& srcRect, const TRect& dstRect, const TRect& clip, TDrawMode op,
              const TPixelCombineEvent& cb) {
  if (src.Empty() || srcRect.IsEmpty() || dstRect.IsEmpty() || clip.IsEmpty()) return false;
  if (srcRect.Right <= 0 || srcRect.Bottom <= 0 || srcRect.Left >= src.Width() || srcRect.Top >= src.Height())
    return false;
  return op != dmCustom || bool(cb);
}

}  // namespace

void StretchNearest(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                    const TRect& srcRect, TDrawMode op, const TPixelCombineEvent& cb) {
  const TRect clip = LimitClip(dst, dstRect, dstClip);
  if (!Prepared(src, srcRect, dstRect, clip, op, cb)) return;
  const std::vector<int32_t> xs = NearestTable(HorzAxis(dstRect, clip, srcRect, src));
  const TAxis ay = VertAxis(dstRect, clip, srcRect, src);
  const int w = clip.Width();
  // One to one along the row: the row is one run of source pixels.
  bool run = true;
  for (size_t i = 1; i < xs.size() && run; ++i) run = xs[i] == xs[i - 1] + 1;
  ForRowSpan(clip.Top, clip.Bottom, op != dmCustom, [&](int32_t y) {
    const TColor32* s = src.ScanLine(NearestIndex(ay, y));
    TColor32* target = dst.ScanLine(y) + clip.Left;
    if (run) return CombineRow(s + xs.front(), target, w, op, src, cb);
    TColor32* row = op == dmOpaque ? target : ScratchRow(size_t(w));
    for (int x = 0; x < w; ++x) row[x] = s[xs[size_t(x)]];
    if (op != dmOpaque) CombineRow(row, target, w, op, src, cb);
  });
}

void StretchDraft(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                  const TRect& srcRect, TDrawMode op, const TPixelCombineEvent& cb) {
  const TRect clip = LimitClip(dst, dstRect, dstClip);
  if (!Prepared(src, srcRect, dstRect, clip, op, cb)) return;
  const TAxisWeights wx = DraftWeights(HorzAxis(dstRect, clip, srcRect, src));
  const TAxisWeights wy = DraftWeights(VertAxis(dstRect, clip, srcRect, src));
  StretchSeparable(dst, clip, src, wx, wy, op, cb);
}

void StretchKernel(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                   const TRect& srcRect, const TCustomKernel& kernel, TDrawMode op, const TPixelCombineEvent& cb) {
  const TRect clip = LimitClip(dst, dstRect, dstClip);
  if (!Prepared(src, srcRect, dstRect, clip, op, cb)) return;
  const TAxisWeights wx = KernelWeights(HorzAxis(dstRect, clip, srcRect, src), kernel);
  const TAxisWeights wy = KernelWeights(VertAxis(dstRect, clip, srcRect, src), kernel);
  StretchSeparable(dst, clip, src, wx, wy, op, cb);
}

void StretchTransferBitmap(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                           const TRect& srcRect, const TCustomResampler& resampler, TDrawMode combineOp,
                           const TPixelCombineEvent& combineCallBack) {
  const TRect clip = LimitClip(dst, dstRect, dstClip);
  if (!Prepared(src, srcRect, dstRect, clip, combineOp, combineCallBack)) return;
  if (&dst == &src) {
    // Rows written early would be read again later: work from a copy.
    TBitmap32 copy;
    copy.Assign(src);
    return StretchTransferBitmap(dst, dstRect, dstClip, copy, srcRect, resampler, combineOp, combineCallBack);
  }
  if (int64_t(dstRect.Right) - dstRect.Left == int64_t(srcRect.Right) - srcRect.Left &&
      int64_t(dstRect.Bottom) - dstRect.Top == int64_t(srcRect.Bottom) - srcRect.Top)
    StretchNearest(dst, dstRect, clip, src, srcRect, combineOp, combineCallBack);
  else
    resampler.Resample(dst, dstRect, clip, src, srcRect, combineOp, combineCallBack);
  dst.Changed();
}

void StretchTransferWithDstResampler(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                                     const TBitmap32& src, const TRect& srcRect, const TCustomResampler*,
                                     TDrawMode combineOp, const TPixelCombineEvent& combineCallBack) {
  StretchTransferBitmap(dst, dstRect, dstClip, src, srcRect, dst.Resampler(), combineOp, combineCallBack);
}

}  // namespace orv

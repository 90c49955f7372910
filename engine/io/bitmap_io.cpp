#include "engine/io/bitmap_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"

namespace orv {

namespace {

// ---- The reduction filter

constexpr int WeightBits = 14;
constexpr int32_t WeightOne = 1 << WeightBits;

// The source taps of one output position: weights in 1.14 fixed point summing to
// exactly WeightOne, so that a flat area stays flat to the last bit.
struct TTaps {
  int32_t First = 0;
  int32_t Count = 0;
  int32_t Offset = 0;  // into the weight table
};

struct TFilterAxis {
  std::vector<TTaps> Taps;
  std::vector<int32_t> Weights;
};

TFilterAxis BuildAxis(int32_t sourceSize, int32_t targetSize) {
  TFilterAxis axis;
  axis.Taps.resize(size_t(targetSize));
  const double scale = double(sourceSize) / targetSize;
  const double radius = std::max(1.0, scale);  // a triangle as wide as the reduction
  std::vector<double> w;
  for (int32_t i = 0; i < targetSize; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    int32_t first = std::max<int32_t>(0, int32_t(std::floor(centre - radius)) + 1);
    const int32_t last = std::min<int32_t>(sourceSize - 1, int32_t(std::ceil(centre + radius)) - 1);
    w.clear();
    double sum = 0;
    for (int32_t j = first; j <= last; ++j) {
      const double v = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
      w.push_back(v);
      sum += v;
    }
    if (w.empty() || sum <= 0) {  // cannot happen for radius >= 1, kept for safety
      first = std::clamp<int32_t>(int32_t(std::lround(centre)), 0, sourceSize - 1);
      w.assign(1, 1.0);
      sum = 1;
    }
    TTaps& t = axis.Taps[size_t(i)];
    t.First = first;
    t.Count = int32_t(w.size());
    t.Offset = int32_t(axis.Weights.size());
    int32_t total = 0, largest = 0;
    for (size_t k = 0; k < w.size(); ++k) {
      const int32_t q = int32_t(std::lround(w[k] / sum * WeightOne));
      axis.Weights.push_back(q);
      total += q;
      if (q > axis.Weights[size_t(t.Offset + largest)]) largest = int32_t(k);
    }
    axis.Weights[size_t(t.Offset + largest)] += WeightOne - total;
  }
  return axis;
}

// A source row filtered across, premultiplied: four channels per target column in
// units of value x alpha (0..65025), alpha itself as alpha x 255.
void FilterRowPlain(const TColor32* src, const TFilterAxis& axis, uint16_t* out) {
  const int32_t* weights = axis.Weights.data();
  for (const TTaps& t : axis.Taps) {
    uint32_t b = 0, g = 0, r = 0, a = 0;
    const TColor32* p = src + t.First;
    const int32_t* w = weights + t.Offset;
    for (int32_t k = 0; k < t.Count; ++k) {
      const uint32_t c = p[k], alpha = c >> 24, wk = uint32_t(w[k]);
      b += wk * ((c & 0xFF) * alpha);
      g += wk * (((c >> 8) & 0xFF) * alpha);
      r += wk * (((c >> 16) & 0xFF) * alpha);
      a += wk * (alpha * 255);
    }
    constexpr uint32_t half = 1u << (WeightBits - 1);
    out[0] = uint16_t((b + half) >> WeightBits);
    out[1] = uint16_t((g + half) >> WeightBits);
    out[2] = uint16_t((r + half) >> WeightBits);
    out[3] = uint16_t((a + half) >> WeightBits);
    out += 4;
  }
}

#if defined(__SSE2__)
// The same for a row without transparency (most photo rows): alpha is 255 throughout,
// so the weighted sum of the plain channels times 255 is the premultiplied sum, to the
// bit. Two taps go through one multiply-add of 16-bit lanes.
void FilterOpaqueRow(const TColor32* src, const TFilterAxis& axis, uint16_t* out) {
  const int32_t* weights = axis.Weights.data();
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(1 << (WeightBits - 1));
  alignas(16) int32_t lanes[4];
  for (const TTaps& t : axis.Taps) {
    const TColor32* p = src + t.First;
    const int32_t* w = weights + t.Offset;
    __m128i acc = zero;
    int32_t k = 0;
    for (; k + 1 < t.Count; k += 2) {
      const __m128i px = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k)), zero);
      const __m128i pairs = _mm_unpacklo_epi16(px, _mm_srli_si128(px, 8));  // b0 b1 g0 g1 r0 r1 a0 a1
      acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs, _mm_set1_epi32((w[k + 1] << 16) | w[k])));
    }
    if (k < t.Count) {
      const __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(p[k])), zero);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(px, zero), _mm_set1_epi32(w[k])));
    }
    acc = _mm_sub_epi32(_mm_slli_epi32(acc, 8), acc);  // x 255
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_srli_epi32(_mm_add_epi32(acc, half), WeightBits));
    out[0] = uint16_t(lanes[0]);
    out[1] = uint16_t(lanes[1]);
    out[2] = uint16_t(lanes[2]);
    out[3] = uint16_t(lanes[3]);
    out += 4;
  }
}
#endif

void FilterRow(const TColor32* src, int32_t sourceWidth, const TFilterAxis& axis, uint16_t* out) {
#if defined(__SSE2__)
  TColor32 all = 0xFF000000;
  for (int32_t x = 0; x < sourceWidth; ++x) all &= src[x];
  if ((all >> 24) == 0xFF) {
    FilterOpaqueRow(src, axis, out);
    return;
  }
#else
  (void)sourceWidth;
#endif
  FilterRowPlain(src, axis, out);
}

// acc[i] += w x row[i] over a filtered row.
void AccumulateRow(uint32_t* acc, const uint16_t* row, uint32_t w, size_t count) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i weight = _mm_set1_epi16(int16_t(w));  // w <= 16384
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i lo = _mm_mullo_epi16(v, weight), hi = _mm_mulhi_epu16(v, weight);
    __m128i* a = reinterpret_cast<__m128i*>(acc + i);
    _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), _mm_unpacklo_epi16(lo, hi)));
    _mm_storeu_si128(a + 1, _mm_add_epi32(_mm_loadu_si128(a + 1), _mm_unpackhi_epi16(lo, hi)));
  }
#endif
  for (; i < count; ++i) acc[i] += w * row[i];
}

inline uint8_t Unpremultiply(uint32_t v, uint32_t a) {
  return uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
}

// The reduction as rows arrive: each band of source rows is filtered across into a
// ring of filtered rows, then every output row whose taps are all in the ring is
// filtered down. Both steps split their rows over the row workers. The whole source is
// never needed at once, so a decoder can feed it band by band.
class TStreamReducer {
public:
  TStreamReducer(int32_t sourceWidth, int32_t sourceHeight, TBitmap32& target)
      : FTarget(target), FSourceWidth(sourceWidth), FX(BuildAxis(sourceWidth, target.Width())),
        FY(BuildAxis(sourceHeight, target.Height())) {
    int32_t maxTaps = 1;
    for (const TTaps& t : FY.Taps) maxTaps = std::max(maxTaps, t.Count);
    FRingRows = ImageRowBand + maxTaps + 1;
    FRowValues = size_t(target.Width()) * 4;
    FRing.resize(FRowValues * size_t(FRingRows));
  }

  // rowCount (at most ImageRowBand) source rows from firstRow, in order.
  void Push(int32_t firstRow, int32_t rowCount, const TColor32* pixels, size_t stride) {
    ParallelRows(0, rowCount, [&](int32_t i) {
      FilterRow(pixels + size_t(i) * stride, FSourceWidth, FX, RingRow(firstRow + i));
    });
    const int32_t available = firstRow + rowCount;
    int32_t last = FNextOutput;
    const int32_t height = FTarget.Height();
    while (last < height && FY.Taps[size_t(last)].First + FY.Taps[size_t(last)].Count <= available) ++last;
    if (last > FNextOutput) {
      ParallelRows(FNextOutput, last, [this](int32_t y) { FilterDown(y); });
      FNextOutput = last;
    }
  }

  int32_t NextOutput() const { return FNextOutput; }

private:
  uint16_t* RingRow(int32_t sourceRow) { return FRing.data() + FRowValues * size_t(sourceRow % FRingRows); }

  void FilterDown(int32_t y) {
    const TTaps& t = FY.Taps[size_t(y)];
    thread_local std::vector<uint32_t> sums;
    sums.resize(FRowValues);
    constexpr uint32_t half = 1u << (WeightBits - 1);
    std::fill(sums.begin(), sums.end(), half);
    for (int32_t k = 0; k < t.Count; ++k) {
      const uint32_t w = uint32_t(FY.Weights[size_t(t.Offset + k)]);
      AccumulateRow(sums.data(), RingRow(t.First + k), w, FRowValues);
    }
    TColor32* out = FTarget.ScanLine(y);
    const int32_t tw = FTarget.Width();
    for (int32_t x = 0; x < tw; ++x) {
      const uint32_t* v = sums.data() + size_t(x) * 4;
      const uint32_t b = v[0] >> WeightBits, g = v[1] >> WeightBits, r = v[2] >> WeightBits, a = v[3] >> WeightBits;
      if (a >= 65025) {  // opaque, the usual case for photos
        out[x] = Color32(uint8_t((r + 127) / 255), uint8_t((g + 127) / 255), uint8_t((b + 127) / 255));
      } else if (a == 0) {
        out[x] = 0;
      } else {
        out[x] = Color32(Unpremultiply(r, a), Unpremultiply(g, a), Unpremultiply(b, a), uint8_t((a + 127) / 255));
      }
    }
  }

  TBitmap32& FTarget;
  int32_t FSourceWidth;
  TFilterAxis FX, FY;
  int32_t FRingRows = 0;
  size_t FRowValues = 0;
  std::vector<uint16_t> FRing;
  int32_t FNextOutput = 0;
};

// Decoded rows straight into the engine's bitmap: copied when no reduction is left to
// do (the DCT already reached the size), else reduced on the way.
class TLoadSink : public TImageRowSink {
public:
  TLoadSink(TBitmap32& bitmap, TPoint reduced, int32_t targetWidth, int32_t targetHeight)
      : FBitmap(bitmap), FReduced(reduced), FTargetWidth(targetWidth), FTargetHeight(targetHeight) {}

  void Begin(const TImageInfo& info, int32_t width, int32_t height) override {
    // Without DCT scaling the decoded size is the true one (a header may have said
    // otherwise); with it, the size planned from the header stands, never above the rows.
    if (info.ScaleDenominator == 1) FReduced = ReducedSize(width, height, FTargetWidth, FTargetHeight);
    FReduced = {std::min(FReduced.X, width), std::min(FReduced.Y, height)};
    FBitmap.SetSize(FReduced.X, FReduced.Y);
    FWidth = width;
    if (FReduced.X != width || FReduced.Y != height) FReducer = std::make_unique<TStreamReducer>(width, height, FBitmap);
  }

  void Rows(int32_t firstRow, int32_t rowCount, const TColor32* pixels) override {
    if (FReducer) {
      FReducer->Push(firstRow, rowCount, pixels, size_t(FWidth));
      return;
    }
    std::memcpy(FBitmap.ScanLine(firstRow), pixels, size_t(rowCount) * size_t(FWidth) * sizeof(TColor32));
  }

private:
  TBitmap32& FBitmap;
  TPoint FReduced;
  int32_t FTargetWidth, FTargetHeight;
  int32_t FWidth = 0;
  std::unique_ptr<TStreamReducer> FReducer;
};

}  // namespace

TPoint ReducedSize(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight) {
  if (targetWidth <= 0 || targetHeight <= 0 || targetWidth >= width || targetHeight >= height) return {width, height};
  // The side whose ratio is larger limits: the picture is never smaller than it is
  // shown in either direction.
  if (int64_t(targetWidth) * height >= int64_t(targetHeight) * width)
    return {targetWidth, int32_t(std::max<int64_t>(1, int64_t(height) * targetWidth / width))};
  return {int32_t(std::max<int64_t>(1, int64_t(width) * targetHeight / height)), targetHeight};
}

void ReduceBitmap32Linear(const TBitmap32& source, TBitmap32& target) {
  if (source.Empty() || target.Empty()) return;
  TStreamReducer reducer(source.Width(), source.Height(), target);
  target.Lock();
  try {
    for (int32_t y = 0; y < source.Height(); y += ImageRowBand)
      reducer.Push(y, std::min(ImageRowBand, source.Height() - y), source.ScanLine(y), size_t(source.Width()));
  } catch (...) {
    target.Unlock();
    throw;
  }
  target.Unlock();
}

void LoadBitmap32FromStream(TBitmap32& bitmap, TStream& stream, float widthMM, float heightMM, float dpi) {
  if (!bitmap.Empty()) return;
  bitmap.SetMemoryMapped(true);

  // The bytes in memory once: a memory stream in place, any other stream read out.
  std::vector<uint8_t> copy;
  const uint8_t* data;
  size_t size;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
    const int64_t pos = std::min(memory->Position(), memory->Size());
    data = memory->Memory() + pos;
    size = size_t(memory->Size() - pos);
    memory->SetPosition(memory->Size());
  } else {
    copy = stream.ReadAll();
    data = copy.data();
    size = copy.size();
  }

  const double d = dpi >= 300 ? 300.0 : double(dpi);
  int32_t targetWidth = 0, targetHeight = 0;
  if (widthMM > 0 && heightMM > 0 && d > 0) {
    targetWidth = int32_t(std::nearbyint(std::min(double(widthMM) * d / 25.4, 1e9)));
    targetHeight = int32_t(std::nearbyint(std::min(double(heightMM) * d / 25.4, 1e9)));
  }
  const TImageInfo header = ReadImageInfo(data, size);
  TPoint reduced = ReducedSize(header.Width, header.Height, targetWidth, targetHeight);
  if (reduced.X == header.Width && reduced.Y == header.Height) {
    DecodeImage(data, size, bitmap);
    bitmap.Changed();
    return;
  }
  // A JPEG may come out of its DCT already closer to the target (never below the
  // reduced size), and is reduced band by band as it is decoded.
  TDecodeOptions options;
  options.TargetWidth = reduced.X;
  options.TargetHeight = reduced.Y;
  TLoadSink sink(bitmap, reduced, targetWidth, targetHeight);
  try {
    DecodeImageRows(data, size, sink, options);
  } catch (...) {
    bitmap.Delete();
    throw;
  }
  bitmap.Changed();
}

void SaveBitmap32ToStream(const TBitmap32& bitmap, TStream& stream) {
  const TColor32* p = bitmap.Bits();
  TColor32 all = 0xFF000000;
  for (int64_t i = 0, n = bitmap.PixelCount(); i < n; ++i) all &= p[i];
  if ((all >> 24) != 0xFF) {  // some alpha below 255
    EncodeImage(bitmap, ifPng, stream);
  } else {
    TEncodeOptions options;
    options.Quality = 100;
    EncodeImage(bitmap, ifJpeg, stream, options);
  }
}

}  // namespace orv

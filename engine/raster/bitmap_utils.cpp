#include "engine/raster/bitmap_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/raster/graphics.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/rtl/exception.h"

namespace orv {

namespace {

// Below this many pixels a pass is cheaper than waking the workers.
constexpr int64_t ParallelPixelThreshold = 32 * 1024;

// Runs fn(row) for rows [0, rows): on the row workers when the pass is big enough.
// Row functions only ever write their own row, so the split never changes the result.
template <class F>
void ForRows(int32_t rows, int64_t pixels, F&& fn) {
  if (pixels >= ParallelPixelThreshold && rows > 1) {
    ParallelRows(0, rows, fn);
  } else {
    for (int32_t y = 0; y < rows; ++y) fn(y);
  }
}

// The same over an index range cut into chunks of `chunk` items: fn(begin, end).
template <class F>
void ForChunks(int64_t count, int64_t chunk, F&& fn) {
  const int64_t chunks = (count + chunk - 1) / chunk;
  auto run = [&](int32_t c) {
    const int64_t begin = int64_t(c) * chunk;
    fn(begin, std::min(count, begin + chunk));
  };
  if (count >= ParallelPixelThreshold && chunks > 1) ParallelRows(0, static_cast<int32_t>(chunks), run);
  else
    for (int64_t c = 0; c < chunks; ++c) run(static_cast<int32_t>(c));
}

std::string SizeText(int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// Replaces the bitmap's pixels by those of a picture of the given size.
void TakePixels(TBitmap32& bitmap, const TBitmap32& picture) {
  bitmap.BeginUpdate();
  bitmap.SetSize(picture.Width(), picture.Height());
  if (picture.PixelCount())
    std::memcpy(bitmap.Bits(), picture.Bits(), size_t(picture.PixelCount()) * sizeof(TColor32));
  bitmap.EndUpdate();
  bitmap.Changed();
}

int32_t* IntBits(TBitmap32& b) { return reinterpret_cast<int32_t*>(b.Bits()); }
const int32_t* IntBits(const TBitmap32& b) { return reinterpret_cast<const int32_t*>(b.Bits()); }

}  // namespace

// ---------------------------------------------------------------- compositing

TColor32 MergeColorWithAlpha(TColor32 f, TColor32 b, int32_t m) {
  m = std::clamp(m, 0, 255);
  const int32_t fa = static_cast<int32_t>(f >> 24);
  if (fa == 255) {
    if (m == 255) return f;
    if (m == 0) return b;
  }
  if (fa == 0) return b;
  const int32_t a = (m * fa) / 255;
  const TColor32 fs = (f & 0x00FFFFFF) | (static_cast<TColor32>(a) << 24);
  const int32_t ba = static_cast<int32_t>(b >> 24);
  if (a == 255 || ba == 0) return fs;
  const int32_t ra = a + ba - (a * ba) / 255;
  const int32_t g = 65536 / ra;
  auto channel = [&](int shift) -> TColor32 {
    const int32_t cf = static_cast<int32_t>((f >> shift) & 0xFF);
    const int32_t bp = (ba * static_cast<int32_t>((b >> shift) & 0xFF)) / 256;
    // An arithmetic shift floors the signed product, as the 8-bit fixed point needs.
    const int32_t v = (((bp + (((cf - bp) * a) >> 8)) * g) / 256) & 0xFF;
    return static_cast<TColor32>(v) << shift;
  };
  return (static_cast<TColor32>(ra) << 24) | channel(16) | channel(8) | channel(0);
}

void BlendBitmapAt(const TBitmap32& src, TBitmap32& dst, int32_t x, int32_t y, int32_t alpha) {
  if (&src == &dst) {
    TBitmap32 copy;
    copy.Assign(src);
    BlendBitmapAt(copy, dst, x, y, alpha);
    return;
  }
  const int64_t left = std::max<int64_t>(0, -int64_t(x));
  const int64_t right = std::min<int64_t>(src.Width(), int64_t(dst.Width()) - x);
  const int64_t top = std::max<int64_t>(0, -int64_t(y));
  const int64_t bottom = std::min<int64_t>(src.Height(), int64_t(dst.Height()) - y);
  if (right > left && bottom > top) {
    const int32_t rows = static_cast<int32_t>(bottom - top);
    const int32_t n = static_cast<int32_t>(right - left);
    ForRows(rows, int64_t(rows) * n, [&](int32_t r) {
      const int32_t sy = static_cast<int32_t>(top) + r;
      const TColor32* s = src.ScanLine(sy) + left;
      TColor32* d = dst.ScanLine(sy + y) + (left + x);
      for (int32_t i = 0; i < n; ++i) d[i] = MergeColorWithAlpha(s[i], d[i], alpha);
    });
  }
}

void BlendBitmapOver(TBitmap32& fg, const TBitmap32& bg, uint8_t alpha) {
  if (fg.PixelCount() != bg.PixelCount()) return;
  TColor32* f = fg.Bits();
  const TColor32* b = bg.Bits();
  ForChunks(fg.PixelCount(), 16384, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) f[i] = MergeColorWithAlpha(f[i], b[i], alpha);
  });
}

void ApplyAlphaMask(TBitmap32& target, const TBitmap32& mask) {
  if (mask.Width() != target.Width() || mask.Height() != target.Height())
    throw EInvalidArgument("Alpha mask of " + SizeText(mask.Width(), mask.Height()) +
                           " pixels does not fit a bitmap of " + SizeText(target.Width(), target.Height()));
  TColor32* t = target.Bits();
  const TColor32* m = mask.Bits();
  ForChunks(mask.PixelCount(), 16384, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i)
      if ((m[i] >> 24) < 254) t[i] = (t[i] & 0x00FFFFFF) | (m[i] & 0xFF000000);
  });
  target.Changed();
}

void InvertAlpha(TBitmap32& bitmap) {
  TColor32* p = bitmap.Bits();
  ForChunks(bitmap.PixelCount(), 65536, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) p[i] ^= 0xFF000000;
  });
}

void InvertAlpha(TBitmap32* bitmap) {
  if (bitmap) InvertAlpha(*bitmap);
}

// ---------------------------------------------------------------- colour passes

void InvertRGB(TBitmap32& bitmap) {
  ForRows(bitmap.Height(), bitmap.PixelCount(), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) p[x] ^= 0x00FFFFFF;
  });
}

void ConvertToGrayscale(TBitmap32& bitmap) {
  ForRows(bitmap.Height(), bitmap.PixelCount(), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const TColor32 c = p[x];
      const uint32_t r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
      if ((c >> 24) == 0 || (r == g && g == b)) continue;
      const uint32_t v = static_cast<uint32_t>(ClampByte(static_cast<int32_t>(std::nearbyint(0.299 * r + 0.587 * g + 0.114 * b))));
      p[x] = (c & 0xFF000000) | (v << 16) | (v << 8) | v;
    }
  });
}

TNoiseRandom& NoiseRandom() {
  static TNoiseRandom random;
  return random;
}

// Noise draws its numbers in pixel order from one sequence, so it stays on one thread.
void AddColorNoise(TBitmap32& bitmap, int32_t amount, TNoiseRandom& random) {
  if (amount <= 0) return;
  const int32_t half = amount / 2;
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    const TColor32 c = p[i];
    if ((c >> 24) == 0) continue;
    const uint32_t r = ClampByte(int32_t(RedComponent(c)) + random.Random(amount) - half);
    const uint32_t g = ClampByte(int32_t(GreenComponent(c)) + random.Random(amount) - half);
    const uint32_t b = ClampByte(int32_t(BlueComponent(c)) + random.Random(amount) - half);
    p[i] = (c & 0xFF000000) | (r << 16) | (g << 8) | b;
  }
}

void AddColorNoise(TBitmap32& bitmap, int32_t amount) { AddColorNoise(bitmap, amount, NoiseRandom()); }

void AddMonoNoise(TBitmap32& bitmap, int32_t amount, TNoiseRandom& random) {
  if (amount <= 0) return;
  const int32_t half = amount / 2;
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    const TColor32 c = p[i];
    if ((c >> 24) == 0) continue;
    const int32_t d = random.Random(amount) - half;
    const uint32_t r = ClampByte(int32_t(RedComponent(c)) + d);
    const uint32_t g = ClampByte(int32_t(GreenComponent(c)) + d);
    const uint32_t b = ClampByte(int32_t(BlueComponent(c)) + d);
    p[i] = (c & 0xFF000000) | (r << 16) | (g << 8) | b;
  }
}

void AddMonoNoise(TBitmap32& bitmap, int32_t amount) { AddMonoNoise(bitmap, amount, NoiseRandom()); }

// ---------------------------------------------------------------- geometry

namespace {

constexpr int32_t TileSize = 32;

// out(x', y') = in(map(x', y')) for a quarter turn; tiles keep both sides in cache.
template <class Map>
void QuarterTurn(TBitmap32& bitmap, Map map) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w == 0 || h == 0) return;
  TBitmap32 turned(h, w);
  const TBitmap32& src = bitmap;
  const int32_t bands = (w + TileSize - 1) / TileSize;  // bands of destination rows
  ForRows(bands, bitmap.PixelCount(), [&](int32_t band) {
    const int32_t y0 = band * TileSize, y1 = std::min(w, y0 + TileSize);
    for (int32_t x0 = 0; x0 < h; x0 += TileSize) {
      const int32_t x1 = std::min(h, x0 + TileSize);
      for (int32_t yd = y0; yd < y1; ++yd) {
        TColor32* d = turned.ScanLine(yd);
        for (int32_t xd = x0; xd < x1; ++xd) {
          const TPoint s = map(xd, yd, w, h);
          d[xd] = src.Pixel(s.X, s.Y);
        }
      }
    }
  });
  TakePixels(bitmap, turned);
}

}  // namespace

void Rotate90CW(TBitmap32& bitmap) {
  QuarterTurn(bitmap, [](int32_t xd, int32_t yd, int32_t, int32_t h) { return TPoint{yd, h - 1 - xd}; });
}

void Rotate90CCW(TBitmap32& bitmap) {
  QuarterTurn(bitmap, [](int32_t xd, int32_t yd, int32_t w, int32_t) { return TPoint{w - 1 - yd, xd}; });
}

void Rotate180(TBitmap32& bitmap) {
  FlipHorizontal(bitmap);
  FlipVertical(bitmap);
}

void FlipHorizontal(TBitmap32& bitmap) {
  ForRows(bitmap.Height(), bitmap.PixelCount(), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    std::reverse(p, p + bitmap.Width());
  });
  bitmap.Changed();
}

void FlipVertical(TBitmap32& bitmap) {
  const int32_t h = bitmap.Height();
  ForRows(h / 2, bitmap.PixelCount() / 2, [&](int32_t y) {
    std::swap_ranges(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width(), bitmap.ScanLine(h - 1 - y));
  });
  bitmap.Changed();
}

void ShiftBitmap(TBitmap32& bitmap, int32_t dx, int32_t dy) {
  const int64_t count = bitmap.PixelCount();
  const int64_t n = int64_t(dx) + int64_t(dy) * bitmap.Width();
  if (n == 0 || n > count || -n > count) return;
  TColor32* p = bitmap.Bits();
  const int64_t m = n > 0 ? n : -n;
  if (n > 0) {
    std::memmove(p + m, p, size_t(count - m) * sizeof(TColor32));
    std::fill_n(p, m, TColor32(0));
  } else {
    std::memmove(p, p + m, size_t(count - m) * sizeof(TColor32));
    std::fill_n(p + (count - m), m, TColor32(0));
  }
  bitmap.Changed();
}

void Transpose(const TBitmap32& src, TBitmap32& dst, int32_t width, int32_t height) {
  if (width < 0 || height < 0) throw EInvalidArgument("Transpose of a negative size");
  const int64_t n = int64_t(width) * height;
  if (n == 0) return;
  if (&src == &dst) throw EInvalidArgument("Transpose needs two different bitmaps");
  if (src.PixelCount() < n || dst.PixelCount() < n)
    throw EInvalidArgument("Transpose of " + SizeText(width, height) + " pixels does not fit the bitmaps");
  const TColor32* s = src.Bits();
  TColor32* d = dst.Bits();
  const int32_t bands = (width + TileSize - 1) / TileSize;  // bands of destination rows
  ForRows(bands, n, [&](int32_t band) {
    const int64_t x0 = int64_t(band) * TileSize, x1 = std::min<int64_t>(width, x0 + TileSize);
    for (int64_t y0 = 0; y0 < height; y0 += TileSize) {
      const int64_t y1 = std::min<int64_t>(height, y0 + TileSize);
      for (int64_t x = x0; x < x1; ++x)
        for (int64_t y = y0; y < y1; ++y) d[y + x * height] = s[x + y * width];
    }
  });
}

void DistributeSpans(int32_t total, int32_t count, std::vector<int32_t>& starts, std::vector<int32_t>& sizes) {
  if (count < 1) throw EInvalidArgument("DistributeSpans needs at least one span");
  if (total < 0) throw EInvalidArgument("DistributeSpans of a negative length");
  starts.assign(size_t(count), 0);
  sizes.assign(size_t(count), 0);
  const int32_t q = total / count, r = total - count * q;
  int32_t s = 0, e = 0;
  for (int32_t i = 0; i < count; ++i) {
    starts[size_t(i)] = s;
    sizes[size_t(i)] = q;
    e += r;
    if (e >= count) {
      sizes[size_t(i)] = q + 1;
      e -= count;
    }
    s += sizes[size_t(i)];
  }
}

namespace {

bool Inside(const TRect& r, const TBitmap32& b) {
  return r.Left >= 0 && r.Top >= 0 && r.Right <= b.Width() && r.Bottom <= b.Height() && r.Left <= r.Right &&
         r.Top <= r.Bottom;
}

}  // namespace

void BoxDownsample(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect) {
  if (dstRect.Width() <= 0 || dstRect.Height() <= 0) return;
  if (!Inside(dstRect, dst) || !Inside(srcRect, src))
    throw EInvalidArgument("BoxDownsample rectangle outside its bitmap");
  if (srcRect.Width() < dstRect.Width() || srcRect.Height() < dstRect.Height())
    throw EInvalidArgument("BoxDownsample source " + SizeText(srcRect.Width(), srcRect.Height()) +
                           " is smaller than the destination " + SizeText(dstRect.Width(), dstRect.Height()));
  const int32_t dw = dstRect.Width(), dh = dstRect.Height();
  std::vector<int32_t> colStart, colSize, rowStart, rowSize;
  DistributeSpans(srcRect.Width(), dw, colStart, colSize);
  DistributeSpans(srcRect.Height(), dh, rowStart, rowSize);
  ForRows(dh, int64_t(srcRect.Width()) * srcRect.Height(), [&](int32_t j) {
    thread_local std::vector<uint64_t> sums;
    sums.assign(size_t(dw) * 4, 0);
    for (int32_t k = 0; k < rowSize[size_t(j)]; ++k) {
      const TColor32* s = src.ScanLine(srcRect.Top + rowStart[size_t(j)] + k) + srcRect.Left;
      for (int32_t i = 0; i < dw; ++i) {
        uint64_t* acc = &sums[size_t(i) * 4];
        for (int32_t n = colSize[size_t(i)]; n > 0; --n, ++s) {
          const TColor32 c = *s;
          acc[0] += c & 0xFF;
          acc[1] += (c >> 8) & 0xFF;
          acc[2] += (c >> 16) & 0xFF;
          acc[3] += c >> 24;
        }
      }
    }
    TColor32* d = dst.ScanLine(dstRect.Top + j) + dstRect.Left;
    for (int32_t i = 0; i < dw; ++i) {
      const uint64_t area = uint64_t(rowSize[size_t(j)]) * uint64_t(colSize[size_t(i)]);
      const uint64_t* acc = &sums[size_t(i) * 4];
      d[i] = TColor32(acc[0] / area) | TColor32(acc[1] / area) << 8 | TColor32(acc[2] / area) << 16 |
             TColor32(acc[3] / area) << 24;
    }
  });
  dst.Changed();
}

// ---------------------------------------------------------------- stack blur

namespace {

typedef int32_t V4i __attribute__((vector_size(16)));
typedef double V4d __attribute__((vector_size(32)));

inline V4i Unpack(TColor32 c) {
  return V4i{int32_t(c & 0xFF), int32_t((c >> 8) & 0xFF), int32_t((c >> 16) & 0xFF), int32_t(c >> 24)};
}

inline TColor32 Pack(V4i v) {
  return TColor32(v[0]) | TColor32(v[1]) << 8 | TColor32(v[2]) << 16 | TColor32(v[3]) << 24;
}

// sum div d for sums below 2^31: the 0.5 keeps the product away from whole numbers,
// so the double rounding can never cross one (d <= 1001^2 keeps the error below 1e-7).
inline V4i DivideExact(V4i sum, double inverse) {
  const V4d q = (__builtin_convertvector(sum, V4d) + 0.5) * inverse;
  return __builtin_convertvector(q, V4i);
}

// One stack blur line: out[i] = sum of (r + 1 - |k|) in[i + k], k = -r..r, clamped at
// both ends, div (r + 1)^2. `at(i)` reads input i (0..n-1); out may alias the input
// only through the caller's copies.
template <class In, class Out>
void StackBlurLine(int32_t n, int32_t r, double inverse, In at, Out out) {
  auto clampAt = [&](int64_t i) { return at(static_cast<int32_t>(std::clamp<int64_t>(i, 0, n - 1))); };
  V4i sum{0, 0, 0, 0}, sumIn{0, 0, 0, 0}, sumOut{0, 0, 0, 0};
  for (int32_t k = -r; k <= r; ++k) sum += clampAt(k) * (r + 1 - std::abs(k));
  for (int32_t k = 0; k <= r; ++k) sumOut += clampAt(-k);
  for (int32_t k = 1; k <= r + 1; ++k) sumIn += clampAt(k);
  for (int32_t i = 0; i < n; ++i) {
    out(i, DivideExact(sum, inverse));
    sum += sumIn - sumOut;
    const V4i next = clampAt(int64_t(i) + 1);
    sumOut += next - clampAt(int64_t(i) - r);
    sumIn += clampAt(int64_t(i) + r + 2) - next;
  }
}

constexpr int32_t StackStrip = 16;  // columns per vertical job

}  // namespace

void StackBlur(TBitmap32& bitmap, int32_t radius) {
  if (radius <= 0 || bitmap.Empty()) return;
  const int32_t r = std::min(radius, StackBlurMaxRadius);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const double inverse = 1.0 / (double(r + 1) * double(r + 1));
  // Rows: each row reads a copy of itself, so the results go straight back.
  ForRows(h, bitmap.PixelCount(), [&](int32_t y) {
    thread_local std::vector<TColor32> line;
    TColor32* p = bitmap.ScanLine(y);
    line.assign(p, p + w);
    StackBlurLine(
        w, r, inverse, [&](int32_t i) { return Unpack(line[size_t(i)]); },
        [&](int32_t i, V4i v) { p[i] = Pack(v); });
  });
  // Columns, a strip at a time: the rows a column still reads after it has been written
  // (up to r behind) are kept in a ring.
  const int32_t strips = (w + StackStrip - 1) / StackStrip;
  ForRows(strips, bitmap.PixelCount(), [&](int32_t strip) {
    const int32_t x0 = strip * StackStrip, cols = std::min(StackStrip, w - x0);
    thread_local std::vector<TColor32> column;
    column.resize(size_t(h));
    for (int32_t c = 0; c < cols; ++c) {
      const int32_t x = x0 + c;
      for (int32_t y = 0; y < h; ++y) column[size_t(y)] = bitmap.Pixel(x, y);
      StackBlurLine(
          h, r, inverse, [&](int32_t i) { return Unpack(column[size_t(i)]); },
          [&](int32_t i, V4i v) { bitmap.SetPixel(x, i, Pack(v)); });
    }
  });
  bitmap.Changed();
}

// ---------------------------------------------------------------- integer blur buffers

void AlphaToBlurBuffer(TBitmap32* bitmap, float opacity) {
  if (!bitmap) return;
  const double scale = 256.0 * double(opacity);
  TColor32* p = bitmap->Bits();
  ForChunks(bitmap->PixelCount(), 65536, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      // A negative opacity gives no shadow rather than a wrapped-around opaque one.
      const double v = std::nearbyint(double(p[i] >> 24) * scale);
      p[i] = static_cast<TColor32>(std::clamp(v, 0.0, 2147483647.0));
    }
  });
}

void BlurBufferToColor(TBitmap32* bitmap, TColor32 color) {
  if (!bitmap) return;
  const TColor32 rgb = color & 0x00FFFFFF;
  TColor32* p = bitmap->Bits();
  ForChunks(bitmap->PixelCount(), 65536, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      const uint32_t v = p[i];
      if (v >= 256) p[i] = (std::min<uint32_t>(v, 65280) / 256) << 24 | rgb;
    }
  });
}

void BoxPass(const TBitmap32& src, TBitmap32& dst, int32_t ahead, int32_t window) {
  const int64_t n = src.PixelCount();
  if (n != dst.PixelCount() || window < 1 || n < window) return;
  TBitmap32 copy;
  const TBitmap32* from = &src;
  if (&src == &dst) {  // a running sum must read values the pass has not written yet
    copy.Assign(src);
    from = &copy;
  }
  const int32_t* s = IntBits(*from);
  int32_t* d = IntBits(dst);
  const int64_t behind = int64_t(window) - 1 - ahead;
  auto value = [&](int64_t i) -> int64_t { return i >= 0 && i < n ? s[i] : 0; };
  // Each chunk starts its own sum; integer sums make that exact, whatever the split.
  ForChunks(n, 65536, [&](int64_t begin, int64_t end) {
    int64_t sum = 0;
    for (int64_t t = begin - behind; t <= begin + ahead; ++t) sum += value(t);
    for (int64_t j = begin; j < end; ++j) {
      d[j] = static_cast<int32_t>(sum / window);
      sum += value(j + ahead + 1) - value(j - behind);
    }
  });
}

void GaussianBlurBuffer(TBitmap32& bitmap, float radius) {
  int32_t w = static_cast<int32_t>(std::nearbyint(std::min(radius, 1e9f)));
  if (w < 2 || bitmap.Empty()) return;
  if (w == 2) w = 3;
  const int32_t c = w / 2, d = (w % 2 == 1) ? c : c - 1;
  const int32_t width = bitmap.Width(), height = bitmap.Height();
  TBitmap32 temp(width, height);
  for (int k = 0; k < 2; ++k) {
    BoxPass(bitmap, temp, c, w);
    BoxPass(temp, bitmap, d, w);
  }
  Transpose(bitmap, temp, width, height);
  for (int k = 0; k < 2; ++k) {
    BoxPass(temp, bitmap, d, w);
    BoxPass(bitmap, temp, c, w);
  }
  Transpose(temp, bitmap, height, width);
}

void BoxBlurBuffer(TBitmap32& bitmap, float radius) {
  int32_t w = static_cast<int32_t>(std::nearbyint(std::min(radius, 1e9f)));
  if (w < 2 || bitmap.Empty()) return;
  if (w % 2 == 0) ++w;
  const int32_t c = w / 2;
  const int32_t width = bitmap.Width(), height = bitmap.Height();
  TBitmap32 temp(width, height);
  BoxPass(bitmap, temp, c, w);
  Transpose(temp, bitmap, width, height);
  BoxPass(bitmap, temp, c, w);
  Transpose(temp, bitmap, height, width);
}

// ---------------------------------------------------------------- Gaussian picture blur

namespace {

typedef float V16f __attribute__((vector_size(64), aligned(64)));
typedef int32_t V16i __attribute__((vector_size(64), aligned(64)));
typedef uint8_t V16b __attribute__((vector_size(16)));

constexpr int32_t GaussMaxWindow = 2001;
constexpr int GaussStripLanes = 2;  // V16f per step: 8 pixels side by side

int32_t GaussWindow(float radius) {
  int32_t w = static_cast<int32_t>(std::nearbyint(std::clamp(radius, 0.0f, float(GaussMaxWindow))));
  if (w == 2) w = 3;
  return w;
}

[[gnu::always_inline]] inline void BytesToFloats(const uint8_t* p, V16f& v) {
  V16b b;
  std::memcpy(&b, p, 16);
  v = __builtin_convertvector(__builtin_convertvector(b, V16i), V16f);
}

[[gnu::always_inline]] inline void FloatsToBytes(const V16f& v, uint8_t* p) {
  const V16b b = __builtin_convertvector(__builtin_convertvector(v, V16i), V16b);
  std::memcpy(p, &b, 16);
}

// The four box passes chained over one stream: stage k keeps its last w inputs in a
// ring and the running sum of its window (plus 0.5, so that the product with 1/w never
// lands just below a whole number: exact for sums below 2^23 and w up to
// GaussMaxWindow). Every value the stream starts from is the line's first value, as if
// the line had been extended by it without end, so the stages start out full of it:
// no priming, and the output for input i is the value at i - aheadTotal.
//   load(i, v):  the stream value i >= 0 (the caller repeats the last value past the end)
//   store(j, v): the result for j in [0, n)
template <int L, class Load, class Store>
[[gnu::always_inline]] inline void GaussStream(V16f* ring, int32_t w, const V16f* first, int32_t n,
                                               int32_t aheadTotal, Load load, Store store) {
  const V16f inverse = V16f{} + 1.0f / float(w);
  // Four separate sums, not an array: that keeps them in registers.
  V16f s0[L], s1[L], s2[L], s3[L];
  for (int l = 0; l < L; ++l) s0[l] = s1[l] = s2[l] = s3[l] = first[l] * float(w) + 0.5f;
  for (size_t e = 0; e < size_t(4) * size_t(w); ++e)
    for (int l = 0; l < L; ++l) ring[e * L + size_t(l)] = first[l];
  V16f* r0 = ring;
  V16f* r1 = ring + size_t(w) * L;
  V16f* r2 = ring + size_t(2) * size_t(w) * L;
  V16f* r3 = ring + size_t(3) * size_t(w) * L;
  auto stage = [&](V16f* sum, V16f* slot, V16f* v) __attribute__((always_inline)) {
    for (int l = 0; l < L; ++l) {
      sum[l] += v[l] - slot[l];  // the value w steps back leaves the window
      slot[l] = v[l];
      v[l] = __builtin_convertvector(__builtin_convertvector(sum[l] * inverse, V16i), V16f);
    }
  };
  size_t pos = 0;
  const int32_t steps = n + aheadTotal;
  for (int32_t i = 0; i < steps; ++i) {
    V16f v[L];
    load(i, v);
    stage(s0, r0 + pos, v);
    stage(s1, r1 + pos, v);
    stage(s2, r2 + pos, v);
    stage(s3, r3 + pos, v);
    pos += L;
    if (pos == size_t(w) * L) pos = 0;
    if (i >= aheadTotal) store(i - aheadTotal, v);
  }
}

// One line of pixels per lane group: `count` pixels (at most 8) side by side at p,
// the next step `stride` pixels further on, n steps. Written in place: a value is
// stored only after every value up to aheadTotal beyond it has been read.
template <int Dummy = 0>
[[gnu::always_inline]] inline void GaussLanesBody(TColor32* base, int32_t count, size_t stride, int32_t n, int32_t w,
                                                  int32_t aheadTotal, V16f* ring) {
  constexpr int L = GaussStripLanes;
  const size_t bytes = size_t(count) * 4;
  const bool full = bytes == size_t(L) * 16;
  auto load = [&](int32_t i, V16f* v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(base + size_t(i) * stride);
    if (full) {
      for (int l = 0; l < L; ++l) BytesToFloats(p + 16 * l, v[l]);
    } else {
      alignas(16) uint8_t raw[L * 16] = {};
      std::memcpy(raw, p, bytes);
      for (int l = 0; l < L; ++l) BytesToFloats(raw + 16 * l, v[l]);
    }
  };
  V16f first[L], last[L];
  load(0, first);
  load(n - 1, last);
  GaussStream<L>(
      ring, w, first, n, aheadTotal,
      [&](int32_t i, V16f* v) {
        if (i < n - 1) load(i, v);
        else
          for (int l = 0; l < L; ++l) v[l] = last[l];
      },
      [&](int32_t j, V16f* v) {
        uint8_t* p = reinterpret_cast<uint8_t*>(base + size_t(j) * stride);
        if (full) {
          for (int l = 0; l < L; ++l) FloatsToBytes(v[l], p + 16 * l);
        } else {
          alignas(16) uint8_t raw[L * 16];
          for (int l = 0; l < L; ++l) FloatsToBytes(v[l], raw + 16 * l);
          std::memcpy(p, raw, bytes);
        }
      });
}

void GaussLanesBase(TColor32* base, int32_t count, size_t stride, int32_t n, int32_t w, int32_t aheadTotal,
                    V16f* ring) {
  GaussLanesBody(base, count, stride, n, w, aheadTotal, ring);
}

#if defined(__x86_64__)
// The same arithmetic with 256-bit vectors: the same IEEE operations in the same order
// (no fused multiply-add), so the bytes are those of the baseline loops. One step is
// eight pixels, four vectors of eight channel values.
__attribute__((target("avx2"), always_inline)) inline void GaussLoad8(const uint8_t* p, __m256* v) {
  for (int k = 0; k < 4; ++k)
    v[k] = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * k))));
}

__attribute__((target("avx2"), always_inline)) inline void GaussStore8(const __m256* v, uint8_t* p) {
  const __m256i a = _mm256_packus_epi32(_mm256_cvttps_epi32(v[0]), _mm256_cvttps_epi32(v[1]));
  const __m256i b = _mm256_packus_epi32(_mm256_cvttps_epi32(v[2]), _mm256_cvttps_epi32(v[3]));
  // The packs work within 128-bit halves: put the 4-byte groups back in order.
  const __m256i c = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), c);
}

__attribute__((target("avx2"))) void GaussLanesWide(TColor32* base, int32_t count, size_t stride, int32_t n,
                                                    int32_t w, int32_t aheadTotal, V16f* ringVectors) {
  float* ring = reinterpret_cast<float*>(ringVectors);  // 4 stages x w steps x 32 values
  const size_t bytes = size_t(count) * 4;
  const bool full = count == 8;
  auto bytesAt = [](TColor32* b, size_t i, size_t s) { return reinterpret_cast<uint8_t*>(b + i * s); };
  alignas(32) uint8_t raw[32] = {};
  __m256 first[4], last[4];
  std::memcpy(raw, bytesAt(base, 0, stride), bytes);
  GaussLoad8(raw, first);
  std::memcpy(raw, bytesAt(base, size_t(n - 1), stride), bytes);
  GaussLoad8(raw, last);
  const __m256 inverse = _mm256_set1_ps(1.0f / float(w));
  __m256 sum[4][4];
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) sum[k][l] = _mm256_add_ps(_mm256_mul_ps(first[l], _mm256_set1_ps(float(w))), _mm256_set1_ps(0.5f));
  for (size_t e = 0; e < size_t(4) * size_t(w); ++e)
    for (int l = 0; l < 4; ++l) _mm256_store_ps(ring + e * 32 + size_t(l) * 8, first[l]);
  const size_t stageSize = size_t(w) * 32;
  size_t pos = 0;
  for (int32_t i = 0, steps = n + aheadTotal; i < steps; ++i) {
    __m256 v[4];
    if (i >= n - 1) {
      for (int l = 0; l < 4; ++l) v[l] = last[l];
    } else if (full) {
      GaussLoad8(bytesAt(base, size_t(i), stride), v);
    } else {
      std::memcpy(raw, bytesAt(base, size_t(i), stride), bytes);
      GaussLoad8(raw, v);
    }
    for (int k = 0; k < 4; ++k) {
      float* slot = ring + size_t(k) * stageSize + pos;
      for (int l = 0; l < 4; ++l) {
        const __m256 old = _mm256_load_ps(slot + 8 * l);
        sum[k][l] = _mm256_add_ps(sum[k][l], _mm256_sub_ps(v[l], old));
        _mm256_store_ps(slot + 8 * l, v[l]);
        v[l] = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_mul_ps(sum[k][l], inverse)));
      }
    }
    pos += 32;
    if (pos == stageSize) pos = 0;
    if (i >= aheadTotal) {
      uint8_t* out = bytesAt(base, size_t(i - aheadTotal), stride);
      if (full) {
        GaussStore8(v, out);
      } else {
        GaussStore8(v, raw);
        std::memcpy(out, raw, bytes);
      }
    }
  }
}
#else
void GaussLanesWide(TColor32* base, int32_t count, size_t stride, int32_t n, int32_t w, int32_t aheadTotal,
                    V16f* ring) {
  GaussLanesBody(base, count, stride, n, w, aheadTotal, ring);
}
#endif

// The rings of one worker, kept between jobs; 64-byte aligned for the vector moves.
V16f* GaussRing(int32_t w, int lanes) {
  thread_local std::vector<float> storage;
  const size_t floats = size_t(4) * size_t(w) * size_t(lanes) * 16 + 16;
  if (storage.size() < floats) storage.resize(floats);
  void* p = storage.data();
  size_t space = storage.size() * sizeof(float);
  return static_cast<V16f*>(std::align(64, floats * sizeof(float) - 64, p, space));
}

// The 256-bit loops where the processor has them and fpWideVectors is on; else the
// baseline ones, which give the same bytes.
bool UseWideVectors() {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
#else
  constexpr bool avx2 = false;
#endif
  return avx2 && FastPathOn(fpWideVectors);
}

}  // namespace

void GaussianBlur32(TBitmap32& bitmap, float radius) {
  const int32_t w = GaussWindow(radius);
  if (w < 2 || bitmap.Empty()) return;
  const int32_t c = w / 2, d = (w % 2 == 1) ? c : c - 1;
  const int32_t aheadTotal = 2 * c + 2 * d;  // look-ahead c, d, c, d
  auto lanes = UseWideVectors() ? GaussLanesWide : GaussLanesBase;
  const int32_t width = bitmap.Width(), height = bitmap.Height();
  constexpr int32_t group = GaussStripLanes * 4;  // pixels side by side in one step

  // Rows, eight at a time: turned into columns of a small buffer (one step = one pixel of
  // each row, side by side), blurred there, turned back.
  const int32_t groups = (height + group - 1) / group;
  ForRows(groups, bitmap.PixelCount(), [&](int32_t g) {
    V16f* ring = GaussRing(w, GaussStripLanes);
    thread_local std::vector<TColor32> turned;
    turned.resize(size_t(width) * group);
    const int32_t y0 = g * group, count = std::min(group, height - y0);
    for (int32_t r = 0; r < count; ++r) {
      const TColor32* row = bitmap.ScanLine(y0 + r);
      for (int32_t x = 0; x < width; ++x) turned[size_t(x) * group + size_t(r)] = row[x];
    }
    lanes(turned.data(), count, group, width, w, aheadTotal, ring);
    for (int32_t r = 0; r < count; ++r) {
      TColor32* row = bitmap.ScanLine(y0 + r);
      for (int32_t x = 0; x < width; ++x) row[x] = turned[size_t(x) * group + size_t(r)];
    }
  });

  // Columns, eight at a time, straight in the bitmap.
  const int32_t strips = (width + group - 1) / group;
  ForRows(strips, bitmap.PixelCount(), [&](int32_t s) {
    V16f* ring = GaussRing(w, GaussStripLanes);
    const int32_t x0 = s * group;
    lanes(bitmap.ScanLine(0) + x0, std::min(group, width - x0), size_t(width), height, w, aheadTotal, ring);
  });
}

// ---------------------------------------------------------------- relief

float CosAngle(const TVector3f& v, const TVector3f& n) {
  const double lengths = std::sqrt(double(v.X) * v.X + double(v.Y) * v.Y + double(v.Z) * v.Z) *
                         std::sqrt(double(n.X) * n.X + double(n.Y) * n.Y + double(n.Z) * n.Z);
  if (lengths <= 1e-40) return 1.0f;
  return static_cast<float>((double(v.X) * n.X + double(v.Y) * n.Y + double(v.Z) * n.Z) / lengths);
}

TColor32 AdjustHSL(TColor32 color, float dh, float ds, float dl) {
  float h, s, l;
  Color32ToHSL(color, h, s, l);
  h = std::clamp(h + dh, 0.0f, 1.0f);
  s = std::clamp(s + ds, 0.0f, 1.0f);
  l = std::clamp(l + dl, 0.0f, 1.0f);
  return (HSLToColor32(h, s, l) & 0x00FFFFFF) | (color & 0xFF000000);
}

TColor32 ScaleAlpha(TColor32 color, float f) {
  if (!(f < 1.0f)) return color;
  const double a = std::trunc(double(f) * double(color >> 24));
  return (color & 0x00FFFFFF) | (static_cast<TColor32>(std::clamp(a, 0.0, 255.0)) << 24);
}

TColor32 PremultiplyByAlpha(TColor32 color) {
  const uint32_t a = color >> 24;
  if (a == 0) return 0;
  if (a == 255) return color;
  const uint32_t r = RedComponent(color) * a / 255, g = GreenComponent(color) * a / 255,
                 b = BlueComponent(color) * a / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

void BevelFromAlpha(TBitmap32& bitmap, float azimuth, float postBlur, float depth, float amount) {
  if (amount == 0) return;
  TBitmap32 copy;
  copy.Assign(bitmap);
  StackBlur(copy, static_cast<int32_t>(std::nearbyint(std::clamp(amount, -1e9f, 1e9f))));
  const float t = azimuth * float(M_PI) / 180.0f;
  const TVector3f light{std::cos(t), 0.0f, std::sin(t)};
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // Each pixel reads only the blurred copy and writes only itself: any row order will do.
  if (w >= 2 && h >= 2) {
    ForRows(h - 1, int64_t(w) * (h - 1), [&](int32_t y) {
      TColor32* p = bitmap.ScanLine(y);
      const TColor32* c0 = copy.ScanLine(y);
      const TColor32* c1 = copy.ScanLine(y + 1);
      for (int32_t x = w - 2; x >= 0; --x) {
        const uint32_t g = p[x] >> 24;
        if (g == 0) continue;
        const float aB = float(c1[x] >> 24) / 255.0f;
        const float aR = float(c0[x + 1] >> 24) / 255.0f;
        const float aD = float(c1[x + 1] >> 24) / 255.0f;
        const float dR = (aR - aD) * 0.3f * depth;
        const float dB = (aB - aD) * 0.3f * depth;
        const float s = CosAngle(light, TVector3f{-dR, 1.0f, -dB}) * amount;
        p[x] = PremultiplyByAlpha(ScaleAlpha(AdjustHSL(p[x], 0, 0, 0.9f * s), float(g) / 255.0f));
      }
    });
  }
  const int32_t post = static_cast<int32_t>(std::nearbyint(std::clamp(postBlur, -1e9f, 1e9f)));
  if (post > 0) StackBlur(bitmap, post);
  bitmap.Changed();
}

void BuildReflection(TBitmap32* bitmap, int32_t step, int32_t startPercent) {
  if (!bitmap || bitmap->Empty()) return;
  TBitmap32& b = *bitmap;
  TBitmap32 copy;
  copy.Assign(b);
  const int32_t h = b.Height(), w = b.Width();
  const double f = std::max(1.0, double(h) / 100.0);
  const double start = std::nearbyint(std::clamp(f * double(startPercent), 0.0, double(h)));
  const int32_t i0 = static_cast<int32_t>(start);
  const int32_t s = step >= 2 ? step : 1;
  uint32_t j = 0;
  for (int32_t i = i0; i < h; ++i) {
    const TColor32* src = b.ScanLine(i);
    TColor32* dst = copy.ScanLine(h - 1 - i);
    for (int32_t x = 0; x < w; ++x)
      if ((src[x] >> 24) >= 254) dst[x] = (src[x] & 0x00FFFFFF) | (j << 24);
    if (i % s == 0) j = std::min<uint32_t>(j + 1, 255);
  }
  TakePixels(b, copy);
}

// ---------------------------------------------------------------- clamps and distances

int32_t RoundClamp(int32_t min, int32_t max, double value) {
  if (std::isnan(value)) return min;
  const double v = std::nearbyint(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
  return Clamp(static_cast<int32_t>(v), min, max);
}

int64_t PointDistanceSq(const TPoint& p, const TPoint& q) {
  const int64_t dx = int64_t(q.X) - p.X, dy = int64_t(q.Y) - p.Y;
  return dx * dx + dy * dy;
}

double PointSegmentDistanceSq(const TPoint& p, const TPoint& a, const TPoint& b) {
  if (a == b) return double(PointDistanceSq(p, a));
  const double bx = double(b.X) - a.X, by = double(b.Y) - a.Y;
  double t = ((double(p.X) - a.X) * bx + (double(p.Y) - a.Y) * by) / (bx * bx + by * by);
  t = std::clamp(t, 0.0, 1.0);
  const TPoint c{static_cast<int32_t>(std::nearbyint((1 - t) * a.X + t * b.X)),
                 static_cast<int32_t>(std::nearbyint((1 - t) * a.Y + t * b.Y))};
  return double(PointDistanceSq(p, c));
}

}  // namespace orv

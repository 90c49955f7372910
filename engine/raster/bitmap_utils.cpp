/*
 * Copies, blends, masks, turns and shrinks 32-bit bitmaps whose alpha sits in the top byte, and
 * measures point distances. Both blends reduce to MergeColorWithAlpha per pixel, BlendBitmapAt
 * after clipping to the destination and BlendBitmapOver along the raw pixel run. BoxDownsample
 * takes its cell layout from DistributeSpans, once per axis. The work handed to ForRows and
 * ForChunks writes only its own destination row or index range, so the pieces do not depend on
 * each other's order.
 */
#include "engine/raster/bitmap_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gfx/row_workers.h"
#include "platform/imaging/orientation.h"
#include "platform/rtl/exception.h"

namespace orv {

namespace {

std::string SizeText(int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

void TakePixels(TBitmap32& bitmap, const TBitmap32& picture) {
  bitmap.BeginUpdate();
  bitmap.SetSize(picture.Width(), picture.Height());
  // Runs after SetSize, so both buffers hold the same number of pixels; an empty picture skips the
  // copy because memcpy needs valid pointers even for zero bytes.
  if (picture.PixelCount())
    std::memcpy(bitmap.Bits(), picture.Bits(), size_t(picture.PixelCount()) * sizeof(TColor32));
  bitmap.EndUpdate();
  bitmap.Changed();
}

// ---------------------------------------------------------------- compositing

TColor32 MergeColorWithAlpha(TColor32 f, TColor32 b, int32_t m) {
  // Half-transparent red 0x80FF0000 over opaque blue 0xFF0000FF with m = 255: a = 128, ra = 255, g
  // = 257. Red gives (255 * 128 >> 8) * 257 / 256 = 127; blue starts from bp = 254, drops by 127
  // and also ends at 127, so the result is 0xFF7F007F.
  m = std::clamp(m, 0, 255);
  const int32_t fa = static_cast<int32_t>(f >> 24);
  if (fa == 255) {
    if (m == 255) return f;
    // Returns b exactly; the truncating arithmetic below would turn a channel of 255 in an opaque
    // b into 254.
    if (m == 0) return b;
  }
  if (fa == 0) return b;
  const int32_t a = (m * fa) / 255;
  const TColor32 fs = (f & 0x00FFFFFF) | (static_cast<TColor32>(a) << 24);
  const int32_t ba = static_cast<int32_t>(b >> 24);
  // With f covering fully or nothing beneath it, the colour is f's own. Past this line ba is at
  // least 1, so ra is too and the division by ra cannot hit zero.
  if (a == 255 || ba == 0) return fs;
  const int32_t ra = a + ba - (a * ba) / 255;
  // The reciprocal of the result alpha, scaled by 65536: the channels are mixed weighted by alpha,
  // and this factor turns them back into straight colour.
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
  // Blending a bitmap onto itself at an offset would read pixels already merged, so the source is
  // copied first.
  if (&src == &dst) {
    TBitmap32 copy;
    copy.Assign(src);
    BlendBitmapAt(copy, dst, x, y, alpha);
    return;
  }
  // The clip is computed in 64 bits so that negating x or subtracting it cannot overflow. For a
  // source 10 wide, a destination 8 wide and x = -3, left is 3 and right is min(10, 11) = 10:
  // source columns 3 to 9 land on destination columns 0 to 6.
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
  // Equal counts keep both linear runs in bounds; pixels pair by index, not by coordinates. A
  // mismatch leaves fg untouched.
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
  // The mask's alpha replaces the target's and does not scale it: a target alpha of 100 under a
  // mask alpha of 200 becomes 200. Mask alphas 254 and 255 leave the target pixel as it is.
  ForChunks(mask.PixelCount(), 16384, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i)
      if ((m[i] >> 24) < 254) t[i] = (t[i] & 0x00FFFFFF) | (m[i] & 0xFF000000);
  });
  target.Changed();
}

void InvertAlpha(TBitmap32& bitmap) {
  TColor32* p = bitmap.Bits();
  ForChunks(bitmap.PixelCount(), 65536, [&](int64_t begin, int64_t end) {
    // Flipping the eight alpha bits gives 255 - alpha, 40 becoming 215, and leaves the colour
    // alone; a second call restores the original.
    for (int64_t i = begin; i < end; ++i) p[i] ^= 0xFF000000;
  });
}

void InvertAlpha(TBitmap32* bitmap) {
  if (bitmap) InvertAlpha(*bitmap);
}

// ---------------------------------------------------------------- geometry

// The turns and flips are the EXIF orientations' own: one implementation serves both.
void Rotate90CW(TBitmap32& bitmap) { OrientBitmap(bitmap, 6); }
void Rotate90CCW(TBitmap32& bitmap) { OrientBitmap(bitmap, 8); }
void Rotate180(TBitmap32& bitmap) { OrientBitmap(bitmap, 3); }
void FlipHorizontal(TBitmap32& bitmap) { OrientBitmap(bitmap, 2); }
void FlipVertical(TBitmap32& bitmap) { OrientBitmap(bitmap, 4); }

void DistributeSpans(int32_t total, int32_t count, std::vector<int32_t>& starts, std::vector<int32_t>& sizes) {
  if (count < 1) throw EInvalidArgument("DistributeSpans needs at least one span");
  if (total < 0) throw EInvalidArgument("DistributeSpans of a negative length");
  starts.assign(size_t(count), 0);
  sizes.assign(size_t(count), 0);
  // The remainder r is spread by an error counter: e gains r per span, and each time it reaches
  // count that span gets one more. For total 10 and count 4, q = 2 and r = 2 give sizes 2, 3, 2, 3
  // and starts 0, 2, 5, 7. The spans are contiguous and add up to total; when total is below
  // count, some have size 0.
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

// Right and Bottom are exclusive, so they may equal the bitmap's size; an empty rectangle passes,
// an inverted one does not.
bool Inside(const TRect& r, const TBitmap32& b) {
  return r.Left >= 0 && r.Top >= 0 && r.Right <= b.Width() && r.Bottom <= b.Height() && r.Left <= r.Right &&
         r.Top <= r.Bottom;
}

}  // namespace

void BoxDownsample(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect) {
  // Tested before the bounds, so an empty destination returns quietly wherever it lies.
  if (dstRect.Width() <= 0 || dstRect.Height() <= 0) return;
  if (!Inside(dstRect, dst) || !Inside(srcRect, src))
    throw EInvalidArgument("BoxDownsample rectangle outside its bitmap");
  // A source at least as large as the destination gives every span a size of 1 or more, which
  // keeps the cell area below from being zero.
  if (srcRect.Width() < dstRect.Width() || srcRect.Height() < dstRect.Height())
    throw EInvalidArgument("BoxDownsample source " + SizeText(srcRect.Width(), srcRect.Height()) +
                           " is smaller than the destination " + SizeText(dstRect.Width(), dstRect.Height()));
  const int32_t dw = dstRect.Width(), dh = dstRect.Height();
  std::vector<int32_t> colStart, colSize, rowStart, rowSize;
  DistributeSpans(srcRect.Width(), dw, colStart, colSize);
  DistributeSpans(srcRect.Height(), dh, rowStart, rowSize);
  ForRows(dh, int64_t(srcRect.Width()) * srcRect.Height(), [&](int32_t j) {
    // Each thread keeps its buffer from row to row to save allocations, so the sums must be zeroed
    // again for each destination row.
    thread_local std::vector<uint64_t> sums;
    sums.assign(size_t(dw) * 4, 0);
    for (int32_t k = 0; k < rowSize[size_t(j)]; ++k) {
      const TColor32* s = src.ScanLine(srcRect.Top + rowStart[size_t(j)] + k) + srcRect.Left;
      // s is never reset between cells: the column spans are contiguous and cover the whole width
      // of srcRect, so one pass over the source row feeds them in order.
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
      // Each channel is averaged on its own, without weighting by alpha, and truncated: values 10,
      // 11, 11, 11 sum to 43 and give 10.
      d[i] = TColor32(acc[0] / area) | TColor32(acc[1] / area) << 8 | TColor32(acc[2] / area) << 16 |
             TColor32(acc[3] / area) << 24;
    }
  });
  dst.Changed();
}

// ---------------------------------------------------------------- distances

int64_t PointDistanceSq(const TPoint& p, const TPoint& q) {
  // Widened before subtracting, since the difference of two int32 coordinates can exceed int32.
  const int64_t dx = int64_t(q.X) - p.X, dy = int64_t(q.Y) - p.Y;
  return dx * dx + dy * dy;
}

double PointSegmentDistanceSq(const TPoint& p, const TPoint& a, const TPoint& b) {
  // A segment of no length would divide by zero in the projection below.
  if (a == b) return double(PointDistanceSq(p, a));
  const double bx = double(b.X) - a.X, by = double(b.Y) - a.Y;
  double t = ((double(p.X) - a.X) * bx + (double(p.Y) - a.Y) * by) / (bx * bx + by * by);
  // t is the position of p's projection along the segment; clamping makes an end point the nearest
  // one when the projection falls beyond it.
  t = std::clamp(t, 0.0, 1.0);
  // The nearest point is rounded to whole coordinates before measuring. For p (1, 1) and the
  // segment (0, 0) to (3, 1), t = 0.4 gives (1.2, 0.4), rounded to (1, 0), so the result is 1 and
  // not 0.4.
  const TPoint c{static_cast<int32_t>(std::nearbyint((1 - t) * a.X + t * b.X)),
                 static_cast<int32_t>(std::nearbyint((1 - t) * a.Y + t * b.Y))};
  return double(PointDistanceSq(p, c));
}

}  // namespace orv

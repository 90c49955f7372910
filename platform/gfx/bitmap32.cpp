#include "platform/gfx/bitmap32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/gfx/page_mapping.h"
#include "platform/gfx/resampler.h"
#include "platform/rtl/exception.h"

namespace orv {

namespace {

void CheckSize(int32_t width, int32_t height) {
  if (width < 0 || height < 0 || int64_t(width) * height > TBitmap32::MaxPixels)
    throw EOutOfMemory("Bitmap too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
}

// A mapping of its own, out of the heap, given back to the system with the bitmap.
// Anonymous memory rather than a deleted file on disk: the system writes a file's
// dirty pages back within half a minute, a full disk write of every decoded photo, and
// faults them in 4 KiB at a time, where these come as 2 MiB pages (one fault for 512;
// a fresh A4 photo at 300 dpi takes a tenth of the time to fill). Under memory
// pressure they go to swap like any other memory.
TColor32* MapPages(size_t bytes) { return static_cast<TColor32*>(MapBufferPages(bytes)); }

// Large pixel buffers get such a mapping too, whether or not the bitmap asked for one:
// the first touch of a fresh bitmap of many megabytes (an effect layer, a print-resolution
// cache) then takes a few hundred page faults instead of tens of thousands, which cost
// more than the work done on the pixels. Under AddressSanitizer the heap keeps them, so
// that its guard zones stay round every bitmap.
constexpr size_t kOwnMappingBytes = size_t(8) << 20;

constexpr bool kHeapOnly = kHeapOnlyBuffers;

}  // namespace

TBitmap32::TBitmap32() = default;

TBitmap32::TBitmap32(int32_t width, int32_t height) { SetSize(width, height); }

TBitmap32::~TBitmap32() { FreeBits(); }

void TBitmap32::FreeBits() {
  if (FScratch.Data()) FScratch.Reset();
  else if (FMappedBytes) UnmapBufferPages(FBits, FMappedBytes);
  else std::free(FBits);
  FBits = nullptr;
  FMapped = false;
  FMappedBytes = 0;
}

void TBitmap32::SetSize(int32_t width, int32_t height) {
  CheckSize(width, height);
  if (width == FWidth && height == FHeight && (FBits || width * height == 0)) return;
  const size_t count = size_t(width) * size_t(height);
  TColor32* bits = nullptr;
  bool mapped = false, ownMapping = false;
  if (count > 0) {
    const size_t bytes = count * sizeof(TColor32);
    if (FWantMapped || (!kHeapOnly && bytes >= kOwnMappingBytes)) {
      bits = MapPages(bytes);
      ownMapping = bits != nullptr;
      mapped = ownMapping && FWantMapped;
    }
    if (!bits) bits = static_cast<TColor32*>(std::calloc(count, sizeof(TColor32)));
    if (!bits) throw EOutOfMemory("Out of memory for a bitmap of " + std::to_string(width) + " x " + std::to_string(height));
  }
  FreeBits();
  FBits = bits;
  FMapped = mapped;
  FMappedBytes = ownMapping ? count * sizeof(TColor32) : 0;
  FWidth = count ? width : 0;
  FHeight = count ? height : 0;
  FClipRect = BoundsRect();
  Changed();
}

void TBitmap32::SetSizeScratch(int32_t width, int32_t height) {
  CheckSize(width, height);
  if (width == FWidth && height == FHeight && FScratch.Data()) return;
  const size_t count = size_t(width) * size_t(height);
  TScratchArena::TBlock block;
  if (count > 0) {
    try {
      block = ScratchArena().Take(count * sizeof(TColor32));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory("Out of memory for a bitmap of " + std::to_string(width) + " x " + std::to_string(height));
    }
  }
  FreeBits();
  FScratch = std::move(block);
  FBits = static_cast<TColor32*>(FScratch.Data());
  FWidth = count ? width : 0;
  FHeight = count ? height : 0;
  FClipRect = BoundsRect();
  Changed();
}

TColor32 TBitmap32::PixelS(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return FOuterColor;
  return Pixel(x, y);
}

void TBitmap32::SetPixelS(int32_t x, int32_t y, TColor32 c) {
  if (x < FClipRect.Left || y < FClipRect.Top || x >= FClipRect.Right || y >= FClipRect.Bottom) return;
  SetPixel(x, y, c);
}

void TBitmap32::Clear(TColor32 color) {
  std::fill_n(FBits, PixelCount(), color);
  Changed();
}

void TBitmap32::FillRect(const TRect& r, TColor32 color) {
  const int32_t l = std::max(r.Left, FClipRect.Left), t = std::max(r.Top, FClipRect.Top);
  const int32_t rr = std::min(r.Right, FClipRect.Right), b = std::min(r.Bottom, FClipRect.Bottom);
  for (int32_t y = t; y < b; ++y) std::fill(ScanLine(y) + l, ScanLine(y) + std::max(l, rr), color);
  Changed();
}

void TBitmap32::Assign(const TBitmap32& source) {
  if (&source == this) return;
  BeginUpdate();
  SetSize(source.FWidth, source.FHeight);
  if (source.PixelCount()) std::memcpy(FBits, source.FBits, size_t(source.PixelCount()) * sizeof(TColor32));
  FClipRect = source.FClipRect;
  FOuterColor = source.FOuterColor;
  FMasterAlpha = source.FMasterAlpha;
  FDrawMode = source.FDrawMode;
  FCombineMode = source.FCombineMode;
  FResampler = source.Resampler().Clone();
  EndUpdate();
  Changed();
}

void TBitmap32::SwapPixels(TBitmap32& other) {
  if (&other == this) return;
  std::swap(FBits, other.FBits);
  std::swap(FWidth, other.FWidth);
  std::swap(FHeight, other.FHeight);
  std::swap(FMapped, other.FMapped);
  std::swap(FMappedBytes, other.FMappedBytes);
  std::swap(FScratch, other.FScratch);
  FClipRect = BoundsRect();
  other.FClipRect = other.BoundsRect();
  Changed();
  other.Changed();
}

void TBitmap32::Draw(int32_t x, int32_t y, const TBitmap32& source) {
  const int32_t l = std::max(x, FClipRect.Left), t = std::max(y, FClipRect.Top);
  const int32_t r = std::min(x + source.FWidth, FClipRect.Right), b = std::min(y + source.FHeight, FClipRect.Bottom);
  if (r <= l || b <= t) return;
  for (int32_t row = t; row < b; ++row) {
    const TColor32* src = source.ScanLine(row - y) + (l - x);
    TColor32* dst = ScanLine(row) + l;
    const int n = r - l;
    if (source.FDrawMode == dmOpaque) std::memcpy(dst, src, size_t(n) * sizeof(TColor32));
    else if (source.FCombineMode == cmMerge) MergeLineEx32(src, dst, n, source.FMasterAlpha);
    else BlendLineEx32(src, dst, n, source.FMasterAlpha);
  }
  Changed();
}

void TBitmap32::SetClipRect(const TRect& r) {
  FClipRect = {std::clamp(r.Left, 0, FWidth), std::clamp(r.Top, 0, FHeight),
               std::clamp(r.Right, 0, FWidth), std::clamp(r.Bottom, 0, FHeight)};
  if (FClipRect.Right < FClipRect.Left) FClipRect.Right = FClipRect.Left;
  if (FClipRect.Bottom < FClipRect.Top) FClipRect.Bottom = FClipRect.Top;
}

TCustomResampler& TBitmap32::Resampler() const {
  if (!FResampler) FResampler = std::make_unique<TNearestResampler>();
  return *FResampler;
}

void TBitmap32::SetResampler(std::unique_ptr<TCustomResampler> resampler) { FResampler = std::move(resampler); }

void TBitmap32::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
}

void TBitmap32::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(*this);
}

void TByteMap::SetSize(int32_t width, int32_t height) {
  CheckSize(width, height);
  const size_t count = size_t(width) * size_t(height);
  FBits = count ? std::make_unique<uint8_t[]>(count) : nullptr;
  FWidth = count ? width : 0;
  FHeight = count ? height : 0;
}

void TByteMap::Clear(uint8_t v) { std::fill_n(FBits.get(), size_t(FWidth) * size_t(FHeight), v); }

void ByteMapReadFrom(TByteMap& map, const TBitmap32& bitmap, TColorChannel channel) {
  map.SetSize(bitmap.Width(), bitmap.Height());
  const int shift = int(channel) * 8;
  const TColor32* src = bitmap.Bits();
  uint8_t* dst = map.Bits();
  for (int64_t i = 0, n = bitmap.PixelCount(); i < n; ++i) dst[i] = uint8_t(src[i] >> shift);
}

void ByteMapWriteTo(const TByteMap& map, TBitmap32& bitmap, TColorChannel channel) {
  if (map.Width() != bitmap.Width() || map.Height() != bitmap.Height())
    throw EInvalidArgument("Byte map and bitmap differ in size");
  const int shift = int(channel) * 8;
  const TColor32 keep = ~(TColor32(0xFF) << shift);
  TColor32* dst = bitmap.Bits();
  const uint8_t* src = map.Bits();
  for (int64_t i = 0, n = bitmap.PixelCount(); i < n; ++i) dst[i] = (dst[i] & keep) | (TColor32(src[i]) << shift);
  bitmap.Changed();
}

}  // namespace orv

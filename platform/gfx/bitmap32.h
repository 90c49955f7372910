// The 32-bit bitmap every drawing part works on: rows of TColor32, top row first,
// with the state that drawing onto it consults (clip, outer colour, master alpha,
// draw and combine modes, resampler) and a change notification.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/gfx/blend.h"
#include "platform/gfx/color32.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/scratch_arena.h"

namespace orv {

class TCustomResampler;

class TBitmap32 {
public:
  // Largest pixel count one bitmap may hold (1 GiB of pixels); past it SetSize raises.
  static constexpr int64_t MaxPixels = int64_t(1) << 28;

  TBitmap32();
  TBitmap32(int32_t width, int32_t height);
  ~TBitmap32();
  TBitmap32(const TBitmap32&) = delete;
  TBitmap32& operator=(const TBitmap32&) = delete;

  // New pixels are transparent black. Raises EOutOfMemory "Bitmap too large (W x H)"
  // for a negative size or one above MaxPixels; the bitmap is unchanged then.
  void SetSize(int32_t width, int32_t height);
  // The same with the pixels taken from the scratch arena and NOT cleared, for a
  // picture-sized layer that a pass makes, writes whole and drops: a block used
  // before is written at memory speed, where a fresh one faults its pages in first.
  // The block goes back to the arena when the bitmap is resized or destroyed.
  void SetSizeScratch(int32_t width, int32_t height);
  void Delete() { SetSize(0, 0); }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  TRect BoundsRect() const { return {0, 0, FWidth, FHeight}; }
  int64_t PixelCount() const { return int64_t(FWidth) * FHeight; }

  TColor32* Bits() { return FBits; }
  const TColor32* Bits() const { return FBits; }
  TColor32* ScanLine(int32_t y) { return FBits + int64_t(y) * FWidth; }
  const TColor32* ScanLine(int32_t y) const { return FBits + int64_t(y) * FWidth; }

  TColor32 Pixel(int32_t x, int32_t y) const { return FBits[int64_t(y) * FWidth + x]; }
  void SetPixel(int32_t x, int32_t y, TColor32 c) { FBits[int64_t(y) * FWidth + x] = c; }
  // Outside the bitmap: the outer colour; writes outside are dropped.
  TColor32 PixelS(int32_t x, int32_t y) const;
  void SetPixelS(int32_t x, int32_t y, TColor32 c);

  void Clear(TColor32 color = 0);
  // Fills the rectangle (clipped to the clip rectangle) with the colour, as it is.
  void FillRect(const TRect& r, TColor32 color);
  // Copies size, pixels and drawing state of source.
  void Assign(const TBitmap32& source);
  // Exchanges size and pixel memory with other, without copying; each keeps its own
  // drawing state and whether it asks for mapped memory. Both clip to their new
  // bounds, and both notify a change.
  void SwapPixels(TBitmap32& other);
  // Draws source at (x, y) with its draw mode, combine mode and master alpha, clipped.
  void Draw(int32_t x, int32_t y, const TBitmap32& source);

  const TRect& ClipRect() const { return FClipRect; }
  void SetClipRect(const TRect& r);
  void ResetClipRect() { FClipRect = BoundsRect(); }
  TColor32 OuterColor() const { return FOuterColor; }
  void SetOuterColor(TColor32 c) { FOuterColor = c; }
  uint32_t MasterAlpha() const { return FMasterAlpha; }
  void SetMasterAlpha(uint32_t a) { FMasterAlpha = a > 255 ? 255 : a; }
  TDrawMode DrawMode() const { return FDrawMode; }
  void SetDrawMode(TDrawMode m) { FDrawMode = m; }
  TCombineMode CombineMode() const { return FCombineMode; }
  void SetCombineMode(TCombineMode m) { FCombineMode = m; }

  // The resampler used when this bitmap is the source of a stretch; nearest by default.
  TCustomResampler& Resampler() const;
  void SetResampler(std::unique_ptr<TCustomResampler> resampler);

  // Change notification: Changed() fires OnChange unless an update bracket is open.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Changed();
  std::function<void(TBitmap32& sender)> OnChange;

  // Guards the pixels while workers write them; re-entrant for the holder.
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

  // Large photos may keep their pixels in a mapping of their own instead of the heap
  // (anonymous, with huge pages where the system gives them). Applies to the next
  // SetSize; falls back to the heap on failure.
  void SetMemoryMapped(bool on) { FWantMapped = on; }
  bool IsMemoryMapped() const { return FMapped; }

private:
  void FreeBits();

  TColor32* FBits = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FMapped = false;
  bool FWantMapped = false;
  size_t FMappedBytes = 0;
  TScratchArena::TBlock FScratch;  // holds FBits after SetSizeScratch
  TRect FClipRect;
  TColor32 FOuterColor = 0;
  uint32_t FMasterAlpha = 255;
  TDrawMode FDrawMode = dmOpaque;
  TCombineMode FCombineMode = cmBlend;
  int FUpdateCount = 0;
  mutable std::unique_ptr<TCustomResampler> FResampler;
  std::recursive_mutex FLock;
};

// One byte per pixel: masks and single channels.
class TByteMap {
public:
  TByteMap() = default;
  TByteMap(int32_t width, int32_t height) { SetSize(width, height); }
  void SetSize(int32_t width, int32_t height);  // new bytes are 0; same limits as TBitmap32
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  uint8_t* Bits() { return FBits.get(); }
  const uint8_t* Bits() const { return FBits.get(); }
  uint8_t* ScanLine(int32_t y) { return FBits.get() + int64_t(y) * FWidth; }
  const uint8_t* ScanLine(int32_t y) const { return FBits.get() + int64_t(y) * FWidth; }
  uint8_t Value(int32_t x, int32_t y) const { return FBits[int64_t(y) * FWidth + x]; }
  void SetValue(int32_t x, int32_t y, uint8_t v) { FBits[int64_t(y) * FWidth + x] = v; }
  void Clear(uint8_t v = 0);

private:
  std::unique_ptr<uint8_t[]> FBits;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
};

enum TColorChannel { ccBlue = 0, ccGreen = 1, ccRed = 2, ccAlpha = 3 };

// Map <- one channel of the bitmap (the map takes the bitmap's size), and back.
void ByteMapReadFrom(TByteMap& map, const TBitmap32& bitmap, TColorChannel channel);
void ByteMapWriteTo(const TByteMap& map, TBitmap32& bitmap, TColorChannel channel);

}  // namespace orv

// ".hck", the engine's own raster format: a 24-byte header, then the pixels as
// separate byte planes (alpha, red, green, blue, grey), normally packed with the
// engine's byte compressor. Image resources fall back to it for bitmaps made in
// memory or read from a format that cannot be written again.
//
// The header is outside input: its sizes are checked in 64 bits against the body
// and against the pixel limit before any pixel memory is taken. The planes are then
// decoded one after the other straight into the bitmap's channels (or, for a reduced
// load, into the reduced bitmap's), so that no buffer of all the planes exists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/io/raster_error.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/rtl/stream.h"

namespace orv {

struct THckHeader {
  uint32_t Width = 0;
  int32_t Height = 0;
  int32_t PageCount = 1;
  uint8_t AlphaBits = 8;  // 0, 1 or 8
  uint8_t RedBits = 8;    // 0 or 8
  uint8_t GreenBits = 8;  // 0 or 8
  uint8_t BlueBits = 8;   // 0 or 8
  uint8_t GrayBits = 0;   // 0, 1 or 8
  uint8_t Compression = 1;  // 0 raw, 1 the byte compressor, others a codec hook

  static constexpr int Size = 24;
};

// Bytes of one plane of the given bit count over width x height pixels: one per
// pixel at 8 bits, one bit per pixel (rounded up to whole bytes) at 1 bit.
int64_t HckPlaneSize(int bits, int64_t width, int64_t height);
// All planes of the header, or -1 when a plane has a bit count outside the table;
// held at INT64_MAX for sizes past it.
int64_t HckDataSize(const THckHeader& header);

class THckImage {
public:
  THckImage() = default;
  virtual ~THckImage() = default;

  // True when the stream holds "HCK" at its position, which is restored.
  static bool CanLoadStream(TStream* stream);

  // Decodes page pageIndex into bitmap. A header with a width or height of 0 leaves
  // the bitmap untouched. With maxSize limits (0 meaning none) that the image exceeds,
  // it is reduced by area averaging to fit. widthMM, heightMM and dpi are not used.
  // Raises "Unable to decompress" when the data cannot hold what the header says, and
  // "Image file is corrupted" when it can but the picture is larger than MaxPixels;
  // the bitmap is left as it was on either.
  virtual void LoadFromStream(TStream* stream, TBitmap32* bitmap, TPoint maxSize = {0, 0}, int32_t pageIndex = 0,
                              float widthMM = 0, float heightMM = 0, float dpi = 0);
  // Always one page, planes 8 8 8 8 0, compressed.
  virtual void SaveToStream(TStream* stream, const TBitmap32* bitmap);

  // The caller's cap on the pixels of a picture read (before any reduction), as the
  // other codecs take it through TDecodeOptions; never above TBitmap32::MaxPixels.
  int64_t MaxPixels() const { return FMaxPixels; }
  void SetMaxPixels(int64_t value) { FMaxPixels = std::clamp<int64_t>(value, 0, TBitmap32::MaxPixels); }

  // The last header read or written.
  const THckHeader& Header() const { return FHeader; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t PageCount() const { return FHeader.PageCount; }

protected:
  // Compressions other than 0 and 1: fills planes with size bytes. The engine has no
  // such codec; a codec sizes planes only once it knows the source holds that much.
  virtual void DecodeCodec(int compression, TStream& source, std::vector<uint8_t>& planes, int64_t size);
  // Fills bitmap (already sized to the header) from the planes of the header. Only a
  // codec's planes come this way; the engine's own compressions are decoded into the
  // bitmap plane by plane.
  virtual void PlanesToBitmap(const uint8_t* planes, TBitmap32& bitmap);

  THckHeader FHeader;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int64_t FMaxPixels = TBitmap32::MaxPixels;
};

}  // namespace orv

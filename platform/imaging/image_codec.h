// Reading any supported picture into a TBitmap32 and writing one out, on the real
// codec libraries. Pixels come out with straight alpha, top row first; orientation
// tags are left alone (the picture is given as stored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_format.h"
#include "platform/rtl/stream.h"

namespace orv {

struct TDecodeOptions {
  // A picture larger than this (or with a side above MaxSide) is refused before any
  // pixel memory is taken; the cap never goes above TBitmap32::MaxPixels.
  int64_t MaxPixels = int64_t(1) << 28;
  int32_t MaxSide = 65535;
  // When set, a JPEG may be decoded at 1/2, 1/4 or 1/8 scale by its DCT as long as
  // the result still covers TargetWidth x TargetHeight.
  int32_t TargetWidth = 0;
  int32_t TargetHeight = 0;
  // A JPEG through the fast integer DCT: a little less exact, for thumbnails.
  bool FastDct = false;
};

struct TImageInfo {
  TImageFormat Format = ifUnknown;
  int32_t Width = 0;   // as stored, before any DCT scaling
  int32_t Height = 0;
  int32_t ScaleDenominator = 1;  // the decoded bitmap is Width / this (rounded up)
  // The file stores transparency (an alpha channel, a transparent colour or index),
  // whether or not any pixel uses it: PNG with alpha or tRNS, TIFF extra samples, WebP
  // with alpha, GIF with a transparent index (known once a frame is decoded), JPEG 2000
  // with an alpha channel, 32-bit BMP.
  bool HasAlpha = false;
};

// Decodes the bytes (format told by content) into bitmap, which takes the picture's
// size. Raises EImageError for unknown, damaged, truncated or oversized data; the
// bitmap is left empty then. Custom formats are not decoded here (their owner does).
TImageInfo DecodeImage(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options = {});
TImageInfo DecodeImage(const std::vector<uint8_t>& bytes, TBitmap32& bitmap, const TDecodeOptions& options = {});
// Reads the stream from its position to its end.
TImageInfo DecodeImage(TStream& stream, TBitmap32& bitmap, const TDecodeOptions& options = {});
TImageInfo DecodeImageFile(const std::string& fileName, TBitmap32& bitmap, const TDecodeOptions& options = {});

// A consumer of decoded rows, for pictures that are reduced on the way in: a JPEG is
// then never held at full size (bands of at most ImageRowBand rows); other formats are
// decoded whole and handed over in bands.
constexpr int32_t ImageRowBand = 64;

class TImageRowSink {
public:
  virtual ~TImageRowSink() = default;
  // Called once, after the size cap was checked and before any row, with the header's
  // information and the size the rows will have.
  virtual void Begin(const TImageInfo& info, int32_t width, int32_t height) = 0;
  // rowCount (1..ImageRowBand) rows of width pixels each, one after another, starting at
  // row firstRow; bands come top to bottom and cover every row once.
  virtual void Rows(int32_t firstRow, int32_t rowCount, const TColor32* pixels) = 0;
};

TImageInfo DecodeImageRows(const uint8_t* data, size_t size, TImageRowSink& sink, const TDecodeOptions& options = {});

// The size and format from the header alone (no pixels decoded).
TImageInfo ReadImageInfo(const uint8_t* data, size_t size);

// The row filter a PNG is written with: libpng's choice per row, or one for every row.
enum TPngFilter { pfAdaptive, pfNone, pfSub, pfUp, pfAverage, pfPaeth };

struct TEncodeOptions {
  int Quality = 90;        // JPEG and lossy WebP, 1..100; JPEG at 100 keeps full colour resolution (4:4:4)
  bool Lossless = false;   // WebP: lossless, keeping the colour under transparent pixels;
                           // JPEG 2000 is always written losslessly
  int BmpBitCount = 0;     // 0: 32 when any alpha is below 255, else 24; or 1, 4, 8, 24, 32
  bool BmpTopDown = false;
  int PngCompression = 6;  // zlib level 0..9
  TPngFilter PngFilter = pfAdaptive;
  // The resolution recorded in the file, in dots per inch; 0 keeps each writer's own
  // default. JPEG (JFIF density), PNG (pHYs), TIFF (X/YResolution) and BMP carry it.
  int Dpi = 0;
};

// Writes bitmap in the format at the stream's position. Formats without alpha
// (JPEG, BMP below 32 bits) drop it; GIF keeps pixels with alpha >= 128 and makes
// the others its transparent colour.
void EncodeImage(const TBitmap32& bitmap, TImageFormat format, TStream& stream, const TEncodeOptions& options = {});
std::vector<uint8_t> EncodeImage(const TBitmap32& bitmap, TImageFormat format, const TEncodeOptions& options = {});
void EncodeImageFile(const TBitmap32& bitmap, TImageFormat format, const std::string& fileName,
                     const TEncodeOptions& options = {});

}  // namespace orv

// JPEG through libjpeg-turbo: decoding with optional DCT scaling, CMYK and YCCK
// converted; encoding at a quality, with full colour resolution at quality 100.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"

namespace orv::imaging {

// The largest of 1, 2, 4, 8 at which a width x height JPEG, decoded at 1/n (sides
// rounded up, as the decoder does), still covers target width x height. 1 when no
// target is given.
int32_t JpegScaleDenominator(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight);

// A JPEG decoded a few rows at a time, on request: the header when it is made, then
// rows top to bottom. The calls may come from different threads one after another,
// never two at once. Every failure is an EImageError, after which the reader is spent.
class TJpegBandReader {
public:
  // Bytes in memory, kept by the caller while the reader lives.
  TJpegBandReader(const uint8_t* data, size_t size);
  // A stream read from its position in small pieces, so that bytes held in blocks are
  // never gathered into one copy.
  explicit TJpegBandReader(TStream& stream);
  ~TJpegBandReader();
  TJpegBandReader(const TJpegBandReader&) = delete;
  TJpegBandReader& operator=(const TJpegBandReader&) = delete;

  // The stored size; after Start also the scale.
  const TImageInfo& Info() const;
  // Picks the DCT scale for the options' target, checks the size cap and starts.
  void Start(const TDecodeOptions& options);
  int32_t Width() const;  // of the rows, after Start
  int32_t Height() const;
  int32_t NextRow() const;
  // Decodes up to count further rows, row i at pixels + i x stride; returns how many.
  // The last row also checks that a file of several scans was not cut off.
  int32_t ReadRows(TColor32* pixels, size_t stride, int32_t count);

  struct TJob;

private:
  void Check(bool ok);

  std::unique_ptr<TJob> FJob;
};

TImageInfo ReadJpegInfo(const uint8_t* data, size_t size);
TImageInfo DecodeJpeg(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options);
// Decodes band by band (ImageRowBand rows at most) into the sink; the whole picture is
// never held.
TImageInfo DecodeJpegRows(const uint8_t* data, size_t size, TImageRowSink& sink, const TDecodeOptions& options);
void EncodeJpeg(const TBitmap32& bitmap, int quality, std::vector<uint8_t>& out, int dpi = 0);  // dpi 0: no density

}  // namespace orv::imaging

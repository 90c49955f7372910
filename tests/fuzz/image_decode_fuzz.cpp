// Any bytes through the picture readers with a small cap: no crash, no leak, no
// sanitizer report, and the row bands a reader hands out cover the picture in order.
#include <cstdint>
#include <cstdlib>

#include "platform/imaging/image_codec.h"

namespace orv::fuzz {
namespace {

class TCheckingSink : public TImageRowSink {
public:
  void Begin(const TImageInfo&, int32_t width, int32_t height) override {
    if (FBegun || width <= 0 || height <= 0) std::abort();
    FBegun = true;
    FWidth = width;
    FHeight = height;
  }
  void Rows(int32_t firstRow, int32_t rowCount, const TColor32* pixels) override {
    if (!FBegun || firstRow != FNext || rowCount < 1 || rowCount > ImageRowBand || firstRow + rowCount > FHeight)
      std::abort();
    uint32_t sum = 0;
    for (int64_t i = 0; i < int64_t(rowCount) * FWidth; ++i) sum += pixels[i];  // every pixel is readable
    FSum += sum;
    FNext += rowCount;
  }
  bool Complete() const { return FNext == FHeight; }

private:
  bool FBegun = false;
  int32_t FWidth = 0, FHeight = 0, FNext = 0;
  uint32_t FSum = 0;
};

}  // namespace

void FuzzImageDecode(const uint8_t* data, size_t size) {
  TDecodeOptions options;
  options.MaxPixels = int64_t(1) << 21;
  options.MaxSide = 8192;
  try {
    ReadImageInfo(data, size);
  } catch (const Exception&) {
  }
  TBitmap32 bitmap;
  try {
    const TImageInfo info = DecodeImage(data, size, bitmap, options);
    if (bitmap.Empty() || info.Format == ifUnknown) std::abort();
  } catch (const Exception&) {
    if (!bitmap.Empty()) std::abort();  // a failed read leaves nothing half-filled
  }
  // The banded path, with a target that lets a JPEG use its DCT scaling.
  TCheckingSink sink;
  options.TargetWidth = 16;
  options.TargetHeight = 16;
  try {
    DecodeImageRows(data, size, sink, options);
    if (!sink.Complete()) std::abort();
  } catch (const Exception&) {
  }
}

}  // namespace orv::fuzz

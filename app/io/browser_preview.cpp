/*
 * Turns an encoded picture into a small upright bitmap that fits a given view. Orientation and
 * header size are read first, and the target is fitted in upright axes. A JPEG is then decoded
 * straight to that target, while other formats are decoded whole and reduced. Turning comes last,
 * when few pixels remain to be moved.
 */
#include "app/io/browser_preview.h"

#include <algorithm>
#include <cmath>

#include "engine/io/bitmap_io.h"
#include "engine/raster/reduce.h"
#include "platform/imaging/orientation.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/rtl/stream.h"

namespace orv {

namespace {

// Into preview at size, from a whole decoded picture.
void Reduce(const TBitmap32& whole, TPoint size, TBitmap32& preview) {
  // At equal size the pixels are copied as they are, without resampling.
  if (size.X == whole.Width() && size.Y == whole.Height()) {
    preview.Assign(whole);
    return;
  }
  preview.SetSize(size.X, size.Y);
  ReduceBitmap32Linear(whole, preview);
}

}  // namespace

TPoint FittedSize(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight) {
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {width, height};
  if (width <= boxWidth && height <= boxHeight) return {width, height};
  const double scale = std::min(double(boxWidth) / width, double(boxHeight) / height);
  auto side = [scale](int32_t v, int32_t box) {
    // A thin picture can round to nothing: 10000 x 3 in a 100 x 100 box scales by 0.01, so the
    // height 0.03 becomes 0 and is raised to 1.
    return std::clamp(int32_t(std::nearbyint(v * scale)), int32_t(1), box);
  };
  return {side(width, boxWidth), side(height, boxHeight)};
}

TPreviewInfo DecodeUprightPreview(const uint8_t* data, size_t size, int32_t viewWidth, int32_t viewHeight,
                                  TBitmap32& preview) {
  TPreviewInfo result;
  preview.SetSize(0, 0);
  result.Orientation = ExifOrientationOf(data, size);
  const bool turned = OrientationSwapsSides(result.Orientation);
  const TImageInfo header = ReadImageInfo(data, size);

  // The fitted size of the upright picture, then back in the stored picture's axes:
  // the decoder and the reduction work before the turn, on the smaller bitmap.
  TPoint upright = turned ? TPoint{header.Height, header.Width} : TPoint{header.Width, header.Height};
  // For example, a picture stored as 4000 x 3000 with swapped sides, in a 600 x 600 view, is
  // upright 3000 x 4000, fits as 450 x 600 and is decoded to 600 x 450.
  TPoint fitted = FittedSize(upright.X, upright.Y, viewWidth, viewHeight);
  TPoint stored = turned ? TPoint{fitted.Y, fitted.X} : fitted;

  if (header.Format == ifJpeg) {
    imaging::TJpegBandReader reader(data, size);
    DecodeJpegAtSize(reader, stored, preview);
    result.Info = reader.Info();
  } else {
    TBitmap32 whole;
    result.Info = DecodeImage(data, size, whole);
    // The decoded size is the true one; a header may have said otherwise.
    upright = turned ? TPoint{whole.Height(), whole.Width()} : TPoint{whole.Width(), whole.Height()};
    fitted = FittedSize(upright.X, upright.Y, viewWidth, viewHeight);
    stored = turned ? TPoint{fitted.Y, fitted.X} : fitted;
    Reduce(whole, stored, preview);
  }
  OrientBitmap(preview, result.Orientation);
  return result;
}

TPreviewInfo DecodeUprightPreviewFile(const std::string& fileName, int32_t viewWidth, int32_t viewHeight,
                                      TBitmap32& preview) {
  TMemoryStream stream;
  try {
    stream.LoadFromFile(fileName);
  } catch (const Exception& e) {
    // Read failures become EImageError, the type that undecodable bytes raise too, with the file
    // name added.
    throw EImageError(std::string("Cannot read \"") + fileName + "\": " + e.what());
  }
  return DecodeUprightPreview(stream.Memory(), size_t(stream.Size()), viewWidth, viewHeight, preview);
}

}  // namespace orv

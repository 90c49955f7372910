/*
 * Turns encoded pictures into bitmaps no larger than needed for the size they are shown at, and
 * encodes bitmaps again. LoadBitmap32FromStream computes the target size, tells the format from
 * the first bytes, and passes control to LoadJpeg, which reduces while rows are decoded, or to
 * LoadOther, which decodes whole and then reduces. LoadedSize uses the same two size steps without
 * decoding. A failed load leaves the bitmap without pixels, and the exception goes on to the
 * caller.
 */
#include "engine/io/bitmap_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/raster/reduce.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/image_format.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/rtl/scope.h"

namespace orv {

namespace {

// Shown size at the resolution, 0 x 0 for none.
TPoint TargetPixels(float widthMM, float heightMM, float dpi) {
  const double d = dpi >= 300 ? 300.0 : double(dpi);
  // Written as a negated test so that a NaN measure or resolution also gives 0 x 0. Otherwise 100
  // mm at 600 dpi counts as 300 dpi: 100 * 300 / 25.4 = 1181.1, so 1181 pixels. The cap of 1e9
  // keeps the casts within int32_t.
  if (!(widthMM > 0 && heightMM > 0 && d > 0)) return {0, 0};
  return {int32_t(std::nearbyint(std::min(double(widthMM) * d / 25.4, 1e9))),
          int32_t(std::nearbyint(std::min(double(heightMM) * d / 25.4, 1e9)))};
}

void LoadJpeg(TBitmap32& bitmap, imaging::TJpegBandReader& reader, TPoint target) {
  const TImageInfo& header = reader.Info();
  DecodeJpegAtSize(reader, ReducedSize(header.Width, header.Height, target.X, target.Y), bitmap);
}

void LoadOther(TBitmap32& bitmap, const uint8_t* data, size_t size, TPoint target) {
  const TImageInfo header = ReadImageInfo(data, size);
  const TPoint planned = ReducedSize(header.Width, header.Height, target.X, target.Y);
  // The header's size only picks the path: when it asks for no reduction, the picture is decoded
  // straight into bitmap and no second pixel buffer is needed.
  if (planned.X == header.Width && planned.Y == header.Height) {
    DecodeImage(data, size, bitmap);
    return;
  }
  // The decoded size is the true one (a header may have said otherwise).
  TBitmap32 whole;
  DecodeImage(data, size, whole);
  const TPoint reduced = ReducedSize(whole.Width(), whole.Height(), target.X, target.Y);
  if (reduced.X == whole.Width() && reduced.Y == whole.Height()) {
    // The pixels are copied rather than the bitmap replaced, so they land in the storage the
    // caller set up as memory mapped.
    bitmap.SetSize(reduced.X, reduced.Y);
    std::memcpy(bitmap.Bits(), whole.Bits(), size_t(whole.PixelCount()) * sizeof(TColor32));
    return;
  }
  bitmap.SetSize(reduced.X, reduced.Y);
  ReduceBitmap32Linear(whole, bitmap);
}

}  // namespace

TPoint LoadedSize(int32_t width, int32_t height, float widthMM, float heightMM, float dpi) {
  const TPoint target = TargetPixels(widthMM, heightMM, dpi);
  return ReducedSize(width, height, target.X, target.Y);
}

void DecodeJpegAtSize(imaging::TJpegBandReader& reader, TPoint target, TBitmap32& bitmap) {
  const TImageInfo& header = reader.Info();
  TDecodeOptions options;
  if (target.X != header.Width || target.Y != header.Height) {
    // The DCT may bring the picture closer to its size already (never below it).
    options.TargetWidth = target.X;
    options.TargetHeight = target.Y;
  }
  reader.Start(options);
  const int32_t width = reader.Width(), height = reader.Height();
  // Start may have settled on a scaled size, so width and height are read after it. Clamping to
  // them means the steps below only copy or reduce, never enlarge.
  target = {std::min(target.X, width), std::min(target.Y, height)};
  bitmap.SetSize(target.X, target.Y);
  try {
    if (target.X == width && target.Y == height) {
      if (reader.ReadRows(bitmap.Bits(), size_t(width), height) != height)
        throw EImageError("The JPEG picture ends before its last row");
    } else {
      ReduceBands([&reader](TColor32* pixels, size_t stride, int32_t count) {
        return reader.ReadRows(pixels, stride, count);
      }, width, height, bitmap, true, true);
    }
  } catch (...) {
    bitmap.SetSize(0, 0);
    throw;
  }
}

void LoadBitmap32FromStream(TBitmap32& bitmap, TStream& stream, float widthMM, float heightMM, float dpi) {
  // This return comes before the stream is touched, so its position stays where it was.
  if (!bitmap.Empty()) return;
  bitmap.SetMemoryMapped(true);
  const TPoint target = TargetPixels(widthMM, heightMM, dpi);

  // A memory stream is read in place; any other stream is sniffed first, and a JPEG is
  // then read from it piece by piece, never gathered into one copy.
  auto* memory = dynamic_cast<TMemoryStream*>(&stream);
  // A position past the end is pulled back to it, which keeps the size computed below from going
  // negative.
  const int64_t start = std::min(stream.Position(), stream.Size());
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint8_t head[SniffBytes];
  if (memory) {
    data = memory->Memory() + start;
    size = size_t(memory->Size() - start);
  } else {
    size = size_t(std::max<int64_t>(0, stream.Read(head, int64_t(sizeof head))));
    // Sniffing consumed the first bytes; the decoder must see them again.
    stream.SetPosition(start);
  }
  const bool jpeg = SniffImageFormat(memory ? data : head, size).Format == ifJpeg;
  // Declared outside the try, so it is still in scope when the handler below throws EOutOfMemory.
  const TScopeFailure dropHalfDecoded([&] { bitmap.Delete(); });
  try {
    if (jpeg) {
      std::unique_ptr<imaging::TJpegBandReader> reader =
          memory ? std::make_unique<imaging::TJpegBandReader>(data, size)
                 : std::make_unique<imaging::TJpegBandReader>(stream);
      LoadJpeg(bitmap, *reader, target);
    } else {
      std::vector<uint8_t> copy;
      if (!memory) {
        copy = stream.ReadAll();
        data = copy.data();
        size = copy.size();
      }
      LoadOther(bitmap, data, size, target);
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory while reading a picture");
  }
  // On success the stream is left at its end, however many bytes the decoder consumed.
  stream.SetPosition(stream.Size());
  bitmap.Changed();
}

void SaveBitmap32ToStream(const TBitmap32& bitmap, TStream& stream) {
  const TColor32* p = bitmap.Bits();
  TColor32 all = 0xFF000000;
  // The alpha byte of the AND stays 0xFF only if every pixel has 0xFF there; a single 0x80 makes
  // it 0x80 or less. With no pixels the start value remains, and the JPEG branch is taken.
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

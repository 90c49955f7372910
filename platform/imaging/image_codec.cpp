/*
 * Routes picture bytes to the codec that their content calls for, and bitmaps to the codec of the
 * format asked for. The DecodeImage overloads for vectors, streams and files all end in the one
 * that takes a pointer and a size, which deletes the bitmap when a codec throws. Encoding builds
 * the whole result in memory before a stream or file is touched, so a picture that fails to encode
 * writes nothing.
 */
#include "platform/imaging/image_codec.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/codec_common.h"
#include "platform/imaging/gif_codec.h"
#include "platform/imaging/jpeg2000_codec.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/png_codec.h"
#include "platform/imaging/tiff_codec.h"
#include "platform/imaging/webp_codec.h"

namespace orv {

using namespace imaging;

namespace {

[[noreturn]] void RaiseNotDecodable(const TFormatMatch& match) {
  // A custom match was recognised but has no decoder here, so the message gives its name instead
  // of calling it unknown.
  if (match.Format == ifCustom) throw EImageError(match.Name + " pictures are read by their own reader");
  throw EImageError("Unknown picture format");
}

}  // namespace

TImageInfo DecodeImage(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options) {
  // Stays outside the try because the handlers need match for their message; if sniffing throws,
  // the bitmap is left as it was.
  const TFormatMatch match = SniffImageFormat(data, size);
  try {
    switch (match.Format) {
      case ifJpeg: return DecodeJpeg(data, size, bitmap, options);
      case ifPng: return DecodePng(data, size, bitmap, options);
      case ifTiff: return DecodeTiff(data, size, bitmap, options);
      case ifGif: return DecodeGif(data, size, bitmap, options);
      case ifWebP: return DecodeWebP(data, size, bitmap, options);
      case ifJp2:
      case ifJ2k: return DecodeJpeg2000(data, size, match.Format, bitmap, options);
      case ifBmp: return DecodeBmp(data, size, bitmap, options);
      case ifUnknown:
      case ifCustom: RaiseNotDecodable(match);
    }
    // Reached only when Format holds a value outside the listed cases.
    RaiseNotDecodable(match);
  } catch (const std::bad_alloc&) {
    // Comes before the message is built, as that may need memory too. The new exception does not
    // enter the catch below, since handlers of one try do not catch each other's throws.
    bitmap.Delete();
    throw EOutOfMemory(std::string("Out of memory while reading a ") + ImageFormatName(match.Format) + " picture");
  } catch (...) {
    bitmap.Delete();
    throw;
  }
}

TImageInfo DecodeImage(const std::vector<uint8_t>& bytes, TBitmap32& bitmap, const TDecodeOptions& options) {
  return DecodeImage(bytes.data(), bytes.size(), bitmap, options);
}

TImageInfo DecodeImage(TStream& stream, TBitmap32& bitmap, const TDecodeOptions& options) {
  // A memory stream is read in place; anything else is read into memory first.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
    // A position past the end is pulled back to it: 100 in a stream of 80 bytes gives pos 80 and a
    // size of 0, not a negative one.
    const int64_t pos = std::min(memory->Position(), memory->Size());
    // Moved before decoding, so the stream stands at its end even when the decoder throws.
    memory->SetPosition(memory->Size());
    return DecodeImage(memory->Memory() + pos, size_t(memory->Size() - pos), bitmap, options);
  }
  const std::vector<uint8_t> bytes = stream.ReadAll();
  return DecodeImage(bytes, bitmap, options);
}

TImageInfo DecodeImageFile(const std::string& fileName, TBitmap32& bitmap, const TDecodeOptions& options) {
  TFileStream file(fileName, fmOpenRead);
  return DecodeImage(file, bitmap, options);
}

TImageInfo DecodeImageRows(const uint8_t* data, size_t size, TImageRowSink& sink, const TDecodeOptions& options) {
  const TFormatMatch match = SniffImageFormat(data, size);
  try {
    // JPEG goes to the sink straight from its decoder, without a full bitmap here. If it throws,
    // the sink may already have been called, so a receiver must cope with an unfinished picture.
    if (match.Format == ifJpeg) return DecodeJpegRows(data, size, sink, options);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory while reading a JPEG picture");
  }
  // Other formats are decoded whole first, so a decoding error comes before Begin. This stays
  // outside the try because DecodeImage words its own memory error.
  TBitmap32 whole;
  const TImageInfo info = DecodeImage(data, size, whole, options);
  sink.Begin(info, whole.Width(), whole.Height());
  // The last band may be shorter: with bands of 16, a height of 40 would give calls at rows 0, 16
  // and 32 with 16, 16 and 8 rows. The sink gets a pointer to the band's first row only.
  for (int32_t y = 0; y < whole.Height(); y += ImageRowBand)
    sink.Rows(y, std::min(ImageRowBand, whole.Height() - y), whole.ScanLine(y));
  return info;
}

TImageInfo ReadImageInfo(const uint8_t* data, size_t size) {
  const TFormatMatch match = SniffImageFormat(data, size);
  switch (match.Format) {
    case ifJpeg: return ReadJpegInfo(data, size);
    case ifPng: return ReadPngInfo(data, size);
    case ifTiff: return ReadTiffInfo(data, size);
    case ifGif: return ReadGifInfo(data, size);
    case ifWebP: return ReadWebPInfo(data, size);
    case ifJp2:
    case ifJ2k: return ReadJpeg2000Info(data, size, match.Format);
    case ifBmp: return ReadBmpInfo(data, size);
    case ifUnknown:
    // Leaves the switch for the raise below, which does not return, so the function needs no value
    // here.
    case ifCustom: break;
  }
  RaiseNotDecodable(match);
}

std::vector<uint8_t> EncodeImage(const TBitmap32& bitmap, TImageFormat format, const TEncodeOptions& options) {
  std::vector<uint8_t> out;
  // Each encoder gets just the options it takes; Dpi, for one, is not passed on for GIF, WebP or
  // JPEG 2000. Unknown and custom formats throw.
  switch (format) {
    case ifJpeg: EncodeJpeg(bitmap, options.Quality, out, options.Dpi); break;
    case ifPng: EncodePng(bitmap, options.PngCompression, options.PngFilter, out, options.Dpi); break;
    case ifTiff: EncodeTiff(bitmap, out, options.Dpi); break;
    case ifGif: EncodeGif(bitmap, out); break;
    case ifWebP: EncodeWebP(bitmap, options.Quality, options.Lossless, out); break;
    case ifJp2:
    case ifJ2k: EncodeJpeg2000(bitmap, format, out); break;
    case ifBmp: EncodeBmp(bitmap, options.BmpBitCount, options.BmpTopDown, out, options.Dpi); break;
    case ifUnknown:
    case ifCustom: throw EImageError("Cannot write this picture format");
  }
  return out;
}

void EncodeImage(const TBitmap32& bitmap, TImageFormat format, TStream& stream, const TEncodeOptions& options) {
  // An encoding error is thrown here, before the stream receives its first byte.
  const std::vector<uint8_t> bytes = EncodeImage(bitmap, format, options);
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void EncodeImageFile(const TBitmap32& bitmap, TImageFormat format, const std::string& fileName,
                     const TEncodeOptions& options) {
  const std::vector<uint8_t> bytes = EncodeImage(bitmap, format, options);
  try {
    // Only this call is inside the try. A write error becomes EImageError with its text kept, so
    // callers see the same type as for a failed encoding; other exceptions pass through unchanged.
    SaveBytesToFileSafely(fileName, bytes.data(), bytes.size());
  } catch (const EWriteError& e) {
    throw EImageError(e.what());
  }
}

}  // namespace orv

#include "platform/imaging/png_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>

#include <png.h>

#include "platform/imaging/codec_common.h"

namespace orv::imaging {

namespace {

// Reading goes through libpng's simplified interface: it converts every colour type,
// depth, palette and transparency chunk to BGRA and keeps its error jumps inside.
struct TImageGuard {
  png_image& Image;
  ~TImageGuard() { png_image_free(&Image); }
};

TImageInfo Decode(const uint8_t* data, size_t size, TBitmap32* bitmap, const TDecodeOptions& options) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  TImageGuard guard{image};
  if (!png_image_begin_read_from_memory(&image, data, size)) RaiseDamaged("PNG", image.message);
  TImageInfo info{ifPng, static_cast<int32_t>(std::min<png_uint_32>(image.width, INT32_MAX)),
                  static_cast<int32_t>(std::min<png_uint_32>(image.height, INT32_MAX)), 1};
  if (!bitmap) return info;
  CheckDecodeSize(image.width, image.height, options, "PNG");
  image.format = PNG_FORMAT_BGRA;
  bitmap->SetSize(info.Width, info.Height);
  if (!png_image_finish_read(&image, nullptr, bitmap->Bits(), 0, nullptr)) RaiseDamaged("PNG", image.message);
  return info;
}

struct TWriteJob {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::vector<uint8_t>* Out = nullptr;
  const TBitmap32* Bitmap = nullptr;
  int Compression = 6;
  bool Alpha = false;
  char Message[200] = {};
};

void WriteError(png_structp png, png_const_charp message) {
  auto* job = static_cast<TWriteJob*>(png_get_error_ptr(png));
  std::snprintf(job->Message, sizeof job->Message, "%s", message);
  png_longjmp(png, 1);
}

void WriteWarning(png_structp, png_const_charp) {}

void WriteData(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<TWriteJob*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    job->Out->insert(job->Out->end(), data, data + length);
  } catch (...) {
    ok = false;
  }
  if (!ok) png_error(png, "out of memory");
}

void FlushData(png_structp) {}

bool RunWrite(TWriteJob& job) {
  if (setjmp(png_jmpbuf(job.Png))) return false;
  const TBitmap32& bitmap = *job.Bitmap;
  png_set_write_fn(job.Png, &job, WriteData, FlushData);
  png_set_IHDR(job.Png, job.Info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()),
               8, job.Alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(job.Png, job.Compression);
  png_write_info(job.Png, job.Info);
  png_set_bgr(job.Png);
  if (!job.Alpha) png_set_filler(job.Png, 0, PNG_FILLER_AFTER);  // drops the alpha byte
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    png_write_row(job.Png, reinterpret_cast<png_const_bytep>(bitmap.ScanLine(y)));
  png_write_end(job.Png, job.Info);
  return true;
}

}  // namespace

TImageInfo ReadPngInfo(const uint8_t* data, size_t size) { return Decode(data, size, nullptr, {}); }

TImageInfo DecodePng(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options) {
  return Decode(data, size, &bitmap, options);
}

void EncodePng(const TBitmap32& bitmap, int compression, std::vector<uint8_t>& out) {
  if (bitmap.Empty()) throw EImageError("Cannot write an empty picture as PNG");
  auto job = std::make_unique<TWriteJob>();
  job->Out = &out;
  job->Bitmap = &bitmap;
  job->Compression = std::clamp(compression, 0, 9);
  job->Alpha = HasTransparency(bitmap);
  out.clear();
  job->Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job.get(), WriteError, WriteWarning);
  if (job->Png) job->Info = png_create_info_struct(job->Png);
  const bool ok = job->Png && job->Info && RunWrite(*job);
  png_destroy_write_struct(job->Png ? &job->Png : nullptr, job->Info ? &job->Info : nullptr);
  if (!ok) {
    out.clear();
    throw EImageError(std::string("Cannot write PNG: ") + (job->Message[0] ? job->Message : "out of memory"));
  }
}

}  // namespace orv::imaging

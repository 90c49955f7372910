/*
 * Converts PNG bytes to bitmaps and back through libpng. Reading runs in two phases: the header
 * gives the picture info and, when a bitmap was passed, the pixels are then decoded straight into
 * its rows. Writing fills a job from the bitmap and options and appends libpng's output to the
 * caller's vector. The job is libpng's error and I/O pointer, so the callbacks find their state in
 * it; an error leaves its text there and jumps back to the phase's setjmp, and the calling
 * function then throws.
 */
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

// Reading goes through libpng's transforms, which bring every colour type, depth,
// palette and transparency chunk to 8-bit BGRA. No gamma conversion: the samples are
// taken as the file stores them (libpng's simplified reader would take 16-bit files
// without a gamma chunk for linear light and brighten them).
struct TReadJob {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  // Bytes already handed to libpng; it stays at or below Size, which the subtraction in ReadData
  // relies on.
  size_t Position = 0;
  png_uint_32 Width = 0;
  png_uint_32 Height = 0;
  // Borrowed pointers to the bitmap's rows, set before ReadPixels. The array belongs to Decode, so
  // a jump out of libpng does not skip its destructor.
  png_bytep* Rows = nullptr;
  char Message[200] = {};
};

// libpng requires that its error handler does not return, so the text is copied into the job, cut
// to 199 characters, before the jump.
void ReadError(png_structp png, png_const_charp message) {
  auto* job = static_cast<TReadJob*>(png_get_error_ptr(png));
  std::snprintf(job->Message, sizeof job->Message, "%s", message);
  png_longjmp(png, 1);
}

void ReadWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<TReadJob*>(png_get_io_ptr(png));
  // Comparing with the bytes left, instead of adding length to Position, keeps the test free of
  // overflow.
  if (length > job->Size - job->Position) png_error(png, "the file is cut off");
  std::memcpy(data, job->Data + job->Position, length);
  job->Position += length;
}

// Each phase sets its own jump; the frames between hold nothing with a destructor.
bool ReadHeader(TReadJob& job) {
  if (setjmp(png_jmpbuf(job.Png))) return false;
  png_set_read_fn(job.Png, &job, ReadData);
  png_read_info(job.Png, job.Info);
  int depth = 0, colorType = 0;
  png_get_IHDR(job.Png, job.Info, &job.Width, &job.Height, &depth, &colorType, nullptr, nullptr, nullptr);
  return true;
}

bool ReadPixels(TReadJob& job) {
  if (setjmp(png_jmpbuf(job.Png))) return false;
  png_structp png = job.Png;
  const int colorType = png_get_color_type(png, job.Info);
  const int depth = png_get_bit_depth(png, job.Info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, job.Info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  // Scales 16-bit samples to 8 bits with rounding rather than dropping the low byte.
  if (depth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no-op when alpha is there
  png_set_bgr(png);
  png_set_interlace_handling(png);
  // Has to follow the transforms: it works out the row size they lead to, which the check below
  // reads.
  png_read_update_info(png, job.Info);
  // libpng writes into the bitmap's own rows of 4 bytes a pixel, so a longer row would run past
  // their end.
  if (png_get_rowbytes(png, job.Info) != size_t(job.Width) * 4) png_error(png, "unexpected row layout");
  png_read_image(png, job.Rows);
  // The picture is complete; chunks after it are not needed.
  return true;
}

// Declared after the job in Decode and so destroyed before it, while the reader still points at
// the job. It works on return and on a throw, also when Info could not be created.
struct TReadGuard {
  TReadJob& Job;
  ~TReadGuard() {
    if (Job.Png) png_destroy_read_struct(&Job.Png, Job.Info ? &Job.Info : nullptr, nullptr);
  }
};

TImageInfo Decode(const uint8_t* data, size_t size, TBitmap32* bitmap, const TDecodeOptions& options) {
  auto job = std::make_unique<TReadJob>();
  TReadGuard guard{*job};
  job->Data = data;
  job->Size = size;
  job->Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), ReadError, ReadWarning);
  if (job->Png) job->Info = png_create_info_struct(job->Png);
  if (!job->Png || !job->Info) throw EOutOfMemory("Out of memory for a PNG reader");
  if (!ReadHeader(*job)) RaiseDamaged("PNG", job->Message);
  TImageInfo info{ifPng, static_cast<int32_t>(std::min<png_uint_32>(job->Width, INT32_MAX)),
                  static_cast<int32_t>(std::min<png_uint_32>(job->Height, INT32_MAX)), 1};
  // A transparency chunk counts as alpha because ReadPixels expands it into alpha bytes.
  info.HasAlpha = (png_get_color_type(job->Png, job->Info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                  png_get_valid(job->Png, job->Info, PNG_INFO_tRNS) != 0;
  if (!bitmap) return info;
  // Comes before SetSize, so a header claiming too large a picture is refused before its pixels
  // are allocated.
  CheckDecodeSize(job->Width, job->Height, options, "PNG");
  bitmap->SetSize(info.Width, info.Height);
  std::vector<png_bytep> rows(size_t(info.Height));
  for (int32_t y = 0; y < info.Height; ++y) rows[size_t(y)] = reinterpret_cast<png_bytep>(bitmap->ScanLine(y));
  job->Rows = rows.data();
  if (!ReadPixels(*job)) RaiseDamaged("PNG", job->Message);
  return info;
}

struct TWriteJob {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::vector<uint8_t>* Out = nullptr;
  const TBitmap32* Bitmap = nullptr;
  int Compression = 6;
  int Filter = 0;  // libpng's PNG_FILTER_* mask; 0 leaves libpng's adaptive choice
  bool Alpha = false;
  int Dpi = 0;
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
  // An exception must not cross libpng's C frames, so a failed insert is noted and reported here,
  // after the handler has ended; a jump from inside the catch block would skip its cleanup.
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
  if (job.Filter) png_set_filter(job.Png, PNG_FILTER_TYPE_BASE, job.Filter);
  if (job.Dpi > 0) {
    const png_uint_32 ppm = DpiToPixelsPerMetre(job.Dpi);
    png_set_pHYs(job.Png, job.Info, ppm, ppm, PNG_RESOLUTION_METER);
  }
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

// A failed write leaves out empty rather than half filled; an empty bitmap is refused before out
// is touched.
void EncodePng(const TBitmap32& bitmap, int compression, TPngFilter filter, std::vector<uint8_t>& out, int dpi) {
  if (bitmap.Empty()) throw EImageError("Cannot write an empty picture as PNG");
  auto job = std::make_unique<TWriteJob>();
  job->Out = &out;
  job->Bitmap = &bitmap;
  job->Compression = std::clamp(compression, 0, 9);
  static constexpr int kMasks[] = {0, PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
  // The table is indexed by the enum's value, so its order must follow TPngFilter; a value outside
  // the range falls back to libpng's own choice.
  job->Filter = filter >= pfAdaptive && filter <= pfPaeth ? kMasks[filter] : 0;
  job->Alpha = HasTransparency(bitmap);
  job->Dpi = dpi;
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

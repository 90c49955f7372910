#include "platform/imaging/jpeg_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/imaging/codec_common.h"

namespace orv::imaging {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it
// jumps back to the frame that set the jump buffer. Those frames hold no objects with
// destructors; everything they touch lives in a job the caller owns.
struct TJpegError {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  bool SawEnd;  // the data ran out (libjpeg then supplies an end marker)
};

void ErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, error->Message);
  std::longjmp(error->Jump, 1);
}

void OutputMessage(j_common_ptr) {}  // warnings are not printed

// A file that ends inside the picture data only warns in libjpeg (it pads the rest
// with grey); a cut-off photo must not be taken for a whole one. Running short of
// entropy-coded bits is fatal. Running out of bytes alone is not: a file whose data is
// complete but lacks the end marker warns the same way, and is whole; for files of
// several scans the decode checks it afterwards (a missing later scan is truncation).
void EmitMessage(j_common_ptr info, int level) {
  if (level < 0) {
    if (info->err->msg_code == JWRN_HIT_MARKER) ErrorExit(info);
    if (info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<TJpegError*>(info->err)->SawEnd = true;
    ++info->err->num_warnings;
  }
}

// Progressive files may repeat scans without end; real ones have a few dozen.
constexpr int MaxScans = 500;

void ProgressMonitor(j_common_ptr info) {
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxScans) {
    info->err->msg_code = JERR_BAD_PROGRESSION;
    std::snprintf(reinterpret_cast<TJpegError*>(info->err)->Message, JMSG_LENGTH_MAX,
                  "more than %d progressive scans", MaxScans);
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1);
  }
}

void InitError(TJpegError& error) {
  jpeg_std_error(&error.Manager);
  error.Manager.error_exit = ErrorExit;
  error.Manager.output_message = OutputMessage;
  error.Manager.emit_message = EmitMessage;
  error.Message[0] = 0;
  error.SawEnd = false;
}

struct TDecodeJob {
  jpeg_decompress_struct Info;
  TJpegError Error;
  jpeg_progress_mgr Progress;
  bool Created = false;
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  const TDecodeOptions* Options = nullptr;
  TBitmap32* Bitmap = nullptr;  // null (and no sink): the header only
  TImageRowSink* Sink = nullptr;  // else rows go to the sink through the band
  TBitmap32* Band = nullptr;
  TImageInfo Result;
};

// Returns false after a libjpeg error (message in the job); C++ exceptions (the size
// cap, the bitmap's own allocation) pass through normally.
bool RunDecode(TDecodeJob& job) {
  jpeg_decompress_struct& info = job.Info;
  if (setjmp(job.Error.Jump)) return false;
  info.err = &job.Error.Manager;
  jpeg_create_decompress(&info);
  job.Created = true;
  job.Progress.progress_monitor = ProgressMonitor;
  info.progress = &job.Progress;
  jpeg_mem_src(&info, job.Data, static_cast<unsigned long>(job.Size));
  jpeg_read_header(&info, TRUE);
  job.Result.Format = ifJpeg;
  job.Result.Width = static_cast<int32_t>(info.image_width);
  job.Result.Height = static_cast<int32_t>(info.image_height);
  if (!job.Bitmap && !job.Sink) return true;

  const TDecodeOptions& options = *job.Options;
  const int32_t denominator = JpegScaleDenominator(job.Result.Width, job.Result.Height, options.TargetWidth,
                                                   options.TargetHeight);
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(denominator);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(&info);
  CheckDecodeSize(info.output_width, info.output_height, options, "JPEG");
  job.Result.ScaleDenominator = denominator;
  // libjpeg's own buffers (a progressive file keeps all coefficients) stay in
  // proportion to the cap.
  info.mem->max_memory_to_use = static_cast<long>(std::min<int64_t>(PixelCap(options) * 8, int64_t(1) << 34));
  jpeg_start_decompress(&info);
  // The ink row lives in libjpeg's pool, freed with the decompressor.
  JSAMPARRAY inkRow = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                       info.output_width * 4, 1)
                           : nullptr;
  const int32_t width = static_cast<int32_t>(info.output_width), height = static_cast<int32_t>(info.output_height);
  // Decoding into the whole bitmap, or band by band into a small one for the sink.
  TBitmap32& bitmap = job.Sink ? *job.Band : *job.Bitmap;
  int32_t bandStart = 0;
  if (job.Sink) {
    job.Sink->Begin(job.Result, width, height);
    bitmap.SetSize(width, std::min(height, ImageRowBand));
  } else {
    bitmap.SetSize(width, height);
  }
  const bool inverted = info.saw_Adobe_marker;  // Adobe writers store inks inverted
  while (info.output_scanline < info.output_height) {
    const int32_t y = static_cast<int32_t>(info.output_scanline);
    const int32_t limit = job.Sink ? std::min(height, bandStart + bitmap.Height()) : height;
    if (!cmyk) {
      JSAMPROW rows[16];
      const int n = std::min<int>(16, limit - y);
      for (int i = 0; i < n; ++i) rows[i] = reinterpret_cast<JSAMPROW>(bitmap.ScanLine(y + i - bandStart));
      jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(n));
    } else if (jpeg_read_scanlines(&info, inkRow, 1) == 1) {
      TColor32* out = bitmap.ScanLine(y - bandStart);
      const uint8_t* p = inkRow[0];
      for (JDIMENSION x = 0; x < info.output_width; ++x, p += 4)
        out[x] = inverted ? CmykToColor32(255 - p[0], 255 - p[1], 255 - p[2], 255 - p[3])
                          : CmykToColor32(p[0], p[1], p[2], p[3]);
    }
    const int32_t done = static_cast<int32_t>(info.output_scanline);
    if (job.Sink && (done == limit) && done > bandStart) {
      job.Sink->Rows(bandStart, done - bandStart, bitmap.Bits());
      bandStart = done;
    }
  }
  if (job.Error.SawEnd && jpeg_has_multiple_scans(&info)) {
    std::snprintf(job.Error.Message, JMSG_LENGTH_MAX, "the file is cut off after scan %d", info.input_scan_number);
    return false;
  }
  // The picture is complete here; a missing end marker after it costs nothing.
  return true;
}

struct TDecodeGuard {
  TDecodeJob& Job;
  ~TDecodeGuard() {
    if (Job.Created) jpeg_destroy_decompress(&Job.Info);
  }
};

TImageInfo Decode(const uint8_t* data, size_t size, TBitmap32* bitmap, const TDecodeOptions& options,
                  TImageRowSink* sink = nullptr) {
  if (size < 3) RaiseDamaged("JPEG", "the file is too short");
  auto job = std::make_unique<TDecodeJob>();
  TDecodeGuard guard{*job};
  TBitmap32 band;
  InitError(job->Error);
  job->Data = data;
  job->Size = size;
  job->Options = &options;
  job->Bitmap = bitmap;
  job->Sink = sink;
  job->Band = &band;
  if (!RunDecode(*job)) RaiseDamaged("JPEG", job->Error.Message);
  return job->Result;
}

struct TEncodeJob {
  jpeg_compress_struct Info;
  TJpegError Error;
  bool Created = false;
  unsigned char* Buffer = nullptr;
  unsigned long BufferSize = 0;
  const TBitmap32* Bitmap = nullptr;
  int Quality = 90;
};

bool RunEncode(TEncodeJob& job) {
  jpeg_compress_struct& info = job.Info;
  if (setjmp(job.Error.Jump)) return false;
  info.err = &job.Error.Manager;
  jpeg_create_compress(&info);
  job.Created = true;
  jpeg_mem_dest(&info, &job.Buffer, &job.BufferSize);
  const TBitmap32& bitmap = *job.Bitmap;
  info.image_width = static_cast<JDIMENSION>(bitmap.Width());
  info.image_height = static_cast<JDIMENSION>(bitmap.Height());
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, job.Quality, TRUE);
  if (job.Quality >= 100) {
    // Full colour resolution: no chroma subsampling.
    for (int c = 0; c < info.num_components; ++c) {
      info.comp_info[c].h_samp_factor = 1;
      info.comp_info[c].v_samp_factor = 1;
    }
  }
  info.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[8];
    const int y = static_cast<int>(info.next_scanline);
    const int n = std::min<int>(8, static_cast<int>(info.image_height) - y);
    for (int i = 0; i < n; ++i)
      rows[i] = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(bitmap.ScanLine(y + i)));
    jpeg_write_scanlines(&info, rows, static_cast<JDIMENSION>(n));
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

int32_t JpegScaleDenominator(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight) {
  if (targetWidth <= 0 || targetHeight <= 0 || width <= 0 || height <= 0) return 1;
  for (int32_t n : {8, 4, 2}) {
    const int64_t w = (int64_t(width) + n - 1) / n, h = (int64_t(height) + n - 1) / n;
    if (w >= targetWidth && h >= targetHeight) return n;
  }
  return 1;
}

TImageInfo ReadJpegInfo(const uint8_t* data, size_t size) { return Decode(data, size, nullptr, {}); }

TImageInfo DecodeJpeg(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options) {
  return Decode(data, size, &bitmap, options);
}

TImageInfo DecodeJpegRows(const uint8_t* data, size_t size, TImageRowSink& sink, const TDecodeOptions& options) {
  return Decode(data, size, nullptr, options, &sink);
}

void EncodeJpeg(const TBitmap32& bitmap, int quality, std::vector<uint8_t>& out) {
  if (bitmap.Empty()) throw EImageError("Cannot write an empty picture as JPEG");
  if (bitmap.Width() > JPEG_MAX_DIMENSION || bitmap.Height() > JPEG_MAX_DIMENSION)
    throw EImageError("Picture too large for JPEG (" + std::to_string(bitmap.Width()) + " x " +
                      std::to_string(bitmap.Height()) + ")");
  auto job = std::make_unique<TEncodeJob>();
  InitError(job->Error);
  job->Bitmap = &bitmap;
  job->Quality = std::clamp(quality, 1, 100);
  const bool ok = RunEncode(*job);
  if (job->Created) jpeg_destroy_compress(&job->Info);
  if (ok) out.assign(job->Buffer, job->Buffer + job->BufferSize);
  std::free(job->Buffer);
  if (!ok) throw EImageError(std::string("Cannot write JPEG: ") + job->Error.Message);
}

}  // namespace orv::imaging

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

// Bytes from a stream, a piece at a time. A stream that fails to read ends the data
// as a short file does; libjpeg then decides whether what it has is whole.
constexpr size_t StreamPiece = 64 * 1024;

struct TStreamSource {
  jpeg_source_mgr Manager;
  TStream* Stream;
  uint8_t* Buffer;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<TStreamSource*>(info->src);
  int64_t got = 0;
  try {
    got = source->Stream->Read(source->Buffer, int64_t(StreamPiece));
  } catch (...) {  // nothing may unwind through libjpeg's frames
    got = 0;
  }
  if (got <= 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    source->Buffer[0] = 0xFF;  // an end marker, as libjpeg's own sources insert
    source->Buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->Manager.next_input_byte = source->Buffer;
  source->Manager.bytes_in_buffer = size_t(got);
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  jpeg_source_mgr& manager = *info->src;
  while (count > long(manager.bytes_in_buffer)) {
    count -= long(manager.bytes_in_buffer);
    FillInputBuffer(info);
  }
  if (count > 0) {
    manager.next_input_byte += count;
    manager.bytes_in_buffer -= size_t(count);
  }
}

}  // namespace

// Owns the decompressor, so that a reader whose constructor fails frees it too.
struct TJpegBandReader::TJob {
  ~TJob() {
    if (Created) jpeg_destroy_decompress(&Info);
  }

  jpeg_decompress_struct Info;
  TJpegError Error;
  jpeg_progress_mgr Progress;
  TStreamSource Source;
  std::unique_ptr<uint8_t[]> Buffer;
  bool Created = false;
  bool Started = false;
  bool Failed = false;
  bool Cmyk = false;
  JSAMPARRAY InkRow = nullptr;
  TImageInfo Result;
};

namespace {

using TJob = TJpegBandReader::TJob;

// The steps that call into libjpeg. Each sets the jump buffer for the thread it runs
// on and returns false after a libjpeg error (message in the job); their frames hold
// nothing with a destructor. C++ exceptions (the size cap) pass through normally.
bool ReadHeaderStep(TJob& job, const uint8_t* data, size_t size) {
  jpeg_decompress_struct& info = job.Info;
  if (setjmp(job.Error.Jump)) return false;
  info.err = &job.Error.Manager;
  jpeg_create_decompress(&info);
  job.Created = true;
  job.Progress.progress_monitor = ProgressMonitor;
  info.progress = &job.Progress;
  if (data) {
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  } else {
    job.Source.Manager.init_source = InitSource;
    job.Source.Manager.fill_input_buffer = FillInputBuffer;
    job.Source.Manager.skip_input_data = SkipInputData;
    job.Source.Manager.resync_to_restart = jpeg_resync_to_restart;
    job.Source.Manager.term_source = TermSource;
    job.Source.Manager.next_input_byte = nullptr;
    job.Source.Manager.bytes_in_buffer = 0;
    info.src = &job.Source.Manager;
  }
  jpeg_read_header(&info, TRUE);
  job.Result.Format = ifJpeg;
  job.Result.Width = static_cast<int32_t>(info.image_width);
  job.Result.Height = static_cast<int32_t>(info.image_height);
  return true;
}

bool StartStep(TJob& job, const TDecodeOptions& options) {
  jpeg_decompress_struct& info = job.Info;
  if (setjmp(job.Error.Jump)) return false;
  const int32_t denominator = JpegScaleDenominator(job.Result.Width, job.Result.Height, options.TargetWidth,
                                                   options.TargetHeight);
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(denominator);
  job.Cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = job.Cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  if (options.FastDct) info.dct_method = JDCT_IFAST;
  jpeg_calc_output_dimensions(&info);
  CheckDecodeSize(info.output_width, info.output_height, options, "JPEG");
  job.Result.ScaleDenominator = denominator;
  // libjpeg's own buffers (a progressive file keeps all coefficients) stay in
  // proportion to the cap.
  info.mem->max_memory_to_use = static_cast<long>(std::min<int64_t>(PixelCap(options) * 8, int64_t(1) << 34));
  jpeg_start_decompress(&info);
  // The ink row lives in libjpeg's pool, freed with the decompressor.
  if (job.Cmyk)
    job.InkRow = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                           info.output_width * 4, 1);
  return true;
}

bool ReadStep(TJob& job, TColor32* pixels, size_t stride, int32_t count, int32_t& done) {
  jpeg_decompress_struct& info = job.Info;
  if (setjmp(job.Error.Jump)) return false;
  const bool inverted = info.saw_Adobe_marker;  // Adobe writers store inks inverted
  while (done < count && info.output_scanline < info.output_height) {
    JDIMENSION got;
    if (!job.Cmyk) {
      JSAMPROW rows[16];
      const int n = std::min<int>(16, count - done);
      for (int i = 0; i < n; ++i) rows[i] = reinterpret_cast<JSAMPROW>(pixels + size_t(done + i) * stride);
      got = jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(n));
    } else {
      got = jpeg_read_scanlines(&info, job.InkRow, 1);
      if (got == 1) {
        TColor32* out = pixels + size_t(done) * stride;
        const uint8_t* p = job.InkRow[0];
        for (JDIMENSION x = 0; x < info.output_width; ++x, p += 4)
          out[x] = inverted ? CmykToColor32(255 - p[0], 255 - p[1], 255 - p[2], 255 - p[3])
                            : CmykToColor32(p[0], p[1], p[2], p[3]);
      }
    }
    if (got == 0) {  // our sources never suspend
      std::snprintf(job.Error.Message, JMSG_LENGTH_MAX, "the decoder stopped at row %u", info.output_scanline);
      return false;
    }
    done += static_cast<int32_t>(got);
  }
  if (info.output_scanline == info.output_height && job.Error.SawEnd && jpeg_has_multiple_scans(&info)) {
    std::snprintf(job.Error.Message, JMSG_LENGTH_MAX, "the file is cut off after scan %d", info.input_scan_number);
    return false;
  }
  // A missing end marker after complete picture data costs nothing.
  return true;
}

}  // namespace

TJpegBandReader::TJpegBandReader(const uint8_t* data, size_t size) : FJob(std::make_unique<TJob>()) {
  InitError(FJob->Error);
  if (size < 3) RaiseDamaged("JPEG", "the file is too short");
  Check(ReadHeaderStep(*FJob, data, size));
}

TJpegBandReader::TJpegBandReader(TStream& stream) : FJob(std::make_unique<TJob>()) {
  InitError(FJob->Error);
  FJob->Buffer = std::make_unique<uint8_t[]>(StreamPiece);
  FJob->Source.Stream = &stream;
  FJob->Source.Buffer = FJob->Buffer.get();
  Check(ReadHeaderStep(*FJob, nullptr, 0));
}

TJpegBandReader::~TJpegBandReader() = default;

void TJpegBandReader::Check(bool ok) {
  if (ok) return;
  FJob->Failed = true;
  RaiseDamaged("JPEG", FJob->Error.Message);
}

const TImageInfo& TJpegBandReader::Info() const { return FJob->Result; }

void TJpegBandReader::Start(const TDecodeOptions& options) {
  if (FJob->Failed || FJob->Started) throw EImageError("JPEG reader started twice or after a failure");
  FJob->Started = true;
  try {
    Check(StartStep(*FJob, options));
  } catch (...) {
    FJob->Failed = true;
    throw;
  }
}

int32_t TJpegBandReader::Width() const { return FJob->Started ? int32_t(FJob->Info.output_width) : 0; }
int32_t TJpegBandReader::Height() const { return FJob->Started ? int32_t(FJob->Info.output_height) : 0; }
int32_t TJpegBandReader::NextRow() const { return FJob->Started ? int32_t(FJob->Info.output_scanline) : 0; }

int32_t TJpegBandReader::ReadRows(TColor32* pixels, size_t stride, int32_t count) {
  if (FJob->Failed || !FJob->Started) throw EImageError("JPEG reader not started or spent");
  int32_t done = 0;
  Check(ReadStep(*FJob, pixels, stride, count, done));
  return done;
}

namespace {

struct TEncodeJob {
  jpeg_compress_struct Info;
  TJpegError Error;
  bool Created = false;
  unsigned char* Buffer = nullptr;
  unsigned long BufferSize = 0;
  const TBitmap32* Bitmap = nullptr;
  int Quality = 90;
  int Dpi = 0;
  unsigned char* Initial = nullptr;  // ours; libjpeg leaves it to us when it grows past it
};

bool RunEncode(TEncodeJob& job) {
  jpeg_compress_struct& info = job.Info;
  if (setjmp(job.Error.Jump)) return false;
  info.err = &job.Error.Manager;
  jpeg_create_compress(&info);
  job.Created = true;
  // A buffer of about the size the file will have: growing from libjpeg's 4 kB start
  // copies a large page's bytes over and over.
  const uint64_t estimate = uint64_t(job.Bitmap->Width()) * uint64_t(job.Bitmap->Height()) * (job.Quality >= 90 ? 3 : 1) / 4 + 65536;
  if (!job.Buffer && estimate < (uint64_t(1) << 31)) {
    job.Buffer = static_cast<unsigned char*>(std::malloc(size_t(estimate)));
    job.Initial = job.Buffer;
    job.BufferSize = job.Buffer ? static_cast<unsigned long>(estimate) : 0;
  }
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
  if (job.Dpi > 0) {
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;  // dots per inch
    info.X_density = info.Y_density = static_cast<UINT16>(std::min(job.Dpi, 65535));
  }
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

TImageInfo ReadJpegInfo(const uint8_t* data, size_t size) { return TJpegBandReader(data, size).Info(); }

TImageInfo DecodeJpeg(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options) {
  TJpegBandReader reader(data, size);
  reader.Start(options);
  bitmap.SetSize(reader.Width(), reader.Height());
  reader.ReadRows(bitmap.Bits(), size_t(bitmap.Width()), bitmap.Height());
  return reader.Info();
}

TImageInfo DecodeJpegRows(const uint8_t* data, size_t size, TImageRowSink& sink, const TDecodeOptions& options) {
  TJpegBandReader reader(data, size);
  reader.Start(options);
  const int32_t width = reader.Width(), height = reader.Height();
  sink.Begin(reader.Info(), width, height);
  TBitmap32 band(width, std::min(height, ImageRowBand));
  for (int32_t y = 0; y < height;) {
    const int32_t n = reader.ReadRows(band.Bits(), size_t(width), std::min(ImageRowBand, height - y));
    sink.Rows(y, n, band.Bits());
    y += n;
  }
  return reader.Info();
}

void EncodeJpeg(const TBitmap32& bitmap, int quality, std::vector<uint8_t>& out, int dpi) {
  if (bitmap.Empty()) throw EImageError("Cannot write an empty picture as JPEG");
  if (bitmap.Width() > JPEG_MAX_DIMENSION || bitmap.Height() > JPEG_MAX_DIMENSION)
    throw EImageError("Picture too large for JPEG (" + std::to_string(bitmap.Width()) + " x " +
                      std::to_string(bitmap.Height()) + ")");
  auto job = std::make_unique<TEncodeJob>();
  InitError(job->Error);
  job->Bitmap = &bitmap;
  job->Quality = std::clamp(quality, 1, 100);
  job->Dpi = dpi;
  const bool ok = RunEncode(*job);
  if (job->Created) jpeg_destroy_compress(&job->Info);
  if (ok) out.assign(job->Buffer, job->Buffer + job->BufferSize);
  if (job->Initial != job->Buffer) std::free(job->Initial);
  std::free(job->Buffer);
  if (!ok) throw EImageError(std::string("Cannot write JPEG: ") + job->Error.Message);
}

}  // namespace orv::imaging

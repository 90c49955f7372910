/*
 * Converts between JPEG 2000 data in memory and TBitmap32 through OpenJPEG. Reading the info and
 * decoding share Decode, which stops after the header when it gets no bitmap; otherwise it checks
 * the size, decodes the components and has Convert turn them into pixels. The library moves bytes
 * through the stream callbacks, which work on a TBuffer that also keeps the first error message
 * for the exception. A TJ2kSession owns the library's objects, so they are freed on every way out,
 * exceptions included.
 */
#include "platform/imaging/jpeg2000_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <openjpeg.h>

#include "platform/imaging/codec_common.h"

namespace orv::imaging {

namespace {

// The state behind the stream callbacks. Reading sets Data and a fixed Size. Writing sets Out, and
// Size is then the end of the furthest write, while Position may lie before or after it. SkipFn
// and SeekFn tell the two uses apart by whether Out is null.
struct TBuffer {
  const uint8_t* Data = nullptr;
  std::vector<uint8_t>* Out = nullptr;
  uint64_t Size = 0;
  uint64_t Position = 0;
  std::string Error;
};

OPJ_SIZE_T ReadFn(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* b = static_cast<TBuffer*>(user);
  // OpenJPEG takes -1, not 0, as the end of the data. With Size 10 and Position 8, a request for 4
  // bytes returns 2 and the next one returns -1.
  if (b->Position >= b->Size) return OPJ_SIZE_T(-1);
  const uint64_t n = std::min<uint64_t>(count, b->Size - b->Position);
  std::memcpy(buffer, b->Data + b->Position, size_t(n));
  b->Position += n;
  return OPJ_SIZE_T(n);
}

OPJ_SIZE_T WriteFn(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* b = static_cast<TBuffer*>(user);
  const uint64_t end = b->Position + count;
  try {
    // Grows only when the write passes the end, so one made after seeking back overwrites in
    // place: with Size 100, 4 bytes at 20 leave Position at 24 and Size at 100.
    if (end > b->Out->size()) b->Out->resize(size_t(end));
  } catch (...) {
    // A failed allocation is reported as a write error, since a C++ exception must not unwind
    // through the library's C frames.
    return OPJ_SIZE_T(-1);
  }
  std::memcpy(b->Out->data() + b->Position, buffer, count);
  b->Position = end;
  b->Size = std::max(b->Size, end);
  return count;
}

OPJ_OFF_T SkipFn(OPJ_OFF_T count, void* user) {
  auto* b = static_cast<TBuffer*>(user);
  const int64_t pos = int64_t(b->Position) + count;
  if (pos < 0) return -1;
  // When reading, a skip past the end stops at the end and returns the distance really moved: from
  // 8 of 10, a skip of 5 returns 2, and a further one returns -1. When writing, the position may
  // pass the end; WriteFn's resize then fills the gap with zeros.
  if (!b->Out && uint64_t(pos) > b->Size) {
    const OPJ_OFF_T skipped = OPJ_OFF_T(b->Size - b->Position);
    b->Position = b->Size;
    return skipped > 0 ? skipped : -1;
  }
  b->Position = uint64_t(pos);
  return count;
}

OPJ_BOOL SeekFn(OPJ_OFF_T pos, void* user) {
  auto* b = static_cast<TBuffer*>(user);
  // Seeking exactly to the end is allowed when reading; the next read then reports the end of the
  // data.
  if (pos < 0 || (!b->Out && uint64_t(pos) > b->Size)) return OPJ_FALSE;
  b->Position = uint64_t(pos);
  return OPJ_TRUE;
}

void ErrorFn(const char* message, void* user) {
  auto* b = static_cast<TBuffer*>(user);
  // The first message is kept and later ones are ignored. Its line end is trimmed because the text
  // goes into an exception message.
  if (b->Error.empty()) {
    b->Error = message ? message : "";
    while (!b->Error.empty() && (b->Error.back() == '\n' || b->Error.back() == ' ')) b->Error.pop_back();
  }
}

void QuietFn(const char*, void*) {}

struct TJ2kSession {
  opj_codec_t* Codec = nullptr;
  opj_stream_t* Stream = nullptr;
  opj_image_t* Image = nullptr;
  ~TJ2kSession() {
    if (Image) opj_image_destroy(Image);
    if (Stream) opj_stream_destroy(Stream);
    if (Codec) opj_destroy_codec(Codec);
  }
};

// A component sample scaled to 8 bits, from its precision and sign.
inline int To8(int64_t v, const opj_image_comp_t& c) {
  // The clamp keeps the shifts below valid and the divisor above zero, even for a stated precision
  // of 0.
  const int prec = int(std::clamp<OPJ_UINT32>(c.prec, 1, 31));
  // Signed samples are moved up by half their range, so at 8 bits -128 becomes 0 and 127 becomes
  // 255.
  if (c.sgnd) v += int64_t(1) << (prec - 1);
  // Deeper samples lose their low bits (12 bits: 4095 >> 4 = 255). Shallower ones are stretched to
  // the full range (4 bits: 7 * 255 / 15 = 119, and 15 gives 255).
  if (prec > 8) v >>= (prec - 8);
  else if (prec < 8) v = v * 255 / ((int64_t(1) << prec) - 1);
  // Decoded samples can fall outside their nominal range, so the result is limited before callers
  // narrow it to a byte.
  return int(std::clamp<int64_t>(v, 0, 255));
}

void Convert(const opj_image_t& image, TBitmap32& bitmap) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const int count = std::min<int>(int(image.numcomps), 4);
  for (int i = 0; i < count; ++i) {
    const opj_image_comp_t& c = image.comps[i];
    if (!c.data || c.w == 0 || c.h == 0) RaiseDamaged("JPEG 2000", "a component has no samples");
  }
  // With no colour space given, a horizontally subsampled second component is taken as a sign of
  // YCC, as RGB is not normally stored that way.
  const bool ycc = count >= 3 && (image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC ||
                                  (image.color_space == OPJ_CLRSPC_UNSPECIFIED && image.comps[1].dx > 1));
  const bool cmyk = count == 4 && image.color_space == OPJ_CLRSPC_CMYK;
  // Subsampled components are read at the proportional position.
  std::vector<uint32_t> columns[4];
  for (int i = 0; i < count; ++i) {
    columns[i].resize(size_t(w));
    // For w = 5 and a component 3 wide, the columns are 0, 0, 1, 1, 2. As x stays below w, the
    // index stays below the component's width.
    for (int32_t x = 0; x < w; ++x) columns[i][size_t(x)] = uint32_t(uint64_t(x) * image.comps[i].w / uint64_t(w));
  }
  for (int32_t y = 0; y < h; ++y) {
    const OPJ_INT32* rows[4];
    for (int i = 0; i < count; ++i) {
      const opj_image_comp_t& c = image.comps[i];
      // The row is scaled the same way, then multiplied by the component's own width, as its
      // samples lie in rows of that length.
      rows[i] = c.data + size_t(uint64_t(y) * c.h / uint64_t(h)) * c.w;
    }
    TColor32* out = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      int s[4] = {0, 0, 0, 255};
      for (int i = 0; i < count; ++i) s[i] = To8(rows[i][columns[i][size_t(x)]], image.comps[i]);
      if (count <= 2) {
        out[x] = Color32(uint8_t(s[0]), uint8_t(s[0]), uint8_t(s[0]), uint8_t(count == 2 ? s[1] : 255));
      } else if (cmyk) {
        out[x] = CmykToColor32(s[0], s[1], s[2], s[3]);
      } else if (ycc) {
        // Chroma is centred on 128. For samples 100, 128, 228, cr is 100, which gives red 240,
        // green 29 and blue 100.
        const double yy = s[0], cb = s[1] - 128.0, cr = s[2] - 128.0;
        out[x] = Color32(Clamp255(int(std::lround(yy + 1.402 * cr))),
                         Clamp255(int(std::lround(yy - 0.344136 * cb - 0.714136 * cr))),
                         Clamp255(int(std::lround(yy + 1.772 * cb))), uint8_t(count == 4 ? s[3] : 255));
      } else {
        out[x] = Color32(uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), uint8_t(count == 4 ? s[3] : 255));
      }
    }
  }
}

TImageInfo Decode(const uint8_t* data, size_t size, TImageFormat format, TBitmap32* bitmap,
                  const TDecodeOptions& options) {
  TBuffer buffer;
  buffer.Data = data;
  buffer.Size = size;
  TJ2kSession s;
  s.Codec = opj_create_decompress(format == ifJ2k ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!s.Codec) RaiseDamaged("JPEG 2000", "no decoder");
  opj_set_error_handler(s.Codec, ErrorFn, &buffer);
  opj_set_warning_handler(s.Codec, QuietFn, nullptr);
  opj_set_info_handler(s.Codec, QuietFn, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(s.Codec, &parameters)) RaiseDamaged("JPEG 2000", buffer.Error);
  // Without strict mode a cut-off codestream decodes as far as it goes, silently.
  opj_decoder_set_strict_mode(s.Codec, OPJ_TRUE);
  s.Stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (!s.Stream) RaiseDamaged("JPEG 2000", "no stream");
  // The null argument is the function to free the user data; the buffer is a local here, so the
  // library must not free it.
  opj_stream_set_user_data(s.Stream, &buffer, nullptr);
  // OpenJPEG needs the total length to know how many bytes remain when it checks the lengths given
  // in the file.
  opj_stream_set_user_data_length(s.Stream, size);
  opj_stream_set_read_function(s.Stream, ReadFn);
  opj_stream_set_skip_function(s.Stream, SkipFn);
  opj_stream_set_seek_function(s.Stream, SeekFn);
  if (!opj_read_header(s.Stream, s.Codec, &s.Image) || !s.Image)
    RaiseDamaged("JPEG 2000", buffer.Error.empty() ? "unreadable header" : buffer.Error);
  const opj_image_t& image = *s.Image;
  // The picture is the area from x0, y0 to x1, y1, so x0 = 16 and x1 = 656 give a width of 640.
  // Widening to 64 bits first makes reversed corners negative instead of wrapping to a huge size.
  const int64_t width = int64_t(image.x1) - image.x0, height = int64_t(image.y1) - image.y0;
  TImageInfo info{format, int32_t(std::clamp<int64_t>(width, 0, INT32_MAX)),
                  int32_t(std::clamp<int64_t>(height, 0, INT32_MAX)), 1};
  // Grey with alpha, colour with a fourth component that is not an ink, or one marked
  // as opacity.
  info.HasAlpha = image.numcomps == 2 || (image.numcomps >= 4 && image.color_space != OPJ_CLRSPC_CMYK);
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) info.HasAlpha |= image.comps[i].alpha != 0;
  if (!bitmap) return info;
  // Checked before opj_decode, which allocates the samples, and with the unclamped sizes, so that
  // the limit applies to what the file really states.
  CheckDecodeSize(width, height, options, "JPEG 2000");
  if (image.numcomps == 0) RaiseDamaged("JPEG 2000", "no components");
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i)
    if (image.comps[i].dx == 0 || image.comps[i].dy == 0) RaiseDamaged("JPEG 2000", "bad component sampling");
  if (!opj_decode(s.Codec, s.Stream, s.Image) || !opj_end_decompress(s.Codec, s.Stream))
    RaiseDamaged("JPEG 2000", buffer.Error.empty() ? "the picture data cannot be decoded" : buffer.Error);
  // Resized only now, so data that OpenJPEG cannot decode leaves the caller's bitmap as it was.
  bitmap->SetSize(info.Width, info.Height);
  Convert(*s.Image, *bitmap);
  return info;
}

}  // namespace

TImageInfo ReadJpeg2000Info(const uint8_t* data, size_t size, TImageFormat format) {
  return Decode(data, size, format, nullptr, {});
}

TImageInfo DecodeJpeg2000(const uint8_t* data, size_t size, TImageFormat format, TBitmap32& bitmap,
                          const TDecodeOptions& options) {
  return Decode(data, size, format, &bitmap, options);
}

void EncodeJpeg2000(const TBitmap32& bitmap, TImageFormat format, std::vector<uint8_t>& out) {
  if (bitmap.Empty()) throw EImageError("Cannot write an empty picture as JPEG 2000");
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const bool alpha = HasTransparency(bitmap);
  const int count = alpha ? 4 : 3;
  opj_image_cmptparm_t parameters[4];
  // Zeroing also sets each component's origin to 0, matching the image origin set below.
  std::memset(parameters, 0, sizeof parameters);
  for (int i = 0; i < count; ++i) {
    parameters[i].dx = parameters[i].dy = 1;
    parameters[i].w = OPJ_UINT32(w);
    parameters[i].h = OPJ_UINT32(h);
    parameters[i].prec = 8;
    parameters[i].sgnd = 0;
  }
  TJ2kSession s;
  s.Image = opj_image_create(OPJ_UINT32(count), parameters, OPJ_CLRSPC_SRGB);
  if (!s.Image) throw EImageError("Cannot write JPEG 2000: out of memory");
  s.Image->x0 = s.Image->y0 = 0;
  s.Image->x1 = OPJ_UINT32(w);
  s.Image->y1 = OPJ_UINT32(h);
  // OpenJPEG stores this mark in the channel definitions of a .jp2 file. A bare codestream has no
  // place for it, and Decode then goes by the number of components.
  if (alpha) s.Image->comps[3].alpha = 1;
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* src = bitmap.ScanLine(y);
    // Multiplied as size_t so that a large picture's sample index does not overflow 32 bits.
    const size_t row = size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      s.Image->comps[0].data[row + x] = RedComponent(src[x]);
      s.Image->comps[1].data[row + x] = GreenComponent(src[x]);
      s.Image->comps[2].data[row + x] = BlueComponent(src[x]);
      if (alpha) s.Image->comps[3].data[row + x] = AlphaComponent(src[x]);
    }
  }
  opj_cparameters_t cp;
  opj_set_default_encoder_parameters(&cp);
  cp.tcp_numlayers = 1;
  cp.tcp_rates[0] = 0;  // lossless
  cp.cp_disto_alloc = 1;
  // Zero chooses the reversible wavelet, without which the rate of 0 above would still not give
  // back the exact samples.
  cp.irreversible = 0;
  // Each resolution level halves the picture; small pictures have fewer levels.
  int levels = 1;
  while (levels < 6 && (std::min(w, h) >> levels) > 0) ++levels;
  // A shorter side of 5 gives 3 levels (5 >> 2 is 1, 5 >> 3 is 0), a side of 1 gives 1, and 32 or
  // more reaches the limit of 6.
  cp.numresolution = levels;
  // Turns on the colour transform over the first three components, which must be of equal size and
  // precision, as they are here; alpha is left out of it.
  cp.tcp_mct = 1;
  TBuffer buffer;
  buffer.Out = &out;
  // Emptied first, so old content cannot show through where the encoder skips ahead.
  out.clear();
  s.Codec = opj_create_compress(format == ifJ2k ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!s.Codec) throw EImageError("Cannot write JPEG 2000: no encoder");
  opj_set_error_handler(s.Codec, ErrorFn, &buffer);
  opj_set_warning_handler(s.Codec, QuietFn, nullptr);
  opj_set_info_handler(s.Codec, QuietFn, nullptr);
  if (!opj_setup_encoder(s.Codec, &cp, s.Image)) throw EImageError("Cannot write JPEG 2000: " + buffer.Error);
  s.Stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  if (!s.Stream) throw EImageError("Cannot write JPEG 2000: no stream");
  opj_stream_set_user_data(s.Stream, &buffer, nullptr);
  opj_stream_set_write_function(s.Stream, WriteFn);
  opj_stream_set_skip_function(s.Stream, SkipFn);
  opj_stream_set_seek_function(s.Stream, SeekFn);
  // The three calls must run in this order, and the first failure stops the rest.
  if (!opj_start_compress(s.Codec, s.Image, s.Stream) || !opj_encode(s.Codec, s.Stream) ||
      !opj_end_compress(s.Codec, s.Stream)) {
    // Drops what was written so far, so the caller is not left with part of a file.
    out.clear();
    throw EImageError("Cannot write JPEG 2000: " + (buffer.Error.empty() ? std::string("encoder error") : buffer.Error));
  }
  opj_stream_destroy(s.Stream);  // flushes the last bytes
  // Cleared so that the session's destructor does not destroy the stream a second time.
  s.Stream = nullptr;
  out.resize(size_t(buffer.Size));
}

}  // namespace orv::imaging

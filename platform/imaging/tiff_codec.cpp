/*
 * Reads and writes TIFF by giving libtiff callbacks over a TMemoryFile in place of a file on disk.
 * Both reading functions go through Decode, which returns after the size and alpha flag when no
 * bitmap is given; otherwise it tries ReadDirect and turns to ReadRgba when that declines the
 * layout. EncodeTiff sets the tags first and then writes rows from the top into the caller's
 * vector. libtiff's messages reach the exceptions through TMemoryFile::Error, so that object must
 * outlive the TIFF handle.
 */
#include "platform/imaging/tiff_codec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <tiffio.h>

#include "platform/imaging/codec_common.h"

namespace orv::imaging {

namespace {

// A file in memory for libtiff's client interface: reading over the caller's bytes,
// or writing into a growing vector (libtiff seeks back to patch offsets).
struct TMemoryFile {
  // Set for reading, while Out is set for writing; the callbacks tell the two modes apart by
  // whether Out is null.
  const uint8_t* Data = nullptr;
  std::vector<uint8_t>* Out = nullptr;
  uint64_t Size = 0;
  // May lie beyond Size after a seek; a read there gives 0 bytes and a write fills the gap.
  uint64_t Position = 0;
  std::string Error;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count) {
  auto* f = static_cast<TMemoryFile*>(handle);
  if (count <= 0 || f->Position >= f->Size) return 0;
  // A read across the end is cut short: with Size 100 and Position 90, a request for 20 bytes
  // returns 10.
  const uint64_t n = std::min<uint64_t>(uint64_t(count), f->Size - f->Position);
  // The vector's address is fetched anew on each call, because a write may have moved its storage.
  const uint8_t* src = f->Out ? f->Out->data() : f->Data;
  std::memcpy(buffer, src + f->Position, size_t(n));
  f->Position += n;
  return tmsize_t(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t count) {
  auto* f = static_cast<TMemoryFile*>(handle);
  if (!f->Out || count < 0) return 0;
  const uint64_t end = f->Position + uint64_t(count);
  // An allocation failure must not unwind through libtiff's C code, so it becomes a count of 0,
  // which libtiff sees as a failed write.
  try {
    // Growing also zero-fills a gap left by a seek: a vector of 100 bytes with 10 written at 120
    // becomes 130 long, bytes 100 to 119 being zero.
    if (end > f->Out->size()) f->Out->resize(size_t(end));
  } catch (...) {
    return 0;
  }
  std::memcpy(f->Out->data() + f->Position, buffer, size_t(count));
  f->Position = end;
  // Going back to patch an offset near the start must not shorten the file, hence the maximum.
  f->Size = std::max<uint64_t>(f->Size, end);
  return count;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<TMemoryFile*>(handle);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = int64_t(f->Position);
  else if (whence == SEEK_END) base = int64_t(f->Size);
  // toff_t is unsigned, so the offset is made signed for backward moves: from Position 50, an
  // offset of -20 gives 30. A result below 0 is refused and leaves Position alone.
  const int64_t pos = base + int64_t(offset);
  if (pos < 0) return toff_t(-1);
  f->Position = uint64_t(pos);
  return toff_t(pos);
}

// The TMemoryFile belongs to the caller, so closing has nothing to release.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TMemoryFile*>(handle)->Size; }
// Reading maps the caller's bytes directly (libtiff then reads strips and tiles in
// place; its copying path also mis-sizes partial tiles in this version).
int MapProc(thandle_t handle, void** base, toff_t* size) {
  auto* f = static_cast<TMemoryFile*>(handle);
  // Returning 0 means no mapping, and libtiff then uses ReadProc. A vector being written cannot be
  // mapped, since growing it may move the bytes.
  if (f->Out || !f->Data) return 0;
  *base = const_cast<uint8_t*>(f->Data);
  *size = f->Size;
  return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* f = static_cast<TMemoryFile*>(user);
  // Only the first message is kept; later ones do not replace it. Text beyond 511 characters is
  // cut off by vsnprintf.
  if (f->Error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    f->Error = module && *module ? std::string(module) + ": " + text : text;
  }
  // A nonzero result marks the message as handled, so libtiff does not pass it on to its global
  // handler.
  return 1;
}

// Warnings are swallowed and never reach Error, which EncodeTiff treats as failure when it is not
// empty.
int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TTiffPtr = std::unique_ptr<TIFF, TTiffCloser>;

TTiffPtr Open(TMemoryFile& file, const char* mode, tmsize_t maxAlloc) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, ErrorHandler, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, WarningHandler, &file);
  // With maxAlloc 0, as when writing, no limit is set.
  if (maxAlloc > 0) TIFFOpenOptionsSetMaxSingleMemAlloc(opts, maxAlloc);
  TIFF* tif = TIFFClientOpenExt("memory", mode, &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, opts);
  // The options are needed only during the open call, so they are freed whether or not it
  // succeeded.
  TIFFOpenOptionsFree(opts);
  return TTiffPtr(tif);
}

// Rounds to the nearest of 256 levels: 32767 gives 127, 32768 gives 128 and 65535 gives 255.
inline uint8_t From16(uint16_t v) { return static_cast<uint8_t>((uint32_t(v) * 255 + 32767) / 65535); }

// Divides the alpha back out with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 = 128. A
// colour above its alpha would pass 255 and is held there, and alpha 0 gives 0 instead of a
// division by zero.
inline uint8_t Unpremultiply(uint8_t c, uint8_t a) {
  return a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (uint32_t(c) * 255 + a / 2) / a));
}

// The common layouts are read row by row as they are stored, so that straight alpha
// and 16-bit values come through exactly; the rest go through libtiff's RGBA reader.
bool ReadDirect(TIFF* tif, TBitmap32& bitmap, TMemoryFile& file) {
  uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  // The loop below needs whole interleaved rows of byte-sized samples, which tiles and separate
  // planes do not provide. Each return of false comes before a pixel is written, so ReadRgba can
  // start afresh.
  if (TIFFIsTiled(tif) || planar != PLANARCONFIG_CONTIG || (bps != 8 && bps != 16)) return false;
  uint16_t format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  if (format != SAMPLEFORMAT_UINT) return false;
  int colours;
  if (photometric == PHOTOMETRIC_RGB) colours = 3;
  else if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) colours = 1;
  else return false;
  if (spp < colours) return false;
  uint16_t extraCount = 0;
  uint16_t* extraTypes = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
  // The first sample after the colours is used as alpha; it is divided out of them only when the
  // file marks it as associated.
  const bool alpha = spp > colours;
  const bool associated = alpha && extraCount > 0 && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;

  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const tmsize_t lineSize = TIFFScanlineSize(tif);
  const int bytes = bps / 8;
  // The pixel loop reads w x spp x bytes from the line buffer without further checks, so a shorter
  // row must stop here. For 100 pixels of 16-bit RGBA that is 800 bytes.
  if (lineSize < tmsize_t(w) * spp * bytes) RaiseDamaged("TIFF", "rows shorter than the width");
  std::vector<uint8_t> line(static_cast<size_t>(lineSize));
  const bool white = photometric == PHOTOMETRIC_MINISWHITE;
  for (int32_t y = 0; y < h; ++y) {
    if (TIFFReadScanline(tif, line.data(), uint32_t(y), 0) < 0)
      RaiseDamaged("TIFF", file.Error.empty() ? "cannot read row " + std::to_string(y) : file.Error);
    TColor32* out = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      uint8_t s[4];
      // Samples after the first extra one are skipped: RGB with two extras has spp 5, reads 4 and
      // still steps by 5.
      const int n = std::min<int>(colours + (alpha ? 1 : 0), 4);
      if (bytes == 1) {
        const uint8_t* p = line.data() + size_t(x) * spp;
        for (int i = 0; i < n; ++i) s[i] = p[i];
      } else {
        // libtiff has already put 16-bit samples into the machine's byte order, so they can be
        // read as they lie.
        const uint16_t* p = reinterpret_cast<const uint16_t*>(line.data()) + size_t(x) * spp;
        for (int i = 0; i < n; ++i) s[i] = From16(p[i]);
      }
      // Alpha follows the colours, so it is s[1] for grey and s[3] for RGB.
      uint8_t r, g, b, a = alpha ? s[colours] : 255;
      if (colours == 3) {
        r = s[0];
        g = s[1];
        b = s[2];
      } else {
        r = g = b = white ? static_cast<uint8_t>(255 - s[0]) : s[0];
      }
      if (associated && a < 255) {
        r = Unpremultiply(r, a);
        g = Unpremultiply(g, a);
        b = Unpremultiply(b, a);
      }
      out[x] = Color32(r, g, b, a);
    }
  }
  return true;
}

void ReadRgba(TIFF* tif, TBitmap32& bitmap, TMemoryFile& file) {
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) RaiseDamaged("TIFF", message);
  TIFFRGBAImage image;
  std::memset(&image, 0, sizeof image);
  if (!TIFFRGBAImageBegin(&image, tif, 0, message)) RaiseDamaged("TIFF", message);
  // libtiff would otherwise fill the raster from the bottom row up, while the bitmap starts with
  // the top row.
  image.req_orientation = ORIENTATION_TOPLEFT;
  const int ok = TIFFRGBAImageGet(&image, reinterpret_cast<uint32_t*>(bitmap.Bits()), uint32_t(bitmap.Width()),
                                  uint32_t(bitmap.Height()));
  const bool alpha = image.alpha != 0;
  // Released before the result is tested, so a failed read frees libtiff's buffers too.
  TIFFRGBAImageEnd(&image);
  if (!ok) RaiseDamaged("TIFF", file.Error.empty() ? "cannot read the picture data" : file.Error);
  // libtiff packs A B G R from the top byte down and premultiplies alpha.
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    // The conversion runs in place, so the whole word is taken before it is overwritten. With
    // alpha, 0x80204060 is red 96, green 64, blue 32 at alpha 128, and becomes 191, 128, 64.
    const uint32_t v = p[i];
    uint8_t r = uint8_t(v), g = uint8_t(v >> 8), b = uint8_t(v >> 16), a = alpha ? uint8_t(v >> 24) : 255;
    if (a < 255) {
      r = Unpremultiply(r, a);
      g = Unpremultiply(g, a);
      b = Unpremultiply(b, a);
    }
    p[i] = Color32(r, g, b, a);
  }
}

TImageInfo Decode(const uint8_t* data, size_t size, TBitmap32* bitmap, const TDecodeOptions& options) {
  // Declared before the TIFF handle and so destroyed after it, as closing may still use the
  // callbacks.
  TMemoryFile file;
  file.Data = data;
  file.Size = size;
  // libtiff's own buffers (a strip, a tile) stay in proportion to the cap.
  const tmsize_t maxAlloc = static_cast<tmsize_t>(std::min<int64_t>(PixelCap(options) * 8, int64_t(1) << 34));
  TTiffPtr tif = Open(file, "r", maxAlloc);
  if (!tif) RaiseDamaged("TIFF", file.Error);
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
    RaiseDamaged("TIFF", "no picture size");
  // Sizes above INT32_MAX are held there so that the signed fields cannot turn negative;
  // CheckDecodeSize below still gets the file's own values.
  TImageInfo info{ifTiff, int32_t(std::min<uint32_t>(width, INT32_MAX)), int32_t(std::min<uint32_t>(height, INT32_MAX)),
                  1};
  uint16_t extraCount = 0;
  const uint16_t* extraKinds = nullptr;
  info.HasAlpha = TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount > 0;
  // Information alone is returned without the size check, so it can also be had for a picture too
  // large to decode.
  if (!bitmap) return info;
  CheckDecodeSize(width, height, options, "TIFF");
  bitmap->SetSize(info.Width, info.Height);
  if (!ReadDirect(tif.get(), *bitmap, file)) ReadRgba(tif.get(), *bitmap, file);
  return info;
}

}  // namespace

TImageInfo ReadTiffInfo(const uint8_t* data, size_t size) { return Decode(data, size, nullptr, {}); }

TImageInfo DecodeTiff(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options) {
  return Decode(data, size, &bitmap, options);
}

void EncodeTiff(const TBitmap32& bitmap, std::vector<uint8_t>& out, int dpi) {
  if (bitmap.Empty()) throw EImageError("Cannot write an empty picture as TIFF");
  out.clear();
  TMemoryFile file;
  file.Out = &out;
  // An opaque picture is written with three samples per pixel and no alpha.
  const bool alpha = HasTransparency(bitmap);
  const int spp = alpha ? 4 : 3;
  {
    // The "m" keeps libtiff from mapping the file. The block closes the handle before the last
    // look at Error, because closing can still write and report.
    TTiffPtr tif = Open(file, "wm", 0);
    if (!tif) throw EImageError("Cannot write TIFF: " + file.Error);
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(bitmap.Width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(bitmap.Height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // The predictor tag belongs to the compression codec, so the compression has to be set before
    // it.
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (dpi > 0) {
      TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
      TIFFSetField(t, TIFFTAG_XRESOLUTION, float(dpi));
      TIFFSetField(t, TIFFTAG_YRESOLUTION, float(dpi));
    }
    if (alpha) {
      // The samples are written with straight colours, which is what unassociated alpha declares.
      const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // The default strip size is worked out from the width and sample layout, so those tags must
    // already be set.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    std::vector<uint8_t> line(size_t(bitmap.Width()) * spp);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
      const TColor32* src = bitmap.ScanLine(y);
      uint8_t* p = line.data();
      for (int32_t x = 0; x < bitmap.Width(); ++x) {
        *p++ = RedComponent(src[x]);
        *p++ = GreenComponent(src[x]);
        *p++ = BlueComponent(src[x]);
        if (alpha) *p++ = AlphaComponent(src[x]);
      }
      if (TIFFWriteScanline(t, line.data(), uint32_t(y), 0) < 0)
        throw EImageError("Cannot write TIFF: " + (file.Error.empty() ? std::string("row ") + std::to_string(y) : file.Error));
    }
    if (!TIFFFlush(t)) throw EImageError("Cannot write TIFF: " + file.Error);
  }
  if (!file.Error.empty()) throw EImageError("Cannot write TIFF: " + file.Error);
  out.resize(size_t(file.Size));
}

}  // namespace orv::imaging

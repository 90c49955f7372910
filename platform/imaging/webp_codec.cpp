/*
 * Converts between WebP data and bitmaps through libwebp, passing pixels as packed BGRA, four
 * bytes each. Both reading functions share Decode, which returns after the header when no bitmap
 * is given, decodes a still picture straight into the bitmap, and takes the first composed frame
 * of an animation. EncodeWebP collects the encoder's output in a memory writer and copies it to
 * the caller's vector at the end, so a failed encode leaves that vector as it was.
 */
#include "platform/imaging/webp_codec.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include "platform/imaging/codec_common.h"

namespace orv::imaging {

namespace {

constexpr int MaxWebPSide = 16383;  // the format's own limit

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the file is truncated";
    default: return "unreadable data";
  }
}

TImageInfo Decode(const uint8_t* data, size_t size, TBitmap32* bitmap, const TDecodeOptions& options) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data, size, &features);
  if (status != VP8_STATUS_OK) RaiseDamaged("WebP", StatusText(status));
  TImageInfo info{ifWebP, features.width, features.height, 1};
  info.HasAlpha = features.has_alpha != 0;
  if (!bitmap) return info;
  // Runs before SetSize, so the size a header claims is held against the options before memory is
  // taken for it.
  CheckDecodeSize(features.width, features.height, options, "WebP");
  if (!features.has_animation) {
    bitmap->SetSize(features.width, features.height);
    const size_t bytes = size_t(bitmap->PixelCount()) * 4;
    // The last argument is the row stride; bitmap rows follow one another without gaps, so it is
    // the width times 4.
    if (!WebPDecodeBGRAInto(data, size, reinterpret_cast<uint8_t*>(bitmap->Bits()), bytes, features.width * 4))
      RaiseDamaged("WebP", "the picture data cannot be decoded");
    return info;
  }
  // Animated: the first frame composed on the canvas, as the animation shows it.
  WebPAnimDecoderOptions animOptions;
  if (!WebPAnimDecoderOptionsInit(&animOptions)) RaiseDamaged("WebP", "decoder version");
  // Straight, not premultiplied, alpha in the same byte order as the still path, so the frame can
  // be copied as it is.
  animOptions.color_mode = MODE_BGRA;
  animOptions.use_threads = 0;
  WebPData webpData{data, size};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webpData, &animOptions);
  if (!decoder) RaiseDamaged("WebP", "the animation cannot be read");
  WebPAnimInfo anim;
  uint8_t* frame = nullptr;
  int timestamp = 0;
  // The copy below takes its length from the bitmap, so the canvas must have exactly that size or
  // the copy could run past the frame.
  const bool ok = WebPAnimDecoderGetInfo(decoder, &anim) && anim.canvas_width == uint32_t(features.width) &&
                  anim.canvas_height == uint32_t(features.height) && WebPAnimDecoderGetNext(decoder, &frame, &timestamp);
  if (ok) {
    bitmap->SetSize(features.width, features.height);
    // The frame's memory belongs to the decoder, so it is copied before the decoder is deleted.
    std::memcpy(bitmap->Bits(), frame, size_t(bitmap->PixelCount()) * 4);
  }
  // Deleted before ok is tested, so the failure path releases it as well.
  WebPAnimDecoderDelete(decoder);
  if (!ok) RaiseDamaged("WebP", "the first frame cannot be decoded");
  return info;
}

struct TPictureGuard {
  WebPPicture& Picture;
  WebPMemoryWriter& Writer;
  ~TPictureGuard() {
    WebPPictureFree(&Picture);
    WebPMemoryWriterClear(&Writer);
  }
};

}  // namespace

TImageInfo ReadWebPInfo(const uint8_t* data, size_t size) { return Decode(data, size, nullptr, {}); }

TImageInfo DecodeWebP(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options) {
  return Decode(data, size, &bitmap, options);
}

void EncodeWebP(const TBitmap32& bitmap, int quality, bool lossless, std::vector<uint8_t>& out) {
  if (bitmap.Empty()) throw EImageError("Cannot write an empty picture as WebP");
  if (bitmap.Width() > MaxWebPSide || bitmap.Height() > MaxWebPSide)
    throw EImageError("Picture too large for WebP (" + std::to_string(bitmap.Width()) + " x " +
                      std::to_string(bitmap.Height()) + "; at most " + std::to_string(MaxWebPSide) + " on a side)");
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw EImageError("Cannot write WebP: encoder version");
  config.lossless = lossless ? 1 : 0;
  // Limits quality to 0..100. In lossless mode libwebp takes it as compression effort, not as
  // fidelity.
  config.quality = float(std::clamp(quality, 0, 100));
  config.exact = lossless ? 1 : 0;  // keep the colour under fully transparent pixels
  config.method = 4;
  WebPPicture picture;
  WebPMemoryWriter writer;
  if (!WebPPictureInit(&picture)) throw EImageError("Cannot write WebP: encoder version");
  WebPMemoryWriterInit(&writer);
  // Made once both objects are initialised, as its destructor frees both, and declared after them
  // so that it runs while they still exist. The throws below rely on it.
  TPictureGuard guard{picture, writer};
  // Must be set before the import, which stores ARGB for lossless and converts to YUV for lossy.
  picture.use_argb = lossless ? 1 : 0;
  picture.width = bitmap.Width();
  picture.height = bitmap.Height();
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  if (!WebPPictureImportBGRA(&picture, reinterpret_cast<const uint8_t*>(bitmap.Bits()), bitmap.Width() * 4))
    throw EImageError("Cannot write WebP: out of memory");
  if (!WebPEncode(&config, &picture))
    throw EImageError("Cannot write WebP: encoder error " + std::to_string(int(picture.error_code)));
  // Copies the bytes out before the guard frees the writer's buffer.
  out.assign(writer.mem, writer.mem + writer.size);
}

}  // namespace orv::imaging

/*
 * Writes a two-frame WebP animation in memory and decodes it through DecodeImage, expecting the
 * first frame alone, then EImageError for a pixel limit set too low and for truncated data;
 * encoding is tried only with a picture too wide for the format.
 */
#include "platform/imaging/webp_codec.h"

#include <gtest/gtest.h>

#include <webp/encode.h>
#include <webp/mux.h>


namespace orv {

namespace {

// An animation of solid frames written with libwebp's own animation encoder.
std::vector<uint8_t> Animation(int w, int h, const std::vector<TColor32>& colours) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  // Lossless, so the test can compare the decoded colour exactly.
  config.lossless = 1;
  int timestamp = 0;
  for (TColor32 c : colours) {
    WebPPicture frame;
    WebPPictureInit(&frame);
    frame.width = w;
    frame.height = h;
    frame.use_argb = 1;
    WebPPictureAlloc(&frame);
    for (int i = 0; i < w * h; ++i) frame.argb[i] = c;
    WebPAnimEncoderAdd(encoder, &frame, timestamp, &config);
    WebPPictureFree(&frame);
    timestamp += 100;
  }
  // The null frame ends the sequence; its timestamp gives the last frame its duration, here 100 to
  // 200 ms.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  std::vector<uint8_t> out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

}  // namespace

TEST(WebPCodec, AnimationGivesItsFirstFrame) {
  const std::vector<uint8_t> anim = Animation(12, 8, {Color32(200, 30, 40, 128), Color32(0, 0, 255)});
  TBitmap32 b;
  const TImageInfo info = DecodeImage(anim, b);
  EXPECT_EQ(info.Format, ifWebP);
  ASSERT_EQ(b.Width(), 12);
  ASSERT_EQ(b.Height(), 8);
  EXPECT_EQ(b.Pixel(5, 4), Color32(200, 30, 40, 128));  // straight alpha
  TDecodeOptions small;
  // One less than the 12 * 8 = 96 pixels of the canvas.
  small.MaxPixels = 95;
  EXPECT_THROW(DecodeImage(anim, b, small), EImageError);
  // The refused decode must not leave the earlier picture in b.
  EXPECT_TRUE(b.Empty());
  const std::vector<uint8_t> cut(anim.begin(), anim.begin() + long(anim.size() * 2 / 3));
  EXPECT_THROW(DecodeImage(cut, b), EImageError);
}

TEST(WebPCodec, OversizedPicturesAreRefusedByTheWriter) {
  // WebP allows at most 16383 pixels a side, so this width is one too many.
  TBitmap32 wide(16384, 1);
  EXPECT_THROW(EncodeImage(wide, ifWebP), EImageError);
}

}  // namespace orv

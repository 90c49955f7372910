#include "platform/imaging/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "tests/support/pictures.h"

namespace orv {

using imaging::JpegScaleDenominator;

namespace {

// A JPEG written directly through libjpeg, for the colour spaces our encoder does not
// produce. components 1: grey; 4: CMYK as Adobe applications store it (inverted).
std::vector<uint8_t> WriteRawJpeg(int w, int h, int components, const std::vector<uint8_t>& samples,
                                  bool progressive = false) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(w);
  info.image_height = JDIMENSION(h);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * w * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

int LumaSamplingFactor(const std::vector<uint8_t>& jpeg) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), jpeg.size());
  jpeg_read_header(&info, TRUE);
  const int factor = info.comp_info[0].h_samp_factor * 10 + info.comp_info[0].v_samp_factor;
  jpeg_destroy_decompress(&info);
  return factor;
}

}  // namespace

TEST(JpegCodec, ScaleDenominatorIsTheSmallestScaleThatCoversTheTarget) {
  struct Case { int32_t w, h, tw, th, expected; } cases[] = {
      {800, 600, 100, 75, 8},     // exactly 1/8
      {800, 600, 101, 75, 4},     // one pixel more needs 1/4
      {800, 600, 100, 76, 4},
      {801, 601, 101, 76, 8},     // the decoder rounds sides up: 101 x 76 at 1/8
      {800, 600, 200, 150, 4},
      {800, 600, 201, 150, 2},
      {800, 600, 401, 300, 1},
      {800, 600, 0, 0, 1},        // no target: full size
      {800, 600, 1000, 1000, 1},  // a target above the picture
      {6000, 4000, 3720, 2480, 1},
      {6000, 4000, 1600, 1000, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JpegScaleDenominator(c.w, c.h, c.tw, c.th), c.expected) << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th;
}

TEST(JpegCodec, DecodesScaledByTheDctAndReportsTheStoredSize) {
  TBitmap32 picture;
  test::MakeSmoothPicture(picture, 203, 98);
  const std::vector<uint8_t> jpeg = EncodeImage(picture, ifJpeg);
  struct Case { int32_t tw, th, w, h, denominator; } cases[] = {
      {0, 0, 203, 98, 1}, {26, 13, 26, 13, 8}, {27, 13, 51, 25, 4}, {60, 40, 102, 49, 2}, {150, 90, 203, 98, 1},
  };
  for (const auto& c : cases) {
    TDecodeOptions options;
    options.TargetWidth = c.tw;
    options.TargetHeight = c.th;
    TBitmap32 decoded;
    const TImageInfo info = DecodeImage(jpeg, decoded, options);
    EXPECT_EQ(info.Width, 203);
    EXPECT_EQ(info.Height, 98);
    EXPECT_EQ(info.ScaleDenominator, c.denominator) << c.tw;
    EXPECT_EQ(decoded.Width(), c.w) << c.tw;
    EXPECT_EQ(decoded.Height(), c.h) << c.tw;
  }
}

TEST(JpegCodec, FullColourResolutionAtQuality100) {
  TBitmap32 picture;
  test::MakePicture(picture, 32, 32);
  EXPECT_EQ(LumaSamplingFactor(EncodeImage(picture, ifJpeg, {.Quality = 100})), 11);  // 4:4:4
  EXPECT_EQ(LumaSamplingFactor(EncodeImage(picture, ifJpeg, {.Quality = 90})), 22);   // 4:2:0
}

TEST(JpegCodec, GreyAndAdobeCmykBecomeRgb) {
  std::vector<uint8_t> grey(16 * 8);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i % 16 < 8 ? 30 : 220);
  TBitmap32 decoded;
  DecodeImage(WriteRawJpeg(16, 8, 1, grey), decoded);
  const TColor32 dark = decoded.Pixel(3, 4), light = decoded.Pixel(12, 4);
  EXPECT_EQ(RedComponent(dark), GreenComponent(dark));
  EXPECT_EQ(RedComponent(dark), BlueComponent(dark));
  EXPECT_NEAR(RedComponent(dark), 30, 3);
  EXPECT_NEAR(RedComponent(light), 220, 3);
  EXPECT_EQ(AlphaComponent(light), 255);

  // Left half full magenta and yellow ink (red), right half no ink (white); the
  // samples are stored inverted, as Adobe's writers do and libjpeg's Adobe marker says.
  std::vector<uint8_t> cmyk(16 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &cmyk[size_t(y * 16 + x) * 4];
      const bool red = x < 8;
      p[0] = 255;               // no cyan
      p[1] = red ? 0 : 255;     // magenta
      p[2] = red ? 0 : 255;     // yellow
      p[3] = 255;               // no black
    }
  decoded.Delete();
  DecodeImage(WriteRawJpeg(16, 16, 4, cmyk), decoded);
  const TColor32 left = decoded.Pixel(2, 8), right = decoded.Pixel(13, 8);
  EXPECT_GE(RedComponent(left), 245);
  EXPECT_LE(GreenComponent(left), 10);
  EXPECT_LE(BlueComponent(left), 10);
  EXPECT_GE(GreenComponent(right), 245);
  EXPECT_GE(BlueComponent(right), 245);
}

TEST(JpegCodec, DamageInsideTheDataRaises) {
  TBitmap32 picture;
  test::MakePicture(picture, 40, 40);
  std::vector<uint8_t> jpeg = EncodeImage(picture, ifJpeg);
  TBitmap32 decoded;
  std::vector<uint8_t> bad = jpeg;
  bad[2] = 0x00;  // the first marker is no marker
  EXPECT_THROW(DecodeImage(bad, decoded), EImageError);
  // A missing end marker after complete picture data is harmless.
  std::vector<uint8_t> noEnd(jpeg.begin(), jpeg.end() - 2);
  DecodeImage(noEnd, decoded);
  EXPECT_EQ(decoded.Width(), 40);

  // A progressive file cut between two scans would still fill every pixel, coarsely.
  std::vector<uint8_t> rgb(40 * 40 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7);
  const std::vector<uint8_t> progressive = WriteRawJpeg(40, 40, 3, rgb, true);
  DecodeImage(progressive, decoded);
  std::vector<size_t> scans;
  for (size_t i = 0; i + 1 < progressive.size(); ++i)
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) scans.push_back(i);
  ASSERT_GT(scans.size(), 2u);
  for (size_t cut : {scans.back(), scans[1], scans[1] + 20}) {
    std::vector<uint8_t> part(progressive.begin(), progressive.begin() + long(cut));
    EXPECT_THROW(DecodeImage(part, decoded), EImageError) << "cut at " << cut;
    EXPECT_TRUE(decoded.Empty());
  }
}

}  // namespace orv

/*
 * Tests PNG decoding into 32-bit pixels and the choices made when writing. For layouts such as
 * palettes, 16-bit samples or interlacing, a TRawPng describes the file and Write passes it to
 * libpng, which delivers the output through Append; the bytes then go to DecodeImage or
 * ReadImageInfo. The other tests encode a generated picture and look into the file itself, at
 * fixed header offsets or in the inflated image data.
 */
#include "platform/imaging/png_codec.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstring>

#include "tests/support/compare.h"
#include "tests/support/pictures.h"

namespace orv {

namespace {

// A PNG of any colour type and depth written straight through libpng; rows are given
// as the file stores them (16-bit samples big-endian).
struct TRawPng {
  // The tests initialise this struct by position, so the order of the fields matters.
  int Width = 0, Height = 0, BitDepth = 8, ColorType = PNG_COLOR_TYPE_RGB;
  bool Interlaced = false;
  // One entry per picture row, each at least as long as the packed row: libpng gets only a pointer
  // and reads as many bytes as width, depth and colour type call for.
  std::vector<std::vector<uint8_t>> Rows;
  std::vector<png_color> Palette;
  std::vector<uint8_t> Transparency;  // tRNS for palettes
};

// libpng calls this for each piece of output; the io pointer is the vector that Write registered.
void Append(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

std::vector<uint8_t> Write(const TRawPng& raw) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, png_uint_32(raw.Width), png_uint_32(raw.Height), raw.BitDepth, raw.ColorType,
               raw.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!raw.Palette.empty()) png_set_PLTE(png, info, raw.Palette.data(), int(raw.Palette.size()));
  if (!raw.Transparency.empty())
    png_set_tRNS(png, info, raw.Transparency.data(), int(raw.Transparency.size()), nullptr);
  png_write_info(png, info);
  // An interlaced file takes seven passes, and each is given all the full rows again; libpng picks
  // the pixels that belong to the pass.
  const int passes = raw.Interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (const auto& row : raw.Rows) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

TEST(PngCodec, GreyPaletteSixteenBitAndInterlacedFiles) {
  const int w = 5, h = 3;
  TRawPng grey{w, h, 8, PNG_COLOR_TYPE_GRAY, false, {}, {}, {}};
  TRawPng greyAlpha{w, h, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {}, {}, {}};
  TRawPng palette{w, h, 4, PNG_COLOR_TYPE_PALETTE, false, {}, {}, {}};
  palette.Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  palette.Transparency = {255, 128};  // entry 1 half transparent, entry 2 opaque
  TRawPng deep{w, h, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, {}, {}, {}};
  TRawPng interlaced{w, h, 8, PNG_COLOR_TYPE_RGB, true, {}, {}, {}};
  for (int y = 0; y < h; ++y) {
    // Two 4-bit indices share a byte, so 5 pixels need 3 bytes. They start at zero because the
    // indices are OR-ed in.
    std::vector<uint8_t> g, ga, p((w + 1) / 2), d, rgb;
    for (int x = 0; x < w; ++x) {
      g.push_back(uint8_t(x * 60));
      ga.insert(ga.end(), {uint8_t(x * 60), uint8_t(y * 100)});
      // The left pixel of a pair goes into the high half: row 0 has indices 0, 1, 2, 0, 1 and
      // packs to 01 20 10.
      p[size_t(x / 2)] |= uint8_t(((x + y) % 3) << (x % 2 ? 0 : 4));
      for (uint16_t v : {uint16_t(x * 10000), uint16_t(y * 30000), uint16_t(0xFFFF), uint16_t(0x8000)})
        d.insert(d.end(), {uint8_t(v >> 8), uint8_t(v)});
      rgb.insert(rgb.end(), {uint8_t(x * 50), uint8_t(y * 120), uint8_t(x * y * 17)});
    }
    grey.Rows.push_back(g);
    greyAlpha.Rows.push_back(ga);
    palette.Rows.push_back(p);
    deep.Rows.push_back(d);
    interlaced.Rows.push_back(rgb);
  }
  TBitmap32 b;
  DecodeImage(Write(grey), b);
  EXPECT_EQ(b.Pixel(2, 1), Color32(120, 120, 120));
  DecodeImage(Write(greyAlpha), b);
  // Premultiplied colour would give about 188 here (240 * 200 / 255).
  EXPECT_EQ(b.Pixel(4, 2), Color32(240, 240, 240, 200));  // straight alpha: the grey is kept
  DecodeImage(Write(palette), b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(255, 0, 0));
  EXPECT_EQ(b.Pixel(1, 0), Color32(0, 255, 0, 128));
  // Entry 2 lies past the end of the two-byte tRNS, which makes it opaque.
  EXPECT_EQ(b.Pixel(2, 0), Color32(0, 0, 255));
  DecodeImage(Write(deep), b);
  EXPECT_EQ(b.Pixel(3, 1), Color32(117, 117, 255, 128));  // 30000 / 257 = 116.7
  DecodeImage(Write(interlaced), b);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(b.Pixel(x, y), Color32(uint8_t(x * 50), uint8_t(y * 120), uint8_t(x * y * 17)));
}

TEST(PngCodec, OpaquePicturesAreWrittenWithoutAlpha) {
  TBitmap32 picture;
  test::MakePicture(picture, 8, 8);
  std::vector<uint8_t> png = EncodeImage(picture, ifPng);
  // Offset 25 is 8 bytes of signature, 8 of chunk length and type, 8 of width and height, and 1 of
  // bit depth.
  EXPECT_EQ(png[25], PNG_COLOR_TYPE_RGB);  // IHDR colour type
  // One pixel just below opaque is enough to require the alpha channel.
  picture.SetPixel(7, 7, WithAlpha(picture.Pixel(7, 7), 254));
  png = EncodeImage(picture, ifPng);
  EXPECT_EQ(png[25], PNG_COLOR_TYPE_RGB_ALPHA);
  TBitmap32 decoded;
  DecodeImage(png, decoded);
  EXPECT_TRUE(test::SamePixels(picture, decoded));
}

TEST(PngCodec, AlphaIsWhatTheFileStores) {
  // An alpha channel counts even when every pixel is opaque; so does a tRNS chunk.
  TRawPng rgba{2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {{1, 2, 3, 255, 4, 5, 6, 255}}, {}, {}};
  TRawPng grey{2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {{10, 20}}, {}, {}};
  TRawPng palette{2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{0, 1}}, {{0, 0, 0}, {9, 9, 9}}, {}};
  TRawPng keyed = palette;
  keyed.Transparency = {0};
  struct Case { const char* label; const TRawPng& raw; bool alpha; } cases[] = {
      {"rgba opaque", rgba, true}, {"grey", grey, false}, {"palette", palette, false}, {"palette with tRNS", keyed, true}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = Write(c.raw);
    // The header-only reader and the full decode have to agree.
    EXPECT_EQ(ReadImageInfo(bytes.data(), bytes.size()).HasAlpha, c.alpha) << c.label;
    TBitmap32 decoded;
    EXPECT_EQ(DecodeImage(bytes, decoded).HasAlpha, c.alpha) << c.label;
  }
}

TEST(PngCodec, RowFilterOfTheWriter) {
  // Every row of a Paeth-written file starts with filter byte 4 once the data is inflated.
  TBitmap32 picture;
  test::MakePicture(picture, 31, 9);
  TEncodeOptions options;
  options.PngFilter = pfPaeth;
  options.PngCompression = 9;
  const std::vector<uint8_t> png = EncodeImage(picture, ifPng, options);
  std::string idat;
  // Chunks start after the 8-byte signature and take 12 bytes besides their data: length, type and
  // checksum. IHDR holds 13 bytes, so the next chunk is at 8 + 12 + 13 = 33.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = uint32_t(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    // The image data may be split over several IDAT chunks that form one zlib stream, so they are
    // joined before inflating.
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) idat.append(reinterpret_cast<const char*>(&png[at + 8]), length);
    at += 12 + length;
  }
  // A filter byte and 31 RGB pixels make 94 bytes; this relies on MakePicture's opaque default, as
  // alpha would add a fourth byte per pixel.
  const size_t stride = 1 + 31 * 3;
  std::vector<uint8_t> raw(stride * 9);
  uLongf rawSize = uLongf(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())), Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  for (int y = 0; y < 9; ++y) EXPECT_EQ(raw[size_t(y) * stride], PNG_FILTER_VALUE_PAETH) << y;
  TBitmap32 decoded;
  DecodeImage(png, decoded);
  EXPECT_TRUE(test::SamePixels(picture, decoded));
}

TEST(PngCodec, BadChecksumRaises) {
  TBitmap32 picture;
  test::MakePicture(picture, 8, 8);
  std::vector<uint8_t> png = EncodeImage(picture, ifPng);
  // The checksum fills bytes 29 to 32. The header fields stay valid, so only the checksum
  // comparison can reject the file.
  png[29] ^= 0xFF;  // inside IHDR's checksum
  TBitmap32 decoded;
  EXPECT_THROW(DecodeImage(png, decoded), EImageError);
}

}  // namespace orv

/*
 * Builds small TIFF files through libtiff, decodes them and compares the resulting pixels with
 * values worked out by hand. A layout record says how the samples are to be tagged and stored, and
 * the writer turns it and the raw sample bytes into a temporary file, which is read back as bytes
 * for DecodeImage. One test goes through the colour layouts in strips, the other checks the
 * placement of pixels in a tiled file.
 */
#include "platform/imaging/tiff_codec.h"

#include <gtest/gtest.h>

#include <cstring>

#include <tiffio.h>

#include "tests/support/temp_dir.h"

namespace orv {

namespace {

// A TIFF written through libtiff with the given layout; samples as stored.
struct TRawTiff {
  uint16_t Photometric = PHOTOMETRIC_RGB;
  uint16_t BitsPerSample = 8;
  uint16_t SamplesPerPixel = 3;
  // Zero stands for no extra sample, so libtiff's EXTRASAMPLE_UNSPECIFIED, which is also 0, can't
  // be requested here.
  uint16_t ExtraSample = 0;  // 0: none
  bool Tiled = false;
  std::vector<uint16_t> Map;  // palette: red, green and blue tables one after another
};

// Tiled and Map keep their defaults; a caller that needs them sets them on the result.
TRawTiff Layout(uint16_t photometric, uint16_t bits, uint16_t samples, uint16_t extra = 0) {
  TRawTiff raw;
  raw.Photometric = photometric;
  raw.BitsPerSample = bits;
  raw.SamplesPerPixel = samples;
  raw.ExtraSample = extra;
  return raw;
}

// The samples are packed top row first, without gaps between pixels; in the strip branch each row
// starts on a new byte.
std::vector<uint8_t> WriteTiff(const TRawTiff& raw, uint32_t w, uint32_t h, const std::vector<uint8_t>& samples) {
  test::TempDir dir;
  const std::string path = dir.File("t.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, raw.BitsPerSample);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, raw.SamplesPerPixel);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, raw.Photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (raw.Photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
  if (raw.ExtraSample) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &raw.ExtraSample);
  if (!raw.Map.empty()) {
    const size_t n = raw.Map.size() / 3;
    // libtiff reads 1 << BitsPerSample entries from each table, so the depth must be set before
    // this and Map must hold three times that many: 12 for 2 bits.
    TIFFSetField(t, TIFFTAG_COLORMAP, raw.Map.data(), raw.Map.data() + n, raw.Map.data() + 2 * n);
  }
  // Tiles are copied by whole bytes, so a tiled layout needs pixels that fill whole bytes.
  const size_t pixelBytes = size_t(raw.SamplesPerPixel) * raw.BitsPerSample / 8;
  if (raw.Tiled) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    std::vector<uint8_t> tile(16 * 16 * pixelBytes);
    for (uint32_t ty = 0; ty < h; ty += 16)
      for (uint32_t tx = 0; tx < w; tx += 16) {
        // The buffer is reused, so clearing it keeps the previous tile's pixels out of the padding
        // of a partial one.
        std::fill(tile.begin(), tile.end(), 0);
        for (uint32_t y = ty; y < std::min(h, ty + 16); ++y)
          for (uint32_t x = tx; x < std::min(w, tx + 16); ++x)
            std::memcpy(&tile[((y - ty) * 16 + (x - tx)) * pixelBytes], &samples[(y * w + x) * pixelBytes], pixelBytes);
        TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
      }
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Rounded up to whole bytes: four 2-bit pixels take (8 + 7) / 8 = 1.
    const size_t row = (size_t(w) * raw.SamplesPerPixel * raw.BitsPerSample + 7) / 8;
    for (uint32_t y = 0; y < h; ++y) TIFFWriteScanline(t, const_cast<uint8_t*>(&samples[y * row]), y, 0);
  }
  // Closing writes out the pending data and the directory, so it has to come before the file is
  // read.
  TIFFClose(t);
  TMemoryStream m;
  m.LoadFromFile(path);
  return m.Bytes();
}

std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (uint16_t v : words) bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});  // little-endian host
  return bytes;
}

}  // namespace

TEST(TiffCodec, GreyPaletteCmykSixteenBitAndAlphaLayouts) {
  TBitmap32 b;
  // Grey with white as zero.
  DecodeImage(WriteTiff(Layout(PHOTOMETRIC_MINISWHITE, 8, 1), 2, 1, {0, 200}), b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(255, 255, 255));
  EXPECT_EQ(b.Pixel(1, 0), Color32(55, 55, 55));
  // 16 bits per sample, scaled to nearest.
  DecodeImage(WriteTiff(Layout(PHOTOMETRIC_RGB, 16, 3), 1, 1, Words({0xFFFF, 30000, 0x0080})), b);
  // 30000 x 255 / 65535 = 116.7 gives 117, and 0x0080 gives 0.498, hence 0.
  EXPECT_EQ(b.Pixel(0, 0), Color32(255, 117, 0));
  // Unassociated alpha stays straight; associated alpha is undone.
  DecodeImage(WriteTiff(Layout(PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA), 1, 1, {200, 100, 50, 128}), b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(200, 100, 50, 128));
  DecodeImage(WriteTiff(Layout(PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA), 1, 1, {100, 50, 25, 128}), b);
  // Colours are divided by alpha and rounded: 100 x 255 / 128 = 199.2, 50 gives 99.6 and 25 gives
  // 49.8.
  EXPECT_EQ(b.Pixel(0, 0), Color32(199, 100, 50, 128));
  // Grey with alpha.
  DecodeImage(WriteTiff(Layout(PHOTOMETRIC_MINISBLACK, 8, 2, EXTRASAMPLE_UNASSALPHA), 1, 1, {90, 10}), b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(90, 90, 90, 10));
  // CMYK inks: full magenta and yellow is red; no ink is white.
  DecodeImage(WriteTiff(Layout(PHOTOMETRIC_SEPARATED, 8, 4), 2, 1, {0, 255, 255, 0, 0, 0, 0, 0}), b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(255, 0, 0));
  EXPECT_EQ(b.Pixel(1, 0), Color32(255, 255, 255));
  // A 2-bit palette (16-bit colour tables).
  TRawTiff palette = Layout(PHOTOMETRIC_PALETTE, 2, 1);
  palette.Map = {0xFFFF, 0, 0, 0x8080,  0, 0xFFFF, 0, 0x8080,  0, 0, 0xFFFF, 0x8080};
  // 0x1B is 00 01 10 11 in binary, the leftmost pixel in the highest bits.
  DecodeImage(WriteTiff(palette, 4, 1, {0x1B}), b);  // indices 0 1 2 3
  EXPECT_EQ(b.Pixel(0, 0), Color32(255, 0, 0));
  EXPECT_EQ(b.Pixel(1, 0), Color32(0, 255, 0));
  EXPECT_EQ(b.Pixel(2, 0), Color32(0, 0, 255));
  EXPECT_EQ(b.Pixel(3, 0), Color32(128, 128, 128));
}

TEST(TiffCodec, TiledFilesComeOutTopRowFirst) {
  const uint32_t w = 20, h = 18;  // partial tiles at the right and bottom
  std::vector<uint8_t> samples;
  // The largest values are 19 x 12 = 228 and 17 x 14 = 238, so nothing wraps and each pixel's
  // colour identifies its position; a flipped or misplaced tile shows.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) samples.insert(samples.end(), {uint8_t(x * 12), uint8_t(y * 14), 77});
  TRawTiff tiled = Layout(PHOTOMETRIC_RGB, 8, 3);
  tiled.Tiled = true;
  TBitmap32 b;
  DecodeImage(WriteTiff(tiled, w, h, samples), b);
  ASSERT_EQ(b.Width(), 20);
  ASSERT_EQ(b.Height(), 18);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) ASSERT_EQ(b.Pixel(int(x), int(y)), Color32(uint8_t(x * 12), uint8_t(y * 14), 77));
}

}  // namespace orv

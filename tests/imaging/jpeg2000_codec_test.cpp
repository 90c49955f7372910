/*
 * Decodes small JPEG 2000 codestreams and compares single pixels, to pin down how samples of other
 * depths, signs and sampling become 8-bit colour. Component describes one plane without its size,
 * WriteJ2k works out the sizes, fills the planes and encodes them through a temporary file, and
 * DecodeImage reads the resulting bytes.
 */
#include "platform/imaging/jpeg2000_codec.h"

#include <gtest/gtest.h>

#include <openjpeg.h>

#include "tests/support/temp_dir.h"

namespace orv {

namespace {

// A codestream written with OpenJPEG's own encoder: components of any precision and
// sampling, filled by fill(component, x, y) in component coordinates.
template <class Fill>
std::vector<uint8_t> WriteJ2k(int w, int h, std::vector<opj_image_cmptparm_t> comps, OPJ_COLOR_SPACE space, Fill fill) {
  // Sides round up, so a width of 5 at dx 2 gives 3 samples. This has to precede opj_image_create,
  // which allocates the planes from these sizes.
  for (auto& c : comps) {
    c.w = OPJ_UINT32((w + int(c.dx) - 1) / int(c.dx));
    c.h = OPJ_UINT32((h + int(c.dy) - 1) / int(c.dy));
  }
  opj_image_t* image = opj_image_create(OPJ_UINT32(comps.size()), comps.data(), space);
  image->x1 = OPJ_UINT32(w);
  image->y1 = OPJ_UINT32(h);
  for (OPJ_UINT32 i = 0; i < image->numcomps; ++i)
    for (OPJ_UINT32 y = 0; y < image->comps[i].h; ++y)
      for (OPJ_UINT32 x = 0; x < image->comps[i].w; ++x)
        image->comps[i].data[y * image->comps[i].w + x] = fill(int(i), int(x), int(y));
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.numresolution = 2;
  // No colour transform between components: samples are stored as filled, and subsampled planes,
  // which differ in size, could not be combined.
  parameters.tcp_mct = 0;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  test::TempDir dir;
  const std::string path = dir.File("c.j2k");
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  const bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                  opj_encode(codec, stream) && opj_end_compress(codec, stream);
  // EXPECT and not ASSERT: the function returns a value, and the OpenJPEG objects below still have
  // to be freed.
  EXPECT_TRUE(ok) << "the test's own encoder failed";
  // Destroying the stream closes the file, so it has to come before the load.
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  TMemoryStream m;
  m.LoadFromFile(path);
  return m.Bytes();
}

opj_image_cmptparm_t Component(OPJ_UINT32 precision, OPJ_UINT32 dx = 1, bool sgnd = false) {
  opj_image_cmptparm_t c{};
  c.dx = c.dy = dx;
  c.prec = precision;
  c.sgnd = sgnd ? 1 : 0;
  return c;
}

}  // namespace

TEST(Jpeg2000Codec, PrecisionSignAndSubsampledComponents) {
  TBitmap32 b;
  // 12-bit grey: the top 8 bits.
  DecodeImage(WriteJ2k(4, 2, {Component(12)}, OPJ_CLRSPC_GRAY, [](int, int x, int) { return x * 1000; }), b);
  EXPECT_EQ(b.Pixel(3, 1), Color32(187, 187, 187));  // 3000 >> 4
  // Signed 8-bit samples are offset to unsigned.
  DecodeImage(WriteJ2k(2, 2, {Component(8, 1, true)}, OPJ_CLRSPC_GRAY, [](int, int x, int) { return x ? 127 : -128; }), b);
  // -128 + 128 = 0 and 127 + 128 = 255, the two ends of the range.
  EXPECT_EQ(b.Pixel(0, 0), Color32(0, 0, 0));
  EXPECT_EQ(b.Pixel(1, 0), Color32(255, 255, 255));
  // YCC with chroma at half resolution: grey luma and neutral chroma give grey.
  DecodeImage(WriteJ2k(6, 4, {Component(8), Component(8, 2), Component(8, 2)}, OPJ_CLRSPC_SYCC,
                       [](int c, int x, int) { return c == 0 ? 40 * x : 128; }),
              b);
  ASSERT_EQ(b.Width(), 6);
  EXPECT_EQ(b.Pixel(5, 3), Color32(200, 200, 200));
  // Strong red chroma in YCC comes out red.
  DecodeImage(WriteJ2k(4, 4, {Component(8), Component(8, 2), Component(8, 2)}, OPJ_CLRSPC_SYCC,
                       [](int c, int, int) { return c == 0 ? 76 : c == 1 ? 85 : 255; }),
              b);
  // Red is 76 + 1.402 * (255 - 128), about 254, while green and blue come out near 0.
  EXPECT_GT(RedComponent(b.Pixel(1, 1)), 240);
  EXPECT_LT(GreenComponent(b.Pixel(1, 1)), 15);
}

}  // namespace orv

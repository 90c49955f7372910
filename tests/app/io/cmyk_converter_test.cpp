#include "app/io/cmyk_converter.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace orv {

namespace {

using Args = std::vector<std::string>;

// Runs a program with its arguments as they are, as the export does; its exit code.
int RunProgram(const std::string& program, const Args& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ConverterArguments, OneArgumentPerValue) {
  const std::string hostile = "/tmp/a\"; touch x; \".jpg";
  struct Case {
    TCMYKConversion c;
    Args args;
  } cases[] = {
      {{false, true, true, 100, 0, "/p/rgb.icc", "/p/cmyk.icc", "/t/in.jpg", "/o/out.jpg"},
       {"-b", "-e", "-q", "100", "-c", "0", "-t", "0", "-i", "/p/rgb.icc", "-o", "/p/cmyk.icc", "/t/in.jpg",
        "/o/out.jpg"}},
      {{false, false, false, 57, 3, "r", "c", "in", "out"},
       {"-q", "57", "-c", "0", "-t", "3", "-i", "r", "-o", "c", "in", "out"}},
      // TIFF has no quality, whatever the track bar says.
      {{true, true, false, 57, 1, "r", "c", "in.tif", "out.tif"},
       {"-b", "-c", "0", "-t", "1", "-i", "r", "-o", "c", "in.tif", "out.tif"}},
      {{true, false, true, 100, 2, "r", "c", "in.tif", "out.tif"},
       {"-e", "-c", "0", "-t", "2", "-i", "r", "-o", "c", "in.tif", "out.tif"}},
      // A name is one argument, quotes and all.
      {{false, false, false, 90, 0, "/p/my \"rgb\".icc", "c", "in", hostile},
       {"-q", "90", "-c", "0", "-t", "0", "-i", "/p/my \"rgb\".icc", "-o", "c", "in", hostile}},
  };
  for (const Case& c : cases) EXPECT_EQ(ConverterArguments(c.c), c.args) << c.args.back();
  EXPECT_EQ(ConverterName(false), "jpgicc");
  EXPECT_EQ(ConverterName(true), "tificc");
}

// What the converters write passes; an RGB picture, an empty file (which jpgicc leaves
// behind when it fails), a missing one or a picture of the other kind does not.
TEST(ConverterOutput, FourChannelsOnly) {
  test::TempDir dir;
  TBitmap32 page(40, 30);
  page.Clear(0xFFFFFFFF);
  EncodeImageFile(page, ifJpeg, dir.File("rgb.jpg"), TEncodeOptions{100});
  EncodeImageFile(page, ifTiff, dir.File("rgb.tif"));
  test::WriteFile(dir.File("empty.jpg"), {});
  test::WriteFile(dir.File("empty.tif"), {});
  const std::string srgb = ORVELLE_SRGB_PROFILE, press = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
  for (bool tiff : {false, true}) {
    TCMYKConversion c;
    c.Tiff = tiff;
    c.IncludeProfile = true;
    c.RGBProfile = srgb;
    c.CMYKProfile = press;
    c.Input = dir.File(tiff ? "rgb.tif" : "rgb.jpg");
    c.Output = dir.File(tiff ? "cmyk.tif" : "cmyk.jpg");
    ASSERT_EQ(RunProgram(ConverterName(tiff), ConverterArguments(c)), 0) << ConverterName(tiff);
  }
  struct Case {
    const char* file;
    bool tiff, cmyk;
  } cases[] = {
      {"cmyk.jpg", false, true}, {"cmyk.tif", true, true},   {"rgb.jpg", false, false}, {"rgb.tif", true, false},
      {"empty.jpg", false, false}, {"empty.tif", true, false}, {"gone.jpg", false, false}, {"gone.tif", true, false},
      {"cmyk.tif", false, false}, {"cmyk.jpg", true, false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(IsCMYKPicture(dir.File(c.file), c.tiff, why), c.cmyk) << c.file << " " << c.tiff;
    EXPECT_EQ(why.empty(), c.cmyk) << c.file << ": " << why;
  }
}

// A JPEG cut anywhere in its header is refused, not read past its end.
TEST(ConverterOutput, CutJpegHeaders) {
  test::TempDir dir;
  TBitmap32 page(8, 8);
  page.Clear(0xFF336699);
  const std::vector<uint8_t> whole = EncodeImage(page, ifJpeg);
  for (size_t n = 0; n < std::min<size_t>(whole.size(), 400); n += 7) {
    test::WriteFile(dir.File("cut.jpg"), std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)));
    std::string why;
    EXPECT_FALSE(IsCMYKPicture(dir.File("cut.jpg"), false, why)) << n;
    EXPECT_FALSE(why.empty()) << n;
  }
}

}  // namespace orv

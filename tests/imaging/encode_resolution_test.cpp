// The resolution the writers record, read back by a tool that is not ours, so that a
// wrong unit or field shows as a wrong figure and not as the round trip of our own mistake.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/imaging/image_codec.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {

namespace {

// exiftool's numeric values of the tags (-n: no unit conversion), tag by name; one run
// per file, as each run costs the tool's start-up.
std::map<std::string, std::string> ExifTool(const std::vector<std::string>& tags, const std::string& file) {
  std::string command = "exiftool -n -s -s";
  for (const auto& t : tags) command += " -" + t;
  command += " '" + file + "' 2>/dev/null";
  std::map<std::string, std::string> values;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) {
      std::string line = buffer;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      const size_t colon = line.find(": ");
      if (colon != std::string::npos) values[line.substr(0, colon)] = line.substr(colon + 2);
    }
    pclose(p);
  }
  return values;
}

}  // namespace

TEST(EncodeResolution, ReadBackByExifTool) {
  if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) missing";
  test::TempDir dir;
  TBitmap32 bitmap(16, 12);
  bitmap.Clear(Color32(200, 40, 10));
  TEncodeOptions options;
  options.Dpi = 300;

  struct Check { std::string tag; double value; };
  struct Case { TImageFormat format; const char* file; std::vector<Check> checks; } cases[] = {
    {ifJpeg, "a.jpg", {{"XResolution", 300}, {"YResolution", 300}, {"ResolutionUnit", 1}}},  // JFIF's 1: inches
    // whole pixels per metre: 11811 stands for 299.9994 dpi
    {ifPng, "a.png", {{"PixelsPerUnitX", 11811}, {"PixelsPerUnitY", 11811}, {"PixelUnits", 1}}},  // 1: metres
    {ifTiff, "a.tif", {{"XResolution", 300}, {"YResolution", 300}, {"ResolutionUnit", 2}}},  // TIFF's 2: inches
    {ifBmp, "a.bmp", {{"PixelsPerMeterX", 11811}, {"PixelsPerMeterY", 11811}}},
  };
  for (const auto& c : cases) {
    const std::string file = dir.File(c.file);
    EncodeImageFile(bitmap, c.format, file, options);
    std::vector<std::string> tags;
    for (const auto& k : c.checks) tags.push_back(k.tag);
    const auto got = ExifTool(tags, file);
    for (const auto& k : c.checks) {
      ASSERT_TRUE(got.count(k.tag)) << c.file << " has no " << k.tag;
      EXPECT_EQ(std::atof(got.at(k.tag).c_str()), k.value) << c.file << " " << k.tag;
    }
  }

  // Without a resolution BMP keeps the 72 dpi it always wrote.
  options.Dpi = 0;
  EncodeImageFile(bitmap, ifBmp, dir.File("b.bmp"), options);
  EXPECT_EQ(ExifTool({"PixelsPerMeterX"}, dir.File("b.bmp"))["PixelsPerMeterX"], "2835");
}

}  // namespace orv

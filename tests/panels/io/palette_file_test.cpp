#include "panels/io/palette_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orv {
namespace {

TEST(PaletteLineColor, FirstWordAsBgrHex) {
  struct Case {
    std::string line;
    int32_t color;
  } cases[] = {
      {"0000FF", 0x0000FF},            // red: the last two digits
      {"ff8000h", 0xFF8000},           // blue 255, green 128, red 0; one "h" dropped
      {"FF8000H", 0xFF8000},
      {"00ff00 a name after it", 0x00FF00},
      {"", 0},
      {"12G456", 0},                   // one wrong character spoils the number
      {"FF\t00FF", 0},                 // a tab does not end the word
      {"123456789", 0},                // nine digits
      {"FFFFFFFF", int32_t(0xFFFFFFFF)},
      {"hh", 0},                       // only one trailing H goes
      {"H", 0},
      {" 0000FF", 0},                  // the first word is empty
  };
  for (const auto& c : cases) EXPECT_EQ(PaletteLineColor(c.line), c.color) << c.line;
}

TEST(PaletteLines, LineEndsAndEncodings) {
  const std::vector<std::string> three = {"0000FF", "", "00FF00"};
  EXPECT_EQ(PaletteLines("0000FF\r\n\n00FF00"), three);
  EXPECT_EQ(PaletteLines("0000FF\r\r00FF00\n"), three);
  EXPECT_EQ(PaletteLines("\xEF\xBB\xBF" "0000FF\r\n\r\n00FF00\r\n"), three);
  // UTF-16 in both byte orders, with its mark, reads like the UTF-8 text.
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (const char c : std::string("0000FF\r\n\r\n00FF00")) {
    le += c, le += '\0';
    be += '\0', be += c;
  }
  EXPECT_EQ(PaletteLines(le), three);
  EXPECT_EQ(PaletteLines(be), three);
  // Without a mark a byte is a Latin-1 character.
  EXPECT_EQ(PaletteLines("FF \xE9t\xE9"), std::vector<std::string>{"FF \xC3\xA9t\xC3\xA9"});
  EXPECT_TRUE(PaletteLines("").empty());
}

TEST(PaletteLines, LimitsOfLinesAndBytes) {
  std::string many;
  for (int i = 0; i < 300; ++i) many += (i == 289 ? "0000FF\n" : "FFFFFF\n");
  const auto lines = PaletteLines(many);
  ASSERT_EQ(lines.size(), 289u);  // line 290 (the red one) is not read
  EXPECT_EQ(lines.back(), "FFFFFF");

  // A line running past the first MiB is cut there; nothing after it is read.
  std::string huge = "0000FF\n" + std::string(PaletteMaxBytes, 'A') + "\n00FF00\n";
  const auto cut = PaletteLines(huge);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].size(), PaletteMaxBytes - 7);
}

TEST(PaletteCellColors, MissingLinesAreWhiteAndAppended) {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) lines.push_back("000080");
  const auto colors = PaletteCellColors(lines);
  ASSERT_EQ(colors.size(), size_t(PaletteCells));
  for (int i = 0; i < PaletteCells; ++i) EXPECT_EQ(colors[size_t(i)], i < 10 ? 0x000080 : 0xFFFFFF) << i;
  ASSERT_EQ(lines.size(), size_t(PaletteCells));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "FFFFFF"), PaletteCells - 10);
}

TEST(ReadPaletteFile, UnreadableFileGivesNoLines) {
  EXPECT_TRUE(ReadPaletteFile("/nonexistent/Greys.pal").empty());
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  EXPECT_TRUE(ReadPaletteFile(folder.string()).empty());  // a folder, not a file
}

// What the program ships: each palette has a valid colour on every one of its lines.
TEST(ShippedPalettes, EachHas289ValidLines) {
  const std::filesystem::path folder = std::filesystem::path(ORVELLE_DATA) / "palettes";
  for (const char* name : {"HuesAndBrightnesses.pal", "Greys.pal", "Web.pal", "Pastels.pal"}) {
    std::ifstream in(folder / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto lines = PaletteLines(bytes, 1000);
    ASSERT_EQ(lines.size(), size_t(PaletteCells)) << name;
    for (const auto& line : lines) {
      ASSERT_EQ(line.size(), 6u) << name;
      EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF"), std::string::npos) << name << ": " << line;
    }
  }
}

}  // namespace
}  // namespace orv

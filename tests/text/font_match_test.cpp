/*
 * Checks that a family name tagged with a foundry in brackets picks that foundry's file when two
 * installed files offer the same family. Each test builds a private fontconfig configuration over
 * a temporary folder, so the fonts installed on the system do not take part in the match. The two
 * copies are byte for byte the same; the file path returned by the match tells which one was
 * chosen.
 */
#include "platform/text/font_match.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// One face installed twice, once under a foundry of the test's own (what makes a font
// list say "Liberation Mono [1ASC]" and "Liberation Mono [test]"), and DejaVu Sans, the
// face every unknown family falls back to.
class FoundryMatch : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string face = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                      sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(face) || !fs::exists(sans)) GTEST_SKIP() << "no " << face << " or " << sans;
    for (const char* folder : {"own", "other", "sans"}) fs::create_directories(Dir.Path() / folder);
    fs::copy_file(face, Dir.File("own/mono.ttf"));
    fs::copy_file(face, Dir.File("other/mono.ttf"));
    fs::copy_file(sans, Dir.File("sans/DejaVuSans.ttf"));
    // The scan rule rewrites the foundry of a file with /other/ in its path as the folders are
    // read, while the copy under own keeps the foundry stored in the face. The cache goes to the
    // temporary folder too.
    const std::string xml =
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>"
        "<dir>" + Dir.File("own") + "</dir><dir>" + Dir.File("other") + "</dir>"
        "<dir>" + Dir.File("sans") + "</dir><cachedir>" + Dir.File("cache") + "</cachedir>"
        "<match target=\"scan\"><test name=\"file\" compare=\"contains\"><string>/other/</string></test>"
        "<edit name=\"foundry\" mode=\"assign\"><string>test</string></edit></match>"
        "</fontconfig>";
    Config = FcConfigCreate();
    ASSERT_NE(Config, nullptr);
    ASSERT_EQ(FcConfigParseAndLoadFromMemory(Config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue), FcTrue);
    // Scans the folders named in the XML, so it has to come after the parse.
    ASSERT_EQ(FcConfigBuildFonts(Config), FcTrue);
  }
  void TearDown() override {
    // Still null when SetUp skipped for want of the font files, since TearDown runs then as well.
    if (Config) FcConfigDestroy(Config);
  }
  // Gives "none" when no face matches, which cannot be mistaken for one of the full paths expected
  // below.
  std::string Match(const std::string& family, bool parseName = false) {
    TFaceMatch match;
    if (!MatchScalableFace(Config, family, parseName, false, false, match)) return "none";
    return match.File;
  }

  test::TempDir Dir;
  FcConfig* Config = nullptr;
};

TEST_F(FoundryMatch, AFamilyTaggedWithItsFoundryGivesThatFoundrysFile) {
  // Asserted before the table, because two of its rows expect this same file.
  const std::string fallback = Match("No Such Family");
  ASSERT_EQ(fallback, Dir.File("sans/DejaVuSans.ttf"));
  struct Case { const char* family; bool parseName; std::string file; } cases[] = {
      {"Liberation Mono [test]", false, Dir.File("other/mono.ttf")},
      {"Liberation Mono [1ASC]", false, Dir.File("own/mono.ttf")},
      {"Liberation Mono [test]", true, Dir.File("other/mono.ttf")},    // as the raster text asks
      {"Liberation Mono [1ASC]:bold", true, Dir.File("own/mono.ttf")},  // with more after the name
      {"Liberation Mono [elsewhere]", false, "either"},                 // the family from any foundry
      {"No Such Family [test]", false, fallback},                       // the foundry alone draws nothing
      {"No Such Family", false, fallback},
  };
  for (const auto& c : cases) {
    const std::string got = Match(c.family, c.parseName);
    if (c.file == "either")
      EXPECT_TRUE(got == Dir.File("own/mono.ttf") || got == Dir.File("other/mono.ttf")) << c.family << ": " << got;
    else
      EXPECT_EQ(got, c.file) << c.family;
  }
  // Without a tag either copy is right, as nothing in the name prefers one foundry.
  const std::string plain = Match("Liberation Mono");
  EXPECT_TRUE(plain == Dir.File("own/mono.ttf") || plain == Dir.File("other/mono.ttf")) << plain;
}

}  // namespace
}  // namespace orv

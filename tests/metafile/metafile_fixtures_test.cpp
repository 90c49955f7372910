// Cliparts as a real producer writes them (tests/fixtures/metafile, README there): each
// plays at 96 dpi the way its stored picture shows it, and the probes hold what went
// wrong before: translucent fills drawn opaque black, a mask and image pair drawn as a
// black rectangle, a soft shadow drawn solid black and a fading gradient drawn inside out
// on a white box, text too wide for its sign.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "tests/metafile/scene.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

using namespace test;

const std::filesystem::path kFixtures = std::filesystem::path(ORVELLE_GOLDEN) / ".." / "fixtures" / "metafile";
constexpr int kGoldenTolerance = 6;

std::unique_ptr<TBitmap32> PlayFixture(const std::string& file) {
  const TMetafile mf = TMetafile::Decode(ReadFile((kFixtures / file).string()));
  const TFloatPoint size = mf.SizeInPixels(96);
  auto b = std::make_unique<TBitmap32>(int32_t(size.X + 0.5f), int32_t(size.Y + 0.5f));
  EXPECT_TRUE(PlayMetafile(mf, *b, b->BoundsRect())) << file;
  return b;
}

struct TProbe {
  TPoint At;
  int AlphaMin, AlphaMax;
  uint32_t Rgb;  // compared within 24 a channel when the pixel is not clear
};

bool Near(uint32_t a, uint32_t b) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > 24) return false;
  return true;
}

TEST(MetafileFixtures, ClipartsPlayAsTheirPicturesShow) {
  UseTestFonts();
  struct Case {
    std::string file;
    std::vector<TProbe> probes;
  } cases[] = {
      // Three soft shadows, black at 12 % each, overlapping beside the tower.
      {"castle.emf", {{{80, 56}, 75, 85, 0x000000}, {{100, 28}, 8, 12, 0x000000}, {{40, 60}, 255, 255, 0xFFF8DC}}},
      {"castle.wmf", {{{80, 56}, 75, 85, 0x000000}, {{100, 28}, 8, 12, 0x000000}}},  // its EMF plays
      // Translucent shading darkens the cardboard; it is not black.
      {"closed_box.emf", {{{100, 43}, 255, 255, 0x695746}, {{230, 300}, 255, 255, 0xBB9C7C}, {{100, 200}, 255, 255, 0xD1AE8B}}},
      {"closed_box.wmf", {{{100, 43}, 255, 255, 0x695746}}},
      // The eye: blue from the image, its rim's alpha from the mask, and clear around it
      // within the blitted rectangle.
      {"dolphin.emf",
       {{{310, 205}, 255, 255, 0x5252DB}, {{310, 183}, 150, 230, 0x6F6FEE}, {{275, 205}, 0, 0, 0}, {{340, 160}, 0, 0, 0}}},
      // The shadow under the tile: black, faint (60 % at its hidden middle, less outward),
      // and clear past its edge within the blitted rectangle; the tile opaque.
      {"soft_shadow.emf",
       {{{60, 78}, 50, 140, 0x000000}, {{64, 83}, 15, 80, 0x000000}, {{20, 80}, 0, 0, 0}, {{60, 40}, 255, 255, 0xE8A030}}},
      {"soft_shadow.wmf", {{{60, 78}, 50, 140, 0x000000}, {{20, 80}, 0, 0, 0}}},
      // The lens: red at most 70 % at its left end, tinting the disc, clear at its right
      // end (where its image is still red).
      {"gradient_fade.emf",
       {{{6, 44}, 140, 195, 0xFF0000}, {{60, 44}, 255, 255, 0x457500}, {{112, 44}, 0, 0, 0}, {{60, 20}, 255, 255, 0x00A000}}},
      {"gradient_fade.wmf", {{{6, 44}, 140, 195, 0xFF0000}, {{112, 44}, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    const auto b = PlayFixture(c.file);
    for (const TProbe& p : c.probes) {
      const TColor32 px = b->Pixel(p.At.X, p.At.Y);
      const int a = int(px >> 24);
      EXPECT_GE(a, p.AlphaMin) << c.file << " at " << p.At.X << "," << p.At.Y;
      EXPECT_LE(a, p.AlphaMax) << c.file << " at " << p.At.X << "," << p.At.Y;
      if (a) {
        EXPECT_TRUE(Near(Rgb(px), p.Rgb)) << c.file << " at " << p.At.X << "," << p.At.Y << ": " << std::hex << px;
      }
    }
    // A WMF that carries its EMF shows the same picture.
    const TGoldenResult r = CompareWithGolden(*b, "metafile/" + c.file.substr(0, c.file.find('.')), kGoldenTolerance);
    EXPECT_TRUE(r.Matches) << r.Message;
  }
}

// The sign's text, narrowed by its font's width field, fits inside the sign.
TEST(MetafileFixtures, StopSignTextFits) {
  UseTestFonts();
  for (const char* file : {"stop_sign.emf", "stop_sign.wmf"}) {
    const auto b = PlayFixture(file);
    int left = b->Width(), right = -1;
    for (int y = 90; y < 190; ++y)
      for (int x = 0; x < b->Width(); ++x) {
        const TColor32 p = b->Pixel(x, y);
        if ((p >> 24) == 255 && ((p >> 16) & 255) > 220 && ((p >> 8) & 255) > 220 && (p & 255) > 220)
          left = std::min(left, x), right = std::max(right, x);
      }
    EXPECT_GT(left, 20) << file;
    EXPECT_LT(right, 255) << file;
    const TGoldenResult r = CompareWithGolden(*b, "metafile/stop_sign", kGoldenTolerance);
    EXPECT_TRUE(r.Matches) << r.Message;
  }
}

}  // namespace
}  // namespace orv

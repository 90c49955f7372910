#include "panels/io/effect_pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_defaults.h"
#include "effects/effect_registry.h"
#include "platform/gfx/bitmap32.h"
#include "shapes/shape_kinds.h"

namespace orv {
namespace {

const std::string kData = ORVELLE_DATA;

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Bits(), b.Bits(), size_t(a.PixelCount()) * 4) == 0;
}

class EffectPictures : public ::testing::Test {
protected:
  void SetUp() override { RegisterShapeKinds(); }
  const TEffectPictureSources Shipped = EffectPictureSourcesIn(kData + "/", kData + "/face.jpg");
};

// The libraries' first pictures by name; a library of groups alone gives its first
// group's first.
TEST_F(EffectPictures, SourcesAreTheLibrariesFirstPictures) {
  EXPECT_EQ(Shipped.Face, kData + "/face.jpg");
  EXPECT_EQ(std::filesystem::path(Shipped.Mask), std::filesystem::path(kData + "/masks/brush-edge.png"));
  EXPECT_EQ(std::filesystem::path(Shipped.Texture), std::filesystem::path(kData + "/textures/canvas.png"));
  const TEffectPictureSources none = EffectPictureSourcesIn("/nonexistent/", "");
  EXPECT_TRUE(none.Mask.empty());
  EXPECT_TRUE(none.Texture.empty());
  // Groups only: an empty one is passed over, a group's own groups are not looked in.
  namespace fs = std::filesystem;
  const fs::path program = fs::path(::testing::TempDir()) / "effect-pictures-program";
  fs::remove_all(program);
  for (const char* folder : {"textures/A", "textures/B/Deeper", "textures/C"}) fs::create_directories(program / folder);
  for (const char* file : {"textures/B/Deeper/a.png", "textures/C/z.png", "textures/C/y.jpg", "textures/C/notes.txt"})
    std::ofstream(program / file) << "x";
  EXPECT_EQ(fs::path(EffectPictureSourcesIn(program.string(), "").Texture), program / "textures/C/y.jpg");
}

// Each kind offered gets a picture of its own size, unlike the face without an effect
// but for the two whose start values change nothing, and the start values the user's
// next effects take stay as they were.
TEST_F(EffectPictures, EachVisibleKindDrawsItsOwnPicture) {
  const TEffectStartValues before = EffectStartValues();
  const std::unique_ptr<TBitmap32> plain = RenderEffectPicture("", Shipped);
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->Width(), EffectPictureSide);
  ASSERT_EQ(plain->Height(), EffectPictureSide);
  EXPECT_EQ(AlphaComponent(plain->Pixel(10, 10)), 255);
  std::vector<std::string> drawn, likeThePlainFace;
  for (const TEffectClassHolder& kind : ListEffectClasses()) {
    if (!kind.Visible) continue;
    const std::unique_ptr<TBitmap32> picture = RenderEffectPicture(kind.Name, Shipped);
    ASSERT_TRUE(picture) << kind.Name;
    EXPECT_EQ(picture->Width(), EffectPictureSide) << kind.Name;
    EXPECT_EQ(picture->Height(), EffectPictureSide) << kind.Name;
    if (SamePixels(*picture, *plain)) likeThePlainFace.push_back(kind.Name);
    drawn.push_back(kind.Name);
  }
  EXPECT_GE(drawn.size(), 15u);
  EXPECT_EQ(likeThePlainFace, (std::vector<std::string>{"TdtpBrightContrEffect", "TdtpHSLAdjustEffect"}));
  EXPECT_EQ(std::memcmp(&before, &EffectStartValues(), sizeof before), 0);
}

// No face, or one that is no picture: nothing to show, and no failure.
TEST_F(EffectPictures, NoPictureWithoutAReadableFace) {
  EXPECT_FALSE(RenderEffectPicture("TdtpShadowEffect", {}));
  const std::string notAPicture = ::testing::TempDir() + "face.jpg";
  std::ofstream(notAPicture) << "not a picture";
  EXPECT_FALSE(RenderEffectPicture("TdtpShadowEffect", {notAPicture, Shipped.Mask, Shipped.Texture}));
  // A mask library picture that cannot be read: the kind still shows the face.
  EXPECT_TRUE(RenderEffectPicture("TdtpMaskEffect", {Shipped.Face, notAPicture, ""}));
}

}  // namespace
}  // namespace orv

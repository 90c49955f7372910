/*
 * Checks which linked pictures are reported missing after their files are deleted, and how the
 * list of names is worded. The first test saves a document while its pictures still exist, deletes
 * all but one, and loads the stream into a new document, so the links are judged as a reopened
 * document holds them. Loading is per page, and the search must not force a page in. The second
 * test needs no document, only names.
 */
#include "app/io/missing_links.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "effects/effect_registry.h"
#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "effects/texture_effect.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "shapes/crop_bitmap.h"
#include "shapes/group_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class MissingLinks : public ::testing::Test {
protected:
  void SetUp() override { RegisterShapeKinds(); }

  // The returned full path serves both as the link and as the name expected in the result, so the
  // two compare as equal strings.
  std::string Picture(const std::string& name) {
    TBitmap32 picture;
    test::MakePicture(picture, 16, 12);
    EncodeImageFile(picture, ifPng, Dir.File(name));
    return Dir.File(name);
  }
  // Storage is made external before the load, so the picture is a link. An empty name skips the
  // load and leaves a linked photo with no file.
  std::unique_ptr<TdtpCropBitmap> Photo(const std::string& file) {
    auto photo = std::make_unique<TdtpCropBitmap>();
    photo->SetDocBounds(10, 10, 30, 20);
    photo->Resource().SetStorage(TdtpResourceStorage::rsExternal);
    if (!file.empty()) photo->LoadImageFile(file, 30, 20, 300);
    return photo;
  }
  static void Link(TdtpBitmapResource& resource, const std::string& file) {
    resource.SetStorage(TdtpResourceStorage::rsExternal);
    resource.LoadFromFile(file, 30, 20, 300);
  }

  test::TempDir Dir;
};

// Photos, a photo in a group in a group, a mask, a frame picture and a texture, all
// linked: the ones whose files went are named once each, in page order; a linked
// picture still there, an embedded one and an empty placeholder are not; a page not yet
// read is left for when it is.
TEST_F(MissingLinks, TheLinksWhoseFilesWentAreNamedOnce) {
  const std::string kept = Picture("kept.png"), photo = Picture("photo.png"), deep = Picture("deep.png"),
                    mask = Picture("mask.png"), frame = Picture("frame.png"), texture = Picture("texture.png"),
                    later = Picture("later.png");
  TMemoryStream saved;
  {
    TdtpDocument doc;
    doc.ShapeAdd(Photo(kept));
    doc.ShapeAdd(Photo(photo));
    doc.ShapeAdd(Photo(photo));  // the same file twice
    doc.ShapeAdd(Photo(""));     // a placeholder
    auto outer = std::make_unique<TdtpGroupShape>();
    auto inner = std::make_unique<TdtpGroupShape>();
    inner->AddShape(Photo(deep));
    outer->AddShape(std::move(inner));
    doc.ShapeAdd(std::move(outer));
    // The photo itself links to the file that stays, so the names this shape adds can come only
    // from its mask, frame and texture.
    auto decorated = Photo(kept);
    auto* masks = dynamic_cast<TdtpMaskEffect*>(decorated->AddEffectOfClass(FindEffectClass("TdtpMaskEffect"), true));
    ASSERT_NE(masks, nullptr);
    Link(dynamic_cast<TdtpBitmapMask&>(*masks->AddMaskOfClass("TdtpBitmapMask", true)).Image(), mask);
    auto* frames = dynamic_cast<TdtpFrameEffect*>(decorated->AddEffectOfClass(FindEffectClass("TdtpFrameEffect"), true));
    ASSERT_NE(frames, nullptr);
    Link(frames->Frame(), frame);
    auto* textures = dynamic_cast<TdtpTextureEffect*>(decorated->AddEffectOfClass(FindEffectClass("TdtpTextureEffect"), true));
    ASSERT_NE(textures, nullptr);
    Link(textures->Texture(), texture);
    doc.ShapeAdd(std::move(decorated));
    doc.SetPageCount(2);
    // ShapeAdd puts shapes on the current page, so the index moves to the second page for this one
    // photo and back before saving.
    doc.SetCurrentPageIndex(1);
    doc.ShapeAdd(Photo(later));
    doc.SetCurrentPageIndex(0);
    doc.SaveToStream(saved);
  }
  for (const std::string& gone : {photo, deep, mask, frame, texture, later}) fs::remove(gone);

  TdtpDocument doc;
  // Saving left the position at the end of the stream; loading has to start from the beginning.
  saved.SetPosition(0);
  doc.LoadFromStream(saved);
  doc.GetPages(0)->CheckLoaded();
  ASSERT_FALSE(doc.GetPages(1)->IsLoaded());
  EXPECT_EQ(MissingLinkedPictures(doc), (std::vector<std::string>{photo, deep, mask, frame, texture}));
  // Asking for the missing links must not have read the second page as a side effect.
  EXPECT_FALSE(doc.GetPages(1)->IsLoaded());
  doc.GetPages(1)->CheckLoaded();
  std::vector<std::string> names;
  CollectMissingLinks(*doc.GetPages(1), names);
  EXPECT_EQ(names, std::vector<std::string>{later});
}

TEST_F(MissingLinks, TenNamesThenHowManyMore) {
  std::vector<std::string> names;
  for (int i = 1; i <= 13; ++i) names.push_back("p" + std::to_string(i) + ".jpg");
  const std::string ten = "p1.jpg\np2.jpg\np3.jpg\np4.jpg\np5.jpg\np6.jpg\np7.jpg\np8.jpg\np9.jpg\np10.jpg";
  // 13 names give the first ten and a last line for the other 13 - 10 = 3. With exactly ten there
  // is no such line, and no names give an empty text.
  EXPECT_EQ(MissingLinksList(names, "and %d more"), ten + "\nand 3 more");
  names.resize(10);
  EXPECT_EQ(MissingLinksList(names, "and %d more"), ten);
  EXPECT_EQ(MissingLinksList({}, "and %d more"), "");
}

}  // namespace
}  // namespace orv

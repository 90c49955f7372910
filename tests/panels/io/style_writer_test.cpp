#include "panels/io/style_writer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/effect_defaults.h"
#include "effects/filter_effects.h"
#include "effects/recorded_ops_effect.h"
#include "effects/shadow_effect.h"
#include "effects/transparent_effect.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/zlib_stream.h"
#include "platform/xml/xml.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(ORVELLE_SOURCE) + "/tests/panels/io/fixtures/";

std::string Inflated(const std::string& file) {
  const std::vector<uint8_t> bytes = test::ReadFile(file);
  std::unique_ptr<TSpillStream> text = ZlibInflate(bytes.data(), bytes.size(), 64 << 20);
  std::string out(size_t(text->Size()), '\0');
  text->Seek(0, soBeginning);
  text->ReadBuffer(out.data(), text->Size());
  return out;
}

// What the root of a style file holds: element names in order, and the effects'
// classes with their indexes.
struct TStyleContent {
  std::string RootName;
  std::vector<std::string> Children;
  std::vector<std::string> Effects;  // "Index:ClassName"
};

TStyleContent ReadStyle(const std::string& file) {
  TNativeXml xml;
  xml.ReadFromString(Inflated(file));
  TStyleContent c;
  c.RootName = xml.Root().Name();
  for (TXmlNode child : xml.Root().Children()) {
    c.Children.push_back(child.Name());
    if (child.Name() == "Effect")
      c.Effects.push_back(child.AttributeByName("Index") + ":" + child.ReadString("ClassName"));
  }
  return c;
}

TColor32 PreviewPixel(const std::string& file, int x, int y, int* width = nullptr, int* height = nullptr) {
  TBitmap32 picture;
  DecodeImageFile(file, picture);
  if (width) *width = picture.Width();
  if (height) *height = picture.Height();
  return picture.Pixel(x, y);
}

bool Near(TColor32 c, uint8_t r, uint8_t g, uint8_t b, int tolerance = 24) {
  return std::abs(RedComponent(c) - r) <= tolerance && std::abs(GreenComponent(c) - g) <= tolerance &&
         std::abs(BlueComponent(c) - b) <= tolerance;
}

void WriteSolidJpeg(const std::string& file, int w, int h, TColor32 colour) {
  TBitmap32 picture(w, h);
  picture.Clear(colour);
  EncodeImageFile(picture, ifJpeg, file);
}

class StyleWriter : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterShapeKinds();
    test::UseTestFonts();
  }

  template <class T>
  T* Add(float left, float top, float width, float height) {
    auto shape = std::make_unique<T>();
    shape->SetDocBounds(left, top, width, height);
    T* s = shape.get();
    Doc.CurrentPage()->AddShape(std::move(shape));
    return s;
  }
  // A photo showing a blue picture, its chain as given; undo starts empty.
  TdtpCropBitmap* BluePhoto(std::initializer_list<TdtpEffectClass> chain) {
    const std::string picture = Dir.File("blue.jpg");
    WriteSolidJpeg(picture, 160, 120, Color32(0, 0, 255));
    TdtpCropBitmap* photo = Add<TdtpCropBitmap>(20, 20, 80, 60);
    EXPECT_TRUE(photo->LoadImageFile(picture, 0, 0, 150));
    for (TdtpEffectClass c : chain) photo->AddEffectOfClass(c, true);
    Doc.ClearUndo();
    return photo;
  }

  test::TempDir Dir;
  TdtpDocument Doc;
};

TEST_F(StyleWriter, PreviewNamesReplaceTheLastFourCharacters) {
  EXPECT_EQ(StylePreviewName("/s/Soft.vls", skEffectStyle), "/s/Soft.jpg");
  EXPECT_EQ(StylePreviewName("/s/Soft.tfx", skTextStyle), "/s/Soft.png");
  EXPECT_EQ(StylePreviewName("/s/a.b.VLS", skEffectStyle), "/s/a.b.jpg");
}

// The preview and the pass that makes it run on a copy: the user's shape, its
// document and its undo stay as they were, and the photo's preview shows the face.
TEST_F(StyleWriter, APhotosStyleShowsTheFaceAndLeavesTheDocumentAlone) {
  TdtpCropBitmap* photo = BluePhoto({EffectClassOf<TdtpTransparentEffect>(), EffectClassOf<TdtpBlurEffect>()});
  const std::string face = Dir.File("face.jpg");
  WriteSolidJpeg(face, 300, 300, Color32(250, 160, 40));
  const std::string before = test::DocumentXml(Doc);
  const TEffectStartValues startBefore = EffectStartValues();

  TStyleSaveOptions options;
  options.FacePicture = face;
  std::vector<int> steps;
  options.OnProgress = [&](int step) { steps.push_back(step); };
  SaveStyleFile(*photo, Dir.File("X.vls"), options);

  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 6, 7, 8, 9}));
  EXPECT_EQ(test::DocumentXml(Doc), before);
  EXPECT_EQ(Doc.UndoCount(), 0);
  EXPECT_EQ(photo->EffectCount(), 2);
  EXPECT_EQ(EffectStartValues().Blur.Blur, startBefore.Blur.Blur);

  int w = 0, h = 0;
  const TColor32 centre = PreviewPixel(Dir.File("X.jpg"), 51, 51, &w, &h);
  EXPECT_EQ(w, 102);
  EXPECT_EQ(h, 102);
  EXPECT_TRUE(Near(centre, 250, 160, 40)) << std::hex << centre;  // the face, not the blue photo
  EXPECT_TRUE(Near(PreviewPixel(Dir.File("X.jpg"), 2, 2), 255, 255, 255)) << "uncovered page is white";

  const TStyleContent content = ReadStyle(Dir.File("X.vls"));
  EXPECT_EQ(content.RootName, "");
  EXPECT_EQ(content.Effects, (std::vector<std::string>{"1:TdtpBlurEffect"}));
}

// Every effect of the three unshared kinds goes, wherever it stands and however many
// there are; the rest keep their order, and the file counts them from 1 without gaps.
TEST_F(StyleWriter, UnsharedEffectsGoByIdentity) {
  const TdtpEffectClass T = EffectClassOf<TdtpTransparentEffect>(), I = EffectClassOf<TdtpImageEnEffect>(),
                        C = EffectClassOf<TdtpCMYKEffect>(), B = EffectClassOf<TdtpBlurEffect>(),
                        S = EffectClassOf<TdtpSepiaEffect>(), H = EffectClassOf<TdtpShadowEffect>();
  struct Case {
    std::vector<TdtpEffectClass> Chain;
    std::vector<std::string> Saved;
  } cases[] = {
      {{T, I, B, T, C}, {"1:TdtpBlurEffect"}},
      {{I, T, B, S}, {"1:TdtpBlurEffect", "2:TdtpSepiaEffect"}},
      {{T, I, B, S, H, C}, {"1:TdtpBlurEffect", "2:TdtpSepiaEffect", "3:TdtpShadowEffect"}},
      {{B, T, H}, {"1:TdtpBlurEffect", "2:TdtpShadowEffect"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    TdtpRectangleShape* shape = Add<TdtpRectangleShape>(10, 10, 40, 30);
    for (TdtpEffectClass e : c.Chain) shape->AddEffectOfClass(e, true);
    const std::string file = Dir.File("c" + std::to_string(n++) + ".vls");
    SaveStyleFile(*shape, file, {});
    EXPECT_EQ(ReadStyle(file).Effects, c.Saved) << file;
    EXPECT_EQ(ReadStyle(file).Children.size(), c.Saved.size()) << "only effects in an effect style";
    EXPECT_EQ(shape->EffectCount(), int(c.Chain.size()));
  }
}

// The file is one zlib stream at the default level (78 9C), that any zlib reads, of
// the engine's XML with its declaration and a nameless root; the text is pinned by a
// fixture of our own.
TEST_F(StyleWriter, AnEffectStyleIsOneZlibStreamOfTheNamelessRoot) {
  TdtpRectangleShape* shape = Add<TdtpRectangleShape>(10, 10, 40, 30);
  shape->AddEffectOfClass(EffectClassOf<TdtpBlurEffect>(), true);
  shape->AddEffectOfClass(EffectClassOf<TdtpSepiaEffect>(), true);
  const std::string file = Dir.File("two.vls");
  SaveStyleFile(*shape, file, {});

  const std::vector<uint8_t> bytes = test::ReadFile(file);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0x78);
  EXPECT_EQ(bytes[1], 0x9C);
  const std::string text = Inflated(file);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("<>"), std::string::npos);
  EXPECT_EQ(text, test::ReadFileText(kFixtures + "two_effects.vls.xml"));

  // Another zlib than ours reads the same text.
  const std::string out = Dir.File("python.txt");
  const std::string command = "python3 -c \"import sys,zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1],"
                              "'rb').read()))\" '" + file + "' > '" + out + "'";
  const int status = std::system(command.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "no python3 here";
  ASSERT_EQ(status, 0);
  EXPECT_EQ(test::ReadFileText(out), text);
}

// A text style keeps the text's outline and font beside the effects and nothing else;
// its transparent preview shows two letters, whatever the text said.
TEST_F(StyleWriter, ACurvedTextsStyleKeepsItsKeptElementsAndATransparentPreview) {
  TdtpCurvedText* text = Add<TdtpCurvedText>(10, 10, 80, 30);
  text->SetText(u"Something long");
  text->SetFontName("DejaVu Serif");
  text->SetFontUseOutline(true);
  text->SetFontOutlineWidth(0.5f);
  text->SetCurveAngle(90);
  text->AddEffectOfClass(EffectClassOf<TdtpTransparentEffect>(), true);
  text->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true);
  const std::string file = Dir.File("t.tfx");
  TStyleSaveOptions options;
  options.Kind = skTextStyle;
  SaveStyleFile(*text, file, options);

  const TStyleContent content = ReadStyle(file);
  const std::set<std::string> kept = {"Effect",         "ClassName",  "FontOutlineWidth", "FontOutlineColor",
                                      "FontUseOutline", "HeightLine", "Font"};
  for (const std::string& name : content.Children) EXPECT_TRUE(kept.count(name)) << name;
  EXPECT_EQ(content.Effects, (std::vector<std::string>{"1:TdtpShadowEffect"}));
  EXPECT_EQ(Inflated(file), test::ReadFileText(kFixtures + "curved_text.tfx.xml"));

  TBitmap32 preview;
  const TImageInfo info = DecodeImageFile(Dir.File("t.png"), preview);
  EXPECT_TRUE(info.HasAlpha);
  ASSERT_EQ(preview.Width(), 102);
  ASSERT_EQ(preview.Height(), 102);
  EXPECT_EQ(AlphaComponent(preview.Pixel(0, 0)), 0);
  int opaque = 0;
  for (int y = 0; y < 102; ++y)
    for (int x = 0; x < 102; ++x) opaque += AlphaComponent(preview.Pixel(x, y)) > 128;
  EXPECT_GT(opaque, 200) << "the letters";
  EXPECT_LT(opaque, 102 * 102 / 2) << "and ground between them";
  EXPECT_EQ(text->Text(), u"Something long");
}

// Both files are written beside the old ones and renamed, the style first: a style
// that cannot be replaced keeps the old preview's bytes and leaves no new file.
TEST_F(StyleWriter, AFailedSaveKeepsTheOldFilesAndLeavesNoNewOne) {
  TdtpRectangleShape* shape = Add<TdtpRectangleShape>(10, 10, 40, 30);
  shape->AddEffectOfClass(EffectClassOf<TdtpBlurEffect>(), true);
  SaveStyleFile(*shape, Dir.File("old.vls"), {});
  const std::vector<uint8_t> oldStyle = test::ReadFile(Dir.File("old.vls"));
  const std::vector<uint8_t> oldPreview = test::ReadFile(Dir.File("old.jpg"));

  // A replaced pair: the new content in both.
  shape->AddEffectOfClass(EffectClassOf<TdtpSepiaEffect>(), true);
  SaveStyleFile(*shape, Dir.File("old.vls"), {});
  EXPECT_EQ(ReadStyle(Dir.File("old.vls")).Effects.size(), 2u);
  EXPECT_NE(test::ReadFile(Dir.File("old.vls")), oldStyle);

  // A style name that is a folder cannot be replaced.
  fs::create_directory(Dir.File("stuck.vls"));
  test::WriteFile(Dir.File("stuck.jpg"), oldPreview);
  auto listing = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir.Path())) names.insert(e.path().filename().string());
    return names;
  };
  const std::set<std::string> before = listing();
  EXPECT_THROW(SaveStyleFile(*shape, Dir.File("stuck.vls"), {}), EWriteError);
  EXPECT_EQ(test::ReadFile(Dir.File("stuck.jpg")), oldPreview);
  EXPECT_EQ(listing(), before);

  // A folder that is not there: nothing written, the error says which file.
  try {
    SaveStyleFile(*shape, Dir.File("none/x.vls"), {});
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_NE(std::string(e.what()).find("x.jpg"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(Dir.File("none")));
}

// The face is the user's once copied: a missing one comes from the program's folder,
// an existing one is left as it is.
TEST_F(StyleWriter, TheFaceIsCopiedToTheSettingsFolderWhenMissing) {
  const std::string program = Dir.File("program"), settings = Dir.File("settings/sub");
  fs::create_directories(program);
  test::WriteFile(program + "/face.jpg", {1, 2, 3});
  EXPECT_EQ(PrepareFacePicture(settings, program), settings + "/face.jpg");
  EXPECT_EQ(test::ReadFile(settings + "/face.jpg"), (std::vector<uint8_t>{1, 2, 3}));

  test::WriteFile(settings + "/face.jpg", {9});
  EXPECT_EQ(PrepareFacePicture(settings, program), settings + "/face.jpg");
  EXPECT_EQ(test::ReadFile(settings + "/face.jpg"), (std::vector<uint8_t>{9}));

  EXPECT_EQ(PrepareFacePicture(Dir.File("elsewhere"), Dir.File("nothing")), "");
}


// The shipped libraries: four kinds of two effect styles and three text styles, each a
// nameless root of effects with its 102 x 102 preview beside it.
TEST(ShippedStyles, EachFolderHoldsStylesWithTheirPreviews) {
  struct Case {
    std::string Folder;
    TStyleKind Kind;
    size_t Count;
  } cases[] = {{"styles/Frames", skEffectStyle, 2},   {"styles/Gradients", skEffectStyle, 2},
               {"styles/Textures", skEffectStyle, 2}, {"styles/Image effect", skEffectStyle, 2},
               {"textfx", skTextStyle, 3}};
  for (const Case& c : cases) {
    size_t found = 0;
    for (const auto& entry : fs::directory_iterator(std::string(ORVELLE_DATA) + "/" + c.Folder)) {
      if (entry.path().extension() != StyleExtension(c.Kind)) continue;
      ++found;
      const std::string file = entry.path().string();
      const TStyleContent content = ReadStyle(file);
      EXPECT_EQ(content.RootName, "") << file;
      EXPECT_FALSE(content.Effects.empty()) << file;
      int w = 0, h = 0;
      PreviewPixel(StylePreviewName(file, c.Kind), 0, 0, &w, &h);
      EXPECT_EQ(w, 102) << file;
      EXPECT_EQ(h, 102) << file;
    }
    EXPECT_EQ(found, c.Count) << c.Folder;
  }
}

}  // namespace
}  // namespace orv

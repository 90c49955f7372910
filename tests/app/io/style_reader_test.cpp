/*
 * Checks how style, text effect and object data is unpacked, applied to shapes and written back.
 * Text, plain or zlib-packed, goes through ReadStyleXml or ReadStyleFile and becomes a document
 * with a named root; that root is then handed to ApplyEffectStyle, ApplyTextEffect or
 * ReadObjectShape. Results are mostly compared as short strings, the child names of a root or the
 * effect names of a chain, so that order counts as well as content. Shapes stand on the current
 * page of a document made anew for each fixture test, and its undo list is emptied after the
 * preparations.
 */
#include "app/io/style_reader.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/colour_effects.h"
#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/recorded_ops_effect.h"
#include "effects/shadow_effect.h"
#include "effects/transparent_effect.h"
#include "engine/document.h"
#include "engine/io/xml_factory.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "platform/ui/color.h"
#include "platform/rtl/zlib_stream.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "shapes/text_shape.h"
#include "tests/support/errors.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zlib_bomb.h"

namespace orv::test {

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::vector<uint8_t> Packed(const std::string& text) {
  return ZlibCompress(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
// The UTF-8 byte order mark. Its three bytes put the first "<" of a plain text at offset 3, the
// place that tells plain text from packed data.
const std::string Bom = "\xEF\xBB\xBF";

// The root is the name the document's root must end up with, whatever the data calls its own; text
// effect and object data need theirs passed in place of the default.
std::unique_ptr<TNativeXml> Read(const std::vector<uint8_t>& bytes, const std::string& root = StyleRootName) {
  return ReadStyleXml(bytes.data(), bytes.size(), root);
}

// The names of the root's children, in order.
std::string ChildNames(TXmlNode node) {
  std::string names;
  for (TXmlNode child : node.Children()) names += (names.empty() ? "" : ",") + child.Name();
  return names;
}

// The chain as short class names ("Transparent,Sepia").
std::string Chain(const TdtpEffectShape& shape) {
  std::string names;
  for (int i = 0; i < shape.EffectCount(); ++i) {
    std::string name = shape.GetEffects(i)->ClassName();
    // Four characters go in front and six behind, ten in all: "TdtpSepiaEffect" has 15, so 5 are
    // kept from position 4, "Sepia". A class name without both parts would be cut wrongly.
    name = name.substr(4, name.size() - 10);  // "Tdtp" ... "Effect"
    names += (names.empty() ? "" : ",") + name;
  }
  return names;
}

class StyleReader : public ::testing::Test {
protected:
  void SetUp() override {
    // Runs again before every test of the fixture, so registering has to bear repetition within
    // one process.
    RegisterShapeKinds();
    Doc.ClearUndo();
  }
  // Puts a new T on the current page and returns a pointer the page's ownership keeps alive;
  // callers must not delete it. The undo list is cleared afterwards, so the adding is not a step a
  // later Undo could take back.
  template <class T> T* Add() {
    auto owned = std::make_unique<T>();
    owned->SetDocBounds(10, 10, 40, 30);
    // Taken before the move below, which leaves owned empty.
    T* shape = owned.get();
    Doc.CurrentPage()->AddShape(std::move(owned));
    Doc.ClearUndo();
    return shape;
  }
  TdtpDocument Doc;
};

}  // namespace

// The cut is by length, not by looking for a dot: "a.b.png" loses ".png" and keeps its inner dot,
// while "ab", shorter than four characters, leaves the extension alone.
TEST(StyleFileNames, LastFourCharactersGiveWayToTheExtension) {
  EXPECT_EQ(SiblingFileName("/s/Frames/gold.jpg", ".vls"), "/s/Frames/gold.vls");
  EXPECT_EQ(SiblingFileName("a.b.png", ".tfx"), "a.b.tfx");
  EXPECT_EQ(SiblingFileName("ab", ".oro"), ".oro");
}

TEST_F(StyleReader, EveryTopLevelFormReadsAsOneDocumentUnderTheRoot) {
  const std::string effects = "<Effect><ClassName>TdtpSepiaEffect</ClassName></Effect><Effect><ClassName>TdtpBlurEffect</ClassName></Effect>";
  struct Case {
    const char* What;
    std::vector<uint8_t> Bytes;
    std::string Root, Children;
  } cases[] = {
      {"packed, nameless root as written", Packed("<?xml version=\"1.0\"?>\r\n<>" + effects + "</>"), "Stylik", "Effect,Effect"},
      {"packed, the root already named", Packed("<?xml version=\"1.0\"?><Stylik>" + effects + "</Stylik>"), "Stylik", "Effect,Effect"},
      // The declaration would stand inside the wrapper: it is dropped first.
      {"packed, another root", Packed("<?xml version=\"1.0\"?><Style>" + effects + "</Style>"), "Stylik", "Style"},
      {"packed, the root among others", Packed("<Stylik>" + effects + "</Stylik><Effect/>"), "Stylik", "Stylik,Effect"},
      {"plain behind a mark, several elements", Bytes(Bom + effects), "Stylik", "Effect,Effect"},
      {"plain object behind a mark", Bytes(Bom + "<ClassName>TdtpEllipseShape</ClassName><Left>4</Left>"), "NowyShape", "ClassName,Left"},
  };
  for (const Case& c : cases) {
    auto xml = Read(c.Bytes, c.Root);
    // The root has the requested name in every case. What varies is the level below: a nameless or
    // matching single root gives its children directly, while "Style", or a "Stylik" with a
    // sibling, is wrapped and appears as a child itself.
    EXPECT_EQ(xml->Root().Name(), c.Root) << c.What;
    EXPECT_EQ(ChildNames(xml->Root()), c.Children) << c.What;
  }
}

TEST_F(StyleReader, DataThatIsNeitherPlainNorWholeZlibIsRefused) {
  const std::string plain = "<Effect><ClassName>TdtpSepiaEffect</ClassName></Effect>";
  std::vector<uint8_t> truncated = Packed("<>" + plain + "</>");
  // Half the stream still starts like zlib data but never reaches its end, so the failure has to
  // come from the inflating.
  truncated.resize(truncated.size() / 2);
  // One byte more than the cap allows once inflated. The cap is the 67108864 of the message below,
  // 64 x 1024 x 1024.
  const std::vector<uint8_t> bomb = ZlibZeroBomb(StyleFileCap + 1);
  struct Case {
    const char* What;
    std::vector<uint8_t> Bytes;
    std::string Message;
  } cases[] = {
      // Without its mark, the plain text is no longer at offset 3 and is taken for zlib.
      {"plain without the mark", Bytes(plain), "Damaged compressed data"},
      {"truncated", truncated, "Damaged compressed data"},
      {"past the cap", bomb, "Decompressed data exceeds 67108864 bytes"},
      {"empty", {}, "Damaged compressed data"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { Read(c.Bytes); }), c.Message) << c.What;
  // With its mark this counts as plain text and gets as far as the XML parser, which fails on the
  // unclosed elements. Only the fact of an error is checked, not its wording.
  EXPECT_NE(ErrorOf([&] { Read(Bytes(Bom + "<Effect><ClassName>")); }), "");
}

TEST_F(StyleReader, MissingFileGivesNothingAndAFileIsReadWhole) {
  TempDir dir;
  // A missing file is a null result and not an exception, so callers have to test the pointer
  // before they use Root().
  EXPECT_EQ(ReadStyleFile(dir.File("none.vls"), StyleRootName), nullptr);
  WriteFile(dir.File("a.vls"), Packed("<><Effect><ClassName>TdtpBlurEffect</ClassName></Effect></>"));
  auto xml = ReadStyleFile(dir.File("a.vls"), StyleRootName);
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->Root().NodeByName("Effect").ReadString("ClassName"), "TdtpBlurEffect");
}

// The picture's own edits and its transparency keep their places; everything else goes
// and the style's effects come after them, in one undo step.
TEST_F(StyleReader, StyleKeepsThePicturesOwnEffectsWhereTheyStand) {
  auto style = Read(Packed("<><Effect><ClassName>TdtpShadowEffect</ClassName></Effect>"
                           "<Effect><ClassName>TdtpNoiseEffect</ClassName></Effect></>"));
  struct Case {
    std::vector<TdtpEffectClass> Chain;
    std::string Kept;
  } cases[] = {
      {{EffectClassOf<TdtpTransparentEffect>(), EffectClassOf<TdtpSepiaEffect>()}, "Transparent"},
      {{EffectClassOf<TdtpImageEnEffect>(), EffectClassOf<TdtpTransparentEffect>(), EffectClassOf<TdtpBlurEffect>()},
       "ImageEn,Transparent"},
      {{EffectClassOf<TdtpBlurEffect>(), EffectClassOf<TdtpTransparentEffect>(), EffectClassOf<TdtpShadowEffect>()},
       "Transparent"},
      {{EffectClassOf<TdtpImageEnEffect>(), EffectClassOf<TdtpBlurEffect>(), EffectClassOf<TdtpTransparentEffect>()},
       "ImageEn,Transparent"},
      {{EffectClassOf<TdtpTransparentEffect>(), EffectClassOf<TdtpImageEnEffect>(), EffectClassOf<TdtpBlurEffect>()},
       "Transparent,ImageEn"},
  };
  for (const Case& c : cases) {
    auto* shape = Add<TdtpRectangleShape>();
    for (TdtpEffectClass k : c.Chain) shape->AddEffectOfClass(k, true);
    Doc.ClearUndo();
    const std::string before = Chain(*shape);
    // The caller opens and closes the undo group; ApplyEffectStyle changes the chain inside it,
    // and the single Undo below must then bring back the whole old chain.
    Doc.BeginUndo();
    ApplyEffectStyle(style->Root(), *shape);
    Doc.EndUndo();
    // Blur, Transparent, Shadow becomes Transparent, Shadow, Noise: the shape's own Shadow is
    // removed, and the one listed is the style's.
    EXPECT_EQ(Chain(*shape), c.Kept + ",Shadow,Noise") << before;
    Doc.Undo();
    EXPECT_EQ(Chain(*shape), before);
  }
}

TEST_F(StyleReader, TextEffectReplacesTheChainAndDressesOnlyText) {
  auto tfx = Read(Packed("<><ClassName>TdtpTextShape</ClassName><FontOutlineWidth>0.5</FontOutlineWidth>"
                         "<FontOutlineColor>$000000FF</FontOutlineColor><FontUseOutline>true</FontUseOutline>"
                         "<Font><Name>Serif</Name><Color>$0000FF00</Color></Font>"
                         "<Effect><ClassName>TdtpShadowEffect</ClassName></Effect></>"),
                  TextEffectRootName);
  auto* rect = Add<TdtpRectangleShape>();
  rect->AddEffectOfClass(EffectClassOf<TdtpBlurEffect>(), true);
  rect->AddEffectOfClass(EffectClassOf<TdtpTransparentEffect>(), true);
  ApplyTextEffect(tfx->Root(), *rect);
  // Unlike a style, a text effect spares nothing: the transparency goes along with the blur. The
  // font settings in the file are passed over without an error on a shape that is no text.
  EXPECT_EQ(Chain(*rect), "Shadow");

  auto* text = Add<TdtpTextShape>();
  // Differs from the file's "Serif", so that the last check can tell a kept face from a replaced
  // one.
  text->SetFontName("Sans");
  text->AddEffectOfClass(EffectClassOf<TdtpSepiaEffect>(), true);
  ApplyTextEffect(tfx->Root(), *text);
  EXPECT_EQ(Chain(*text), "Shadow");
  EXPECT_FLOAT_EQ(text->FontOutlineWidth(), 0.5f);
  EXPECT_TRUE(text->FontUseOutline());
  EXPECT_EQ(ColorToRGB(text->FontOutlineColor()), 0x000000FFu);
  EXPECT_EQ(ColorToRGB(text->GetFontColor()), 0x0000FF00u);
  EXPECT_EQ(text->GetFontName(), "Sans");  // the face is the text's own
}

// A frame whose picture is no Base64 fails while it is read: the chain stays as it was,
// the style's other effects included.
TEST_F(StyleReader, EffectsThatFailToReadChangeNothing) {
  // The readable shadow comes first on purpose: code that added effects while still reading would
  // leave it on the shape before the frame fails.
  auto style = Read(Packed("<><Effect><ClassName>TdtpShadowEffect</ClassName></Effect>"
                           "<Effect><ClassName>TdtpFrameEffect</ClassName><Frame><Storage>Embedded</Storage>"
                           "<Data><Size>4</Size><Buffer>@@not base64@@</Buffer></Data></Frame></Effect></>"));
  auto* shape = Add<TdtpRectangleShape>();
  shape->AddEffectOfClass(EffectClassOf<TdtpSepiaEffect>(), true);
  Doc.ClearUndo();
  EXPECT_NE(ErrorOf([&] { ApplyEffectStyle(style->Root(), *shape); }), "");
  EXPECT_EQ(Chain(*shape), "Sepia");
  EXPECT_NE(ErrorOf([&] { ApplyTextEffect(style->Root(), *shape); }), "");
  EXPECT_EQ(Chain(*shape), "Sepia");
  // The failed calls must not leave an undo step behind either, since undoing it would appear to
  // do nothing.
  EXPECT_EQ(Doc.UndoCount(), 0);
}

TEST_F(StyleReader, ObjectFileHoldsTheShapeUnderANamelessRootAndReadsBack) {
  auto* shape = Add<TdtpEllipseShape>();
  shape->SetName("Oval");
  shape->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true);
  const std::vector<uint8_t> bytes = ObjectFileBytes(*shape);
  // Inflated by hand, because Read gives the root a name and would hide the nameless "<>" that the
  // file itself has to hold.
  auto inflated = ZlibInflate(bytes.data(), bytes.size(), StyleFileCap);
  std::string text(static_cast<size_t>(inflated->Size()), '\0');
  // ReadBuffer reads from the current position, so the stream is set to its start first.
  inflated->Seek(0, soBeginning);
  inflated->ReadBuffer(text.data(), inflated->Size());
  EXPECT_NE(text.find("<>"), std::string::npos);
  EXPECT_NE(text.find("<ClassName>TdtpEllipseShape</ClassName>"), std::string::npos);

  auto xml = Read(bytes, ObjectRootName);
  // The shape read back belongs to this pointer and is on no page.
  std::unique_ptr<TdtpShape> back = ReadObjectShape(xml->Root());
  ASSERT_EQ(back->ClassName(), "TdtpEllipseShape");
  EXPECT_EQ(back->Name(), "Oval");
  EXPECT_FLOAT_EQ(back->DocWidth(), 40);
  // The cast is unchecked and relies on the class name asserted above.
  EXPECT_EQ(Chain(static_cast<TdtpEffectShape&>(*back)), "Shadow");
}

TEST_F(StyleReader, ObjectFilesAreAPreviewOnWhiteBesideTheObject) {
  TempDir dir;
  auto* shape = Add<TdtpRectangleShape>();
  // Fitted to a width of 230, a 40 x 20 shape is at most 115 high, which leaves at least 57 rows
  // above and below. The three points probed further down lie in those rows.
  shape->SetDocBounds(0, 0, 40, 20);  // wider than tall: white above and below
  std::vector<int> steps;
  WriteObjectFiles(*shape, dir.File("box.oro"), [&](int step) { steps.push_back(step); });
  EXPECT_EQ(steps, (std::vector<int>{5, 6, 7, 8, 9}));
  const std::vector<uint8_t> jpeg = ReadFile(dir.File("box.jpg"));
  TBitmap32 preview;
  DecodeImage(jpeg.data(), jpeg.size(), preview);
  ASSERT_EQ(preview.Width(), 230);
  ASSERT_EQ(preview.Height(), 230);
  for (TPoint p : {TPoint{2, 2}, TPoint{115, 20}, TPoint{227, 227}}) {
    // White sums to 765 over the three channels; more than 735 is accepted because JPEG coding
    // does not give back exact values.
    const TColor32 c = preview.Pixel(p.X, p.Y);
    EXPECT_GT(RedComponent(c) + GreenComponent(c) + BlueComponent(c), 3 * 245) << p.X << "," << p.Y;
  }
  // Cutting ".jpg" and adding ".oro" leads back to the name WriteObjectFiles was given, so preview
  // and object differ in their extension only.
  auto xml = ReadStyleFile(dir.File("box.jpg").substr(0, dir.File("box.jpg").size() - 4) + ".oro", ObjectRootName);
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->Root().ReadString("ClassName"), "TdtpRectangleShape");
}

// Every style and text effect that ships reads back to the effect XML its file holds.
TEST_F(StyleReader, ShippedStylesReadBackToTheirOwnEffectXml) {
  namespace fs = std::filesystem;
  int files = 0;
  for (const char* folder : {"styles", "textfx"}) {
    const fs::path root = fs::path(ORVELLE_DATA) / folder;
    // A folder that is absent is skipped; the count after the loops keeps the test from passing
    // when no file was found at all.
    if (!fs::is_directory(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".vls" && ext != ".tfx") continue;
      ++files;
      const bool text = ext == ".tfx";
      auto xml = ReadStyleFile(entry.path().string(), text ? TextEffectRootName : StyleRootName);
      ASSERT_NE(xml, nullptr) << entry.path();
      auto* shape = text ? static_cast<TdtpEffectShape*>(Add<TdtpTextShape>()) : Add<TdtpRectangleShape>();
      if (text) ApplyTextEffect(xml->Root(), *shape);
      else ApplyEffectStyle(xml->Root(), *shape);
      const std::vector<TXmlNode> elements = xml->Root().NodesByName("Effect");
      // The new shape starts without effects, so the counts must agree. Stopping here on a
      // mismatch also keeps the loop below from asking for an effect that is not there.
      ASSERT_EQ(shape->EffectCount(), static_cast<int>(elements.size())) << entry.path();
      for (size_t i = 0; i < elements.size(); ++i) {
        // Both sides get a root of the same name and the same writer, so a difference in the texts
        // comes from the effect's own elements, their values or their order, not from how the
        // shipped file was laid out.
        auto mine = CreateXmlDocument("Effect");
        auto theirs = CreateXmlDocument("Effect");
        shape->GetEffects(static_cast<int>(i))->WriteEffectXml(mine->Root());
        for (TXmlNode child : elements[i].Children()) theirs->Root().NodeAddCopy(child);
        EXPECT_EQ(mine->WriteToString(), theirs->WriteToString()) << entry.path() << " effect " << i + 1;
      }
    }
  }
  EXPECT_GT(files, 0) << "the program ships styles and text effects";
}

}  // namespace orv::test

#include "panels/io/gradient_presets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_defaults.h"
#include "effects/gradient_effect.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "platform/xml/xml.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/work_usage.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const std::string kPresetFixtures = std::string(ORVELLE_SOURCE) + "/tests/panels/io/fixtures/";

// Each test starts from the effects' own start values, whatever an earlier one set.
class GradientPresets : public ::testing::Test {
protected:
  void SetUp() override { SetDefaultValues(); }
  test::TempDir Dir;
};

// The three palette methods a preset stores, as the fixtures hold them.
void TwoColors(TdtpGradientEffect& e) {
  e.SetColor1(0xFF2040C0);
  e.SetColor2(0x80F0E010);
  e.SetDirection(2);
  e.SetFillMethod(2);
}
void Rainbow(TdtpGradientEffect& e) {
  e.SetDirection(1);
  e.SetFillMethod(1);
  e.SetPaletteMethod(pmPreset);
  e.SetPreset(gpRainbow);
}
void Stops(TdtpGradientEffect& e) {
  e.SetDirection(8);
  e.SetPaletteMethod(pmStops);
  e.ColorStops().AddStop(0xFFFF0000, 0);
  e.ColorStops().AddStop(0xFF00FF00, 0.4);
  e.ColorStops().AddStop(0xFF0000FF, 1);
  e.AlphaStops().AddStop(0xFF000000, 0);
  e.AlphaStops().AddStop(0xFF999999, 1);
}

struct TPinned {
  const char* Fixture;
  void (*Make)(TdtpGradientEffect&);
};
const TPinned kPinned[] = {
    {"gradient_two_colors.vlg", TwoColors},
    {"gradient_rainbow.vlg", Rainbow},
    {"gradient_stops.vlg", Stops},
};

// The effect's own XML, which a preset must carry over whole.
std::string EffectText(const TdtpGradientEffect& e) { return GradientPresetText(e); }

}  // namespace

// Every element under a nameless root, without a declaration, byte for byte as pinned;
// each file reads back into a fresh effect as the same effect.
TEST_F(GradientPresets, WritesPinnedFilesThatReadBackWhole) {
  for (const TPinned& p : kPinned) {
    SetDefaultValues();
    TdtpGradientEffect effect;
    p.Make(effect);
    const std::string file = Dir.File(p.Fixture);
    ASSERT_TRUE(SaveGradientPreset(effect, file)) << p.Fixture;
    EXPECT_EQ(test::ReadFileText(file), test::ReadFileText(kPresetFixtures + p.Fixture)) << p.Fixture;

    TdtpGradientEffect back;
    ASSERT_TRUE(LoadGradientPreset(kPresetFixtures + p.Fixture, back)) << p.Fixture;
    EXPECT_EQ(EffectText(back), EffectText(effect)) << p.Fixture;
  }
}

// The root may be named already, nameless, or missing with the elements at the top;
// a declaration in front changes nothing.
TEST_F(GradientPresets, ReadsEveryFormOfRoot) {
  const std::string body = "<Color1>$FF102030</Color1><Direction>Vertical</Direction><PaletteMethod>1</PaletteMethod>"
                           "<Preset>Ocean</Preset>";
  const struct {
    const char* Name;
    std::string Text;
  } cases[] = {
      {"named", "<Gradient>" + body + "</Gradient>"},
      {"nameless", "<>" + body + "</>"},
      {"several elements at the top", body},
      {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<>" + body + "</>"},
  };
  for (const auto& c : cases) {
    TdtpGradientEffect effect;
    ASSERT_TRUE(ReadGradientPreset(c.Text, effect)) << c.Name;
    EXPECT_EQ(effect.Color1(), 0xFF102030u) << c.Name;
    EXPECT_EQ(effect.Color2(), 0u) << c.Name;  // missing: 0
    EXPECT_EQ(effect.Direction(), 1) << c.Name;
    EXPECT_EQ(effect.PaletteMethod(), pmPreset) << c.Name;
    EXPECT_EQ(effect.Preset(), 6) << c.Name;
  }
}

// Names the lists do not hold leave the values as they were; "Replace" is not read; the
// stops go even when the preset has none.
TEST_F(GradientPresets, UnmatchedNamesLeaveTheirValues) {
  TdtpGradientEffect effect;
  effect.SetDirection(4);
  effect.SetFillMethod(3);
  effect.SetPreset(5);
  effect.SetReplace(rmGreen);
  effect.ColorStops().AddStop(0xFF00FF00, 0.5);
  effect.AlphaStops().AddStop(0xFF000000, 0.5);
  ASSERT_TRUE(ReadGradientPreset("<><Replace>0</Replace><Direction>Sideways</Direction><FillMethod>col1 to col2"
                                 "</FillMethod><PaletteMethod>1</PaletteMethod><Preset>Nope</Preset></>",
                                 effect));
  EXPECT_EQ(effect.Direction(), 4);
  EXPECT_EQ(effect.FillMethod(), 3);
  EXPECT_EQ(effect.Preset(), 5);
  EXPECT_EQ(effect.Replace(), rmGreen);
  EXPECT_EQ(effect.ColorStops().Count(), 0);
  EXPECT_EQ(effect.AlphaStops().Count(), 0);
}

// A stored palette stays what the effect had: the file's "Palette" is not read.
TEST_F(GradientPresets, StoredMethodKeepsThePalette) {
  TdtpGradientEffect effect;
  TNativeXml stored("");
  stored.Root().WriteInteger("PaletteMethod", pmStored);
  TXmlNode palette = stored.Root().NodeNew("Palette");
  for (int i = 0; i < GradientTableSize; ++i) palette.NodeNew("C").SetValueAsString("$FF00" + std::to_string(10 + i % 80) + "00");
  effect.ReadEffectXml(stored.Root());
  const TGradientTable before = effect.Palette();
  ASSERT_EQ(before[0], 0xFF001000u);

  ASSERT_TRUE(ReadGradientPreset("<><PaletteMethod>3</PaletteMethod><Palette><C>$FFFF0000</C></Palette></>", effect));
  EXPECT_EQ(effect.PaletteMethod(), pmStored);
  effect.BuildPalette();
  EXPECT_EQ(effect.Palette(), before);
}

// The palette method goes through the stored one and back, and the hook runs in between,
// once, whichever method the preset has.
TEST_F(GradientPresets, PaletteMethodPassesTheStoredOneAroundTheHook) {
  for (int method : {0, 1, 2, 3}) {
    TdtpGradientEffect effect;
    effect.SetPaletteMethod(uint8_t(method));  // the same method as the file's
    std::vector<int> atHook;
    ASSERT_TRUE(ReadGradientPreset("<><PaletteMethod>" + std::to_string(method) + "</PaletteMethod></>", effect,
                                   [&] { atHook.push_back(effect.PaletteMethod()); }));
    EXPECT_EQ(atHook, std::vector<int>{pmStored}) << method;
    EXPECT_EQ(effect.PaletteMethod(), method);
  }
}

// A missing, empty, broken or oversized file is refused and the effect keeps every value.
TEST_F(GradientPresets, ABadFileLeavesTheEffectAsItWas) {
  TdtpGradientEffect effect;
  Stops(effect);
  effect.SetColor1(0xFF123456);
  const std::string before = EffectText(effect);
  test::WriteFile(Dir.File("empty.vlg"), {});
  const std::string broken = "<><Color1>$FF000000</Color1><PaletteMethod>0</Palette";
  test::WriteFile(Dir.File("broken.vlg"), std::vector<uint8_t>(broken.begin(), broken.end()));
  test::WriteFile(Dir.File("huge.vlg"), std::vector<uint8_t>(size_t(GradientPresetCap) + 1, ' '));
  fs::create_directories(Dir.File("folder.vlg"));
  for (const char* name : {"missing.vlg", "empty.vlg", "broken.vlg", "huge.vlg", "folder.vlg"}) {
    int hooks = 0;
    EXPECT_FALSE(LoadGradientPreset(Dir.File(name), effect, [&] { ++hooks; })) << name;
    EXPECT_EQ(hooks, 0) << name;
    EXPECT_EQ(EffectText(effect), before) << name;
  }
}

// Deep nesting is refused at the parse, in memory and work bounded by the file's size:
// its text is parsed once (the bytes parsed are the file's), nothing walks the levels,
// and the effect stays as it was. Made here; the 10,000-deep one is a fuzz seed as well.
TEST_F(GradientPresets, DeeplyNestedPresetsAreRefusedAtTheirFirstParse) {
  auto nested = [](int depth, const std::string& name) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += "<" + name + ">";
      close += "</" + name + ">";
    }
    return open + close;
  };
  const std::string method = "<PaletteMethod>2</PaletteMethod>";
  const struct {
    const char* What;
    std::string Text;
  } cases[] = {
      {"10,000 levels inside ColorStops", "<>" + method + "<ColorStops>" + nested(10000, "a") + "</ColorStops></>"},
      {"100,000 levels inside ColorStops", "<>" + method + "<ColorStops>" + nested(100000, "a") + "</ColorStops></>"},
      {"100,000 nested ColorStops", "<>" + method + nested(100000, "ColorStops") + "</>"},
      {"one level past the limit", "<Gradient>" + method + nested(GradientPresetMaxDepth, "ColorStops") + "</Gradient>"},
  };
  for (const auto& c : cases) {
    TdtpGradientEffect effect;
    Stops(effect);
    const std::string before = EffectText(effect);
    int hooks = 0;
    bool read = true;
    const int64_t parsedBefore = GradientPresetBytesParsed();
    const TWorkUsage usage = MeasureWork([&] { read = ReadGradientPreset(c.Text, effect, [&] { ++hooks; }); });
    const std::string what = std::string(c.What) + " (" + std::to_string(c.Text.size()) + " bytes)";
    ASSERT_TRUE(usage.Finished) << what << ": " << usage.Failure;
    EXPECT_FALSE(read) << what;
    EXPECT_EQ(hooks, 0) << what;
    EXPECT_EQ(EffectText(effect), before) << what;
    EXPECT_EQ(GradientPresetBytesParsed() - parsedBefore, int64_t(c.Text.size())) << what;
    EXPECT_LT(usage.PeakMegabytes, 512.0) << what;
  }
  // The deepest a preset may be still reads, wrapped or not.
  TdtpGradientEffect effect;
  const std::string deepest = nested(GradientPresetMaxDepth - 2, "x");
  EXPECT_TRUE(ReadGradientPreset("<>" + method + "<ColorStops>" + deepest + "</ColorStops></>", effect));
  EXPECT_TRUE(ReadGradientPreset(method + "<ColorStops>" + nested(GradientPresetMaxDepth - 1, "x") + "</ColorStops>",
                                 effect));
}

// The thumbnail is the gradient on its 100 mm square, on white at 102 x 102; the preset
// beside it is the effect's text; the steps come in order.
TEST_F(GradientPresets, SavesThePresetBesideItsThumbnail) {
  TdtpGradientEffect effect;
  effect.SetColor1(0xFFFF0000);
  effect.SetColor2(0xFF0000FF);
  effect.SetReplace(rmAny);
  std::vector<int> steps;
  const std::string file = Dir.File("red to blue.vlg");
  SaveGradientPresetFiles(effect, file, [&](int step) { steps.push_back(step); });
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 9}));
  EXPECT_EQ(test::ReadFileText(file), EffectText(effect));
  TBitmap32 thumbnail;
  DecodeImageFile(Dir.File("red to blue.jpg"), thumbnail);
  ASSERT_EQ(thumbnail.Width(), 102);
  ASSERT_EQ(thumbnail.Height(), 102);
  const auto near = [](TColor32 c, TColor32 want) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((c >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 40) return false;
    return true;
  };
  // The page's margin of 15 mm in 130 shows white; the square runs red to blue.
  EXPECT_TRUE(near(thumbnail.Pixel(4, 51), 0xFFFFFF)) << std::hex << thumbnail.Pixel(4, 51);
  EXPECT_TRUE(near(thumbnail.Pixel(16, 51), 0xFF0000)) << std::hex << thumbnail.Pixel(16, 51);
  EXPECT_TRUE(near(thumbnail.Pixel(86, 51), 0x0000FF)) << std::hex << thumbnail.Pixel(86, 51);
  EXPECT_EQ(GradientPresetForThumbnail(Dir.File("red to blue.jpg")), file);

  // A folder that is not there: nothing written, and the caller hears of it.
  EXPECT_FALSE(SaveGradientPreset(effect, Dir.File("nowhere/x.vlg")));
  EXPECT_THROW(SaveGradientPresetFiles(effect, Dir.File("nowhere/x.vlg")), Exception);
  EXPECT_FALSE(fs::exists(Dir.File("nowhere")));
}

// The pictures of a direction render a copy: the setters of the copy leave the bound
// effect and the start values of the next new gradient alone.
TEST_F(GradientPresets, PreviewsTouchNeitherTheEffectNorTheStartValues) {
  TdtpGradientEffect effect;
  effect.SetColor1(0xFFFF0000);
  effect.SetColor2(0xFF0000FF);
  effect.SetReplace(rmAny);
  const std::string before = EffectText(effect);
  std::unique_ptr<TBitmap32> across = RenderGradientPreview(effect);
  std::unique_ptr<TBitmap32> down = RenderGradientPreview(effect, [](TdtpGradientEffect& copy) {
    copy.SetDirection(8);
    copy.SetFillMethod(3);
  });
  ASSERT_TRUE(across && down);
  EXPECT_EQ(across->Width(), 102);
  EXPECT_NE(across->Pixel(16, 51), across->Pixel(86, 51));
  EXPECT_NE(down->Pixel(51, 51), down->Pixel(16, 16));
  EXPECT_EQ(EffectText(effect), before);
  const TdtpGradientEffect fresh;
  EXPECT_EQ(fresh.Direction(), 0);
  EXPECT_EQ(fresh.FillMethod(), 0);
  EXPECT_EQ(fresh.Color1(), 0xFFFF0000u);  // the user's own choice is still remembered
}

// Each shipped preset reads back and writes again as the same text, beside its thumbnail.
TEST_F(GradientPresets, ShippedPresetsReadBack) {
  int presets = 0;
  for (const auto& entry : fs::directory_iterator(std::string(ORVELLE_DATA) + "/gradients")) {
    if (entry.path().extension() != ".vlg") continue;
    ++presets;
    const std::string file = entry.path().string();
    TdtpGradientEffect effect;
    ASSERT_TRUE(LoadGradientPreset(file, effect)) << file;
    EXPECT_EQ(EffectText(effect), test::ReadFileText(file)) << file;
    TBitmap32 thumbnail;
    DecodeImageFile(GradientThumbnailForPreset(file), thumbnail);
    EXPECT_EQ(thumbnail.Width(), 102) << file;
  }
  EXPECT_GT(presets, 0);
}

}  // namespace orv

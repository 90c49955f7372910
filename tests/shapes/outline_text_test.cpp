/*
 * Exercises the text shapes that draw their glyphs as polygons: straight, curved, wavy and
 * projective. A test typically puts a shape into a document through AddText and then checks its
 * box, its glyph polygon, its stored XML or its rendered pixels. The base fixture supplies the
 * fonts, the registered shape kinds and an empty document; the projective tests add one text with
 * four movable corners. Further tests save and reload documents, feed in extreme values, and check
 * that a text beyond the outline point limit is refused quickly and without side effects. The last
 * one compares five rendered scenes with stored pictures.
 */
#include "shapes/outline_text.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/handles.h"
#include "engine/io/xml_factory.h"
#include "engine/shape_registry.h"
#include "platform/rtl/strings.h"
#include "platform/text/glyph_outline.h"
#include "platform/xml/xml.h"
#include "shapes/projective_text.h"
#include "shapes/shape_kinds.h"
#include "tests/shapes/vector_shape_kit.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_fonts.h"
#include "tests/support/work_usage.h"

namespace orv {
namespace {

// Pixels per millimetre: 11.81 x 25.4 is about 300 dots per inch.
constexpr float GoldenDpm = 11.81f;

// At 10 mm; a projective text keeps the height its corners give it (0).
template <class T>
T* AddText(TdtpDocument& doc, const std::u16string& text, const std::string& face = "Arial", float height = 10) {
  auto created = std::make_unique<T>();
  // The raw pointer is taken before the move empties the unique_ptr. The document owns the shape
  // from then on, so callers may use the pointer only while the document lives and keeps the
  // shape.
  T* shape = created.get();
  doc.ShapeAdd(std::move(created));
  shape->SetFontName(face);
  if (height > 0) shape->SetFontHeight(height);
  shape->SetText(text);
  return shape;
}

TFloatRect Bounds(const TArrayOfArrayOfFixedPoint& polygon) {
  // Starts inside out so that the first point replaces all four sides. A polygon without points
  // returns this inverted box, with Left greater than Right, rather than an empty one at the
  // origin.
  TFloatRect r{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& c : polygon)
    for (const auto& p : c) {
      // The coordinates are 16.16 fixed point, so 98304 becomes 1.5.
      r.Left = std::min(r.Left, p.X / 65536.0f);
      r.Top = std::min(r.Top, p.Y / 65536.0f);
      r.Right = std::max(r.Right, p.X / 65536.0f);
      r.Bottom = std::max(r.Bottom, p.Y / 65536.0f);
    }
  return r;
}

// The stored form serves as a snapshot of the shape's state: two equal strings mean that
// everything the shape writes is equal, which lets the undo test compare whole states at once.
std::string ShapeXml(TdtpShape& shape) {
  auto xml = CreateXmlDocument("Shape");
  shape.WriteShapeXml(xml->Root());
  return xml->Root().WriteToString();
}

class OutlineText : public ::testing::Test {
protected:
  void SetUp() override {
    test::UseTestFonts();
    // Must come before any test reads XML: shapes are created there from their stored class name,
    // and the casts to the text classes rely on the kinds being known.
    RegisterShapeKinds();
    doc.ClearUndo();
  }
  TdtpDocument doc;
};

// The glyphs a paint draws are its own, and the font's cache is filled one glyph at a
// time: paints at once, the first of them meeting no glyph cached yet, draw what each
// draws alone.
TEST_F(OutlineText, PaintsAtOnceMakeWhatEachMakesAlone) {
  auto* text = AddText<TdtpPolygonText>(doc, u"Quartz glyph jinx");
  // The scale 11.81 is listed twice, so the paints include two at the same scale as well as some
  // at different ones.
  EXPECT_TRUE(test::PaintsAtOnceAsAlone(*text, {3, 11.81f, 11.81f, 30}));
}

TEST_F(OutlineText, AStoredPolygonTextReturnsAsAStraightCurvedText) {
  AddText<TdtpPolygonText>(doc, u"Plain");
  auto xml = CreateXmlDocument("PageK");
  doc.CurrentPage()->WriteShapeXml(xml->Root());
  TdtpDocument other;
  other.CurrentPage()->ReadShapeXml(xml->Root());
  ASSERT_EQ(other.ShapeCount(), 1);
  auto* curved = dynamic_cast<TdtpCurvedText*>(other.GetShapes(0));
  ASSERT_NE(curved, nullptr);
  EXPECT_EQ(curved->ClassName(), "TdtpCurvedText");
  EXPECT_EQ(curved->CurveAngle(), 0);
  EXPECT_EQ(curved->Text(), u"Plain");
  EXPECT_TRUE(curved->IsTextShape());
}

TEST_F(OutlineText, ShapesOfOneFaceShareAFont) {
  auto* a = AddText<TdtpCurvedText>(doc, u"Ab");
  auto* b = AddText<TdtpWavyText>(doc, u"Cd");
  ASSERT_NE(a->Font(), nullptr);
  // This compares pointers, not names: both shapes use one font object, and its RefCount follows
  // the shapes using it. Moving b to another face takes the count from 2 to 1 and leaves the
  // manager with two fonts.
  EXPECT_EQ(a->Font(), b->Font());
  EXPECT_EQ(a->Font()->RefCount, 2);
  b->SetFontName("DejaVu Sans");
  EXPECT_EQ(a->Font()->RefCount, 1);
  EXPECT_EQ(doc.FontManager()->FontCount(), 2);
}

TEST_F(OutlineText, ACurvedTextBendsOnAnArcOfTwiceItsAngle) {
  auto* text = AddText<TdtpCurvedText>(doc, u"Curved text");
  const double straightWidth = text->TextWidth();
  EXPECT_NEAR(text->DocWidth(), straightWidth, 1e-3);
  text->SetCurveAngle(90);
  // The arc spans twice the set angle, here 180 degrees, and the text's width is its length: 100 /
  // pi = 31.83.
  EXPECT_NEAR(text->Radius(100), 31.83, 0.01);
  // Bent over half a circle: the box is about the diameter wide and the radius high.
  const double r = text->Radius(straightWidth);
  EXPECT_NEAR(text->DocWidth(), 2 * r, 0.25 * r + 10);
  EXPECT_GT(text->DocHeight(), r * 0.5);
  const TFloatRect b = Bounds(text->GlyphPolygon());
  EXPECT_NEAR(b.Left, 0, 1e-3);
  EXPECT_NEAR(b.Top, 0, 1e-3);
}

TEST_F(OutlineText, AFlatWaveIsStraightButMovedToTheOrigin) {
  auto* wavy = AddText<TdtpWavyText>(doc, u"Wave");
  wavy->WaveX().SetWaveLength(20);  // amplitude 0: not active
  const TFloatRect b = Bounds(wavy->GlyphPolygon());
  EXPECT_FLOAT_EQ(b.Left, 0);
  EXPECT_FLOAT_EQ(b.Top, 0);
  auto* plain = AddText<TdtpTransFormText>(doc, u"Wave");
  const TFloatRect p = Bounds(plain->GlyphPolygon());
  // Only the sizes are compared, because nothing here requires the plain text's box to start at
  // the origin as the wavy one's does.
  EXPECT_NEAR(b.Right - b.Left, p.Right - p.Left, 0.05);
  EXPECT_NEAR(b.Bottom - b.Top, p.Bottom - p.Top, 0.05);
}

TEST_F(OutlineText, WildValuesFromAFileGiveACleanResult) {
  auto* curved = AddText<TdtpCurvedText>(doc, u"Tiny angle");
  // Such an angle gives an enormous radius: a 100 mm text would need about 2.9e33 mm, where
  // rounding swallows the height of a letter. The height must still come out as that of the
  // straight text.
  curved->SetCurveAngle(1e-30f);
  EXPECT_TRUE(std::isfinite(curved->DocWidth()) && std::isfinite(curved->DocHeight()));
  EXPECT_NEAR(curved->DocHeight(), curved->TextHeight(), 1e-3);
  auto* wavy = AddText<TdtpWavyText>(doc, u"Huge wave");
  wavy->WaveX().SetWaveLength(10);
  wavy->WaveX().SetAmplitude(1e30f);
  EXPECT_TRUE(std::isfinite(wavy->DocHeight()));
  // A 32-bit 16.16 number covers 65536 units from its lowest to its highest value, so a box around
  // such points cannot be taller, whatever the amplitude.
  EXPECT_LE(wavy->DocHeight(), 65536.0f);
  TBitmap32 bitmap;
  bitmap.SetSize(64, 64);
  TDeviceContext device;
  wavy->Paint(bitmap, device);  // draws without a fault
}

// The text seeds of the shape XML fuzzer: values a file may carry that no editor sets.
// (The fuzzer itself reads every seed; this pins what the text kinds make of theirs.)
TEST_F(OutlineText, TheTextSeedsOfTheShapeReaderReadAndDrawCleanly) {
  const std::filesystem::path folder = std::filesystem::path(ORVELLE_GOLDEN) / "../fuzz/corpus/shape_xml_fuzz";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto bytes = test::ReadFile(entry.path().string());
    auto xml = CreateXmlDocument("");
    xml->ReadFromString(std::string(bytes.begin(), bytes.end()));
    auto shape = CreateShapeOfClass(xml->Root().ReadString("ClassName"));
    // The folder holds the seeds of every shape kind; the text kinds' are read here.
    if (!dynamic_cast<TdtpTextBaseShape*>(shape.get())) continue;
    // Kept because the move into the document leaves the unique_ptr empty. The shapes of earlier
    // seeds stay in the document while later ones are read.
    TdtpShape* s = shape.get();
    doc.ShapeAdd(std::move(shape));
    s->ReadShapeXml(xml->Root());
    s->Loaded();
    EXPECT_TRUE(std::isfinite(s->DocWidth()) && std::isfinite(s->DocHeight())) << entry.path();
    TBitmap32 bitmap;
    bitmap.SetSize(200, 200);
    TdtpTransform m;
    // Millimetres to pixels: the 200 pixel bitmap covers about 16.9 mm, so a larger shape is also
    // painted past its edges.
    m.Scale(GoldenDpm, GoldenDpm);
    TDeviceContext device;
    device.PaintTransform = m;
    s->Paint(bitmap, device);
    ++seen;
  }
  // Without this count the test would pass without checking anything if the folder held no text
  // seeds.
  EXPECT_GE(seen, 4);
}

// Starts with a 40 x 30 box whose corners are numbered row by row: 0 at (0, 0), 1 at (40, 0), 2 at
// (0, 30) and 3 at (40, 30).
class Projective : public OutlineText {
protected:
  void SetUp() override {
    OutlineText::SetUp();
    text = AddText<TdtpProjectiveText>(doc, u"Corners", "Arial", 0);
    // Clears the records of adding and setting up the text, so that the undo steps a test takes
    // back are its own corner moves.
    doc.ClearUndo();
  }
  TdtpProjectiveText* text = nullptr;
};

TEST_F(Projective, ACornerDragGrowsTheBoxAndHalfTheEdgeGoesToTheFont) {
  EXPECT_FLOAT_EQ(text->GetFontHeight(), 30);
  text->SetPoints(3, {40, 40});
  // The font height is the mean of the two side edges: the left stays 30, the right grows to 40,
  // and (30 + 40) / 2 = 35. The box takes the full 40.
  EXPECT_FLOAT_EQ(text->GetFontHeight(), 35);
  EXPECT_FLOAT_EQ(text->DocHeight(), 40);
  EXPECT_FLOAT_EQ(text->DocWidth(), 40);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(text->GetPoints(i), (TFloatPoint{i == 1 ? 40.0f : 0.0f, i == 2 ? 30.0f : 0.0f}));
}

TEST_F(Projective, CornerHandlesSitOnThePointsAndADragMovesOnlyTheirCorner) {
  // The handles are brought up to date before they are read: four corners at indices 0 to 3, then
  // the rotation handle at 4.
  text->UpdateHandles();
  TdtpHandlePainter& painter = *text->HandlePainter();
  ASSERT_EQ(painter.HandleCount(), 5);
  EXPECT_EQ(painter.GetHandles(3)->Position, (TFloatPoint{40, 30}));
  EXPECT_EQ(painter.GetHandles(3)->Kind, hkPoint);
  EXPECT_EQ(painter.GetHandles(4)->Kind, hkRotate);
  EXPECT_EQ(painter.GetDragLines(1)->Kind, hkRight);
  // Imitates a drag by hand: choose the handle, give it a tracked position, then let ApplyTracking
  // carry it into the shape.
  text->TrackHandleIndex = 3;
  painter.GetHandles(3)->TrackedPosition = {40, 40};
  text->ApplyTracking();
  EXPECT_EQ(text->GetPoints(3), (TFloatPoint{40, 40}));
  EXPECT_FLOAT_EQ(text->DocHeight(), 40);
}

TEST_F(Projective, AFontHeightScalesTheCornersAndAFlatQuadrilateralIsHarmless) {
  // Half of the initial 30, so both sides of the box halve: 40 x 30 becomes 20 x 15.
  text->SetFontHeight(15);
  EXPECT_FLOAT_EQ(text->DocWidth(), 20);
  EXPECT_FLOAT_EQ(text->DocHeight(), 15);
  EXPECT_EQ(text->GetPoints(3), (TFloatPoint{20, 15}));
  // Lifts both lower corners onto the upper edge. Both side edges are then 0 long, and so is their
  // mean, the font height.
  text->SetPoints(2, {0, 0});
  text->SetPoints(3, {20, 0});
  EXPECT_FLOAT_EQ(text->GetFontHeight(), 0);
  text->SetText(u"Flat");  // laid out again over no height at all
  EXPECT_EQ(text->Text(), u"Flat");
}

TEST_F(Projective, UndoingCornerDragsStepByStepRestoresEachState) {
  const std::string start = ShapeXml(*text);
  text->SetPoints(3, {40, 40});
  const std::string first = ShapeXml(*text);
  text->SetPoints(0, {-5, -5});
  // The left side moves to -5 while the right stays at 40, which makes the box 45 wide. Undo has
  // to bring back the box as well as the corner.
  EXPECT_FLOAT_EQ(text->DocWidth(), 45);
  doc.Undo();
  EXPECT_EQ(ShapeXml(*text), first);
  doc.Undo();
  EXPECT_EQ(ShapeXml(*text), start);
  doc.Redo();
  EXPECT_EQ(ShapeXml(*text), first);
}

// Saved without page 2 ever shown, reopened on a machine without its face: the stored
// glyphs still draw it.
TEST_F(OutlineText, AFontOfAnUnreadPageSurvivesASave) {
  test::TempDir dir;
  const std::string folder = dir.File("fonts");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(test::LiberationMonoFile(), folder + "/LiberationMono-Regular.ttf");
  AddOutlineFontFolder(folder);
  TArrayOfArrayOfFixedPoint drawn;
  {
    TdtpDocument first;
    // Embedding puts the glyphs into the file; the last load depends on them once the font folder
    // is no longer in use.
    first.SetFontEmbedding(true);
    first.PageAdd(nullptr);
    first.SetCurrentPageIndex(1);
    auto* text = AddText<TdtpCurvedText>(first, u"Mono", "Liberation Mono");
    drawn = text->GlyphPolygon();
    first.SaveToFile(dir.File("a.dtp"));
  }
  {
    // This document never makes the second page current, so saving has to carry that page's font
    // from a.dtp to b.dtp without the page being shown.
    TdtpDocument second;
    second.LoadFromFile(dir.File("a.dtp"));
    second.SaveToFile(dir.File("b.dtp"));
  }
  test::UseTestFonts();  // the folder is gone
  TdtpDocument third;
  third.LoadFromFile(dir.File("b.dtp"));
  third.SetCurrentPageIndex(1);
  ASSERT_EQ(third.ShapeCount(), 1);
  auto* text = dynamic_cast<TdtpCurvedText*>(third.GetShapes(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GlyphPolygon(), drawn);
}

// Enough of a curvy letter for its glyphs to pass the points one text may draw.
std::u16string TooManyPoints(TdtpPolygonText& shape) {
  TdtpFontRenderer renderer(shape.Font());
  const int64_t each = renderer.CountTextPoints(u"@");
  return std::u16string(size_t(TdtpFontRenderer::MaxTextPoints / std::max<int64_t>(each, 1) + 1000), u'@');
}

TEST_F(OutlineText, ATextOfTooManyOutlinePointsIsRefusedAndTheShapeKeepsItsText) {
  for (bool wavy : {false, true}) {
    // The cast gives both branches a common type, since pointers to the two sibling classes do not
    // convert to each other.
    TdtpPolygonText* shape = wavy ? static_cast<TdtpPolygonText*>(AddText<TdtpWavyText>(doc, u"kept"))
                                  : AddText<TdtpCurvedText>(doc, u"kept");
    ASSERT_TRUE(shape->HasFont());
    const std::u16string hostile = TooManyPoints(*shape);
    const int undo = doc.UndoCount();
    const TWorkUsage usage = MeasureWork([&] {
      // The only successful way out is the return: EFontError was thrown and the old text is still
      // there. Acceptance, or a refusal that altered the text, falls through to the throw below.
      try {
        shape->SetText(hostile);
      } catch (const EFontError&) {
        if (shape->Text() == u"kept") return;
      }
      throw Exception("not refused, or the text changed");
    });
    EXPECT_TRUE(usage.Finished) << usage.Failure;
    // Sanitizers add time and memory of their own, so the limits are checked only in builds
    // without them.
    if (!UnderSanitizer()) {
      EXPECT_LT(usage.Seconds, 2.0);
      EXPECT_LT(usage.PeakMegabytes, 256.0);
    }
    // A repeated refusal must behave the same, and neither attempt may leave an undo record.
    EXPECT_THROW(shape->SetText(hostile), EFontError);
    EXPECT_EQ(shape->Text(), u"kept");
    EXPECT_EQ(doc.UndoCount(), undo);
  }
}

TEST_F(OutlineText, AStoredTextOfTooManyOutlinePointsIsLeftOutOnReading) {
  auto* shape = AddText<TdtpCurvedText>(doc, u"x");
  ASSERT_TRUE(shape->HasFont());
  const std::u16string hostile = TooManyPoints(*shape);
  auto xml = CreateXmlDocument("PageK");
  doc.CurrentPage()->WriteShapeXml(xml->Root());
  std::string text = xml->WriteToString();
  const size_t at = text.find("<Text>x</Text>");
  ASSERT_NE(at, std::string::npos);
  // SetText would refuse this string, so it is spliced into the XML instead. The 14 characters
  // replaced are the whole element: 6 for the opening tag, 1 for the x and 7 for the closing tag.
  text.replace(at, 14, "<Text>" + Utf16ToUtf8(hostile) + "</Text>");
  const TWorkUsage usage = MeasureWork([&] {
    auto read = CreateXmlDocument("PageK");
    read->ReadFromString(text);
    TdtpDocument other;
    // The page reads on without the refused shape.
    other.CurrentPage()->ReadShapeXml(read->Root());
    if (other.ShapeCount() != 0) throw Exception("read without a refusal");
  });
  EXPECT_TRUE(usage.Finished) << usage.Failure << " (" << text.size() << " bytes)";
  if (!UnderSanitizer()) {
    EXPECT_LT(usage.Seconds, 2.0) << text.size() << " bytes";
    EXPECT_LT(usage.PeakMegabytes, 256.0) << text.size() << " bytes";
  }
}

TEST_F(OutlineText, GoldenPictures) {
  auto* plain = AddText<TdtpCurvedText>(doc, u"Outline");
  plain->SetFontUseOutline(true);
  plain->SetFontColor(0x30C0F0);
  plain->SetFontOutlineWidth(0.4f);
  auto* curved = AddText<TdtpCurvedText>(doc, u"Curved text");
  curved->SetCurveAngle(60);
  auto* wavy = AddText<TdtpWavyText>(doc, u"Wavy text");
  wavy->WaveX().SetWaveLength(20);
  wavy->WaveX().SetAmplitude(2);
  auto* projective = AddText<TdtpProjectiveText>(doc, u"Warp", "Arial", 0);
  projective->SetPoints(3, {40, 40});
  // Arabic letters that join, including a lam followed by an alef, in a script running from right
  // to left.
  auto* arabic = AddText<TdtpCurvedText>(doc, u"\u0628\u0644\u0627 \u0628\u0628\u0628", "DejaVu Sans");
  const std::pair<TdtpShape*, const char*> scenes[] = {
    {plain, "shapes/text_outline"}, {curved, "shapes/text_curved"}, {wavy, "shapes/text_wavy"},
    {projective, "shapes/text_projective"}, {arabic, "shapes/text_arabic"},
  };
  for (const auto& [shape, name] : scenes) {
    // Each bitmap is sized to its shape's own box: the projective text, 40 mm each way after its
    // corner move, gives 40 x 11.81 = 472.4, rounded to 472 pixels.
    auto bitmap = shape->RenderToBitmap(int(std::lround(shape->DocWidth() * GoldenDpm)),
                                        int(std::lround(shape->DocHeight() * GoldenDpm)), 4, dtScreen);
    ASSERT_NE(bitmap, nullptr) << name;
    const auto result = test::CompareWithGolden(*bitmap, name, 2);
    EXPECT_TRUE(result.Matches) << result.Message;
  }
}

}  // namespace
}  // namespace orv

/*
 * Tests a photo shape that shows a cropped part of its picture: first the pure geometry of
 * fitting, margins and constraining, then painting, undo, saving and the crop dialog. Most tests
 * put a shape on the fixture's document, load a picture of known size, and compare the crop
 * rectangle, the pixels and the undo count with values worked out by hand. Undo counts mean
 * something only after the history has been cleared, and the global application services and the
 * resource counters are shared between tests, so they are put back or read as differences.
 */
#include "shapes/crop_bitmap.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "engine/app_services.h"
#include "engine/document.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/graphics.h"
#include "platform/rtl/stream.h"
#include "shapes/shape_kinds.h"
#include "tests/shapes/photo_kit.h"
#include "tests/shapes/vector_shape_kit.h"
#include "tests/support/compare.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/errors.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using test::CornerPicture;

// Largest difference in a colour channel accepted where a picture may have gone through JPEG on
// its way into a document. Comparisons with a picture read from its PNG file use SamePixels
// instead and allow nothing.
constexpr int kJpegStep = 8;

class CropBitmap : public ::testing::Test {
protected:
  void SetUp() override { RegisterShapeKinds(); }

  // A crop bitmap on the document's page, at (10, 10) and size w x h mm.
  TdtpCropBitmap* AddCrop(float w, float h) {
    // The plain pointer is taken before the move, since the document owns the shape from then on
    // and the caller only borrows it. The bounds are set before the shape joins the document, and
    // the history is cleared last, so a test starts at an undo count of 0. Adding a second shape
    // this way also wipes what a test has recorded so far.
    auto created = std::make_unique<TdtpCropBitmap>();
    TdtpCropBitmap* crop = created.get();
    crop->SetDocBounds(10, 10, w, h);
    doc.ShapeAdd(std::move(created));
    doc.ClearUndo();
    return crop;
  }
  static void Load(TdtpCropBitmap& crop, int32_t w, int32_t h) {
    const auto picture = CornerPicture(w, h);
    crop.Resource().LoadFromBitmap(picture.get(), ".png");
  }

  TdtpDocument doc;
};

TEST(CropGeometry, FitCropRectAndMargin) {
  // The scale is the smaller of the two pixels-per-mm ratios, so the crop touches the picture on
  // at least one axis and is centred on the other. For 4000 x 3000 in 100 x 100 mm that is min(40,
  // 30) = 30 px per mm: a square of 3000 px starting at (4000 - 3000) / 2 = 500. Its 20 mm margin
  // would be 600 px and is capped at 236.
  struct Case { int32_t pw, ph; float dw, dh; TRect fit; int32_t margin; } cases[] = {
    {4000, 3000, 100, 100, {500, 0, 3500, 3000}, 236},  // 20 mm at 300 dpi at most
    {4000, 3000, 200, 100, {0, 500, 4000, 2500}, 236},
    {300, 200, 100, 100, {50, 0, 250, 200}, 40},        // 2 px per mm: 40 px for 20 mm
    {301, 200, 0, 0, {150, 100, 150, 100}, 236},        // no proportions: an empty crop in the middle
    {400, 300, 1e-30f, 1e30f, {200, 0, 200, 300}, 0},   // an absurd shape from a file
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitCropRect(c.pw, c.ph, c.dw, c.dh), c.fit) << c.pw << " x " << c.ph << " in " << c.dw << " x " << c.dh;
    EXPECT_EQ(CropMargin(c.pw, c.ph, c.dw, c.dh), c.margin) << c.pw << " x " << c.ph;
  }
}

// Columns of the target that the crop left untouched (transparent) from the left.
int TransparentColumns(const TBitmap32& b, int32_t y) {
  // The bound is tested before the pixel is read, so a row with nothing drawn returns the full
  // width instead of reading past its end.
  int n = 0;
  while (n < b.Width() && AlphaComponent(b.Pixel(n, y)) == 0) ++n;
  return n;
}

TEST(CropGeometry, DrawCroppedLeavesTheOverhangEmptyAndNeverOverflows) {
  const auto picture = CornerPicture(400, 300);
  // The target is 200 px wide. A crop 400 px wide gives a scale of 0.5, so one that starts at 100
  // has the picture's right edge at (400 - 100) x 0.5 = 150. In the widest case the crop measures
  // 4,294,967,294 px across, which no 32-bit integer holds: right minus left has to be worked out
  // in a wider type.
  struct Case { TRect crop; int left, right; } cases[] = {
    {{0, 0, 400, 300}, 0, 200},       // all of it
    {{-100, 0, 300, 300}, 50, 200},   // 100 px left of the picture at s = 0.5: a 50 px band
    {{100, 0, 500, 300}, 0, 150},     // the same on the right
    {{-2000000000, 0, 400, 300}, 200, 200},  // the picture shrinks to nothing
    {{0, 0, 2000000000, 300}, 200, 200},
    {{-2147483647, -2147483647, 2147483647, 2147483647}, 200, 200},
    {{300, 300, 100, 0}, 200, 200},   // inverted: nothing
  };
  for (const auto& c : cases) {
    TBitmap32 target(200, 150);
    // Starting from full transparency is what lets the column counts tell pixels that were drawn
    // from pixels left alone.
    target.Clear(0);
    SetResamplerQuality(target, 2);
    DrawCropped(*picture, target, c.crop, target.BoundsRect(), 200);
    // Row 149 is the target's last one, so a picture that falls short of the bottom shows up here
    // as an empty row.
    const int left = TransparentColumns(target, 149);
    int right = 200;
    while (right > left && AlphaComponent(target.Pixel(right - 1, 149)) == 0) --right;
    EXPECT_NEAR(left, c.left, 1) << c.crop.Left << "," << c.crop.Top << "," << c.crop.Right << "," << c.crop.Bottom;
    // Where nothing is drawn, the scan from the left has already used up the row and the one from
    // the right has nothing to find, so its result is checked only for the other cases.
    if (c.left < 200) {
      EXPECT_NEAR(right, c.right, 1) << c.crop.Left << " .. " << c.crop.Right;
    }
  }
}

TEST_F(CropBitmap, ScreenDrawsLargePicturesDraftAndPrintingAlwaysLanczos) {
  // Paint leaves the resampler it chose on the target, and that is where the choice can be read
  // afterwards. The cast gives null for a resampler without a kernel; the && then answers false
  // before the kernel is touched.
  auto isLanczos = [](const TBitmap32& b) {
    auto* kernel = dynamic_cast<TKernelResampler*>(&b.Resampler());
    return kernel && std::string(kernel->Kernel().ClassName()) == "TLanczosKernel";
  };
  struct Case { int32_t w, h; bool printing, adjusting, lanczos; } cases[] = {
    {127, 3937, false, false, true},   // 499,999 pixels
    {1000, 500, false, false, false},  // 500,000: draft
    {1000, 500, true, false, true},
    {127, 3937, false, true, false},   // a slider being dragged: draft
  };
  for (const auto& c : cases) {
    TdtpCropBitmap* crop = AddCrop(20, 20);
    Load(*crop, c.w, c.h);
    crop->SetAdjusting(c.adjusting);
    TBitmap32 target(40, 40);
    SetResamplerQuality(target, c.lanczos ? 2 : 0);  // the other kind beforehand
    TDeviceContext device;
    // At 2 px per mm the shape's 20 mm come to 40 px, the side of the target. The transform and
    // the two resolution fields have to state the same scale.
    device.PaintTransform.Scale(2, 2);
    device.Dpm = device.OutputDpm = 2;
    device.Printing = c.printing;  // an output of the page, on the screen's kind of target
    crop->Paint(target, device);
    EXPECT_EQ(isLanczos(target), c.lanczos) << c.w << " x " << c.h << (c.printing ? " printing" : "");
    EXPECT_GT(AlphaComponent(target.Pixel(20, 20)), 0);
  }
}

TEST_F(CropBitmap, LoadingFitsTheCropOrAdaptsTheShape) {
  // Without adapting, the shape keeps its bounds and the crop gives way: a square of 300 px,
  // centred at (400 - 300) / 2 = 50. The first child shape is part of the placeholder and is
  // hidden once there is a picture.
  TdtpCropBitmap* crop = AddCrop(100, 100);
  EXPECT_TRUE(crop->GetShapes(0)->Visible());
  Load(*crop, 400, 300);
  EXPECT_EQ(crop->CropRect(), (TRect{50, 0, 350, 300}));
  EXPECT_EQ(crop->GetDocRect(), (TFloatRect{10, 10, 110, 110}));
  EXPECT_FALSE(crop->GetShapes(0)->Visible());

  // Adapting turns this round: the crop is the whole picture and the shape changes. An area of
  // 10,000 mm² at 4:1 gives sqrt(10000 x 4) = 200 mm of width, and about the old centre at 60 mm
  // the left edge lands at 60 - 100 = -40.
  TdtpCropBitmap* adapt = AddCrop(100, 100);
  adapt->SetAdaptAspectToImage(true);
  Load(*adapt, 400, 100);  // the area kept: 200 x 50 mm about the centre
  EXPECT_EQ(adapt->CropRect(), (TRect{0, 0, 400, 100}));
  EXPECT_NEAR(adapt->DocWidth(), 200, 1e-3);
  EXPECT_NEAR(adapt->DocLeft(), -40, 1e-3);
  EXPECT_EQ(doc.UndoCount(), 0);  // a load is no edit
}

TEST_F(CropBitmap, LoadEventReenablesUndoOnEveryPath) {
  // Each row leaves the load handler by a different way, and undo has to be on again after all of
  // them, or later edits would go unrecorded. A width of 0 marks the rows that end without a
  // picture, and so also says whether the placeholder is expected to show. The undecodable bytes
  // must not raise from the load itself.
  struct Case { const char* what; int32_t w, h; bool adapt; float size; bool garbage; } cases[] = {
    {"a picture", 40, 30, false, 50, false},
    {"adapting", 40, 30, true, 50, false},
    {"adapting a shape without area", 40, 30, true, 0, false},
    {"no picture", 0, 0, false, 50, false},
    {"bytes that do not decode", 0, 0, false, 50, true},
  };
  for (const auto& c : cases) {
    TdtpCropBitmap* crop = AddCrop(c.size, c.size);
    crop->SetAdaptAspectToImage(c.adapt);
    if (c.garbage) {
      TStringStream junk("not a picture at all");
      crop->Resource().LoadFromStream(&junk, ".png", 0);
    } else if (c.w > 0) {
      Load(*crop, c.w, c.h);
    } else {
      crop->Resource().LoadFromBitmap(nullptr, ".png");
    }
    EXPECT_TRUE(doc.UndoEnabled()) << c.what;
    EXPECT_EQ(crop->GetShapes(0)->Visible(), c.w == 0) << c.what;
  }
}

TEST_F(CropBitmap, AFailingSetCropRectKeepsTheOldCropClosesTheGroupAndRaises) {
  TdtpCropBitmap* crop = AddCrop(40, 30);
  Load(*crop, 400, 300);
  const TRect before = crop->CropRect();
  // The listener runs in the middle of the change, after the undo group has been opened. The
  // setter therefore has to put the old crop back and close the group on its way out, while still
  // letting the exception through to the caller.
  crop->OnChange = [](TdtpShape*) { throw std::runtime_error("listener failed"); };
  for (bool moving : {false, true}) {
    EXPECT_THROW(moving ? crop->MoveCropRect({1, 2, 3, 4}) : crop->SetCropRect({1, 2, 3, 4}), std::runtime_error);
    EXPECT_EQ(crop->CropRect(), before);
    EXPECT_EQ(doc.UndoGroupCount(), 0);
  }
}

TEST_F(CropBitmap, CropEditsAreOneUndoStepAndUnchangedValuesRecordNothing) {
  TdtpCropBitmap* crop = AddCrop(40, 30);
  Load(*crop, 400, 300);
  const TRect before = crop->CropRect();
  // Setting a property by name to the value it already has must leave no record. The load before
  // it recorded nothing either, so the count is still 0.
  crop->SetValueByName("CropRectLeft", std::to_string(before.Left));
  EXPECT_EQ(doc.UndoCount(), 0);
  crop->SetCropRect({-20, -10, 380, 290});
  // The count is of single records, not of groups: the four sides changed from 0, 0, 400, 300, one
  // record each. They share a group, which is why a single Undo brings back the whole rectangle.
  EXPECT_EQ(doc.UndoCount(), 4);
  doc.Undo();
  EXPECT_EQ(crop->CropRect(), before);
  doc.Redo();
  EXPECT_EQ(crop->CropRect(), (TRect{-20, -10, 380, 290}));
}

TEST(CropArea, ResizingKeepsProportionsAndStopsAtThePicturePlusMargin) {
  TCropArea area{400, 300, 20};
  // The picture plus its margin spans -20 to 420 across and -20 to 320 down. In the first case the
  // sides grew by 1.4 and 1.13; the larger factor wins, so the height becomes 75 x 1.4 = 105 and
  // the bottom 205. In the third, 40 x 30 may grow at most 11 times, to 440 x 330, and is then
  // shifted until it lies inside, which puts its top at 320 - 330 = -10.
  struct Case { const char* what; TFloatRect old, dragged, expected; } cases[] = {
    {"corner out, wider than higher", {100, 100, 200, 175}, {100, 100, 240, 185}, {100, 100, 240, 205}},
    {"corner in: the smaller factor", {100, 100, 200, 175}, {100, 100, 180, 170}, {100, 100, 180, 160}},
    {"far out: picture plus margin", {0, 0, 40, 30}, {0, 0, 2000, 30}, {-20, -10, 420, 320}},
    {"moved past the left edge", {0, 0, 40, 30}, {-90, 10, -50, 40}, {-20, 10, 20, 40}},
    {"moved past the bottom", {0, 0, 40, 30}, {5, 400, 45, 430}, {5, 290, 45, 320}},
    {"an old side of 0 keeps the old place", {10, 10, 10, 40}, {0, 0, 50, 80}, {10, 10, 10, 40}},
    {"dragged through itself keeps the size", {100, 100, 200, 175}, {100, 100, 50, 50}, {100, 100, 200, 175}},
  };
  for (const auto& c : cases) {
    // ConstrainCrop corrects the dragged rectangle in place and needs the old one beside it,
    // because proportions and size are taken from there.
    TFloatRect r = c.dragged;
    area.ConstrainCrop(c.old, r);
    EXPECT_NEAR(r.Left, c.expected.Left, 1e-3) << c.what;
    EXPECT_NEAR(r.Top, c.expected.Top, 1e-3) << c.what;
    EXPECT_NEAR(r.Right, c.expected.Right, 1e-3) << c.what;
    EXPECT_NEAR(r.Bottom, c.expected.Bottom, 1e-3) << c.what;
  }
  // The sides are held to the allowed area and rounded to whole pixels: -30.4 becomes -20 and 600
  // becomes 420. A fraction of exactly one half is not rounded up here, as 10.5 gives 10, while
  // 200.6 gives 201.
  EXPECT_EQ(area.GetCropRect({-30.4f, 10.5f, 600, 200.6f}), (TRect{-20, 10, 420, 201}));
}

// The right half of the band masked out.
class HalfMask : public TdtpMaskEffect {
public:
  // The map is addressed in the same coordinates as the rectangle, not from the band's corner.
  // Bytes left of the middle stay as they were handed in, so this effect only takes away.
  void CombineMasks(TByteMap& map, const TRect& rect) override {
    for (int32_t y = rect.Top; y < rect.Bottom; ++y)
      for (int32_t x = rect.Left + rect.Width() / 2; x < rect.Right; ++x) map.ScanLine(y)[x] = 0;
  }
};

TEST(CropArea, OverlayDarkensOutsideWashesOutTheMaskAndDrawsTheFrame) {
  const TColor32 blue = 0xFF2040C0;
  TBitmap32 buffer(40, 40);
  buffer.Clear(blue);
  HalfMask mask;
  TdtpFrameEffect frame;
  TBitmap32 border(8, 8);
  border.Clear(0);
  for (int i = 0; i < 8; ++i) border.SetPixel(i, 0, 0xFFFF0000);  // a red top edge
  frame.Frame().SetBitmap(&border);
  TCropArea area{100, 100, 0, &mask, &frame};
  // The band is 20 px wide from x = 10, so the mask's cut falls at x = 20: the probe at 12 lies in
  // the half that is kept, the one at 27 in the half masked out. Both are on row 20, well below
  // the frame's red edge on row 10.
  area.PaintOverlay(buffer, {9.6f, 10.2f, 30.4f, 50});  // rounded and clipped: 10, 10, 30, 40

  // The expected colours are built with the raster code's own merge function, so its rounding
  // cannot make them differ. Masking the alpha byte with 0x80 leaves 128, which lets about half of
  // the colour through over black.
  const TColor32 dark = MergeColorWithAlpha(blue & 0x80FFFFFF, 0xFF000000, 255);
  EXPECT_EQ(buffer.Pixel(5, 5), dark);    // above and left
  EXPECT_EQ(buffer.Pixel(35, 20), dark);  // right of the band
  EXPECT_EQ(buffer.Pixel(12, 20), MergeColorWithAlpha(blue & 0xFEFFFFFF, 0xFFFFFFFF, 255));  // kept: alpha 254
  EXPECT_EQ(buffer.Pixel(27, 20), MergeColorWithAlpha(blue & 0x7FFFFFFF, 0xFFFFFFFF, 255));  // masked: 127
  EXPECT_EQ(buffer.Pixel(15, 10), 0xFFFF0000u);  // the frame's edge along the band's top
}

TEST_F(CropBitmap, ATurnSurvivesSavingEmbeddedSwitchingToALinkAndReloading) {
  test::TempDir dir;
  const std::string file = dir.File("photo.png");
  const auto original = CornerPicture(40, 30);
  test::WritePicture(*original, file);
  TBitmap32 turned;
  turned.Assign(*original);
  Rotate90CW(turned);

  TMemoryStream first;
  {
    // The first of three documents. It embeds the photo with its pixels already turned, the second
    // reads it and switches it to a link, and the third has only the file, which was never turned.
    TdtpDocument a;
    auto created = std::make_unique<TdtpCropBitmap>();
    TdtpCropBitmap* crop = created.get();
    a.ShapeAdd(std::move(created));
    crop->Resource().LoadFromFile(file, 0, 0, 600);
    {
      // The access to the bitmap ends with this block, so Changed() is called after it has been
      // given up.
      TdtpBitmapAccess picture = crop->Resource().Bitmap();
      Rotate90CW(*picture);
    }
    crop->Resource().Changed();
    // This only notes the angle; the pixels were turned above. Embedded bytes are stored as turned
    // and must not be turned again, while a linked file needs the angle to be turned after
    // reading.
    crop->SetImageRotate(90);
    a.SaveToStream(first);
  }
  TMemoryStream second;
  {
    TdtpDocument b;
    first.SetPosition(0);
    b.LoadFromStream(first);
    auto* crop = dynamic_cast<TdtpCropBitmap*>(b.GetShapes(0));
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->ImageRotate(), 90);  // read from an embedded picture too
    // Not turned again (an opaque picture may be kept as JPEG: a few steps at the red
    // block's edges, where a wrong turn would differ by the whole range).
    EXPECT_LE(test::MaxChannelDifference(*crop->Resource().Bitmap(), turned), kJpegStep);
    crop->SetResourceStorage(rsExternal);
    b.ForceFullSave();  // as the application's save does after setting every photo's storage
    b.SaveToStream(second);
  }
  TdtpDocument c;
  second.SetPosition(0);
  c.LoadFromStream(second);
  auto* crop = dynamic_cast<TdtpCropBitmap*>(c.GetShapes(0));
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->Resource().Storage(), TdtpResourceStorage::rsExternal);
  // No tolerance here: these pixels come straight from the PNG file, so they have to match
  // exactly.
  EXPECT_TRUE(test::SamePixels(*crop->Resource().Bitmap(), turned));  // the file, turned on reading
}

TEST_F(CropBitmap, StoredKeysAndTurnsThatAreNoQuarterTurn) {
  const auto picture = CornerPicture(40, 30);
  // Of these angles only 90 and 270 turn the picture on reading, which shows as a width of 30
  // instead of 40. The others turn nothing, yet the number itself is kept and written back as it
  // was read.
  struct Case { int32_t rotate; bool turns; } cases[] = {{90, true}, {270, true}, {360, false}, {45, false}, {-90, false}};
  test::TempDir dir;
  const std::string file = dir.File("p.png");
  test::WritePicture(*picture, file);
  for (const auto& c : cases) {
    TdtpCropBitmap crop;
    const std::string xml = "<Shape><Image><Storage>External</Storage><Filename>" + file +
                            "</Filename></Image><CropRectLeft>-5</CropRectLeft><CropRectRight>2147483647</CropRectRight>"
                            "<ImageRotate>" + std::to_string(c.rotate) + "</ImageRotate><TempImage/></Shape>";
    test::ReadShapeXmlText(crop, xml);
    EXPECT_EQ(crop.ImageRotate(), c.rotate);
    // The two sides missing from the element read as 0, and the extreme values are taken over
    // unchanged: reading neither clamps the crop nor fits it to the picture.
    EXPECT_EQ(crop.CropRect(), (TRect{-5, 0, 2147483647, 0}));
    EXPECT_EQ(crop.Resource().Bitmap()->Width(), c.turns ? 30 : 40) << c.rotate;
    EXPECT_FALSE(crop.GetShapes(0)->Visible());
    const auto written = test::ShapeElement(crop);
    EXPECT_EQ(written.Xml.Root().ReadInteger("ImageRotate", -1), c.rotate);
    EXPECT_EQ(written.Xml.Root().ReadInteger("CropRectRight", 0), 2147483647);
  }
  // A temporary picture in the element makes the document rewrite every page.
  auto created = std::make_unique<TdtpCropBitmap>();
  // This shape has to sit in a document, since the flag asked about belongs to the document and
  // not to the shape.
  TdtpCropBitmap* crop = created.get();
  doc.ShapeAdd(std::move(created));
  EXPECT_FALSE(doc.FullSaveForced());
  test::ReadShapeXmlText(*crop, "<Shape><TempImage/></Shape>");
  EXPECT_TRUE(doc.FullSaveForced());
  EXPECT_TRUE(crop->GetShapes(0)->Visible());
}

// A quarter turn from the photo's tool bar: the pixels, ImageRotate and a crop fitted
// to the turned picture go together, and come back together.
TEST_F(CropBitmap, AQuarterTurnIsOneUndoStepThatRestoresPixelsCropAndAngle) {
  TdtpCropBitmap* crop = AddCrop(60, 40);
  Load(*crop, 40, 30);
  const TRect ownCrop{3, 2, 33, 22};
  // A crop of the user's own, unlike the fitted one, so that the undo below shows it was really
  // restored and not merely fitted again.
  crop->SetCropRect(ownCrop);
  doc.ClearUndo();
  TBitmap32 original, once;
  // Both are copies with their own pixels, because turning changes the bitmap in the resource.
  original.Assign(*crop->Resource().Bitmap());
  once.Assign(original);
  Rotate90CW(once);
  // The turned picture is 30 x 40 px in 60 x 40 mm: min(0.5, 1) = 0.5 px per mm, so the crop is 30
  // x 20 px and starts at (40 - 20) / 2 = 10, giving 0, 10, 30, 30.
  const TRect turnedFit = FitCropRect(30, 40, 60, 40);

  int64_t changes = crop->Resource().ChangeCount();
  crop->TurnPicture();
  // The change count is compared for growth only, as one turn may raise it by more than one.
  EXPECT_GT(crop->Resource().ChangeCount(), changes);
  EXPECT_EQ(crop->ImageRotate(), 90);
  EXPECT_TRUE(test::SamePixels(*crop->Resource().Bitmap(), once));
  EXPECT_EQ(crop->CropRect(), turnedFit);
  EXPECT_EQ(doc.UndoGroupCount(), 0);

  doc.Undo();  // one step takes all of it back, to the byte
  EXPECT_EQ(crop->ImageRotate(), 0);
  EXPECT_EQ(crop->CropRect(), ownCrop);
  EXPECT_TRUE(test::SamePixels(*crop->Resource().Bitmap(), original));
  EXPECT_EQ(doc.UndoCount(), 0);
  doc.Redo();
  EXPECT_EQ(crop->ImageRotate(), 90);
  EXPECT_EQ(crop->CropRect(), turnedFit);
  EXPECT_TRUE(test::SamePixels(*crop->Resource().Bitmap(), once));

  // Four more: five in all are one turn, and every turn is a change of the picture.
  for (int i = 0; i < 4; ++i) {
    // The angle runs through 180, 270 and 0 back to 90. The last of these turns started at 0, so
    // the single Undo after the loop lands on the original picture and not on a half-turned one.
    changes = crop->Resource().ChangeCount();
    crop->TurnPicture();
    EXPECT_GT(crop->Resource().ChangeCount(), changes) << i;
  }
  EXPECT_EQ(crop->ImageRotate(), 90);
  EXPECT_TRUE(test::SamePixels(*crop->Resource().Bitmap(), once));
  EXPECT_EQ(crop->CropRect(), turnedFit);
  doc.Undo();
  EXPECT_EQ(crop->ImageRotate(), 0);
  EXPECT_TRUE(test::SamePixels(*crop->Resource().Bitmap(), original));

  // A new picture is a change too; a photo without one has nothing to turn.
  changes = crop->Resource().ChangeCount();
  Load(*crop, 20, 10);
  EXPECT_GT(crop->Resource().ChangeCount(), changes);
  // Adding this shape clears the history, so the 0 at the end speaks for the turn of the empty
  // photo alone.
  TdtpCropBitmap* empty = AddCrop(60, 40);
  empty->TurnPicture();
  EXPECT_EQ(empty->ImageRotate(), 0);
  EXPECT_EQ(doc.UndoCount(), 0);
}

// "Storage External" on: new photos link their files.
class ExternalStorageServices : public IAppServices {
public:
  // The object installs itself for as long as it lives and leaves null behind rather than what was
  // set before, so two of these must not overlap. It has to exist before the shapes are created,
  // because a new photo takes its storage from this answer.
  ExternalStorageServices() { SetAppServices(this); }
  ~ExternalStorageServices() override { SetAppServices(nullptr); }
  bool StorageExternal() const override { return true; }
};

// A link is only as good as its file: a photo whose bytes have no file to be found
// again comes back from a save with its own bytes; a photo whose file is there stays
// a link.
TEST_F(CropBitmap, WithStorageExternalOnlyPhotosWithTheirFileStayLinks) {
  ExternalStorageServices services;
  test::TempDir dir;
  const auto picture = CornerPicture(40, 30);
  const std::string kept = dir.File("kept.png"), gone = dir.File("gone.png"), unlisted = dir.File("scan.pic");
  for (const std::string& f : {kept, gone}) test::WritePicture(*picture, f);
  std::filesystem::copy_file(kept, unlisted);  // a name no format lists: kept as ".hck" bytes

  // The rows stand in the order in which the four photos are filled below; the index is all that
  // ties them together.
  struct Case { const char* what; bool embedded; } cases[] = {
      {"pasted", true}, {"decoded, then its file deleted", true}, {"read by its content", true},
      {"linked", false}};
  TMemoryStream saved;
  {
    TdtpDocument a;
    std::vector<TdtpCropBitmap*> photos;
    for (size_t i = 0; i < std::size(cases); ++i) {
      auto created = std::make_unique<TdtpCropBitmap>();
      photos.push_back(created.get());
      a.ShapeAdd(std::move(created));
      EXPECT_EQ(photos.back()->Resource().Storage(), TdtpResourceStorage::rsExternal);
    }
    photos[0]->Resource().LoadFromBitmap(picture.get(), ".hck");
    photos[1]->Resource().LoadFromFile(gone, 0, 0, 600);
    // Asking for the bitmap makes the photo read and decode its file while it is still there.
    // After the removal the resource holds the only copy.
    ASSERT_TRUE(photos[1]->Resource().Bitmap());
    std::filesystem::remove(gone);
    photos[2]->Resource().LoadFromFile(unlisted, 0, 0, 600);
    ASSERT_NO_THROW(photos[2]->Resource().Bitmap());
    ASSERT_EQ(photos[2]->Resource().GetFileExt(), ".hck");
    photos[3]->Resource().LoadFromFile(kept, 0, 0, 600);
    // What the resource thread's pass does meanwhile must not drop the only copy.
    for (TdtpCropBitmap* p : photos) p->Resource().Unload();
    a.SaveToStream(saved);
  }
  TdtpDocument b;
  saved.SetPosition(0);
  b.LoadFromStream(saved);
  ASSERT_EQ(b.ShapeCount(), int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    auto* crop = dynamic_cast<TdtpCropBitmap*>(b.GetShapes(int(i)));
    ASSERT_NE(crop, nullptr) << c.what;
    TdtpBitmapAccess back;
    ASSERT_NO_THROW(back = crop->Resource().Bitmap());
    ASSERT_TRUE(back) << c.what;
    EXPECT_TRUE(test::SamePixels(*back, *picture)) << c.what;
    // Saving decides photo by photo: the three without a file to return to come back embedded,
    // although the setting asks for links. The Data element must be there for exactly those three.
    EXPECT_EQ(crop->Resource().Storage(), c.embedded ? TdtpResourceStorage::rsEmbedded : TdtpResourceStorage::rsExternal)
        << c.what;
    const auto written = test::ShapeElement(*crop);
    EXPECT_EQ(written.Xml.Root().NodeByName("Image").NodeByName("Data").IsNull(), !c.embedded) << c.what;
  }
}

class EditCrop : public CropBitmap {
protected:
  void SetUp() override {
    // The base class has to run first, as it registers the shape kinds. The junk stream closes
    // when this method returns, so a test can open the broken file with its bytes in place.
    CropBitmap::SetUp();
    file = dir.File("photo.png");
    test::WritePicture(*CornerPicture(400, 300), file);
    broken = dir.File("broken.png");
    TFileStream junk(broken, fmCreate);
    junk.WriteBuffer("junk", 4);
  }
  test::TempDir dir;
  std::string file, broken;
  test::TFakePictureDialogs dialogs;
};

TEST_F(EditCrop, WithoutAPictureTheOpenDialogComesFirstAndCancelChangesNothing) {
  TdtpCropBitmap* crop = AddCrop(100, 100);
  crop->SetName("Photo");
  AppServices().SetLastCropPhotoFolder("/last/folder");
  // With no file queued, the fake open dialog answers as if cancelled. It must have been given the
  // remembered folder, and the crop dialog must not follow.
  crop->EditCrop();  // cancelled
  EXPECT_EQ(dialogs.OpenFolders, std::vector<std::string>{"/last/folder"});
  EXPECT_EQ(dialogs.CropDialogsShown, 0);
  EXPECT_TRUE(crop->HasNoImage());

  dialogs.Files = {broken};
  EXPECT_NE(test::ErrorOf([&] { crop->EditCrop(); }), "");
  EXPECT_TRUE(crop->HasNoImage());
  EXPECT_EQ(dialogs.CropDialogsShown, 0);

  dialogs.Files = {file};
  test::TFakeCropDialog* shown = nullptr;
  dialogs.CropScript = [&](test::TFakeCropDialog& d) {
    shown = &d;
    EXPECT_EQ(d.Caption, "Select Crop Area");
    EXPECT_EQ(d.OkCaption, "OK");
    EXPECT_TRUE(d.ReplaceVisible);
    EXPECT_EQ(d.PictureWidth, 400);
    EXPECT_EQ(d.Band, (TFloatRect{50, 0, 350, 300}));
    // Returning false cancels the crop dialog, but the picture was loaded before it opened and
    // stays, with the crop fitted to it. Cancel gives up only the changes to the band.
    return false;
  };
  crop->EditCrop();
  EXPECT_NE(shown, nullptr);
  EXPECT_EQ(crop->CropRect(), (TRect{50, 0, 350, 300}));
  EXPECT_EQ(AppServices().LastCropPhotoFolder(), dir.Path().string());
  // The remembered folder lives in the global services and would otherwise carry over into other
  // tests.
  AppServices().SetLastCropPhotoFolder("");
}

TEST_F(EditCrop, OkIsOneUndoGroupAndCancelRecordsNothing) {
  TdtpCropBitmap* crop = AddCrop(100, 100);
  crop->Resource().LoadFromFile(file, 0, 0, 600);
  doc.ClearUndo();
  const TRect before = crop->CropRect();
  dialogs.CropScript = [](test::TFakeCropDialog& d) {
    d.DragBandTo({-100, 0, 500, 600});  // held to 300 + 2 x 60 high (the margin at 3 px per mm)
    return false;
  };
  crop->EditCrop();
  EXPECT_EQ(crop->CropRect(), before);
  EXPECT_EQ(doc.UndoCount(), 0);

  dialogs.CropScript = [](test::TFakeCropDialog& d) {
    // At 3 px per mm the 20 mm margin is 60 px, so the square may be at most 300 + 120 = 420 px
    // high. The left side is held at -60, and the top moves up from 0 to -60 to keep the bottom at
    // 360.
    d.DragBandTo({-100, 0, 500, 600});
    return true;
  };
  crop->EditCrop();
  EXPECT_EQ(crop->CropRect(), (TRect{-60, -60, 360, 360}));
  doc.Undo();
  EXPECT_EQ(crop->CropRect(), before);
  EXPECT_EQ(doc.UndoCount(), 0);
}

TEST_F(EditCrop, ReplacingWithAnUnreadableFileKeepsThePicture) {
  TdtpCropBitmap* crop = AddCrop(100, 100);
  crop->Resource().LoadFromFile(file, 0, 0, 600);
  const TRect before = crop->CropRect();
  dialogs.Files = {broken};
  std::string error;
  dialogs.CropScript = [&](test::TFakeCropDialog& d) {
    // The error is caught inside the script, so the dialog carries on after the failed
    // replacement, as it would for a user who then presses Cancel.
    error = test::ErrorOf([&] { d.OnReplaceImage(); });
    return false;
  };
  crop->EditCrop();
  EXPECT_NE(error, "");
  EXPECT_EQ(crop->Resource().Bitmap()->Width(), 400);
  EXPECT_EQ(crop->CropRect(), before);

  const std::string small = dir.File("small.png");
  test::WritePicture(*CornerPicture(200, 100), small);
  dialogs.Files = {small};
  dialogs.CropScript = [&](test::TFakeCropDialog& d) {
    d.OnReplaceImage();
    EXPECT_EQ(d.PictureWidth, 200);
    // Cancel does not take a successful replacement back: the new picture stays, with a fitted
    // crop of 100 x 100 px starting at (200 - 100) / 2 = 50.
    return false;
  };
  crop->EditCrop();
  EXPECT_EQ(crop->Resource().Bitmap()->Width(), 200);
  EXPECT_EQ(crop->CropRect(), (TRect{50, 0, 150, 100}));
}

// Answers one image-load divisor, as a settings file may say it.
class DivisorServices : public IAppServices {
public:
  explicit DivisorServices(int divisor) : FDivisor(divisor) { SetAppServices(this); }
  ~DivisorServices() override { SetAppServices(nullptr); }
  int ImageLoadDivisor() const override { return FDivisor; }

private:
  int FDivisor;
};

// A dropped or loaded photo is tried before it replaces anything, yet its file is read
// once and decoded once, whichever storage its bytes go to; the shape comes out as
// one loaded straight into its resource.
TEST_F(EditCrop, ALoadedPhotoIsReadOnceAndDecodedOnce) {
  for (TdtpResourceStorage storage :
       {TdtpResourceStorage::rsExternal, TdtpResourceStorage::rsEmbedded, TdtpResourceStorage::rsArchive}) {
    SCOPED_TRACE(ResourceStorageWord(storage));
    TdtpCropBitmap* tried = AddCrop(100, 60);
    TdtpCropBitmap* direct = AddCrop(100, 60);
    tried->Resource().SetStorage(storage);
    direct->Resource().SetStorage(storage);
    // The counters keep running across tests, so only differences count. The second reading comes
    // after the size queries, to include a decode they might set off, and before the direct load,
    // whose own read must stay out.
    const TResourceCounts before = ResourceCounts();
    ASSERT_TRUE(tried->LoadImageFile(file, 0, 0, 600));
    EXPECT_EQ(tried->ImageWidth(), 400);
    EXPECT_FALSE(tried->HasNoImage());
    const TResourceCounts after = ResourceCounts();
    EXPECT_EQ(after.FileReads - before.FileReads, 1);
    EXPECT_EQ(after.Decodes - before.Decodes, 1);

    direct->Resource().LoadFromFile(file, 0, 0, 600);
    EXPECT_EQ(tried->CropRect(), direct->CropRect());
    EXPECT_FLOAT_EQ(tried->DocWidth(), direct->DocWidth());
    EXPECT_FLOAT_EQ(tried->DocHeight(), direct->DocHeight());
    EXPECT_EQ(tried->Resource().Filename(), direct->Resource().Filename());
    EXPECT_EQ(tried->Resource().Stream().Bytes(), direct->Resource().Stream().Bytes());
    if (storage == TdtpResourceStorage::rsArchive) {
      EXPECT_TRUE(tried->Resource().ArchiveStreamExists());
      // Equal bytes, but each resource has an archive entry under a name of its own.
      EXPECT_NE(tried->Resource().ArchiveName(), direct->Resource().ArchiveName());
    }
    EXPECT_TRUE(test::SamePixels(*tried->Resource().Bitmap(), *direct->Resource().Bitmap()));
  }
}

// Bytes that do not decode cost one decode, not one per paint and size query.
TEST_F(EditCrop, APhotoWhoseBytesDoNotDecodeIsDecodedOnce) {
  TdtpCropBitmap* crop = AddCrop(100, 60);
  TFileStream junk(broken, fmOpenRead);
  // Taken before the load, so a decode made by the load itself is counted too. The failure has to
  // be remembered: nine queries follow, and while the first two kinds answer quietly, asking for
  // the bitmap raises each time.
  const int64_t before = ResourceCounts().Decodes;
  crop->Resource().LoadFromStream(&junk, ".png", 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(crop->HasNoImage());
    EXPECT_EQ(crop->ImageWidth(), 0);
    EXPECT_THROW(crop->Resource().Bitmap(), Exception);
  }
  EXPECT_EQ(ResourceCounts().Decodes - before, 1);
}

TEST_F(EditCrop, PicturesLoadAtTheRenderResolutionOverADivisorOfOneToFour) {
  struct Case { int divisor, counted; } cases[] = {{1, 1}, {2, 2}, {4, 4}, {0, 1}, {5, 1}, {-3, 1}};
  for (const auto& c : cases) {
    // Created anew in each pass, so one divisor is withdrawn before the next is installed.
    DivisorServices services(c.divisor);
    TdtpCropBitmap* crop = AddCrop(100, 100);
    crop->LoadPictureFile(file);
    // A divisor outside 1 to 4 counts as 1. With a render resolution of 300, say, a divisor of 2
    // gives 300 dpi and 4 gives 150, while 1 gives 600, which the resource reports as 0.
    const float dpi = doc.RenderDPI() * 2 / float(c.counted);
    EXPECT_FLOAT_EQ(crop->Resource().BitmapDpi(), dpi == 600 ? 0 : dpi) << c.divisor;
  }
}

TEST_F(EditCrop, TheDocumentsImageInterfaceLoadsOnlyPicturesThatDecode) {
  TdtpCropBitmap* crop = AddCrop(100, 100);
  IImageShape* image = AsImageShape(crop);
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->LoadImageFile(file, 0, 0, 600));
  EXPECT_EQ(image->ImageWidth(), 400);
  doc.ClearUndo();
  // The shape's whole XML serves as the snapshot, so a failed load that altered the crop, the size
  // or the file name would show. Both bad files are answered with false and not with an exception.
  const std::string before = test::ShapeXml(*crop);
  for (const std::string& bad : {broken, dir.File("missing.png")}) {
    EXPECT_FALSE(image->LoadImageFile(bad, 0, 0, 600)) << bad;
    EXPECT_EQ(test::ShapeXml(*crop), before) << bad;
    EXPECT_EQ(doc.UndoCount(), 0);
  }
}

}  // namespace
}  // namespace orv

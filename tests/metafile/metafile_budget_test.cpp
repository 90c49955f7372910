// Pictures built to be costly play in time and memory bounded by their size: thousands
// of fills of the whole frame stop at the player's budget of drawn area, a long text in
// a giant font loads each glyph once and maps only what shows, and a Windows metafile
// creating tens of thousands of objects finds each one's entry at once. The real
// cliparts stay far below the budget.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "tests/metafile/scene.h"
#include "tests/support/files.h"
#include "tests/support/metafile_writer.h"
#include "tests/support/test_fonts.h"
#include "tests/support/work_usage.h"

namespace orv {
namespace {

using namespace test;

constexpr uint32_t kRed = ColorRef(255, 0, 0), kGreen = ColorRef(0, 255, 0), kBlue = ColorRef(0, 0, 255);

// count fills of the whole 600 x 500 frame in blue, then one in green.
std::vector<uint8_t> FullFrameFills(int count) {
  TEmfWriter w(PixelFrame(600, 500));
  w.SelectObject(mf::NULL_PEN);
  w.CreateBrush(1, mf::BS_SOLID, kBlue);
  w.CreateBrush(2, mf::BS_SOLID, kGreen);
  w.SelectObject(1);
  for (int i = 0; i < count; ++i) w.Rectangle({0, 0, 600, 500});
  w.SelectObject(2);
  w.Rectangle({0, 0, 600, 500});
  return w.Finish();
}

// One text record of count characters of an alphabet in a font of the given em height,
// in a 600 x 500 frame.
std::vector<uint8_t> LongText(int count, int32_t em, bool overlaid = false) {
  TEmfWriter w(PixelFrame(600, 500));
  w.CreateFont(1, -em, u"Liberation Sans");
  w.SelectObject(1);
  w.SetTextColor(kRed);
  w.SetBkMode(mf::TRANSPARENT);
  std::u16string text;
  for (int i = 0; i < count; ++i) text.push_back(char16_t(u'A' + i % 58));
  // Overlaid: every character at the same place, all of them showing.
  w.ExtTextOutW({overlaid ? 10 : -em, 10}, text, 0, {0, 0, -1, -1}, std::vector<int32_t>(overlaid ? count : 0, 0));
  return w.Finish();
}

// A line of count points up and down the whole 600 x 500 frame: filled as a polygon, or
// drawn with a dotted pen.
std::vector<uint8_t> Zigzag(int count, bool dotted) {
  TEmfWriter w(PixelFrame(600, 500));
  w.CreateBrush(1, mf::BS_SOLID, kBlue);
  w.SelectObject(1);
  w.CreatePen(2, dotted ? mf::PS_DOT : mf::PS_NULL, 1, kRed);
  w.SelectObject(2);
  std::vector<TPoint> pts;
  for (int i = 0; i < count; ++i) pts.push_back({int32_t(int64_t(i) * 600 / count), i % 2 ? 500 : 0});
  if (dotted) w.Polyline16(pts);
  else w.Polygon16(pts);
  return w.Finish();
}

// count bitmaps of 4096 x 4096 pixels that their runs leave empty, each blitted onto
// one pixel: a few bytes that decode to 64 MB.
std::vector<uint8_t> EmptyBitmaps(int count) {
  TEmfWriter w(PixelFrame(600, 500));
  const TDib dib = MakeRleDib(4096, 4096, 8, {0x0000FF, 0xFF0000}, {0, 1});  // the end of the bitmap
  for (int i = 0; i < count; ++i) w.StretchDIBits({i % 600, 0, i % 600 + 1, 1}, {0, 0, 4096, 4096}, dib);
  return w.Finish();
}

// Nested saved states, each with a clip of its own: a rectangle cut out of the one
// before, which makes a mask of the whole target.
std::vector<uint8_t> NestedClips(int count) {
  TEmfWriter w(PixelFrame(600, 500));
  for (int i = 0; i < count; ++i) {
    w.SaveDC();
    w.ExcludeClipRect({i, i, i + 2, i + 2});
  }
  w.Rectangle({0, 0, 600, 500});
  return w.Finish();
}

// count clips in a row, each cut out of the one before.
std::vector<uint8_t> ClipsInARow(int count) {
  TEmfWriter w(PixelFrame(600, 500));
  for (int i = 0; i < count; ++i) w.ExcludeClipRect({i % 600, 0, i % 600 + 1, 1});
  w.Rectangle({0, 0, 600, 500});
  return w.Finish();
}

// A Windows metafile that creates count brushes one after another, every one taking
// the next entry of a table of 65535, then fills its frame with the last.
std::vector<uint8_t> ManyObjects(int count) {
  TWmfWriter w({0, 0, 600, 500}, 96);
  for (int i = 0; i < count; ++i)
    w.Record(meta::CREATEBRUSHINDIRECT, {uint16_t(mf::BS_SOLID), uint16_t(i & 0xFF), 0, 0});
  w.Record(meta::SELECTOBJECT, {uint16_t(count - 1)});
  w.Rectangle({0, 0, 600, 500});
  std::vector<uint8_t> bytes = w.Finish();
  bytes[22 + 10] = 0xFF, bytes[22 + 11] = 0xFF;  // the table's size in the header
  return bytes;
}

TEST(MetafileBudget, CostlyPicturesPlayInBoundedTimeAndMemory) {
  UseTestFonts();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t width, height;  // the target
    std::optional<TColor32> centre;  // the pixel at the frame's centre, where it is known
  } cases[] = {
      {"40,000 fills of the whole frame", FullFrameFills(40000), 600, 500, 0xFF0000FF},  // not the green
      {"40,000 fills of the whole frame at print size", FullFrameFills(40000), 2400, 2000, 0xFF0000FF},
      {"200,000 characters in a giant font", LongText(200000, 30000), 600, 500, {}},
      {"200,000 characters in a small font", LongText(200000, 4), 600, 500, {}},
      {"150,000 characters overlaid", LongText(150000, 400, true), 600, 500, {}},
      {"a polygon of 250,000 points", Zigzag(250000, false), 600, 500, {}},
      {"a dotted line of 20,000 points", Zigzag(20000, true), 600, 500, {}},
      {"a dotted line of 200 points", Zigzag(200, true), 600, 500, {}},
      {"5,000 bitmaps of 16 million pixels", EmptyBitmaps(5000), 600, 500, {}},
      {"255 nested clips", NestedClips(255), 600, 500, {}},
      {"255 nested clips at print size", NestedClips(255), 2400, 2000, {}},
      {"40,000 clips in a row at print size", ClipsInARow(40000), 2400, 2000, {}},
      {"60,000 objects in one table", ManyObjects(60000), 600, 500, 0xFF5F0000},  // the last brush
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TMetafile picture = TMetafile::Decode(c.bytes);
    TBitmap32 target(c.width, c.height);
    const TWorkUsage usage = MeasureWork([&] { PlayMetafile(picture, target, target.BoundsRect()); });
    ASSERT_TRUE(usage.Finished) << usage.Failure;
    if (c.centre) {
      EXPECT_EQ(target.Pixel(c.width / 2, c.height / 2), *c.centre);
    }
    const double inputMegabytes = c.bytes.size() / 1048576.0;
    ::testing::Test::RecordProperty(std::string(c.what) + " seconds", std::to_string(usage.Seconds));
    ::testing::Test::RecordProperty(std::string(c.what) + " megabytes", std::to_string(usage.PeakMegabytes));
    if (UnderSanitizer()) continue;
    // Up to a megabyte of input each: what a megabyte may cost, beside what the budget
    // of drawn area allows at this target, and in memory beside the target's pixels and
    // the clip masks it may hold (20 bytes a pixel).
    const double targetMegabytes = double(c.width) * c.height / 1048576.0;
    EXPECT_LT(usage.Seconds, std::min(2.0, 2.0 * inputMegabytes + 0.25 * targetMegabytes + 0.5))
        << c.bytes.size() << " bytes";
    EXPECT_LT(usage.PeakMegabytes, std::min(256.0, 64 * inputMegabytes + 20 * targetMegabytes + 32))
        << c.bytes.size() << " bytes";
  }
}

// The fills past the budget are not drawn, and the ones before it stay.
TEST(MetafileBudget, PlaybackStopsAtTheBudgetKeepingWhatItDrew) {
  const TMetafile picture = TMetafile::Decode(FullFrameFills(int(MetafileAreaBudget) * 2));
  TBitmap32 target(600, 500);
  TMetafilePlayer player(picture, target, target.BoundsRect());
  EXPECT_FALSE(player.Play());
  EXPECT_TRUE(player.Failed());
  EXPECT_LE(player.DrawnArea(), player.AreaBudget() + 2 * 600 * 500);
  EXPECT_EQ(target.Pixel(300, 250), 0xFF0000FFu);  // blue, not the green after the budget
  // A picture far below it plays to its end.
  const auto b = Played(FullFrameFills(int(MetafileAreaBudget) / 2), 600, 500);
  EXPECT_EQ(b->Pixel(300, 250), 0xFF00FF00u);
}

TEST(MetafileBudget, RealClipartsStayFarBelowTheBudget) {
  UseTestFonts();
  const std::filesystem::path fixtures = std::filesystem::path(ORVELLE_GOLDEN) / ".." / "fixtures" / "metafile";
  for (const char* file : {"castle.emf", "castle.wmf", "closed_box.emf", "closed_box.wmf", "dolphin.emf",
                           "stop_sign.emf", "stop_sign.wmf"}) {
    const TMetafile mf = TMetafile::Decode(ReadFile((fixtures / file).string()));
    // As a shape's cache holds them: at 150 dpi inside margins.
    const TFloatPoint size = mf.SizeInPixels(150);
    const int32_t w = int32_t(size.X + 0.5f), h = int32_t(size.Y + 0.5f), margin = 59;
    TBitmap32 target(w + 2 * margin, h + 2 * margin);
    TMetafilePlayer player(mf, target, {margin, margin, margin + w, margin + h});
    EXPECT_TRUE(player.Play()) << file;
    const double multiple = double(player.DrawnArea()) / (double(target.Width()) * target.Height());
    ::testing::Test::RecordProperty(std::string(file) + " drawn area", std::to_string(multiple));
    EXPECT_LT(player.DrawnArea() * 10, player.AreaBudget()) << file << " drew " << multiple << " times its target";
  }
}

// Objects of a Windows metafile take the lowest free entry, also one freed before.
TEST(MetafileBudget, WindowsObjectsTakeTheLowestFreeEntry) {
  TWmfWriter w({0, 0, 30, 10}, 96);
  w.SelectObject(w.CreatePen(uint16_t(mf::PS_NULL), 0, 0));  // entry 0
  const uint16_t a = w.CreateBrush(uint16_t(mf::BS_SOLID), kRed);
  const uint16_t b = w.CreateBrush(uint16_t(mf::BS_SOLID), kRed);
  const uint16_t c = w.CreateBrush(uint16_t(mf::BS_SOLID), kRed);
  w.DeleteObject(b);
  w.DeleteObject(a);
  ASSERT_EQ(w.CreateBrush(uint16_t(mf::BS_SOLID), kGreen), a);  // the lower of the two
  ASSERT_EQ(w.CreateBrush(uint16_t(mf::BS_SOLID), kBlue), b);
  w.DeleteObject(c);
  ASSERT_EQ(w.CreateBrush(uint16_t(mf::BS_SOLID), kGreen), c);
  for (uint16_t entry : {a, b, c}) {
    w.SelectObject(entry);
    w.Rectangle({int32_t(entry - a) * 10, 0, int32_t(entry - a) * 10 + 10, 10});
  }
  const auto played = Played(w.Finish(), 30, 10);
  EXPECT_EQ(Rgb(played->Pixel(5, 5)), 0x00FF00u);
  EXPECT_EQ(Rgb(played->Pixel(15, 5)), 0x0000FFu);
  EXPECT_EQ(Rgb(played->Pixel(25, 5)), 0x00FF00u);
}

}  // namespace
}  // namespace orv

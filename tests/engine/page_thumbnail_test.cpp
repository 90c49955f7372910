#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/page.h"
#include "engine/io/storage.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/engine/shapes.h"

namespace orv {
namespace {

constexpr TColor32 kMarker = 0xFFFF00FF;

std::vector<uint8_t> StreamBytes(TMemoryStream& container, const std::string& name) {
  TsdStorage storage;
  container.SetPosition(0);
  storage.LoadFromStream(container);
  if (!storage.StreamExists(name)) return {};
  TMemoryStream s;
  storage.ReadStream(name, s);
  return s.Bytes();
}

bool AllOf(const TBitmap32& b, TColor32 c) {
  for (int64_t i = 0; i < b.PixelCount(); ++i)
    if (b.Bits()[i] != c) return false;
  return !b.Empty();
}

// A two-page document that stores its thumbnails; page 1 carries a marker picture
// as its current thumbnail, so that what is read back can be told from a rebuilt one.
struct ThumbnailFiling : ::testing::Test {
  TdtpDocument doc;
  TMemoryStream saved;

  void SetUp() override {
    doc.SetStoreThumbnails(true);
    doc.SetThumbnailWidth(40);
    doc.SetThumbnailHeight(30);
    doc.ShapeAdd(test::MakeFill(20, 20, 100, 80));
    doc.PageAdd(nullptr);
    TBitmap32 marker(40, 30);
    marker.Clear(kMarker);
    doc.GetPages(0)->SetThumbnail(&marker);
    doc.SaveToStream(saved);
  }
};

TEST_F(ThumbnailFiling, WrittenAs24BitBitmapsAndReadBackOnLoad) {
  for (const char* name : {"Thumb0001.bmp", "Thumb0002.bmp"}) {
    const std::vector<uint8_t> bytes = StreamBytes(saved, name);
    ASSERT_GT(bytes.size(), 54u) << name;
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[28], 24) << name;  // bits per pixel
  }
  // The second page's thumbnail was built by the save itself.
  TBitmap32 second;
  DecodeImage(StreamBytes(saved, "Thumb0002.bmp"), second);
  ASSERT_EQ(second.Width(), 40);
  EXPECT_EQ(second.Pixel(0, 0), ColorToColor32(doc.Color()));

  TdtpDocument loaded;
  saved.SetPosition(0);
  loaded.LoadFromStream(saved);
  TdtpPage* first = loaded.GetPages(0);
  TdtpPage* other = loaded.GetPages(1);
  ASSERT_NE(first->GetThumbnail(), nullptr);
  EXPECT_TRUE(AllOf(*first->GetThumbnail(), kMarker));
  // Handing out a stored thumbnail does not read the page.
  ASSERT_NE(other->GetThumbnail(), nullptr);
  EXPECT_FALSE(other->IsLoaded());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(other->GetThumbnail()->Pixel(x, y), second.Pixel(x, y)) << x << "," << y;
}

TEST_F(ThumbnailFiling, WithoutStoreThumbnailsStoredOnesAreKeptAndNotRead) {
  const std::vector<uint8_t> stored = StreamBytes(saved, "Thumb0001.bmp");
  TdtpDocument loaded;
  saved.SetPosition(0);
  loaded.LoadFromStream(saved);
  loaded.SetStoreThumbnails(false);
  loaded.ShapeAdd(test::MakeFill(5, 5, 10, 10));  // page 1 changes and is written again
  TMemoryStream again;
  loaded.SaveToStream(again);
  EXPECT_EQ(StreamBytes(again, "Thumb0001.bmp"), stored);

  TdtpDocument reloaded;
  again.SetPosition(0);
  reloaded.LoadFromStream(again);
  TdtpPage* page = reloaded.GetPages(0);
  ASSERT_NE(page->GetThumbnail(), nullptr);
  EXPECT_FALSE(AllOf(*page->GetThumbnail(), kMarker));
}

TEST_F(ThumbnailFiling, DamagedOrForeignStreamsGiveNoStoredThumbnail) {
  struct Case { std::string bytes; } cases[] = {
    {"BM this is no bitmap at all"},
    {std::string("\x89PNG\r\n\x1a\n", 8)},  // a picture, but not a bitmap
    {"BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00"},
  };
  for (const auto& c : cases) {
    TdtpDocument loaded;
    saved.SetPosition(0);
    loaded.LoadFromStream(saved);
    TStringStream damaged(c.bytes);
    loaded.Storage()->WriteStream("Thumb0001.bmp", damaged);
    TMemoryStream again;
    loaded.SaveToStream(again);  // page 1 unchanged: the damaged stream stays

    TdtpDocument reloaded;
    again.SetPosition(0);
    ASSERT_NO_THROW(reloaded.LoadFromStream(again));
    TdtpPage* page = reloaded.GetPages(0);
    ASSERT_NE(page->GetThumbnail(), nullptr);
    EXPECT_FALSE(AllOf(*page->GetThumbnail(), kMarker));
  }
}

class TFailingShape : public test::TestFillShape {
public:
  void Paint(TBitmap32&, TDeviceContext&) override { throw std::runtime_error("cannot draw"); }
};

TEST_F(ThumbnailFiling, APageThatCannotBeDrawnIsSavedWithoutAThumbnail) {
  // Page 2 had a stored thumbnail; now one of its shapes fails to draw.
  ASSERT_FALSE(StreamBytes(saved, "Thumb0002.bmp").empty());
  auto bad = std::make_unique<TFailingShape>();
  bad->SetDocBounds(30, 30, 50, 50);
  bad->SetName("kept");
  doc.GetPages(1)->AddShape(std::move(bad));
  doc.GetPages(1)->SetModified(true);
  TMemoryStream again;
  ASSERT_NO_THROW(doc.SaveToStream(again));
  EXPECT_FALSE(doc.IsPrinting());

  // The page itself is stored with its new shape; the outdated picture is gone, the
  // picture of the unchanged page stays.
  const std::vector<uint8_t> page = StreamBytes(again, "Page0002.xml");
  EXPECT_NE(std::string(page.begin(), page.end()).find("kept"), std::string::npos);
  EXPECT_TRUE(StreamBytes(again, "Thumb0002.bmp").empty());
  EXPECT_EQ(StreamBytes(again, "Thumb0001.bmp"), StreamBytes(saved, "Thumb0001.bmp"));
}

}  // namespace
}  // namespace orv

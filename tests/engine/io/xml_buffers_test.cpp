/*
 * Checks that streams and bitmaps survive storage as XML elements holding two sizes and a
 * compressed Base64 block. The buffer tests write a stream under a root node, inspect or damage
 * the element, then read it back into a stream that already has content. The bitmap tests take
 * pictures through the same kind of element with their bytes split into three or four planes.
 */
#include "engine/io/xml_buffers.h"

#include <gtest/gtest.h>

#include "engine/io/compressor.h"

namespace orv {
namespace {

std::string Data(TStringStream& s) { return s.DataString(); }

TEST(XmlBuffer, WritesSizesAndBase64Block) {
  TNativeXml doc("Doc");
  const std::string bytes = "hello hello hello hello, a buffer in XML";
  TStringStream in(bytes);
  ASSERT_TRUE(WriteXmlBuffer(doc.Root(), "Pattern", &in));
  const TXmlNode element = doc.Root().NodeByName("Pattern");
  ASSERT_FALSE(element.IsNull());
  // Compressing the same 40 bytes directly gives the expected block, so the element must hold
  // exactly what Compress returns, with no extra header.
  const auto block = Compress(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(element.ReadInteger("SourceSize"), int32_t(bytes.size()));
  EXPECT_EQ(element.ReadInteger("CompressedSize"), int32_t(block.size()));
  EXPECT_EQ(element.NodeByName("Buffer").BufferRead(), block);
  EXPECT_EQ(Data(in), bytes) << "the source is not changed";

  // The target starts longer than the result and positioned at 20, so a read that appends,
  // overwrites in place without truncating, or forgets to rewind fails here.
  TStringStream out(std::string(500, 'z'));
  out.SetPosition(20);
  ASSERT_TRUE(ReadXmlBuffer(doc.Root(), "Pattern", &out));
  EXPECT_EQ(Data(out), bytes);
  EXPECT_EQ(out.Position(), 0);
}

TEST(XmlBuffer, NothingForMissingInput) {
  TNativeXml doc("Doc");
  TStringStream empty;
  EXPECT_FALSE(WriteXmlBuffer(doc.Root(), "Pattern", &empty));
  TStringStream some("x");
  EXPECT_FALSE(WriteXmlBuffer(doc.Root(), "", &some));
  EXPECT_FALSE(WriteXmlBuffer(doc.Root(), "Pattern", nullptr));
  EXPECT_FALSE(WriteXmlBuffer(TXmlNode(), "Pattern", &some));
  // A refused write must not leave an empty or half-filled element behind.
  EXPECT_EQ(doc.Root().NodeCount(), 0);
}

TEST(XmlBuffer, DamagedElementsLeaveTheTargetUnchanged) {
  const std::string bytes(300, 'q');
  TNativeXml good("Doc");
  TStringStream in(bytes);
  ASSERT_TRUE(WriteXmlBuffer(good.Root(), "B", &in));
  const std::string goodText = good.WriteToString();
  // Each damage breaks one condition of a 300-byte buffer; sizes 299 and 301 miss the true length
  // by one in either direction.
  struct Case { const char* what; std::function<void(TXmlNode)> damage; } cases[] = {
    {"no element", [](TXmlNode b) { b.SetName("Other"); }},
    {"source size 0", [](TXmlNode b) { b.WriteInteger("SourceSize", 0); }},
    {"compressed size 0", [](TXmlNode b) { b.WriteInteger("CompressedSize", 0); }},
    {"no buffer", [](TXmlNode b) { b.NodeRemove(b.NodeByName("Buffer")); }},
    {"source size above the data", [](TXmlNode b) { b.WriteInteger("SourceSize", 301); }},
    {"source size below the data", [](TXmlNode b) { b.WriteInteger("SourceSize", 299); }},
    {"absurd source size", [](TXmlNode b) { b.WriteInteger("SourceSize", 2000000000); }},
    {"compressed size off", [](TXmlNode b) { b.WriteInteger("CompressedSize", b.ReadInteger("CompressedSize") + 1); }},
    {"text that is not Base64", [](TXmlNode b) { b.WriteString("Buffer", "!!!"); }},
    {"damaged block", [](TXmlNode b) {
       auto block = b.NodeByName("Buffer").BufferRead();
       // Flipping one bit keeps the block's length and is written back as valid Base64, so the
       // size and text checks still pass and only decoding the block can reveal the damage.
       block[0] ^= 0x40;
       b.NodeByName("Buffer").BufferWrite(block);
     }},
  };
  for (const auto& c : cases) {
    // Parsing the good text afresh keeps one case's damage out of the next.
    TNativeXml doc("Doc");
    doc.ReadFromString(goodText);
    c.damage(doc.Root().NodeByName("B"));
    TStringStream out("unchanged");
    EXPECT_FALSE(ReadXmlBuffer(doc.Root(), "B", &out)) << c.what;
    // The target may be touched only after the whole element has proved valid.
    EXPECT_EQ(Data(out), "unchanged") << c.what;
  }
}

TEST(XmlBitmap, RoundTripsThroughThreePlanes) {
  TBitmap32 bitmap(3, 2);
  // Red follows the column, green the row and blue both, so swapped planes or flipped rows show
  // up: pixel (2, 1) is 80, 100, 10.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) bitmap.SetPixel(x, y, Color32(uint8_t(40 * x), uint8_t(100 * y), uint8_t(7 + x + y)));
  TNativeXml doc("Doc");
  ASSERT_TRUE(WriteXmlBitmap(doc.Root(), "BrushBitmap", &bitmap));

  // An empty pointer makes the reader create the bitmap; the 9 x 9 one below is resized instead.
  std::unique_ptr<TBitmap32> created;
  ASSERT_TRUE(ReadXmlBitmap(doc.Root(), "BrushBitmap", created));
  ASSERT_TRUE(created);
  ASSERT_EQ(created->Width(), 3);
  ASSERT_EQ(created->Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(created->Pixel(x, y), bitmap.Pixel(x, y)) << x << "," << y;

  auto mine = std::make_unique<TBitmap32>(9, 9);
  TBitmap32* before = mine.get();
  ASSERT_TRUE(ReadXmlBitmap(doc.Root(), "BrushBitmap", mine));
  EXPECT_EQ(mine.get(), before) << "the caller's bitmap is reused";
  EXPECT_EQ(mine->Width(), 3);

  std::unique_ptr<TBitmap32> none;
  EXPECT_FALSE(ReadXmlBitmap(doc.Root(), "Missing", none));
  EXPECT_FALSE(none);
}

TEST(XmlBitmap, ThirtyTwoBitFileInFourPlanes) {
  // A 2 x 2 bitmap file of 32 bits per pixel, bottom row first, written by hand.
  std::vector<uint8_t> bmp = {'B', 'M'};
  // Appends the low byte first, as the bitmap format requires: 70 becomes 70, 0, 0, 0.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp.push_back(uint8_t(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { bmp.push_back(uint8_t(v)); bmp.push_back(uint8_t(v >> 8)); };
  u32(14 + 40 + 16); u16(0); u16(0); u32(54);
  u32(40); u32(2); u32(2); u16(1); u16(32); u32(0); u32(16); u32(2835); u32(2835); u32(0); u32(0);
  const uint8_t pixels[16] = {1, 2, 3, 255, 4, 5, 6, 128,   // bottom row: B G R A
                              7, 8, 9, 0, 10, 11, 12, 64};  // top row
  bmp.insert(bmp.end(), pixels, pixels + 16);
  // The split runs in place over the whole 70-byte file, headers included, and 70 is not a
  // multiple of four.
  SplitPlanes(bmp.data(), bmp.data(), int64_t(bmp.size()), 4);
  TNativeXml doc("Doc");
  TMemoryStream planes(bmp);
  ASSERT_TRUE(WriteXmlBuffer(doc.Root(), "DefaultBgrImage", &planes));

  std::unique_ptr<TBitmap32> bitmap;
  ASSERT_TRUE(ReadXmlBitmap32(doc.Root(), "DefaultBgrImage", bitmap));
  ASSERT_EQ(bitmap->Width(), 2);
  ASSERT_EQ(bitmap->Height(), 2);
  // The first stored pixel, bytes 1, 2, 3, 255, belongs to the bottom row, hence y = 1 with red 3
  // and blue 1.
  EXPECT_EQ(bitmap->Pixel(0, 1), Color32(3, 2, 1, 255));
  EXPECT_EQ(bitmap->Pixel(1, 1), Color32(6, 5, 4, 128));
  EXPECT_EQ(bitmap->Pixel(1, 0), Color32(12, 11, 10, 64));
}

}  // namespace
}  // namespace orv

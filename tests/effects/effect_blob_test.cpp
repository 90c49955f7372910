/*
 * Packs one effect into a byte string and unpacks it again, together with the storage streams it
 * names. The string starts with an int32 stream count; each stream follows as name length, name,
 * data length and data, and the effect's XML comes last behind its own length. The tests build
 * expected and damaged strings by hand from that layout. A string that fails to load must leave
 * the effect and its storage as they were.
 */
#include "effects/effect_blob.h"

#include <cstring>

#include <gtest/gtest.h>

#include "engine/io/storage.h"
#include "engine/io/xml_factory.h"
#include "platform/rtl/exception.h"
#include "tests/support/effects/effects.h"

namespace orv {
namespace {

int32_t Int32At(const std::string& s, size_t at) {
  int32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

std::string Int32Bytes(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

TEST(EffectBlob, WithoutStorageItHoldsNoStreamsAndTheEffectsXml) {
  test::TestPaintEffect effect;
  effect.SetColor(0xFF102030);
  const std::string blob = SaveEffectToBlob(effect);
  ASSERT_GE(blob.size(), 8u);
  EXPECT_EQ(blob.substr(0, 4), std::string(4, '\0'));
  const int32_t size = Int32At(blob, 4);
  ASSERT_EQ(static_cast<size_t>(size), blob.size() - 8);
  auto xml = CreateXmlDocument("x");
  xml->ReadFromString(blob.substr(8));
  EXPECT_EQ(xml->Root().Name(), "effect");
  EXPECT_EQ(xml->Root().ReadString("ClassName"), "TestPaintEffect");

  test::TestPaintEffect back;
  LoadEffectFromBlob(back, blob);
  EXPECT_EQ(back.Color(), 0xFF102030u);
  EXPECT_TRUE(back.Enabled());
  LoadEffectFromBlob(back, "");  // nothing
  EXPECT_EQ(back.Color(), 0xFF102030u);
}

TEST(EffectBlob, LayoutOfOneEffectWithAPicture) {
  test::TEffectDocument d;
  auto* effect = d.Add<test::TestPictureEffect>();
  effect->ArchiveName = "TMP0000001.png";
  test::WriteStreamText(*d.Doc.Storage(), effect->ArchiveName, "PNG!");
  const std::string blob = SaveEffectToBlob(*effect);
  auto xml = CreateXmlDocument("effect");
  effect->WriteEffectXml(xml->Root());
  const std::string text = xml->WriteToString();
  // The name length 14 is 3 for TMP, 7 digits and 4 for .png. The XML comes from the effect's own
  // writer, so this pins the framing around it, not its wording.
  const std::string want = Int32Bytes(1) + Int32Bytes(14) + "TMP0000001.png" + Int32Bytes(4) + "PNG!" +
                           Int32Bytes(static_cast<int32_t>(text.size())) + text;
  EXPECT_EQ(blob, want);

  // A name the storage lacks travels with no bytes, and loading skips it.
  effect->ArchiveName = "TMP0000002.png";
  const std::string empty = SaveEffectToBlob(*effect);
  // Offset 22 skips the count (4), the name length (4) and the 14-byte name, landing on the data
  // length.
  EXPECT_EQ(Int32At(empty, 4 + 4 + 14), 0);
  LoadEffectFromBlob(*effect, empty);
  EXPECT_FALSE(d.Doc.Storage()->StreamExists("TMP0000002.png"));
}

TEST(EffectBlob, ATakenNameGetsAFreshOneAndOnlyScratchStreamsAreWritten) {
  test::TEffectDocument d;
  TsdStorage& storage = *d.Doc.Storage();
  auto* effect = d.Add<test::TestPictureEffect>();
  effect->ArchiveName = "TMP0000001.png";
  test::WriteStreamText(storage, effect->ArchiveName, "mine");
  const std::string blob = SaveEffectToBlob(*effect);
  // The name is now taken by different content, so loading has to put the saved bytes under
  // another name and point the effect at it.
  test::WriteStreamText(storage, effect->ArchiveName, "another shape's picture");

  LoadEffectFromBlob(*effect, blob);
  EXPECT_EQ(test::StreamText(storage, "TMP0000001.png"), "another shape's picture");
  ASSERT_NE(effect->ArchiveName, "TMP0000001.png");
  EXPECT_EQ(effect->ArchiveName.substr(0, 3), "TMP");
  EXPECT_EQ(effect->ArchiveName.substr(effect->ArchiveName.size() - 4), ".png");
  EXPECT_EQ(test::StreamText(storage, effect->ArchiveName), "mine");

  auto xml = CreateXmlDocument("effect");
  effect->WriteEffectXml(xml->Root());
  const std::string text = xml->WriteToString();
  // Each length here fits its content, so the name is the one reason left for the stream not to be
  // written; the load itself must not raise.
  const std::string forged = Int32Bytes(1) + Int32Bytes(10) + "Index.xml!" + Int32Bytes(3) + "bad" +
                             Int32Bytes(static_cast<int32_t>(text.size())) + text;
  LoadEffectFromBlob(*effect, forged);
  EXPECT_FALSE(storage.StreamExists("Index.xml!"));
}

TEST(EffectBlob, ATruncatedOrForgedBlobRaisesAndChangesNothing) {
  test::TEffectDocument d;
  TsdStorage& storage = *d.Doc.Storage();
  auto* source = d.Add<test::TestPictureEffect>();
  source->ArchiveName = "TMP0000009.png";
  test::WriteStreamText(storage, source->ArchiveName, "bytes");
  const std::string good = SaveEffectToBlob(*source);
  // With the stream gone, finding this name again below can only mean that a failed load wrote it.
  storage.DeleteStream(source->ArchiveName);
  source->ArchiveName = "TMP0000008.png";  // what a change would overwrite
  const std::string before = d.Xml();

  std::vector<std::string> bad;
  // The cuts fall inside the count, right after it, two bytes into the name (4 + 4 + 2), and one
  // byte short of the XML's end, where the picture is complete.
  for (size_t n : {size_t(1), size_t(4), size_t(10), good.size() - 1}) bad.push_back(good.substr(0, n));
  bad.push_back(Int32Bytes(-1) + good.substr(4));
  bad.push_back(Int32Bytes(1 << 30) + good.substr(4));
  std::string longName = good;
  std::memcpy(longName.data() + 4, Int32Bytes(1 << 30).data(), 4);
  bad.push_back(longName);
  // Five is the true length of the text, so the framing holds and the failure has to come from
  // reading the XML.
  bad.push_back(Int32Bytes(0) + Int32Bytes(5) + "<a><b");  // not XML
  for (const std::string& blob : bad) {
    EXPECT_THROW(LoadEffectFromBlob(*source, blob), Exception) << blob.size();
    EXPECT_FALSE(storage.StreamExists("TMP0000009.png")) << blob.size();
    EXPECT_EQ(d.Xml(), before) << blob.size();
  }
}

}  // namespace
}  // namespace orv

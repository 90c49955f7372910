#include "app/io/dropped_text.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace orv {
namespace {

TEST(DroppedText, Utf8ElseLatin1) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", u"Zażółć"},
      {"\xEF\xBB\xBF" "marked", u"marked"},                 // the byte-order mark goes
      {"caf\xE9", u"café"},                                 // not UTF-8: Latin-1
      {"\xC3\xA9 and \xE9", u"Ã© and é"},                   // one stray byte makes it all Latin-1
      {"\xE2\x82", u"â\u0082"},                             // cut off inside a character
      {"\xC0\xAF", u"À¯"},                                  // an overlong form is no UTF-8
      {"\xED\xA0\x80", u"í\u00A0\u0080"},                   // nor a surrogate
      {"\xF0\x9F\x98\x80", u"\U0001F600"},                  // four bytes: a pair of units
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeDroppedText(c.bytes), c.text) << c.bytes;
}

TEST(DroppedText, LinesEndInCrLf) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"a\nb\r\nc\rd", u"a\r\nb\r\nc\r\nd"},
      {"a\n\nb\n\n", u"a\r\n\r\nb"},  // inner empty lines stay, the last line ends bare
      {"\n\r\n\r", u""},              // nothing but line ends: no text
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeDroppedText(c.bytes), c.text);
  EXPECT_EQ(DecodeDroppedText(std::string("x\0y", 3)), u"xy");
}

TEST(DroppedText, FilesPastTheCapOrMissingGiveNothing) {
  test::TempDir dir;
  const std::string big = (dir.Path() / "big.txt").string(), small = (dir.Path() / "small.txt").string();
  {
    std::ofstream out(big, std::ios::binary);
    out << std::string(MaxDroppedTextBytes + 1, 'a');
    std::ofstream(small, std::ios::binary) << "memo\n";
  }
  EXPECT_EQ(ReadDroppedTextFile(big), u"");
  EXPECT_EQ(ReadDroppedTextFile(small), u"memo");
  EXPECT_EQ(ReadDroppedTextFile((dir.Path() / "missing.txt").string()), u"");
}

}  // namespace
}  // namespace orv

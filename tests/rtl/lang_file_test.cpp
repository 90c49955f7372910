#include "platform/rtl/lang_file.h"

#include <gtest/gtest.h>

namespace orv {

TEST(LangFile, ReadsIdentifierPropertiesAndConstants) {
  const TLangFile f = ParseLangFile(
      "\xEF\xBB\xBF; Polish\r\n"
      "[Language]\r\nIdentifier=1045\r\n"
      "[Properties]\r\n"
      "tsUser.Caption= Ustawienia \r\n"
      "frmMain.acExit.Caption=Za&kończ\r\n"
      "no dot here=skipped\r\n"
      "[Constants]\r\n"
      "strStrona=Strona\r\nwarning=9\r\nmulti=a\\nb\\\\c\\q\r\n");
  EXPECT_EQ(f.Identifier, 1045);
  ASSERT_EQ(f.Properties.size(), 2u);
  EXPECT_EQ(f.Properties[0].Object, "tsUser");
  EXPECT_EQ(f.Properties[0].Text, " Ustawienia ");  // spaces are part of a caption
  EXPECT_EQ(f.Properties[1].Object, "frmMain.acExit");
  EXPECT_EQ(f.Properties[1].Property, "Caption");
  EXPECT_EQ(f.Constants.at("warning"), "9");
  EXPECT_EQ(f.Constants.at("multi"), "a\nb\\c\\q");
}

TEST(LangFile, DamagedFilesRaise) {
  const char* cases[] = {
    "[Constants]\nwarning=0\n",                 // no identifier
    "[Language]\nIdentifier=abc\n",             // not a number
    "[Language]\nIdentifier=70000\n",           // out of range
    "[Language\nIdentifier=1033\n",             // a section never closed
  };
  for (const char* c : cases) EXPECT_THROW(ParseLangFile(c), ELanguageFileError) << c;
  EXPECT_THROW(ParseLangFile(std::string(TLangFile::MaxFileSize + 1, ';')), ELanguageFileError);
  EXPECT_THROW(LoadLangFile("/nonexistent/x.lng"), ELanguageFileError);
}

}  // namespace orv

/*
 * Checks the manager that ties program variables to keys of an ini file. Each option is registered
 * with a pointer to its variable, a type, a key and a section; loading writes through the pointers
 * and saving reads the variables as they are at that moment. Items are handled in the order of
 * registration, which decides what happens with shared keys and with a type that cannot be
 * written.
 */
#include "app/io/options_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/rtl/ini_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {

TEST(OptionsManager, RegistrationNamesAndRefusals) {
  TOptionsManager o;
  int32_t a = 0, b = 0;
  // The result is the item's index. An empty key is made from that index, padded to four digits,
  // and an empty section becomes "Options".
  EXPECT_EQ(o.RegisterOption(&a, otInteger, "", ""), 0);
  EXPECT_EQ(o.Items(0)->Key, "Option0000");
  EXPECT_EQ(o.Items(0)->Section, "Options");
  EXPECT_EQ(o.RegisterOption(&b, otInteger, "", "S"), 1);
  EXPECT_EQ(o.Items(1)->Key, "Option0001");
  EXPECT_THROW(o.RegisterOption(nullptr, otInteger, "K", "S"), EOptionsError);
  EXPECT_EQ(o.Count(), 2) << "a refused registration adds nothing";
  // An index past either end gives null rather than an exception.
  EXPECT_EQ(o.Items(2), nullptr);
  EXPECT_EQ(o.Items(-1), nullptr);
  try {
    o.RegisterOption(nullptr, otBoolean, "K", "S");
  } catch (const EOptionsError& e) {
    EXPECT_EQ(e.Message(), "Reference is not assigned");
  }
}

TEST(OptionsManager, TheLaterOfTwoItemsOnOneKeyWins) {
  test::TempDir dir;
  const std::string name = dir.File("o.ini");
  std::ofstream(name) << "[S]\nK=5\n";
  TOptionsManager o;
  int32_t first = 1, second = 2;
  o.RegisterInteger(&first, "S", "K");
  o.RegisterInteger(&second, "S", "K");
  o.LoadFromIniFile(name);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 5);
  first = 10;
  second = 20;
  // Save takes no name and goes back to the file loaded before. Both items write K in turn, first
  // 10 and then 20, so 20 stays.
  o.Save();
  EXPECT_EQ(TMemIniFile(name).ReadInteger("S", "K", 0), 20);
}

TEST(OptionsManager, UnknownTypeStopsThere) {
  test::TempDir dir;
  const std::string name = dir.File("o.ini");
  TOptionsManager o;
  int32_t before = 1, after = 2, odd = 3;
  o.RegisterInteger(&before, "S", "Before");
  o.RegisterOption(&odd, 7, "Odd", "S");
  o.RegisterInteger(&after, "S", "After");
  TMemIniFile ini;
  try {
    // The items are written one by one into an ini in memory, so what was written before the
    // exception can be looked at: "Before" is there, and the loop never reaches "After".
    for (int i = 0; i < o.Count(); ++i) o.Items(i)->WriteToIni(ini);
    FAIL() << "an unknown type must raise";
  } catch (const EOptionsError& e) {
    EXPECT_EQ(e.Message(), "Unknown option type");
  }
  EXPECT_TRUE(ini.ValueExists("S", "Before"));
  EXPECT_FALSE(ini.ValueExists("S", "After"));
  EXPECT_THROW(o.SaveToIniFile(name), EOptionsError);
}

TEST(OptionsManager, EveryTypeRoundTripsWithItsKeys) {
  test::TempDir dir;
  const std::string name = dir.File("o.ini");
  // The file already holds a comment and a section no option is registered for; saving has to keep
  // both and add its own section after them.
  std::ofstream(name) << "; mine\n[Keep]\nForeign=1\n";
  bool flag = true;
  uint8_t byte = 200;
  uint16_t word = 60000;
  int32_t integer = -7;
  std::string text = "zażółć";
  float single = 1.5f;
  double dbl = 0.1;
  // A font is spread over five keys: the colour is written in decimal (0x00FF00 is 65280), and
  // style 3 becomes Font_Bold=1 and Font_Italic=1.
  TOptionFont font{"Tahoma", 28, 0x00FF00, 3};
  TOptionRect rect{1, 2, 3, 4};
  std::u16string wide = u"gęś";
  {
    TOptionsManager o;
    o.RegisterOption(&flag, otBoolean, "Flag", "T");
    o.RegisterOption(&byte, otByte, "Byte", "T");
    o.RegisterOption(&word, otWord, "Word", "T");
    o.RegisterOption(&integer, otInteger, "Int", "T");
    o.RegisterOption(&text, otUtf8String, "Text", "T");
    o.RegisterOption(&single, otSingle, "Single", "T");
    o.RegisterOption(&dbl, otDouble, "Double", "T");
    o.RegisterOption(&font, otFont, "Font", "T");
    o.RegisterOption(&rect, otRect, "Rect", "T");
    o.RegisterOption(&wide, otUnicodeString, "Wide", "T");
    o.SaveToIniFile(name);
  }
  EXPECT_EQ(test::ReadFileText(name),
            "; mine\n[Keep]\nForeign=1\n\n"
            "[T]\nFlag=1\nByte=200\nWord=60000\nInt=-7\nText=zażółć\nSingle=1.5\nDouble=0.1\n"
            "Font_Name=Tahoma\nFont_Size=28\nFont_Color=65280\nFont_Bold=1\nFont_Italic=1\n"
            "Rect_Left=1\nRect_Top=2\nRect_Right=3\nRect_Bottom=4\nWide=gęś\n\n");
  bool flag2 = false;
  // Style 4 is a bit with no key of its own. Loading sets the bold and italic bits, 1 and 2, and
  // leaves it alone: 4 + 2 + 1 = 7.
  TOptionFont font2{"Arial", 10, 0, 4};
  TOptionRect rect2;
  float single2 = 0;
  TOptionsManager o;
  o.RegisterOption(&flag2, otBoolean, "Flag", "T");
  o.RegisterOption(&font2, otFont, "Font", "T");
  o.RegisterOption(&rect2, otRect, "Rect", "T");
  o.RegisterOption(&single2, otSingle, "Single", "T");
  o.LoadFromIniFile(name);
  EXPECT_TRUE(flag2);
  EXPECT_EQ(font2.Name, "Tahoma");
  EXPECT_EQ(font2.Size, 28);
  EXPECT_EQ(font2.Style, 7) << "bold and italic set, the other style bits kept";
  EXPECT_EQ(rect2.Bottom, 4);
  EXPECT_EQ(single2, 1.5f);
}

TEST(OptionsManager, NumbersReadWithACommaAndBadNumbersKeepTheDefault) {
  test::TempDir dir;
  const std::string name = dir.File("o.ini");
  // "abc" is no number, so grid keeps the 5 it had before loading. "1,5" is read as 1.5 and is
  // written back with a point on saving.
  std::ofstream(name) << "[View]\nGridSize=abc\nmarginx=1,5\n";
  float grid = 5, margin = 0;
  TOptionsManager o;
  o.RegisterSingle(&grid, "View", "GridSize");
  o.RegisterSingle(&margin, "View", "marginx");
  o.LoadFromIniFile(name);
  EXPECT_EQ(grid, 5);
  EXPECT_EQ(margin, 1.5f);
  o.Save();
  EXPECT_EQ(TMemIniFile(name).ReadString("View", "marginx", ""), "1.5");
}

}  // namespace orv

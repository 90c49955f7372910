/*
 * Parses language files from text in memory and checks the three kinds of content: the language
 * identifier, the constants, and the control texts, which are grouped by section. Control texts
 * outside the general section belong to a named form or frame, so the same control name can have a
 * different text in each. Damaged input has to raise instead of giving a half-filled result.
 */
#include "platform/rtl/lang_file.h"

#include <gtest/gtest.h>

#include <map>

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
  // Two, not three: the line without a dot names no property and is skipped without an error.
  ASSERT_EQ(f.Properties.size(), 2u);
  EXPECT_EQ(f.Properties[0].Object, "tsUser");
  EXPECT_EQ(f.Properties[0].Text, " Ustawienia ");  // spaces are part of a caption
  // The name is split at its last dot, so the object part may itself contain dots.
  EXPECT_EQ(f.Properties[1].Object, "frmMain.acExit");
  EXPECT_EQ(f.Properties[1].Property, "Caption");
  EXPECT_EQ(f.Constants.at("warning"), "9");
  EXPECT_EQ(f.Constants.at("multi"), "a\nb\\c\\q");
}

// Every section of control texts by name, as "object.Property=text" lines in order.
std::map<std::string, std::vector<std::string>> Sections(const TLangFile& f) {
  std::map<std::string, std::vector<std::string>> out;
  auto lines = [](const std::vector<TLangProperty>& list) {
    std::vector<std::string> v;
    for (const TLangProperty& p : list) v.push_back(p.Object + "." + p.Property + "=" + p.Text);
    return v;
  };
  // The general section is entered even when it is empty, so each expected map needs its key. The
  // map sorts sections by name, so only the order of lines within a section is compared.
  out["Properties"] = lines(f.Properties);
  for (const TLangSection& s : f.Sections) out[s.Name] = lines(s.Properties);
  return out;
}

TEST(LangFile, SectionsOfFormsAndFrames) {
  using S = std::map<std::string, std::vector<std::string>>;
  // In the merge case the section keeps its first spelling, frShape, and Label1 keeps its first
  // place while taking the later text: new, two, three.
  struct Case { const char* label; std::string text; S sections; } cases[] = {
    {"one control name in two frames",
     "[frBase]\nLabel1.Caption=A\n[frShape]\nLabel1.Caption=B\n[Properties]\nLabel1.Caption=Main\n",
     {{"Properties", {"Label1.Caption=Main"}}, {"frBase", {"Label1.Caption=A"}}, {"frShape", {"Label1.Caption=B"}}}},
    {"a section given twice is merged, later lines winning",
     "[frShape]\nLabel1.Caption=old\nLabel2.Caption=two\n[frBase]\nLabel1.Caption=A\n"
     "[FRSHAPE]\nLabel3.Hint=three\nLabel1.Caption=new\n[Properties]\nx.Caption=1\n[properties]\nx.Caption=2\n",
     {{"Properties", {"x.Caption=2"}},
      {"frShape", {"Label1.Caption=new", "Label2.Caption=two", "Label3.Hint=three"}},
      {"frBase", {"Label1.Caption=A"}}}},
    {"unknown sections kept, lines without a property left out",
     "[TfrmCrop]\nbtnOK.Caption=OK\nbtnOK=no property\n.Caption=no object\n[Empty]\n",
     {{"Properties", {}}, {"TfrmCrop", {"btnOK.Caption=OK"}}, {"Empty", {}}}},
  };
  for (const Case& c : cases) {
    // The identifier is put in front of each case because a file without one raises.
    const TLangFile f = ParseLangFile("[Language]\nIdentifier=1045\n" + c.text);
    EXPECT_EQ(Sections(f), c.sections) << c.label;
  }

  // The strStrona line under frShape has no dot, so it is dropped and must not overwrite the
  // constant of that name. The second Constants section adds to the first, and the later warning
  // wins.
  const TLangFile f = ParseLangFile(
      "[Language]\nIdentifier=1045\n[Constants]\nstrStrona=Strona\n[frShape]\nLabel1.Caption=B\n"
      "strStrona=not a constant\n[Constants]\nwarning=9\nwarning=10\n");
  EXPECT_EQ(f.Constants, (std::map<std::string, std::string>{{"strStrona", "Strona"}, {"warning", "10"}}));
  ASSERT_NE(f.Section("FRSHAPE"), nullptr);  // names are found whatever their case
  EXPECT_EQ(f.Section("frShape")->at(0).Text, "B");
  // The general section is found by name too, and the result points at the field itself, not at a
  // copy.
  EXPECT_EQ(f.Section("properties"), &f.Properties);
  EXPECT_EQ(f.Section("frBase"), nullptr);
  // Constants are kept apart from control texts, so their section is not found here although the
  // file has it.
  EXPECT_EQ(f.Section("Constants"), nullptr);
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

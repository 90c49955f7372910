/*
 * Checks an ini file held in memory, from bytes to values and back to bytes. Reading is lenient
 * about case, spacing and decimal commas, while writing has to leave comments, unknown keys and
 * order alone. The encoding found at load time is used again for output. The saving tests work in
 * a temporary folder and require that a failed save leaves the old file whole and nothing beside
 * it.
 */
#include "platform/rtl/ini_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace orv {

namespace {

// A file as people leave it: comments, spacing, a key nobody registers, a bad number
// and a comma decimal.
const char* kFixture =
    "; settings\n"
    "[ View ]\n"
    "; the grid\n"
    "  GridSize = abc \n"
    "Foreign=kept\n"
    "\n"
    "[Render]\n"
    "RenderDPI=1,5\n"
    "Quality=7\n";

// Binary mode on both reading and writing keeps line ends and marks as they are, so files can be
// compared byte for byte.
std::string Slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void Spit(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

}  // namespace

TEST(MemIniFile, ReadsTheFixture) {
  TMemIniFile ini;
  ini.SetBytes(kFixture);
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"View", "Render"}));
  EXPECT_EQ(ini.ReadString("view", "gridsize", "-"), "abc");     // names ignore case, values trimmed
  EXPECT_EQ(ini.ReadFloat("View", "GridSize", 2.5), 2.5);        // not a number: the default
  EXPECT_EQ(ini.ReadFloat("Render", "RenderDPI", 0), 1.5);       // a comma decimal reads
  EXPECT_EQ(ini.ReadInteger("Render", "Quality", 0), 7);
  EXPECT_EQ(ini.ReadInteger("Render", "Missing", -4), -4);
  EXPECT_FALSE(ini.ValueExists("View", "; the grid"));
}

TEST(MemIniFile, WritingKeepsCommentsForeignKeysAndOrder) {
  TMemIniFile ini;
  ini.SetBytes(kFixture);
  ini.WriteFloat("Render", "RenderDPI", 1.5);  // written back with a point
  ini.WriteString("Render", "New", "x");
  ini.WriteString("Fresh", "A", "1");
  ini.WriteBool("Fresh", "B", true);
  // Spacing around names and "=" is normalised, a changed key keeps its place, and a new key goes
  // after the last one of its section. A new section goes to the end, and each section is closed
  // by one blank line, even where the input had none.
  EXPECT_EQ(ini.Bytes(),
            "; settings\n"
            "[View]\n"
            "; the grid\n"
            "GridSize=abc\n"
            "Foreign=kept\n"
            "\n"
            "[Render]\n"
            "RenderDPI=1.5\n"
            "Quality=7\n"
            "New=x\n"
            "\n"
            "[Fresh]\n"
            "A=1\n"
            "B=1\n"
            "\n");
}

TEST(MemIniFile, AByteOrderMarkKeepsItsEncoding) {
  struct Case { std::string bom; TIniEncoding encoding; } cases[] = {
    {"", TIniEncoding::Utf8},
    {"\xEF\xBB\xBF", TIniEncoding::Utf8Bom},
    {"\xFF\xFE", TIniEncoding::Utf16LE},
    {"\xFE\xFF", TIniEncoding::Utf16BE},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bom;
    const std::string text = "[S]\nK=zażółć\n";
    if (c.encoding == TIniEncoding::Utf16LE || c.encoding == TIniEncoding::Utf16BE) {
      for (char16_t ch : std::u16string(u"[S]\nK=zażółć\n")) {
        // Each UTF-16 unit is split by hand, so the test does not depend on the machine's byte
        // order: ż is 017C, written as 7C 01 in little endian and 01 7C in big endian.
        const char hi = static_cast<char>(ch >> 8), lo = static_cast<char>(ch & 0xFF);
        bytes += c.encoding == TIniEncoding::Utf16LE ? std::string{lo, hi} : std::string{hi, lo};
      }
    } else {
      bytes += text;
    }
    TMemIniFile ini;
    ini.SetBytes(bytes);
    EXPECT_EQ(ini.Encoding(), c.encoding);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "zażółć");
    // Only the beginning is compared, because the output adds a blank line after the section that
    // the input lacks.
    EXPECT_EQ(ini.Bytes().substr(0, bytes.size()), bytes) << "the bytes read come back";
  }
}

TEST(MemIniFile, AStrayByteOrderMarkIsNoText) {
  TMemIniFile ini;
  // The marks follow a tab, so they do not stand at the start and choose no encoding; they are
  // dropped, and the section header behind them is still recognised.
  ini.SetBytes("\t\xEF\xBB\xBF\xEF\xBB\xBF[S]\nK=v\n");
  EXPECT_EQ(ini.Encoding(), TIniEncoding::Utf8);
  EXPECT_EQ(ini.Bytes(), "[S]\nK=v\n\n");
}

TEST(MemIniFile, InvalidUtf8IsReplaced) {
  TMemIniFile ini;
  ini.SetBytes("[S]\nK=a\xC3\x28z\xF0\x9F\x98\n");
  // C3 needs a continuation byte and "(" is none, so C3 alone is replaced and "(" stays. The emoji
  // cut short after F0 9F 98 gives three replacement characters, one for each byte.
  EXPECT_EQ(ini.ReadString("S", "K", ""), "a\xEF\xBF\xBD(z\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(MemIniFile, SavingWritesBesideAndRenames) {
  test::TempDir dir;
  const std::string name = dir.File("Orvelle.ini");
  Spit(name, kFixture);
  TMemIniFile ini(name);
  ini.WriteString("View", "Foreign", "changed");
  ini.UpdateFile();
  EXPECT_EQ(TMemIniFile(name).ReadString("View", "Foreign", ""), "changed");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no file left beside it";
}

TEST(MemIniFile, ASaveThatFailsHalfwayLeavesTheOldBytes) {
  test::TempDir dir;
  const std::string name = dir.File("Orvelle.ini");
  Spit(name, kFixture);
  TMemIniFile ini(name);
  // These writes stay in memory until UpdateFile, and make well over 8000 bytes of text, far past
  // the limit set below.
  for (int i = 0; i < 200; ++i) ini.WriteString("Big", "Key" + std::to_string(i), std::string(40, 'x'));
  // The file system refuses the write after 64 bytes, as a full disk would.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process; when it is ignored, the write past the limit returns an
  // error that the save can report.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // privileges.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool raised = false;
  try {
    ini.UpdateFile();
  } catch (const EIniFileError&) {
    raised = true;
  }
  // The limit holds for the whole process, so it is lifted before the checks below and before
  // later tests write files.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  EXPECT_EQ(Slurp(name), kFixture);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "the partial file is removed";
}

TEST(MemIniFile, AnUnwritableFolderRaises) {
  TMemIniFile ini;
  ini.WriteString("S", "K", "v");
  EXPECT_THROW(ini.SaveToFile("/nonexistent-folder/Orvelle.ini"), EIniFileError);
}

}  // namespace orv

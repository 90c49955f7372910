#include "panels/io/recent_fonts.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/ini_file.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

struct RecentFontsFile : ::testing::Test {
  fs::path Folder;
  void SetUp() override {
    Folder = fs::temp_directory_path() / ("recent_fonts_" + std::to_string(::getpid()));
    fs::create_directories(Folder);
  }
  void TearDown() override { fs::remove_all(Folder); }
  std::string File() const { return (Folder / TRecentFonts::FileName).string(); }
};

TEST(RecentFonts, NewestFirstAndTenKept) {
  TRecentFonts list;
  for (int i = 1; i <= 11; ++i) list.Add("Font " + std::to_string(i));
  ASSERT_EQ(list.Items().size(), 10u);
  EXPECT_EQ(list.Items().front(), "Font 11");
  EXPECT_EQ(list.Items().back(), "Font 2");  // the oldest went
  list.Add("Font 5");                        // a listed name moves up, nothing is lost
  EXPECT_EQ(list.Items().front(), "Font 5");
  EXPECT_EQ(list.Items().size(), 10u);
  EXPECT_EQ(list.Items()[1], "Font 11");
  list.Add(" ");  // the blank of a box over several fonts is no choice
  EXPECT_EQ(list.Items().front(), "Font 5");
}

// The layout other runs and people editing the file rely on.
TEST_F(RecentFontsFile, LayoutIsPinned) {
  TRecentFonts list;
  list.Add("Liberation Serif");
  list.Add("Liberation Sans");
  list.SaveToFile(File());
  EXPECT_EQ(ReadAll(File()), "[RecentFonts]\nFont1=Liberation Sans\nFont2=Liberation Serif\n\n");

  TRecentFonts again;
  again.LoadFromFile(File());
  EXPECT_EQ(again.Items(), (std::vector<std::string>{"Liberation Sans", "Liberation Serif"}));
}

TEST_F(RecentFontsFile, MissingOrGarbledGivesEmpty) {
  const std::string cases[] = {
      "",                                     // empty
      "\xFF\xFE\x00",                         // a torn UTF-16 mark
      "[Other]\nFont1=Tahoma\n",              // not our section
      "garbage without any section \x01\x02",
  };
  TRecentFonts list;
  list.LoadFromFile((Folder / "none.ini").string());
  EXPECT_TRUE(list.Items().empty());
  for (const std::string& bytes : cases) {
    std::ofstream(File(), std::ios::binary) << bytes;
    list.Add("kept?");
    list.LoadFromFile(File());
    EXPECT_TRUE(list.Items().empty()) << bytes;
  }
  // A hand-edited file with a gap and a repeat still gives its names, once each.
  std::ofstream(File(), std::ios::binary) << "[recentfonts]\nFont1=A\nFont3=B\nFont4=A\n";
  list.LoadFromFile(File());
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"A", "B"}));
}

// A write that fails half way (the disk full) raises and leaves the old list whole.
TEST_F(RecentFontsFile, FailedWriteKeepsOldFile) {
  TRecentFonts list;
  list.Add("Old");
  list.SaveToFile(File());
  const std::string before = ReadAll(File());
  for (int i = 0; i < 10; ++i) list.Add("A rather long font name " + std::to_string(i));

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool raised = false;
  try {
    list.SaveToFile(File());
  } catch (const EIniFileError&) {
    raised = true;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadAll(File()), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);  // no leftovers
}

}  // namespace
}  // namespace orv

#include "app/io/recent_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace orv {

namespace {

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(RecentFolders, TheDialogsListRules) {
  test::TempDir dir;
  const std::string a = dir.File("A"), b = dir.File("B"), c = dir.File("C"), gone = dir.File("gone");
  for (const auto& f : {a, b, c, gone}) std::filesystem::create_directory(f);
  const std::string file = TRecentFolders::FileFor(dir.Path().string(), "sTabSheet1");
  EXPECT_EQ(file, dir.File("sTabSheet1.ini"));

  TRecentFolders recent;
  recent.Load(file, a);  // a first use: the current folder alone
  EXPECT_EQ(recent.Lines(), std::vector<std::string>{a});
  ASSERT_TRUE(recent.Choose(b));
  recent.Save(file);
  EXPECT_EQ(FileLines(file), (std::vector<std::string>{a, b}));

  recent.Load(file, "/unused");
  ASSERT_TRUE(recent.Choose(b + "/"));  // already there, with or without the slash
  EXPECT_EQ(recent.Lines(), (std::vector<std::string>{a, b}));
  ASSERT_TRUE(recent.Choose(c));        // a new one is the second line, the first stays
  EXPECT_EQ(recent.Lines(), (std::vector<std::string>{a, c, b}));

  // A deleted folder leaves at the next OK; so does anything that names no absolute
  // folder. Choosing a folder that does not exist changes nothing.
  recent.SetLines({a, gone, "relative/path", std::string("/tmp\0x", 6), b});
  std::filesystem::remove(gone);
  EXPECT_FALSE(recent.Choose(gone));
  EXPECT_EQ(recent.Lines().size(), 5u);
  ASSERT_TRUE(recent.Choose(b));
  EXPECT_EQ(recent.Lines(), (std::vector<std::string>{a, b}));
}

TEST(RecentFolders, TwentyTwoLinesAreTrimmedBeforeTheInsertion) {
  test::TempDir dir;
  std::vector<std::string> folders;
  for (int i = 0; i < 24; ++i) {
    folders.push_back(dir.File("f" + std::to_string(i)));
    std::filesystem::create_directory(folders.back());
  }
  TRecentFolders recent;
  recent.SetLines({folders.begin(), folders.begin() + 21});
  ASSERT_TRUE(recent.Choose(folders[21]));
  ASSERT_EQ(recent.Lines().size(), 22u);  // 21 and the new second line
  EXPECT_EQ(recent.Lines()[1], folders[21]);

  ASSERT_TRUE(recent.Choose(folders[22]));
  ASSERT_EQ(recent.Lines().size(), 22u);  // trimmed to 21, then one more
  EXPECT_EQ(recent.Lines()[1], folders[22]);
  EXPECT_EQ(recent.Lines()[2], folders[21]);
  EXPECT_EQ(recent.Lines().back(), folders[19]);  // folder 20 was at position 21

  // Chosen again from past the kept lines, a folder comes back as the second line
  // rather than leaving the list.
  recent.SetLines({folders.begin(), folders.begin() + 23});
  ASSERT_TRUE(recent.Choose(folders[22]));
  EXPECT_EQ(recent.Lines().size(), 22u);
  EXPECT_EQ(recent.Lines()[1], folders[22]);
}

TEST(RecentFolders, FilesOfOtherSystemsAndDamage) {
  test::TempDir dir;
  const std::string root = dir.Path().string(), file = dir.File("sTabSheet3.ini");
  {
    std::ofstream out(file, std::ios::binary);
    out << root << "\r\n\r\n" << std::string(3, '\0') << "\n" << root;  // CR LF, blanks, no last LF
  }
  TRecentFolders recent;
  recent.Load(file, "/ignored");
  ASSERT_EQ(recent.Lines().size(), 4u);
  EXPECT_EQ(recent.Lines()[0], root);
  ASSERT_TRUE(recent.Choose(root));
  EXPECT_EQ(recent.Lines(), (std::vector<std::string>{root, root}));

  recent.Load(dir.File("none.ini"), "");
  EXPECT_TRUE(recent.Lines().empty());
  ASSERT_TRUE(recent.Choose(root));  // an empty list takes the folder as its first line
  EXPECT_EQ(recent.Lines(), std::vector<std::string>{root});
}

}  // namespace orv

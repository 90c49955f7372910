/*
 * Checks how search text is split into words, how those words are matched against a picture's
 * keywords and file name, and how the folders to search are gathered. The first two are plain
 * string checks; the last builds a real tree on disk and compares whole result lists, so order
 * counts as much as content.
 */
#include "app/io/keyword_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace orv {

namespace fs = std::filesystem;

TEST(KeywordSearch, WordsOfTheSearchText) {
  using W = std::vector<std::string>;
  const struct {
    const char* text;
    W words;
  } cases[] = {
      {"beach sea", {"beach", "sea"}},
      {"Beach,sea", {"Beach", "sea"}},
      {"beach+sea;;\nsky", {"beach", "sea", "sky"}},
      {"  ", {}},
      {"\"beach sea\" sky", {"\"beach sea\"", "sky"}},  // quoted: one word, quotes kept
      {"'a,b'c d", {"'a,b'c", "d"}},
      {"\"open to the end", {"\"open to the end"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitSearchWords(c.text), c.words) << c.text;
}

TEST(KeywordSearch, MatchingIgnoresTheCaseOfAToZOnly) {
  EXPECT_TRUE(MatchesSearchWords({"BEACH", "sea"}, "beachsea", "x.jpg"));
  EXPECT_TRUE(MatchesSearchWords({"beach", "JPG"}, "beach", "x.jpg"));  // the file name counts
  // Each word has to be found somewhere: "beach" is in the keywords, "sky" is in neither the
  // keywords nor the name.
  EXPECT_FALSE(MatchesSearchWords({"beach", "sky"}, "beachsea", "x.jpg"));
  // A "*" matches even beside a word found nowhere, while an empty word list matches nothing.
  EXPECT_TRUE(MatchesSearchWords({"*", "nothing"}, "", "x.png"));
  EXPECT_FALSE(MatchesSearchWords({}, "beach", "x.jpg"));
  // Letters beyond a to z compare exactly.
  EXPECT_TRUE(ContainsSearchWord("Größe", "GRößE"));
  EXPECT_FALSE(ContainsSearchWord("Größe", "GRÖßE"));
}

TEST(KeywordSearch, FoldersWithPicturesDeepestLastAndTheStartAtTheEnd) {
  test::TempDir dir;
  const fs::path root = dir.Path();
  const auto touch = [](const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  };
  touch(root / "a.jpg");
  touch(root / "b" / "x.jpg");
  touch(root / "c" / "deep" / "d.jpg");
  touch(root / "e" / "notes.txt");
  touch(root / "b" / "inner" / "y.png");
  fs::create_directory_symlink(root, root / "c" / "loop");  // back up the tree
  const std::string r = root.string() + "/";
  TVisitedFolders visited;
  // c/ has no picture directly in it and e/ only a text file, so neither is listed.
  const std::vector<std::string> expected{r + "b/", r + "b/inner/", r + "c/deep/", r};
  EXPECT_EQ(CollectSearchFolders(root.string(), visited), expected);

  // A stop ends the walk with what it has, the start still last.
  TVisitedFolders again;
  EXPECT_EQ(CollectSearchFolders(root.string(), again, [] { return false; }),
            (std::vector<std::string>{r + "b/", r}));
}

}  // namespace orv

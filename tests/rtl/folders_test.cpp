#include "platform/rtl/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

TEST(Folders, ListSubFolders) {
  test::TempDir dir;
  const fs::path root = dir.Path() / "styles";
  for (const char* name : {"album", "book", "Archive", ".git", "a.b"}) fs::create_directories(root / name);
  std::ofstream(root / "about.txt") << "a file, not a folder";
  fs::create_directories(dir.Path() / "elsewhere" / "art");
  fs::create_directory_symlink(dir.Path() / "elsewhere" / "art", root / "artwork");  // a linked folder
  fs::create_symlink(dir.Path() / "gone", root / "arcade");                          // a link to nothing
  struct Case { std::string folder, mask; std::vector<std::string> names; } cases[] = {
    {root.string(), "*", {"Archive", "a.b", "album", "artwork", "book"}},
    {root.string() + "/", "*.*", {"Archive", "a.b", "album", "artwork", "book"}},  // every name, dot or not
    {root.string(), "*.b", {"a.b"}},
    {root.string(), "a*", {"a.b", "album", "artwork"}},  // case counts: not "Archive"
    {root.string(), "?lbu?", {"album"}},
    {root.string(), "b*k", {"book"}},
    {root.string(), "", {}},
    {(dir.Path() / "missing").string(), "*", {}},
    {(root / "about.txt").string(), "*", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names = {"kept"};  // appended to, never cleared
    ListSubFolders(c.folder, c.mask, names);
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    EXPECT_EQ(names, expected) << c.folder << " " << c.mask;
  }
}

// A dialog opens where it can: the folder, else its nearest existing parent short of
// the root, else home.
TEST(Folders, NearestExistingFolder) {
  test::TempDir dir;
  fs::create_directories(dir.Path() / "home" / "photos");
  std::ofstream(dir.Path() / "home" / "a.txt") << "a file, not a folder";
  const std::string home = (dir.Path() / "home").string();
  const char* before = std::getenv("HOME");
  const std::string kept = before ? before : "";
  setenv("HOME", home.c_str(), 1);
  struct Case { std::string folder, nearest; } cases[] = {
    {home + "/photos", home + "/photos"},
    {home + "/photos/", home + "/photos"},
    {home + "/Documents", home},          // a documents folder never made
    {home + "/Documents/Orvelle/", home},
    {home + "/a.txt/x", home},            // a file on the way is no folder
    {"/nonexistent-top/Documents", home}, // only the root is left: home instead
    {"", home},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestExistingFolder(c.folder), c.nearest) << c.folder;
  if (before) setenv("HOME", kept.c_str(), 1);
  else unsetenv("HOME");
}

TEST(Folders, VisitedFoldersEndALoopOfLinks) {
  test::TempDir dir;
  fs::create_directories(dir.Path() / "a" / "b");
  fs::create_directory_symlink(dir.Path(), dir.Path() / "a" / "b" / "up");  // back to the top
  fs::create_directory_symlink(dir.Path() / "a", dir.Path() / "twin");
  // Walk every folder below the top through the links, as the index's build does.
  TVisitedFolders visited;
  std::vector<std::string> walked, pending{dir.Path().string()};
  while (!pending.empty()) {
    const std::string folder = pending.back();
    pending.pop_back();
    if (!visited.Enter(folder)) continue;
    walked.push_back(fs::relative(folder, dir.Path()).string());
    std::vector<std::string> names;
    ListSubFolders(folder, "*.*", names);
    for (const auto& name : names) pending.push_back(folder + "/" + name);
    ASSERT_LT(walked.size(), 10u) << "the walk does not end";
  }
  std::sort(walked.begin(), walked.end());
  EXPECT_EQ(walked.size(), 3u);  // the top, a (once, by either name) and b
  EXPECT_FALSE(visited.Enter(dir.File("missing")));
}

TEST(Folders, MatchesMask) {
  struct Case { const char* name; const char* mask; bool match; } cases[] = {
    {"album", "a*", true},   {"book", "a*", false},       {"album", "*m", true},
    {"album", "a*b*m", true}, {"abab", "*ab", true},      {"abac", "*ab", false},
    {"a", "?", true},        {"", "?", false},            {"", "*", true}, {"book", "*.*", true}, {"book", "*.?", false},
    {"Album", "a*", false},  {"a[1]", "a[1]", true},      {"aaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

}  // namespace
}  // namespace orv

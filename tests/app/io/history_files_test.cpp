/*
 * Checks a recent-files list that THistoryList keeps in history.ini, inside a temporary folder
 * that also serves as the local folder. The tests add files through AddFile, then compare what the
 * ini file holds, what StoredFiles returns and what MenuEntries offers. The stored list runs
 * newest first and may name files that are gone from disk, while the menu shows existing files
 * only.
 */
#include "app/io/history_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/rtl/ini_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each one starts in its own folder without a
// history.ini.
class HistoryList : public ::testing::Test {
protected:
  void SetUp() override { list.SetUpForProjects(dir.Path().string()); }

  // The file has to exist on disk or the menu would leave it out. A sub-folder in the name must be
  // created beforehand.
  std::string Touch(const std::string& name) {
    const std::string file = dir.File(name);
    test::WriteFile(file, {1});
    return file;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& e : list.MenuEntries()) captions.push_back(e.Caption);
    return captions;
  }

  // Declared before the list so that the folder is destroyed after it.
  test::TempDir dir;
  THistoryList list;
};

TEST_F(HistoryList, KeepsTenKeysNewestFirst) {
  // Eleven files for ten keys: p11 ends up under key 1, p2 under key 10, and p1 falls off.
  for (int i = 1; i <= 11; ++i) list.AddFile(Touch("p" + std::to_string(i) + ".ort"));
  const TMemIniFile ini(dir.File("history.ini"));
  std::vector<std::string> keys = ini.Keys("Last used");
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(ini.ReadString("Last used", "1", ""), dir.File("p11.ort"));
  EXPECT_EQ(ini.ReadString("Last used", "10", ""), dir.File("p2.ort"));  // p1 dropped

  // Re-adding the fifth moves it up without a second entry.
  const std::string fifth = ini.ReadString("Last used", "5", "");
  // The fifth key holds p7. Moving it to the front pushes p11 to p8 down one place each, while p6
  // to p2 stay put, so p2 is still last.
  list.AddFile(fifth);
  const std::vector<std::string> stored = list.StoredFiles();
  ASSERT_EQ(stored.size(), 10u);
  EXPECT_EQ(stored[0], fifth);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), fifth), 1);
  EXPECT_EQ(stored[1], dir.File("p11.ort"));
  EXPECT_EQ(stored[9], dir.File("p2.ort"));
}

TEST_F(HistoryList, NamesCompareExactlyAndBareNamesGetTheLocalFolder) {
  list.AddFile(Touch("a.ort"));
  list.AddFile(Touch("A.ort"));
  // This file is never created: adding a name does not require the file to exist.
  list.AddFile("bare.ort");
  EXPECT_EQ(list.StoredFiles(),
            (std::vector<std::string>{dir.File("bare.ort"), dir.File("A.ort"), dir.File("a.ort")}));
  // The file is padded to every key with empty values.
  const TMemIniFile ini(dir.File("history.ini"));
  EXPECT_EQ(ini.Keys("Last used").size(), 10u);
  EXPECT_TRUE(ini.ValueExists("Last used", "10"));
}

// A deleted file leaves the menu, the ones after it move up, and the stored list keeps it.
TEST_F(HistoryList, ADeletedFileLeavesTheMenuButStaysStored) {
  const std::string card = Touch("card.ort"), gone = Touch("gone.ort"), last = Touch("R&D.ort");
  list.AddFile(last);
  list.AddFile(gone);
  list.AddFile(card);
  fs::remove(gone);
  const std::vector<THistoryList::TEntry> entries = list.MenuEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].FileName, card);
  EXPECT_EQ(entries[1].FileName, last);
  // The number is the place in the menu, not in the stored list, where this file is third.
  EXPECT_EQ(entries[1].Number, 2);
  // A single & marks the shortcut key in a menu caption, so one in a file name is doubled to show
  // as itself.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&1 card.ort", "&2 R&&D.ort"}));
  EXPECT_EQ(list.StoredFiles(), (std::vector<std::string>{card, gone, last}));
  EXPECT_NE(test::ReadFileText(dir.File("history.ini")).find(gone), std::string::npos);
}

TEST_F(HistoryList, RemovingTheMissingKeepsTheOthersInOrder) {
  const std::string a = Touch("a.ort"), b = Touch("b.ort"), c = Touch("c.ort"), d = Touch("d.ort");
  // Added in reverse, so the stored order is a, b, c, d, and the removals below hit one entry in
  // the middle and one at the end.
  for (const std::string& f : {d, c, b, a}) list.AddFile(f);
  EXPECT_EQ(list.RemoveMissingFiles(), 0);
  fs::remove(b);
  fs::remove(d);
  EXPECT_EQ(list.RemoveMissingFiles(), 2);
  EXPECT_EQ(list.StoredFiles(), (std::vector<std::string>{a, c}));
  EXPECT_EQ(test::ReadFileText(dir.File("history.ini")).find(b), std::string::npos);
  // Still ten keys, the list ending at the first empty one.
  EXPECT_EQ(TMemIniFile(dir.File("history.ini")).Keys("Last used").size(), 10u);
}

TEST_F(HistoryList, CaptionsFollowTheOptions) {
  const std::string local = Touch("here.ort");
  fs::create_directory(dir.File("sub"));
  // A sub-folder of the local folder already counts as outside it, so this file gets its full
  // path.
  const std::string away = Touch("sub/away.ort");
  list.AddFile(away);
  list.AddFile(local);
  struct Case { bool fullPath, number; std::vector<std::string> captions; } cases[] = {
    {false, true, {"&1 here.ort", "&2 away.ort"}},
    {true, true, {"&1 here.ort", "&2 " + away}},  // only a file outside the local folder in full
    {true, false, {"here.ort", away}},
  };
  for (const auto& c : cases) {
    list.SetShowFullPath(c.fullPath);
    list.SetShowNumber(c.number);
    EXPECT_EQ(Captions(), c.captions) << c.fullPath << c.number;
  }
}

TEST_F(HistoryList, MissingOrDamagedHistoryReadsEmpty) {
  EXPECT_TRUE(list.StoredFiles().empty());
  EXPECT_TRUE(list.MenuEntries().empty());
  // A damaged file must not block the list either: the next AddFile still stores its entry.
  test::WriteFile(dir.File("history.ini"), {0xFF, 0xFE, 0x00, '[', 0x00});
  EXPECT_TRUE(list.MenuEntries().empty());
  list.AddFile(Touch("new.ort"));
  EXPECT_EQ(list.StoredFiles(), std::vector<std::string>{dir.File("new.ort")});
  // The limit is clamped to 1 through 255, so 0 gives 1 and 1000 gives 255.
  list.SetMaxItems(0);
  EXPECT_EQ(list.MaxItems(), 1);
  list.SetMaxItems(1000);
  EXPECT_EQ(list.MaxItems(), 255);
}

}  // namespace
}  // namespace orv

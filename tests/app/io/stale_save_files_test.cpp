// Which leftovers of killed saves the next save removes, by name and by age: the two
// temporary names of our saves for the project's own name, written before this process
// started; a name that only looks like them stays.
#include "app/io/stale_save_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

TEST(StaleSaveFiles, OnlyOurOldTemporaryNamesForTheProjectGo) {
  test::TempDir dir;
  const std::string project = dir.File("my card.ort");
  const struct {
    const char* Name;
    bool Removed;
  } cases[] = {
      {".my card.ort.0123abcd.tmp", true},    // the project save's
      {".my card.ort.aZ09xQ.tmp", true},      // a container saved over the project
      {".my card.ort.0123ABCD.tmp", false},   // not how the project save writes its digits
      {".my card.ort.0123abc.tmp", false},    // seven
      {".my card.ort.0123abcde.tmp", false},  // nine
      {".my card.ort.a-b_cd.tmp", false},     // not letters and digits
      {".my card.ort.0123abcd.tmp~", false},
      {"my card.ort.0123abcd.tmp", false},    // not hidden
      {".my card.ort.0123abcd.TMP", false},
      {".card.ort.0123abcd.tmp", false},      // another project's
      {".x.my card.ort.0123abcd.tmp", false},
      {".my card.0123abcd.tmp", false},
  };
  const time_t hourAgo = time(nullptr) - 3600;
  const timespec old[2] = {{hourAgo, 0}, {hourAgo, 0}};
  for (const auto& c : cases) {
    test::WriteFile(dir.File(c.Name), std::vector<uint8_t>{1, 2, 3});
    ASSERT_EQ(utimensat(AT_FDCWD, dir.File(c.Name).c_str(), old, 0), 0) << c.Name;
  }
  // Written now, after this process started: a save that may still run.
  test::WriteFile(dir.File(".my card.ort.fedcba98.tmp"), std::vector<uint8_t>{4});
  // Old, but held by a save that is writing it (a save keeps its file locked).
  test::WriteFile(dir.File(".my card.ort.76543210.tmp"), std::vector<uint8_t>{5});
  ASSERT_EQ(utimensat(AT_FDCWD, dir.File(".my card.ort.76543210.tmp").c_str(), old, 0), 0);
  const int held = open(dir.File(".my card.ort.76543210.tmp").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  EXPECT_EQ(RemoveStaleSaveFiles(project), 2);
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(dir.File(c.Name)), c.Removed) << c.Name;
  EXPECT_TRUE(fs::exists(dir.File(".my card.ort.fedcba98.tmp")));
  EXPECT_TRUE(fs::exists(dir.File(".my card.ort.76543210.tmp")));
  close(held);
  // A folder that cannot be read, or none, is no error.
  EXPECT_EQ(RemoveStaleSaveFiles(dir.File("gone/p.ort")), 0);
}

}  // namespace
}  // namespace orv

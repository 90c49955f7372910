#include "platform/rtl/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The data found beside the binary (the build tree), under the prefix's share/orvelle
// (an installed program), or nowhere; the binary's own folder wins over the prefix's.
TEST(ProgramFolder, BesideTheBinaryElseUnderThePrefix) {
  test::TempDir dir;
  const fs::path root = dir.Path();
  fs::create_directories(root / "build/app/lang");
  fs::create_directories(root / "prefix/bin");
  fs::create_directories(root / "prefix/share/orvelle/lang");
  fs::create_directories(root / "both/bin/lang");
  fs::create_directories(root / "both/share/orvelle/lang");
  fs::create_directories(root / "bare/bin");
  fs::create_directories(root / "skins-only/bin");
  fs::create_directories(root / "skins-only/share/orvelle/skins");
  struct Case { fs::path binary; fs::path expected; } cases[] = {
    {root / "build/app", root / "build/app/"},
    {root / "build/app/", root / "build/app/"},
    {root / "prefix/bin", root / "prefix/share/orvelle/"},
    {root / "prefix/bin/", root / "prefix/share/orvelle/"},
    {root / "both/bin", root / "both/bin/"},
    {root / "bare/bin", root / "bare/bin/"},
    {root / "skins-only/bin", root / "skins-only/bin/"},  // no languages: not the data
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramFolderBeside(c.binary.string()), c.expected.string()) << c.binary;
}

}  // namespace
}  // namespace orv

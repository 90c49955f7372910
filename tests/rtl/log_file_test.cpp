/*
 * Checks that loading a log reads a bounded tail of a big file, as lines of valid UTF-8, and that
 * a missing file gives no lines.
 */
#include "platform/rtl/log_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace orv {

TEST(LogFile, ReadsOnlyTheTailWithValidText) {
  test::TempDir dir;
  const std::string name = dir.File("VelloranLog.log");
  {
    std::ofstream out(name, std::ios::binary);
    const std::string line(99, 'x');
    // 104857 lines of 100 bytes, just under 10 MiB.
    for (int i = 0; i < 10 * 1024 * 1024 / 100; ++i) out << line << '\n';
    out << "last \xFF line\r\n";
  }
  const auto lines = LoadLogTail(name);
  size_t bytes = 0;
  // The added one stands for the line feed that splitting removed.
  for (const auto& l : lines) bytes += l.size() + 1;
  EXPECT_LE(bytes, LogTailBytes);
  // The cut loses less than one 100-byte line, so 200 leaves room.
  EXPECT_GT(bytes, LogTailBytes - 200);
  EXPECT_EQ(lines.front(), std::string(99, 'x')) << "the line cut by the tail is dropped";
  EXPECT_EQ(lines.back(), "last \xEF\xBF\xBD line");
}

TEST(LogFile, SmallAndMissingFiles) {
  EXPECT_EQ(LogLinesOf("a\nb\r\n\nc", false), (std::vector<std::string>{"a", "b", "", "c"}));
  // With true the first line counts as cut and is dropped.
  EXPECT_EQ(LogLinesOf("cut\nrest\n", true), (std::vector<std::string>{"rest"}));
  EXPECT_TRUE(LoadLogTail("/nonexistent/VelloranLog.log").empty());
}

}  // namespace orv

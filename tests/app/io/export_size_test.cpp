#include "app/io/export_size.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ExportPixelSize, RoundsDropsAndRefuses) {
  struct Case { double w, h; int dpi; int32_t width, height; int usedDpi; bool refused; } cases[] = {
    {210, 297, 300, 2480, 3508, 300, false},      // A4
    {210, 297, 600, 4961, 7016, 600, false},
    {600, 600, 600, 3543, 3543, 150, false},      // about 2.0e8 drops straight to 150, not to 300
    {1000, 1000, 254, 10000, 10000, 254, false},  // exactly 10^8 is kept: the test is "greater than"
    {1000, 1000.1, 254, 5906, 5906, 150, false},  // just past it drops
    {6000, 6000, 600, 0, 0, 150, true},           // still 1.25e9 at 150 dpi
    {80, 50, 300, 945, 591, 300, false},
  };
  for (const auto& c : cases) {
    const TExportSize s = ExportPixelSize(c.w, c.h, c.dpi);
    EXPECT_EQ(s.Width, c.width) << c.w << "x" << c.h << "@" << c.dpi;
    EXPECT_EQ(s.Height, c.height) << c.w << "x" << c.h << "@" << c.dpi;
    EXPECT_EQ(s.Dpi, c.usedDpi) << c.w << "x" << c.h << "@" << c.dpi;
    EXPECT_EQ(s.Refused, c.refused) << c.w << "x" << c.h << "@" << c.dpi;
  }
}

TEST(FormatFileSize, UnitsAndSeparators) {
  struct Case { int64_t size; const char* text; } cases[] = {
    {0, "0.00 B"},
    {1023, "1,023.00 B"},
    {1024, "1.00 kB"},
    {1536, "1.50 kB"},
    {1048576, "1.00 MB"},
    {int64_t(1) << 50, "1,024.00 TB"},  // four divisions at most
    {int64_t(1234567) << 40, "1,234,567.00 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}

}  // namespace
}  // namespace orv

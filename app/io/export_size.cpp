/*
 * Works out an export's resolution and pixel size, and formats byte counts for display. A square
 * page of 1000 mm at 300 dpi would need about 139.5 million pixels, so it drops to 150 dpi and
 * becomes 5906 x 5906.
 */
#include "app/io/export_size.h"

#include <cmath>
#include <cstdio>

namespace orv {

int32_t ExportPixels(double mm, int dpi) { return static_cast<int32_t>(std::nearbyint(mm / 25.4 * dpi)); }

TExportSize ExportPixelSize(double widthMm, double heightMm, int dpi) {
  auto product = [&](int d) { return (widthMm / 25.4 * d) * (heightMm / 25.4 * d); };
  TExportSize size;
  size.Dpi = dpi;
  if (product(dpi) > ExportPixelLimit) {
    size.Dpi = ExportFallbackDpi;
    size.Refused = product(ExportFallbackDpi) > ExportPixelLimit;
  }
  // A refused page keeps width and height 0.
  if (!size.Refused) {
    size.Width = ExportPixels(widthMm, size.Dpi);
    size.Height = ExportPixels(heightMm, size.Dpi);
  }
  return size;
}

std::string FormatFileSize(int64_t size) {
  static const char* const units[] = {"B", "kB", "MB", "GB", "TB"};
  double value = static_cast<double>(size);
  int unit = 0;
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  // "#,##0.00": the whole part in groups of three, then two decimals.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.2f", value);
  std::string text = digits;
  const size_t point = text.find('.');
  const size_t firstDigit = text[0] == '-' ? 1 : 0;
  // Commas go in from the right, so earlier positions stay valid: 1023 bytes give "1,023.00 B".
  for (size_t i = point; i > firstDigit + 3;) {
    i -= 3;
    text.insert(i, ",");
  }
  return text + " " + units[unit];
}

}  // namespace orv

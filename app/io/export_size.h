// What an export of a page to a picture decides before any pixel is drawn: the pixel
// size at a resolution (with the drop to 150 dpi for pages too large and the refusal of
// pages still too large after it) and the file size as the web export shows it.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// Past this many pixels an export drops to 150 dpi; a page still past it at 150 dpi is
// refused, as no machine this program runs on holds such a bitmap and its rendering.
constexpr double ExportPixelLimit = 100000000.0;
constexpr int ExportFallbackDpi = 150;

struct TExportSize {
  int32_t Width = 0, Height = 0;
  int Dpi = 0;           // the resolution the page is drawn at (the request or 150)
  bool Refused = false;  // still above the limit at 150 dpi: nothing is to be drawn
};

// One side in pixels: Round(mm / 25.4 x dpi), halves to even.
int32_t ExportPixels(double mm, int dpi);

// widthMm x heightMm at dpi. The test for the drop uses the unrounded product in double,
// so that exactly 10^8 (1000 mm at 254 dpi) is kept.
TExportSize ExportPixelSize(double widthMm, double heightMm, int dpi);

// "1.50 kB" for 1536: the byte count divided by 1024 while at least 1024 (at most four
// times), with thousands separators and two decimals, then the unit B, kB, MB, GB or TB.
std::string FormatFileSize(int64_t size);

}  // namespace orv

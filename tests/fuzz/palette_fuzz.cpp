// Any bytes as a ".pal" file: decoded into at most 289 lines within the byte limit, and
// every one of the 289 cells gets a colour, white past the last line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "panels/io/palette_file.h"

namespace orv::fuzz {

void FuzzPalette(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = PaletteLines(bytes);
  if (lines.size() > size_t(PaletteCells)) std::abort();
  const size_t read = lines.size();
  size_t textBytes = 0;
  for (const auto& line : lines) textBytes += line.size();
  // Latin-1 and UTF-16 at most double or triple a byte's share of the text.
  if (textBytes > 3 * std::min(size, PaletteMaxBytes)) std::abort();
  const std::vector<int32_t> colors = PaletteCellColors(lines);
  if (colors.size() != size_t(PaletteCells) || lines.size() != size_t(PaletteCells)) std::abort();
  for (size_t i = read; i < colors.size(); ++i)
    if (colors[i] != 0xFFFFFF || lines[i] != "FFFFFF") std::abort();
  for (size_t i = 0; i < read; ++i)
    if (colors[i] != PaletteLineColor(lines[i])) std::abort();
}

}  // namespace orv::fuzz

// The ".pal" palette files of the colour dialog's main palette: plain text, one colour a
// line, its first word a hexadecimal window colour ($BBGGRR: the last two digits are
// red). The files lie beside the program but anyone may put one there, so the reader
// takes at most PaletteMaxBytes and PaletteCells lines and never fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

constexpr int PaletteCells = 17 * 17;              // the dialog's grid
constexpr size_t PaletteMaxBytes = 1024 * 1024;

// The lines of a file's bytes, decoded to UTF-8: a UTF-8 or UTF-16 (either order)
// byte-order mark selects the encoding, Latin-1 otherwise. Lines end at CR, LF or CR LF;
// at most maxLines are kept, and bytes past PaletteMaxBytes are not looked at.
std::vector<std::string> PaletteLines(const std::string& bytes, size_t maxLines = PaletteCells);
// The lines of a file; none when it cannot be read.
std::vector<std::string> ReadPaletteFile(const std::string& fileName, size_t maxLines = PaletteCells);

// The colour ($00BBGGRR) of a line's first word (it ends at a blank): hexadecimal digits
// of either case, one trailing "H" dropped. An empty word, any other character, or more
// than eight digits give 0 (black).
int32_t PaletteLineColor(const std::string& line);

// The colours of cells cells from lines, in reading order. A cell beyond the last line is
// white, and "FFFFFF" is appended to lines for it, so that lines and cells stay one to one.
std::vector<int32_t> PaletteCellColors(std::vector<std::string>& lines, int cells = PaletteCells);

}  // namespace orv

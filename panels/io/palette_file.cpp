/*
 * Reads colour cells from text files of differing encoding and length. Bytes pass through
 * PaletteLines, which decodes them to UTF-8 and splits them, then PaletteCellColors turns line i
 * into cell i through PaletteLineColor. A bad line costs only its own cell, because it yields a
 * colour instead of stopping the read. There is no shared state; the caller keeps the lines, which
 * PaletteCellColors may lengthen.
 */
#include "panels/io/palette_file.h"

#include <algorithm>
#include <fstream>

#include "platform/rtl/strings.h"

namespace orv {

namespace {

std::string Latin1ToUtf8(const std::string& bytes, size_t from) {
  std::string out;
  out.reserve(bytes.size() - from);
  for (size_t i = from; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Bytes from 0x80 up become two: 0xE9 gives 0xC3 and 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Utf16ToText(const std::string& bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Starts past the two-byte mark; an odd byte left at the end is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return Utf16ToUtf8(units);
}

bool StartsWith(const std::string& s, const char* prefix, size_t n) { return s.size() >= n && s.compare(0, n, prefix, n) == 0; }

}  // namespace

std::vector<std::string> PaletteLines(const std::string& data, size_t maxLines) {
  const std::string bytes = data.size() > PaletteMaxBytes ? data.substr(0, PaletteMaxBytes) : data;
  std::string text;
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3))
    text = bytes.substr(3);
  else if (StartsWith(bytes, "\xFF\xFE", 2))
    text = Utf16ToText(bytes, false);
  else if (StartsWith(bytes, "\xFE\xFF", 2))
    text = Utf16ToText(bytes, true);
  else
    text = Latin1ToUtf8(bytes, 0);

  std::vector<std::string> lines;
  size_t start = 0;
  // Empty lines are kept, since a line's index is its cell, but a line end closing the text adds
  // no further line: "A", CR LF, CR LF, "B" gives three.
  while (start < text.size() && lines.size() < maxLines) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> ReadPaletteFile(const std::string& fileName, size_t maxLines) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  std::string bytes(PaletteMaxBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the stream's fail bit, yet the bytes read still count;
  // gcount cuts off the zero padding.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return PaletteLines(bytes, maxLines);
}

int32_t PaletteLineColor(const std::string& line) {
  std::string word = line.substr(0, line.find(' '));
  if (!word.empty() && (word.back() == 'H' || word.back() == 'h')) word.pop_back();
  // Eight digits just fill the 32 bits, so the shifts below lose nothing; "0000FFh" comes to 255,
  // pure red.
  if (word.empty() || word.size() > 8) return 0;
  uint32_t value = 0;
  for (const char c : word) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return 0;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

std::vector<int32_t> PaletteCellColors(std::vector<std::string>& lines, int cells) {
  std::vector<int32_t> colors;
  colors.reserve(static_cast<size_t>(std::max(cells, 0)));
  for (int i = 0; i < cells; ++i) {
    if (static_cast<size_t>(i) < lines.size()) {
      colors.push_back(PaletteLineColor(lines[static_cast<size_t>(i)]));
    } else {
      colors.push_back(0xFFFFFF);
      lines.push_back("FFFFFF");
    }
  }
  return colors;
}

}  // namespace orv

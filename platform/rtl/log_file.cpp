/*
 * Reads the end of a log file and splits it into lines: LoadLogTail picks the byte range and finds
 * out whether it starts inside a line, and LogLinesOf drops that broken line, repairs the UTF-8
 * and splits the rest.
 */
#include "platform/rtl/log_file.h"

#include <fstream>

#include "platform/rtl/ini_file.h"

namespace orv {

std::vector<std::string> LogLinesOf(const std::string& bytes, bool cut) {
  std::vector<std::string> lines;
  size_t start = 0;
  if (cut) {
    const auto nl = bytes.find('\n');
    start = nl == std::string::npos ? bytes.size() : nl + 1;
  }
  // Repaired only after the broken first line is gone, so a character split by the cut leaves no
  // U+FFFD behind.
  const std::string text = ValidUtf8(bytes.substr(start));
  size_t pos = 0;
  while (pos < text.size()) {
    auto nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = nl + 1;
  }
  return lines;
}

std::vector<std::string> LoadLogTail(const std::string& fileName, size_t maxBytes) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  const bool cut = static_cast<uint64_t>(size) > maxBytes;
  const std::streamoff from = cut ? size - static_cast<std::streamoff>(maxBytes) : 0;
  in.seekg(from);
  std::string bytes(static_cast<size_t>(size - from), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The file may have shrunk since its size was taken; only the bytes really read are kept.
  bytes.resize(static_cast<size_t>(in.gcount()));
  // A cut that lands just after a line break loses nothing.
  const bool partial = cut && !(from > 0 && [&] {
    char c = 0;
    // A short read leaves the fail bit set, and seekg does not move until it is cleared.
    in.clear();
    in.seekg(from - 1);
    in.get(c);
    return c == '\n';
  }());
  return LogLinesOf(bytes, partial);
}

}  // namespace orv

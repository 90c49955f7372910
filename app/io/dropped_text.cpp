/*
 * Turns the raw bytes of a text file into UTF-16 with uniform line ends. Validation comes first
 * and picks the decoder: strict UTF-8, or one unit per byte when any sequence is malformed. Both
 * results then pass through the same line-end loop, which also drops NULs and trailing empty
 * lines.
 */
#include "app/io/dropped_text.h"

#include <fstream>
#include <iterator>

namespace orv {

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    int extra;
    uint32_t cp;
    // C0 and C1 could only begin overlong two-byte forms, and F5 upwards would pass U+10FFFF, so
    // neither is accepted as a lead byte. A stray continuation byte, 80 to BF, fails here too.
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + size_t(extra) >= bytes.size()) return false;  // cut off inside a character
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<uint8_t>(bytes[i + size_t(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += size_t(extra) + 1;
  }
  return true;
}

namespace {

// Expects bytes that IsValidUtf8 has accepted: it reads continuation bytes without checking bounds
// or form.
std::u16string Utf8Units(std::string_view bytes) {
  std::u16string out;
  // Enough for any input, as no character takes more units than it had bytes.
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<uint8_t>(bytes[i + size_t(k)]) & 0x3F);
    i += size_t(extra) + 1;
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves F600, which gives D83D and DE00.
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

}  // namespace

std::u16string DecodeDroppedText(std::string_view bytes) {
  std::u16string units;
  if (IsValidUtf8(bytes)) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    units = Utf8Units(bytes);
  } else {
    units.reserve(bytes.size());
    for (char c : bytes) units += char16_t(static_cast<uint8_t>(c));
  }
  // Line by line, as a memo reads a file: CR LF, LF and a lone CR each end a line.
  std::u16string text;
  text.reserve(units.size());
  bool anyText = false;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c == u'\r' || c == u'\n') {
      // Skips the LF of a CR LF pair, which would otherwise count as a second line end.
      if (c == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') ++i;
      text += u"\r\n";
      continue;
    }
    if (c == 0) continue;  // a NUL ends nothing and shows nothing
    anyText = true;
    text += c;
  }
  if (!anyText) return {};
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

std::u16string ReadDroppedTextFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  std::string bytes;
  char buffer[65536];
  // The last, short block sets the fail state yet still holds bytes, so gcount decides whether to
  // go on.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, size_t(in.gcount()));
    // Tested after each block, so an oversized file is given up at most one buffer past the cap.
    if (bytes.size() > MaxDroppedTextBytes) return {};
    if (!in) break;
  }
  return DecodeDroppedText(bytes);
}

}  // namespace orv

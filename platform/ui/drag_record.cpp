/*
 * Turns a drag record into escaped text lines and back. The writer puts out a header, then source,
 * kind, index and file in that order; the reader checks the size, then the header, then takes the
 * four keys in whichever order they come. Both sides share the header text and the table of kind
 * names, so a change to either alters what is written and what is accepted alike. The reader gives
 * up at the first line that breaks a rule and never hands back a half-filled record.
 */
#include "platform/ui/drag_record.h"

#include <charconv>
#include <limits>

namespace orv {

namespace {

constexpr std::string_view kHeader = "orvelle-drag 1";
// Indexed by TDragItemKind in both directions, so the names must stay in the enum's order, with
// dikPage last.
constexpr const char* kKindNames[] = {"shape", "thumbnail", "layer", "page"};

// Escaping line feeds keeps a value on its own line, and escaping "%" keeps the escapes
// unambiguous: a line feed (0x0A) becomes "%0A" and "%" becomes "%25". Spaces and bytes from 0x80
// up pass unchanged, so UTF-8 text survives byte for byte.
std::string Escape(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Through a signed char, bytes from 0x80 up would be negative and pass for control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '%') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only what Escape writes is taken back: a "%" needs two hex digits, a raw control
// character or a decoded NUL refuses the whole record.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (c != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" has i = 0 and size 2, so it is refused, while
    // "%41" just fits.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const char decoded = static_cast<char>(hi * 16 + lo);
    if (decoded == '\0') return std::nullopt;
    out += decoded;
    i += 2;
  }
  return out;
}

std::optional<int32_t> ParseIndex(std::string_view text) {
  // Plain decimal only: no sign but a leading "-", no spaces, no leading "+".
  if (text.empty() || text.front() == '+') return std::nullopt;
  // Parsed in 64 bits so that 2147483648 is read whole and then refused by the range check;
  // numbers too long even for that fail through ec.
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < -1 || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

std::string SerializeDragRecord(const TDragRecord& record) {
  std::string out(kHeader);
  out += "\nsource ";
  out += Escape(record.Source);
  out += "\nkind ";
  // A kind beyond the table is written as a shape, which keeps the index within kKindNames.
  out += kKindNames[record.Kind <= dikPage ? record.Kind : dikShape];
  out += "\nindex ";
  out += std::to_string(record.Index < -1 ? -1 : record.Index);
  out += "\nfile ";
  out += Escape(record.File);
  out += '\n';
  return out;
}

std::optional<TDragRecord> ParseDragRecord(std::string_view bytes) {
  if (bytes.size() > MaxDragRecordBytes) return std::nullopt;
  TDragRecord record;
  bool seen[4] = {false, false, false, false};  // source, kind, index, file
  bool header = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) return std::nullopt;  // every line ends with one
    const std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!header) {
      if (line != kHeader) return std::nullopt;
      header = true;
      continue;
    }
    // Only the first space separates, so a value may hold spaces itself. An empty value still
    // needs the space after its key, as in "file ".
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space), value = line.substr(space + 1);
    int slot;
    if (key == "source") slot = 0;
    else if (key == "kind") slot = 1;
    else if (key == "index") slot = 2;
    else if (key == "file") slot = 3;
    else return std::nullopt;
    if (seen[slot]) return std::nullopt;
    seen[slot] = true;
    switch (slot) {
      case 0:
      case 3: {
        auto text = Unescape(value);
        if (!text) return std::nullopt;
        (slot == 0 ? record.Source : record.File) = std::move(*text);
        break;
      }
      case 1: {
        bool known = false;
        for (uint8_t k = dikShape; k <= dikPage; ++k)
          if (value == kKindNames[k]) {
            record.Kind = static_cast<TDragItemKind>(k);
            known = true;
          }
        if (!known) return std::nullopt;
        break;
      }
      default: {
        const auto index = ParseIndex(value);
        if (!index) return std::nullopt;
        record.Index = *index;
        break;
      }
    }
  }
  // Empty input or a lone header gets past the loop and is refused here, since no key was seen.
  for (const bool s : seen)
    if (!s) return std::nullopt;
  return record;
}

}  // namespace orv

// Any bytes as a ".txt" dropped from the file manager: no text (and then no memo), or a
// memo holding exactly the text, whose lines end in CR LF and which holds no NUL; bytes
// that are valid UTF-8 come back as the same characters.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/io/dropped_text.h"
#include "platform/rtl/strings.h"
#include "shapes/outline_text.h"

namespace orv::fuzz {

void FuzzDroppedText(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = DecodeDroppedText(bytes);
  if (text.empty()) return;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0) std::abort();
    if (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')) std::abort();
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) std::abort();
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) std::abort();
  if (IsValidUtf8(bytes)) {
    // The same characters, line ends aside.
    std::u16string plain;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') plain += c;
    std::u16string expected;
    std::string_view rest = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
    for (char16_t c : Utf8ToUtf16(std::string(rest)))
      if (c != u'\r' && c != u'\n' && c != 0) expected += c;
    if (plain != expected) std::abort();
  }
  TdtpPolygonMemo memo;
  memo.SetText(text);
  if (memo.Text() != text) std::abort();
}

}  // namespace orv::fuzz

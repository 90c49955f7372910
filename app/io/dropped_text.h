// The text of a ".txt" file dropped from the file manager, as a memo shape takes it:
// UTF-8 when the bytes are valid UTF-8 (a byte-order mark dropped), else Latin-1, which
// every byte sequence is. Lines end in CR LF, as the memo keeps them; the last line
// gets no line end, and a file of nothing but line ends gives no text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// Larger files are not read: a memo is no place for them.
constexpr size_t MaxDroppedTextBytes = 4 * 1024 * 1024;

bool IsValidUtf8(std::string_view bytes);
std::u16string DecodeDroppedText(std::string_view bytes);
// The file's text; empty when it cannot be read, is empty or is larger than the cap.
std::u16string ReadDroppedTextFile(const std::string& fileName);

}  // namespace orv

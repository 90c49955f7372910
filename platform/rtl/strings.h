// Text helpers: case-insensitive compare (ASCII, as file and element names need),
// UTF-8 <-> UTF-16 for the text of text shapes.
#pragma once

#include <string>
#include <vector>

namespace orv {

bool SameText(const std::string& a, const std::string& b);
int CompareText(const std::string& a, const std::string& b);  // <0, 0, >0 ignoring ASCII case
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);

// Invalid UTF-8 bytes become U+FFFD; unpaired surrogates likewise.
std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);

std::vector<std::string> SplitString(const std::string& s, char sep);

}  // namespace orv

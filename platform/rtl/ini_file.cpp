/*
 * Holds an ini file in memory as loose head lines followed by sections in file order, and turns it
 * back into bytes in the encoding it was loaded with. Loading goes from the byte-order mark to
 * valid UTF-8 and then line by line into sections; Bytes runs the other way, and SaveToFile puts
 * its result on disk. Values are kept as text: the typed readers parse it at each call and fall
 * back on the caller's default, and the typed writers format it and go through WriteString. The
 * write methods change memory only.
 */
#include "platform/rtl/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::u16string Utf16Of(const std::string& bytes, size_t from, bool bigEndian) {
  std::u16string out;
  out.reserve((bytes.size() - from) / 2);
  // Stopping at i + 1 drops an odd last byte, which is only half a code unit.
  for (size_t i = from; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
  }
  return out;
}

std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2 + 2);
  auto put = [&](char16_t c) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    if (bigEndian) { out += hi; out += lo; } else { out += lo; out += hi; }
  };
  put(0xFEFF);
  for (char16_t c : text) put(c);
  return out;
}

}  // namespace

// Each byte that starts no valid sequence becomes one U+FFFD and the scan moves on by that byte
// alone, so valid text right after it survives. E2 82 41 gives two replacement characters and then
// "A".
std::string ValidUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const uint8_t c = p[i];
    size_t len = 0;
    uint32_t min = 0, cp = 0;
    if (c < 0x80) { out += static_cast<char>(c); ++i; continue; }
    // min is the smallest code point that needs this many bytes: C0 80 decodes to 0, which is
    // below 0x80 and so refused as overlong.
    if ((c & 0xE0) == 0xC0) { len = 2; min = 0x80; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; min = 0x800; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; min = 0x10000; cp = c & 0x07; }
    // len is still 0 for a stray continuation byte or a lead byte of F8 and above. The second test
    // keeps a sequence cut off at the end from being read past the data.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = cp << 6 | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.append(bytes, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

TMemIniFile::TMemIniFile(const std::string& fileName) : FFileName(fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return;
  std::ostringstream all;
  all << in.rdbuf();
  SetBytes(all.str());
}

void TMemIniFile::SetBytes(const std::string& bytes) {
  // Loading replaces what was held before; nothing is merged.
  FHead.clear();
  FSections.clear();
  std::string text;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    FEncoding = TIniEncoding::Utf16LE;
    text = ValidUtf8(Utf16ToUtf8(Utf16Of(bytes, 2, false)));
  } else if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
    FEncoding = TIniEncoding::Utf16BE;
    text = ValidUtf8(Utf16ToUtf8(Utf16Of(bytes, 2, true)));
  } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    FEncoding = TIniEncoding::Utf8Bom;
    text = ValidUtf8(bytes.substr(3));
  } else {
    FEncoding = TIniEncoding::Utf8;
    text = ValidUtf8(bytes);
  }
  std::istringstream lines(text);
  std::string raw;
  TSection* current = nullptr;
  bool first = true;
  while (std::getline(lines, raw)) {
    std::string line = Trim(raw);
    // A byte-order mark where the text begins (after blanks, or a second one) is no text:
    // kept, it would be read as the mark the next time.
    while (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = Trim(line.substr(3));
    if (line.empty()) continue;
    first = false;  // every section gets one empty line after it on writing
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string name = Trim(line.substr(1, line.size() - 2));
      // A section that appears again continues the first one: after "[A] x=1", "[B]" and "[A]
      // y=2", y is stored and written back under the first [A]. current is set anew whenever a
      // section is added, so it does not depend on where older ones lie.
      current = Find(name);
      if (!current) current = &FSections.emplace_back(TSection{name, {}});
      continue;
    }
    TLine entry;
    const auto eq = line.find('=');
    // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c". Comments, lines
    // without "=" and lines that begin with it stay as Text, with an empty Key as the sign.
    if (line.front() != ';' && eq != std::string::npos && eq > 0) {
      entry.Key = Trim(line.substr(0, eq));
      entry.Value = Trim(line.substr(eq + 1));
    }
    if (entry.Key.empty()) entry.Text = line;
    // Lines ahead of the first section are kept as text only: a "key=value" there is written back,
    // but no lookup finds it.
    if (current) current->Lines.push_back(std::move(entry));
    else FHead.push_back(line);
  }
}

// The result need not equal the bytes that were read: "a = 1" comes back as "a=1", line ends
// become "\n", and empty lines are dropped except for the one written after each section.
std::string TMemIniFile::Bytes() const {
  std::string text;
  for (const auto& line : FHead) text += line + "\n";
  for (const auto& s : FSections) {
    text += "[" + s.Name + "]\n";
    for (const auto& l : s.Lines) text += l.Key.empty() ? l.Text + "\n" : l.Key + "=" + l.Value + "\n";
    text += "\n";
  }
  switch (FEncoding) {
    case TIniEncoding::Utf8Bom: return "\xEF\xBB\xBF" + text;
    case TIniEncoding::Utf16LE: return Utf16Bytes(Utf8ToUtf16(text), false);
    case TIniEncoding::Utf16BE: return Utf16Bytes(Utf8ToUtf16(text), true);
    case TIniEncoding::Utf8: break;
  }
  return text;
}

void TMemIniFile::SaveToFile(const std::string& fileName) const {
  const std::string bytes = Bytes();
  // The temporary file lies in the same folder because rename works only within one file system.
  // Until that rename the old file stays whole under its name.
  std::string temp = fileName + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  auto fail = [&](const char* what) {
    // The reason is taken first, since close and unlink may change errno. fail always throws, so
    // the code after a call to it does not run.
    const std::string reason = std::strerror(errno);
    if (fd >= 0) {
      close(fd);
      unlink(temp.c_str());
    }
    throw EIniFileError("Cannot " + std::string(what) + " file \"" + fileName + "\": " + reason);
  };
  if (fd < 0) fail("create");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("write");
    done += static_cast<size_t>(n);
  }
  // The file keeps its permissions; a new one gets the usual ones, not mkstemp's 0600.
  struct stat old {};
  fchmod(fd, stat(fileName.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  // The data must be on disk before the rename; otherwise a crash could leave the name on a file
  // whose contents never arrived.
  if (fsync(fd) != 0) fail("write");
  // fail would close fd a second time, so from here on errors are handled without it.
  if (close(fd) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temp.c_str());
    throw EIniFileError("Cannot write file \"" + fileName + "\": " + reason);
  }
  if (rename(temp.c_str(), fileName.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temp.c_str());
    throw EIniFileError("Cannot write file \"" + fileName + "\": " + reason);
  }
}

TMemIniFile::TSection* TMemIniFile::Find(const std::string& section) {
  for (auto& s : FSections)
    if (SameText(s.Name, section)) return &s;
  return nullptr;
}

const TMemIniFile::TSection* TMemIniFile::Find(const std::string& section) const {
  return const_cast<TMemIniFile*>(this)->Find(section);
}

const TMemIniFile::TLine* TMemIniFile::FindKey(const std::string& section, const std::string& key) const {
  const TSection* s = Find(section);
  if (!s) return nullptr;
  // The first match wins: a key given twice in a section is read and changed at its first line,
  // and the second is only written back. Text lines are passed over by their empty Key.
  for (const auto& l : s->Lines)
    if (!l.Key.empty() && SameText(l.Key, key)) return &l;
  return nullptr;
}

bool TMemIniFile::SectionExists(const std::string& section) const { return Find(section) != nullptr; }
bool TMemIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindKey(section, key) != nullptr;
}

std::vector<std::string> TMemIniFile::Sections() const {
  std::vector<std::string> out;
  for (const auto& s : FSections) out.push_back(s.Name);
  return out;
}

std::vector<std::string> TMemIniFile::Keys(const std::string& section) const {
  std::vector<std::string> out;
  if (const TSection* s = Find(section))
    for (const auto& l : s->Lines)
      if (!l.Key.empty()) out.push_back(l.Key);
  return out;
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const TLine* l = FindKey(section, key);
  return l ? l->Value : def;
}

int64_t TMemIniFile::ReadInteger(const std::string& section, const std::string& key, int64_t def) const {
  const TLine* l = FindKey(section, key);
  if (!l) return def;
  return TryStrToInt(l->Value).value_or(def);
}

bool TMemIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // Any integer but 0 is true, so "7" is; a value that is no integer gives def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  const TLine* l = FindKey(section, key);
  if (!l) return def;
  // Files written where the decimal separator is a comma are read as well.
  std::string text = l->Value;
  // "1,5" is read as 1.5. Text that already has a point is left alone, as its comma cannot be the
  // decimal separator.
  if (text.find('.') == std::string::npos)
    if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  const auto v = TryStrToFloat(text);
  // Infinities and NaN count as unreadable, so a caller gets one only by passing it as def.
  return v && std::isfinite(*v) ? *v : def;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  TSection* s = Find(section);
  if (!s) s = &FSections.emplace_back(TSection{section, {}});
  for (auto& l : s->Lines)
    if (!l.Key.empty() && SameText(l.Key, key)) {
      l.Value = value;
      return;
    }
  // A new key goes to the end of its section. It must not be empty, because an empty Key marks a
  // text line and Bytes would then write Text in place of the value.
  s->Lines.push_back(TLine{{}, key, value});
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& key, int64_t value) {
  WriteString(section, key, IntToStr(value));
}

void TMemIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TMemIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStr(value));
}

}  // namespace orv

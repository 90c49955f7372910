/*
 * Turns the bytes of a language file into a TLangFile in one pass over its lines. LoadLangFile
 * checks the size and reads the file, ParseLangFile walks the lines while remembering the current
 * section, and Section looks texts up in the result. During the walk, listByName leads from an
 * upper-cased section name to an index in lists, and each TTextList remembers where a control's
 * property already stands, so a later line replaces its text in place. A file without a valid
 * Identifier is refused as a whole.
 */
#include "platform/rtl/lang_file.h"

#include <fstream>
#include <sstream>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace {

// Works from left to right and consumes the character after a backslash together with it, so two
// backslashes followed by "n" give one backslash and an "n", not a line break. A backslash that
// ends the text stands for itself.
std::string Unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    switch (s[++i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += s[i]; break;  // not an escape: kept as written
    }
  }
  return out;
}

// One list of texts being read, with where each control's property already stands.
struct TTextList {
  std::vector<TLangProperty>* List = nullptr;
  std::map<std::pair<std::string, std::string>, size_t> Index;

  void Add(TLangProperty p) {
    // The new entry's index is the list's size before push_back. Object and property names are
    // matched with exact case here, unlike section names.
    const auto [it, fresh] = Index.try_emplace({p.Object, p.Property}, List->size());
    if (fresh) List->push_back(std::move(p));
    else (*List)[it->second].Text = std::move(p.Text);
  }
};

}  // namespace

const std::vector<TLangProperty>* TLangFile::Section(const std::string& name) const {
  if (SameText(name, "Properties")) return &Properties;
  for (const TLangSection& s : Sections)
    if (SameText(s.Name, name)) return &s.Properties;
  return nullptr;
}

TLangFile ParseLangFile(const std::string& bytes) {
  if (bytes.size() > TLangFile::MaxFileSize) throw ELanguageFileError("Language file is too large");
  std::string text = ValidUtf8(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes);
  TLangFile file;
  enum { None, Language, Texts, Constants } section = None;
  // file.Sections grows as sections appear, so a list finds its vector again per line.
  std::vector<TTextList> lists(1);  // [Properties] first, then in file.Sections' order
  std::map<std::string, size_t> listByName{{"PROPERTIES", 0}};
  size_t list = 0;
  bool haveId = false;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // getline leaves the CR of a CRLF line in place; kept, it would become part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') continue;
    if (line[first] == '[') {
      const auto close = line.find(']', first);
      if (close == std::string::npos) throw ELanguageFileError("Language file: line " + IntToStr(number) + " opens a section without closing it");
      const std::string name = line.substr(first + 1, close - first - 1);
      if (SameText(name, "Language")) section = Language;
      else if (SameText(name, "Constants")) section = Constants;
      else {
        section = Texts;
        // lists[0] is [Properties] and lists[i] belongs to file.Sections[i - 1], so the two must
        // grow together. A section met again finds its old index, and its lines join the earlier
        // ones.
        const auto [it, fresh] = listByName.try_emplace(UpperCase(name), lists.size());
        list = it->second;
        if (fresh) {
          file.Sections.push_back({name, {}});
          lists.emplace_back();
        }
      }
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;  // not a text line: skipped, as comments are
    const std::string key = line.substr(first, eq - first);
    const std::string value = Unescape(line.substr(eq + 1));
    switch (section) {
      case Language:
        if (SameText(key, "Identifier")) {
          // TryStrToInt also takes hexadecimal, so "$409" gives 1033 as well.
          const auto id = TryStrToInt(value);
          if (!id || *id < 1 || *id > 0xFFFF)
            throw ELanguageFileError("Language file: \"" + value + "\" is not a language identifier");
          file.Identifier = static_cast<int32_t>(*id);
          haveId = true;
        }
        break;
      case Texts: {
        // The last dot splits the key: "Panel1.Label1.Caption" is property "Caption" of
        // "Panel1.Label1". A key without a dot, or with nothing before or after the last one, is
        // skipped without an error.
        const auto dot = key.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) break;
        TTextList& l = lists[list];
        l.List = list == 0 ? &file.Properties : &file.Sections[list - 1].Properties;
        l.Add({key.substr(0, dot), key.substr(dot + 1), value});
        break;
      }
      case Constants: file.Constants[key] = value; break;
      case None: break;
    }
  }
  if (!haveId) throw ELanguageFileError("Language file has no language identifier");
  return file;
}

TLangFile LoadLangFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw ELanguageFileError("Cannot open language file \"" + fileName + "\"");
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size < 0 || static_cast<uint64_t>(size) > TLangFile::MaxFileSize)
    throw ELanguageFileError("Language file \"" + fileName + "\" is too large");
  in.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), size);
  return ParseLangFile(bytes);
}

}  // namespace orv

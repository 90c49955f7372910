#include "panels/io/recent_fonts.h"

#include <algorithm>
#include <exception>

#include "platform/rtl/ini_file.h"

namespace orv {

namespace {

constexpr char kSection[] = "RecentFonts";

std::string Key(size_t i) { return "Font" + std::to_string(i + 1); }

bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c == ' ' || c == '\t'; });
}

// In the file's order, newest first; a gap or a repeat in a hand-edited file is skipped
// rather than ending the list.
std::vector<std::string> ListOf(const TMemIniFile& ini) {
  std::vector<std::string> read;
  for (size_t i = 0; i < static_cast<size_t>(TRecentFonts::MaxCount); ++i) {
    std::string name = ValidUtf8(ini.ReadString(kSection, Key(i), ""));
    if (Blank(name) || std::find(read.begin(), read.end(), name) != read.end()) continue;
    read.push_back(std::move(name));
  }
  return read;
}

TMemIniFile ListIni(const std::vector<std::string>& items) {
  TMemIniFile ini;
  for (size_t i = 0; i < items.size(); ++i) ini.WriteString(kSection, Key(i), items[i]);
  return ini;
}

}  // namespace

void TRecentFonts::Add(const std::string& name) {
  if (Blank(name)) return;
  FItems.erase(std::remove(FItems.begin(), FItems.end(), name), FItems.end());
  FItems.insert(FItems.begin(), name);
  if (FItems.size() > static_cast<size_t>(MaxCount)) FItems.resize(MaxCount);
}

void TRecentFonts::SetText(const std::string& bytes) {
  TMemIniFile ini;
  ini.SetBytes(bytes);
  FItems = ListOf(ini);
}

std::string TRecentFonts::Text() const { return ListIni(FItems).Bytes(); }

void TRecentFonts::LoadFromFile(const std::string& fileName) {
  FItems.clear();
  try {
    FItems = ListOf(TMemIniFile(fileName));
  } catch (const std::exception&) {
    // A damaged list is only a convenience lost: the box lists every font anyway.
    FItems.clear();
  }
}

void TRecentFonts::SaveToFile(const std::string& fileName) const { ListIni(FItems).SaveToFile(fileName); }

}  // namespace orv

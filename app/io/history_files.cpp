/*
 * Keeps a most-recent-first list of file names in numbered keys of one INI section and turns it
 * into menu entries. Nothing is cached between calls: StoredFiles reads the INI file each time,
 * and AddFile and RemoveMissingFiles load it, change the list and save it at once. Both writers
 * fill exactly FMaxItems keys, because an empty value is what ends the list for StoredFiles.
 * MenuEntries only filters and captions what StoredFiles returns. The INI file name and section
 * must therefore be set before the list is used.
 */
#include "app/io/history_files.h"

#include <algorithm>
#include <filesystem>

#include "platform/rtl/folders.h"
#include "platform/rtl/ini_file.h"

namespace orv {

namespace {

namespace fs = std::filesystem;

// AddFile uses this only to recognise a blank value; the value it stores keeps its own spaces.
std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string FolderOf(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash);
}

std::string NameOf(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// A menu shows "&x" as an underlined x: a name's own "&" is doubled to show as one.
std::string MenuText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

TMemIniFile ReadIni(const std::string& fileName) {
  if (fileName.empty()) return {};
  try {
    return TMemIniFile(fileName);
  } catch (const std::exception&) {
    // An unreadable history is an empty one; the next AddFile writes it anew.
    return {};
  }
}

}  // namespace

// The lower bound of 1 leaves room for the name AddFile has just been given; 0 becomes 1 and 300
// becomes 255.
void THistoryList::SetMaxItems(int value) { FMaxItems = std::clamp(value, MinItems, MaxItemsLimit); }

void THistoryList::SetUpForProjects(const std::string& settingsFolder) {
  FMaxItems = 10;
  FIniKey = DefaultIniKey;
  std::string folder = settingsFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  FIniFile = folder + HistoryFileName;
  FLocalPath = settingsFolder;
  FShowFullPath = false;
  FFileMustExist = true;
  FSorted = false;
  FShowNumber = true;
}

// A slash anywhere counts as a folder: under "/p", "a.ort" becomes "/p/a.ort" while "sub/a.ort"
// stays as it is.
std::string THistoryList::Qualified(const std::string& fileName) const {
  if (fileName.find('/') != std::string::npos || FLocalPath.empty()) return fileName;
  std::string folder = FLocalPath;
  if (folder.back() != '/') folder += '/';
  return folder + fileName;
}

std::vector<std::string> THistoryList::StoredFiles() const {
  const TMemIniFile ini = ReadIni(FIniFile);
  std::vector<std::string> files;
  for (int key = 1; key <= FMaxItems; ++key) {
    std::string value = ini.ReadString(FIniKey, std::to_string(key), "");
    // AddFile skips an empty value instead of stopping at it, so names behind a gap can come back
    // into the list there.
    if (value.empty()) break;
    files.push_back(std::move(value));
  }
  return files;
}

void THistoryList::AddFile(const std::string& fileName) {
  TMemIniFile ini = ReadIni(FIniFile);
  const std::string name = Qualified(fileName);
  // The new name goes in first, so the loop drops its older copy. With three items a, b, c, adding
  // d gives d, a, b, and adding c gives c, a, b.
  std::vector<std::string> list{name};
  for (int key = 1; key <= FMaxItems; ++key) {
    const std::string value = ini.ReadString(FIniKey, std::to_string(key), "");
    if (value == name || static_cast<int>(list.size()) >= FMaxItems || Trimmed(value).empty()) continue;
    list.push_back(value);
  }
  if (FSorted) std::sort(list.begin(), list.end());
  // Padding gives each key a value, so old names in the higher keys are overwritten.
  list.resize(FMaxItems);
  for (int key = 1; key <= FMaxItems; ++key) ini.WriteString(FIniKey, std::to_string(key), list[key - 1]);
  ini.SaveToFile(FIniFile);
}

int THistoryList::RemoveMissingFiles() {
  std::vector<std::string> files = StoredFiles();
  int removed = 0;
  // Walking backwards suits erase, which returns the position after the removed entry: the next
  // step down lands on the entry before it, so none is skipped.
  for (auto it = files.end(); it != files.begin();) {
    --it;
    std::error_code ec;
    if (!fs::exists(*it, ec)) {
      it = files.erase(it);
      ++removed;
    }
  }
  if (removed == 0) return 0;
  TMemIniFile ini = ReadIni(FIniFile);
  // With ten keys and three of ten names removed, keys 8 to 10 are written empty.
  files.resize(FMaxItems);
  for (int key = 1; key <= FMaxItems; ++key) ini.WriteString(FIniKey, std::to_string(key), files[key - 1]);
  ini.SaveToFile(FIniFile);
  return removed;
}

std::string THistoryList::CaptionOf(int number, const std::string& fileName) const {
  // Trailing slashes are dropped on both sides, so "/p" and "/p/" are the same folder.
  const bool outside = WithoutTrailingSlash(FolderOf(fileName)) != WithoutTrailingSlash(FLocalPath);
  const std::string text = MenuText(FShowFullPath && outside ? fileName : NameOf(fileName));
  // The number's "&" is added after the name's were doubled and so stays single: "a&b.ort" as
  // entry 1 gives "&1 a&&b.ort".
  return FShowNumber ? "&" + std::to_string(number) + " " + text : text;
}

std::vector<THistoryList::TEntry> THistoryList::MenuEntries() const {
  std::vector<TEntry> entries;
  for (const std::string& file : StoredFiles()) {
    std::error_code ec;
    if (FFileMustExist && !fs::exists(file, ec)) continue;
    // Counted from the entries kept so far, so a skipped file leaves no hole in the numbers.
    const int number = static_cast<int>(entries.size()) + 1;
    entries.push_back({number, file, CaptionOf(number, file)});
  }
  return entries;
}

}  // namespace orv

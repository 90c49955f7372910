/*
 * Reads, reorders and writes a plain list of folders kept in memory between calls. Load replaces
 * that list from disk, Choose applies a pick to it, and Save writes the result back, so a pick
 * lasts only once Save has followed it. Choose leans on the two path tests, one for existence and
 * one for sameness.
 */
#include "app/io/recent_folders.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/rtl/folders.h"
#include "platform/rtl/stream.h"

namespace orv {

namespace fs = std::filesystem;

std::string TRecentFolders::FileFor(const std::string& folder, const std::string& tabName) {
  std::string result = folder;
  if (!result.empty() && result.back() != '/') result += '/';
  return result + tabName + ".ini";
}

bool TRecentFolders::IsExistingFolder(const std::string& path) {
  // A NUL would end the name early for the system: "/home", NUL, "x" would be tested as "/home".
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return false;
  std::error_code ec;
  return fs::is_directory(fs::path(path), ec);
}

bool TRecentFolders::SameFolder(const std::string& a, const std::string& b) {
  return WithoutTrailingSlash(a) == WithoutTrailingSlash(b);
}

void TRecentFolders::Load(const std::string& fileName, const std::string& currentFolder) {
  FLines.clear();
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    if (!currentFolder.empty()) FLines.push_back(currentFolder);
    return;
  }
  std::string text(MaxFileBytes, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FLines.push_back(std::move(line));
    // Stepping past the break means a final one adds no empty line; blank lines in between are
    // kept until Choose drops them.
    start = end + 1;
  }
}

bool TRecentFolders::Choose(const std::string& chosen) {
  if (!IsExistingFolder(chosen)) return false;
  bool present = false;
  // Going backwards, an erase shifts only lines already visited. With 25 lines, 24 down to 21
  // leave first.
  for (int i = int(FLines.size()) - 1; i >= 0; --i) {
    if (SameFolder(FLines[size_t(i)], chosen)) {
      // Present, yet still held to the length: past the last kept position it leaves
      // like any other line and goes in again as the second.
      if (i <= LastKeptIndex) {
        present = true;
        continue;
      }
    }
    if (i > LastKeptIndex || !IsExistingFolder(FLines[size_t(i)])) FLines.erase(FLines.begin() + i);
  }
  // The first line keeps its place; an empty list has no second position to insert at.
  if (!present) FLines.insert(FLines.begin() + (FLines.empty() ? 0 : 1), chosen);
  return true;
}

void TRecentFolders::Save(const std::string& fileName) const {
  std::string text;
  for (const std::string& line : FLines) text += line + "\n";
  SaveBytesToFileSafely(fileName, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace orv

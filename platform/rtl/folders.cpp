/*
 * Matches names against wildcard masks, lists the subfolders of a folder, falls back to a folder
 * that exists and keeps a tree walk from entering one folder twice. The listing tests a name
 * against the mask before it asks the system whether the entry is a folder, so refused names cost
 * no stat. File system errors come back as a shorter list, a false or a fallback path.
 */
#include "platform/rtl/folders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace orv {

bool MatchesMask(const std::string& name, const std::string& mask) {
  if (mask == "*.*") return true;
  // Greedy with one back-track point: the last "*" seen takes one more character
  // whenever the rest fails, which is linear in practice and never recurses.
  size_t n = 0, m = 0, starMask = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string::npos) {
      // With "*b" and "abcb" the b at index 1 matches first, but the mask is then used up, so the
      // star grows over "ab", then "abc", and the last b matches.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string NearestExistingFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!folder.empty()) {
    fs::path p = fs::absolute(fs::path(folder), ec);
    if (!ec) {
      // The root is no place to start a dialog in: home comes before it.
      for (p = p.lexically_normal(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::is_directory(p, ec)) return WithoutTrailingSlash(p.string());
    }
  }
  const char* home = std::getenv("HOME");
  if (home && *home && fs::is_directory(home, ec)) return WithoutTrailingSlash(home);
  return "/";
}

void ListSubFolders(const std::string& folder, const std::string& mask, std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end;
  std::vector<std::string> found;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !MatchesMask(name, mask)) continue;
    std::error_code statError;
    if (fs::is_directory(it->path(), statError)) found.push_back(name);  // follows links
  }
  // Only the new names are sorted, by byte value ("Z" before "a"); what names already held keeps
  // its place in front.
  std::sort(found.begin(), found.end());
  names.insert(names.end(), found.begin(), found.end());
}

bool TVisitedFolders::Enter(const std::string& folder) {
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;  // follows links, as the walk does
  // Inode numbers are unique only within one file system, hence the pair with the device.
  return FSeen.insert({uint64_t(info.st_dev), uint64_t(info.st_ino)}).second;
}

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace orv

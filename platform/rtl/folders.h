// Listing the folders inside a folder, as the style, texture and library choosers show
// them: hidden folders (a leading ".") are not offered.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orv {

// True when name matches mask, where "*" stands for any run of characters and "?" for
// one character (a UTF-8 byte sequence counts byte by byte). Case counts, as it does in
// the file system's names. "*.*" is every name, with a dot or without, as the callers
// that list "all folders" have always written it.
bool MatchesMask(const std::string& name, const std::string& mask);

// The folder with one trailing "/" added when it has none (every walk keys its folders
// so), and without its trailing "/"s (the root "/" stays).
std::string WithTrailingSlash(std::string folder);
std::string WithoutTrailingSlash(std::string folder);

// The folder itself when it exists, else its nearest parent that does (a relative one
// taken from the working folder), short of the root; $HOME, or "/", when none does or
// folder is empty. A
// dialog opened on a folder that went away starts there, so that it never takes the
// folder's last part for a file name.
std::string NearestExistingFolder(const std::string& folder);

// Appends, in name order, the name (without its folder) of every folder inside folder
// that matches mask and does not begin with "."; a link to a folder counts as a folder.
// A folder that is missing or cannot be read adds nothing.
void ListSubFolders(const std::string& folder, const std::string& mask, std::vector<std::string>& names);

// The folders a walk down a tree has entered, by device and inode, so that a link back
// up the tree (or two links to one folder) is walked once and a loop ends.
class TVisitedFolders {
public:
  // True the first time a folder is entered; false when it was entered before or
  // cannot be looked at (missing, no permission), so the walk skips it.
  bool Enter(const std::string& folder);
  void Clear() { FSeen.clear(); }

private:
  std::set<std::pair<uint64_t, uint64_t>> FSeen;
};

}  // namespace orv

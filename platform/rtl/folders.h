// Listing the folders inside a folder, as the style, texture and library choosers show
// them: hidden folders (a leading ".") are not offered.
#pragma once

#include <string>
#include <vector>

namespace orv {

// True when name matches mask, where "*" stands for any run of characters and "?" for
// one character (a UTF-8 byte sequence counts byte by byte). Case counts, as it does in
// the file system's names. "*.*" is every name, with a dot or without, as the callers
// that list "all folders" have always written it.
bool MatchesMask(const std::string& name, const std::string& mask);

// Appends, in name order, the name (without its folder) of every folder inside folder
// that matches mask and does not begin with "."; a link to a folder counts as a folder.
// A folder that is missing or cannot be read adds nothing.
void ListSubFolders(const std::string& folder, const std::string& mask, std::vector<std::string>& names);

}  // namespace orv

// The rules of the photo browser's keyword search that need no window: the words of a
// search text, whether a picture matches them, and the folders a search walks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/folders.h"

namespace orv {

// The non-empty pieces of text between blanks, "+", ",", ";" and line breaks. A piece
// that starts with a double or single quote runs to the matching quote, separators and
// all, and keeps its quotes (an unmatched quote runs to the end).
std::vector<std::string> SplitSearchWords(const std::string& text);

// Whether word occurs in text, with the letters a to z compared regardless of case and
// every other byte exactly (so UTF-8 text is compared as it is written).
bool ContainsSearchWord(const std::string& text, const std::string& word);

// A picture matches when each word occurs in its keywords or in its file name (with
// extension); a first word "*" matches every picture. No words match nothing.
bool MatchesSearchWords(const std::vector<std::string>& words, const std::string& keywords,
                        const std::string& fileName);

// The folders below start, at any depth, that directly hold at least one picture the
// index lists, in the order the search takes them: for each folder, first its
// sub-folders with pictures in name order, then the walk descends into each sub-folder.
// The start folder itself comes last, whatever it holds. A folder reached again through
// a link is walked once, so a loop ends. keepGoing is asked after each folder; false ends
// the walk with what it has (the start folder still last). Folders end in "/".
std::vector<std::string> CollectSearchFolders(const std::string& start, TVisitedFolders& visited,
                                              const std::function<bool()>& keepGoing = {});

}  // namespace orv

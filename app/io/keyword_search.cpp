/*
 * Cuts a search text into words, tests a picture's keywords and file name against them, and
 * gathers the folders a search goes through. The matching half works on plain strings and touches
 * no disk; the folder half lists directories recursively. Nothing is kept here between calls: the
 * set of visited folders belongs to the caller, so passing the same one again skips what an
 * earlier walk entered.
 */
#include "app/io/keyword_search.h"

#include "app/io/image_index.h"

namespace orv {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '+' || c == ',' || c == ';' || c == '\n' || c == '\r' || c == '\t'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool HoldsPicture(const std::string& folder) {
  for (const TFolderEntry& entry : ListFolderEntries(folder))
    if (!entry.Folder && IsIndexablePicture(entry.Name)) return true;
  return false;
}

// One level of the walk: false when keepGoing asked to stop.
bool Collect(const std::string& folder, TVisitedFolders& visited, const std::function<bool()>& keepGoing,
             std::vector<std::string>& out) {
  std::vector<std::string> names;
  ListSubFolders(folder, "*.*", names);
  std::vector<std::string> subs;
  for (const std::string& name : names) {
    const std::string sub = folder + name + "/";
    if (!visited.Enter(sub)) continue;  // seen before through a link
    subs.push_back(sub);
    // Siblings are all added before any of them is descended into: with a/x and b holding pictures
    // as well as a, the order is a, b, a/x.
    if (HoldsPicture(sub)) out.push_back(sub);
  }
  if (keepGoing && !keepGoing()) return false;
  for (const std::string& sub : subs)
    if (!Collect(sub, visited, keepGoing, out)) return false;
  return true;
}

}  // namespace

std::vector<std::string> SplitSearchWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    if (text[i] == '"' || text[i] == '\'') {
      const size_t close = text.find(text[i], i + 1);
      // Text directly after the closing quote stays in the piece: "red car"s, with its quotes, is
      // one word.
      i = close == std::string::npos ? text.size() : close + 1;
    }
    // Past the quotes (or without them) the piece runs to the next separator.
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool ContainsSearchWord(const std::string& text, const std::string& word) {
  if (word.empty()) return true;
  if (word.size() > text.size()) return false;
  // Adding on the left avoids an unsigned subtraction; 5 bytes of text and a 3-byte word give
  // starts 0 to 2.
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    size_t k = 0;
    while (k < word.size() && Upper(text[at + k]) == Upper(word[k])) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

bool MatchesSearchWords(const std::vector<std::string>& words, const std::string& keywords,
                        const std::string& fileName) {
  if (words.empty()) return false;
  // Only a leading "*" is a wildcard; in a later place it is looked for as a literal character.
  if (words.front() == "*") return true;
  for (const std::string& word : words)
    if (!ContainsSearchWord(keywords, word) && !ContainsSearchWord(fileName, word)) return false;
  return true;
}

std::vector<std::string> CollectSearchFolders(const std::string& start, TVisitedFolders& visited,
                                              const std::function<bool()>& keepGoing) {
  const std::string root = WithTrailingSlash(start);
  std::vector<std::string> out;
  // Entering the root first keeps a link back to it from being walked; if it was already visited,
  // the result is the root alone.
  if (visited.Enter(root)) Collect(root, visited, keepGoing, out);
  out.push_back(root);
  return out;
}

}  // namespace orv

// The fonts chosen last in the text frames' font box, newest first, kept in
// "RecentFonts.ini" in the user's settings folder between runs.
#pragma once

#include <string>
#include <vector>

namespace orv {

class TRecentFonts {
public:
  static constexpr int MaxCount = 10;
  static constexpr const char* FileName = "RecentFonts.ini";

  const std::vector<std::string>& Items() const { return FItems; }
  // Puts name first; a name listed already moves there, the oldest beyond MaxCount goes.
  // An empty or blank name is no font and changes nothing.
  void Add(const std::string& name);
  void Clear() { FItems.clear(); }

  // Reads the list from an ini file's text; what is not a list reads as an empty one.
  void SetText(const std::string& bytes);
  std::string Text() const;
  // A missing, unreadable or garbled file gives an empty list.
  void LoadFromFile(const std::string& fileName);
  // Writes beside the file and renames; raises EIniFileError, the old file kept.
  void SaveToFile(const std::string& fileName) const;

private:
  std::vector<std::string> FItems;
};

}  // namespace orv

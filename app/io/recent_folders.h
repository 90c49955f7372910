// The recent folders of the change-folder dialog, one list per library tab, without any
// window: a plain text file of one absolute folder per line (named after the tab, with
// ".ini" though it is no INI file), whose first line is the folder that started it.
#pragma once

#include <string>
#include <vector>

namespace orv {

class TRecentFolders {
public:
  // Lines past this position (counted from 0) leave at the next OK, before the chosen
  // folder goes in: a list holds 21 lines, or 22 right after an insertion.
  static constexpr int LastKeptIndex = 20;

  // The file of a tab: folder (ending in "/" or not) + tab name + ".ini".
  static std::string FileFor(const std::string& folder, const std::string& tabName);

  // The file's lines; without a file, currentFolder as its only line (none when that
  // is empty too). A file that cannot be read counts as missing; only its first
  // MaxFileBytes are read.
  void Load(const std::string& fileName, const std::string& currentFolder);
  const std::vector<std::string>& Lines() const { return FLines; }
  void SetLines(std::vector<std::string> lines) { FLines = std::move(lines); }

  // The rules of an OK with chosen: from the last line to the first, a line naming the
  // chosen folder marks it present, a line that is no existing folder leaves, a line
  // past LastKeptIndex leaves; a chosen folder not present goes in as the second line.
  // Returns false, changing nothing, when chosen is no existing folder.
  bool Choose(const std::string& chosen);
  // Writes the lines beside the file and renames (EWriteError when it cannot).
  void Save(const std::string& fileName) const;

  // An absolute path of a folder that exists; a line with a NUL never is one.
  static bool IsExistingFolder(const std::string& path);
  // Two names of one folder, with a trailing "/" or without.
  static bool SameFolder(const std::string& a, const std::string& b);

  static constexpr size_t MaxFileBytes = 1 << 20;

private:
  std::vector<std::string> FLines;
};

}  // namespace orv

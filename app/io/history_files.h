// The recent-files list as it is stored and shown, without any menu: keys "1" ..
// MaxItems of one section of an INI file, "1" the most recent, an empty value ending
// the list. THistoryList holds the rules; the menu component THistoryFiles of the
// application (app/project) owns one, builds its menu items from MenuEntries() and
// hands AddFile on, so the welcome dialog and the menu read the same list.
//
// File names compare exactly: on this system "a.ort" and "A.ort" are two files.
#pragma once

#include <string>
#include <vector>

namespace orv {

class THistoryList {
public:
  static constexpr int MinItems = 1, MaxItemsLimit = 255;

  // The settings of the main window's list.
  static constexpr const char* DefaultIniKey = "Last used";
  static constexpr const char* HistoryFileName = "history.ini";

  int MaxItems() const { return FMaxItems; }
  void SetMaxItems(int value);  // held to 1 .. 255
  const std::string& IniKey() const { return FIniKey; }
  void SetIniKey(const std::string& value) { FIniKey = value; }
  const std::string& IniFile() const { return FIniFile; }
  void SetIniFile(const std::string& value) { FIniFile = value; }
  // Put in front of a name without a folder; also the folder whose files show without
  // it under ShowFullPath.
  const std::string& LocalPath() const { return FLocalPath; }
  void SetLocalPath(const std::string& value) { FLocalPath = value; }
  bool ShowFullPath() const { return FShowFullPath; }
  void SetShowFullPath(bool value) { FShowFullPath = value; }
  bool FileMustExist() const { return FFileMustExist; }
  void SetFileMustExist(bool value) { FFileMustExist = value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value) { FSorted = value; }
  bool ShowNumber() const { return FShowNumber; }
  void SetShowNumber(bool value) { FShowNumber = value; }

  // The stored list, keys "1" .. MaxItems up to the first empty value. A missing or
  // unreadable file reads as empty.
  std::vector<std::string> StoredFiles() const;

  // Puts the file at the top: a name without a folder gets LocalPath in front, an equal
  // entry further down goes, blank entries go, and the list is cut at MaxItems and
  // padded with empty values to exactly MaxItems keys. Writes the file (beside it, then
  // renamed); raises EIniFileError when it cannot.
  void AddFile(const std::string& fileName);

  // Takes the stored entries whose files are gone out of the list, keeping the others in
  // their order, and writes the file when one went; the number taken out. Raises
  // EIniFileError when the file cannot be written.
  int RemoveMissingFiles();

  // What the menu shows, in order: the stored list without the files that are gone
  // (with FileMustExist); the file itself is not rewritten. Number is the entry's place
  // from 1, its accelerator; Caption is "&<Number> <text>" with ShowNumber, else the
  // text, where the text is the name without folder (with ShowFullPath, the full name
  // of a file outside LocalPath) and a "&" of the name is doubled so it shows as one.
  struct TEntry {
    int Number = 0;
    std::string FileName;
    std::string Caption;
  };
  std::vector<TEntry> MenuEntries() const;

  // The main window's list: MaxItems 10, IniKey "Last used", IniFile
  // settingsFolder + "history.ini", LocalPath settingsFolder, no full paths.
  void SetUpForProjects(const std::string& settingsFolder);

private:
  std::string Qualified(const std::string& fileName) const;
  std::string CaptionOf(int number, const std::string& fileName) const;

  int FMaxItems = 5;
  std::string FIniKey, FIniFile, FLocalPath;
  bool FShowFullPath = true, FFileMustExist = true, FSorted = false, FShowNumber = true;
};

}  // namespace orv

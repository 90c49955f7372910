// The settings store: program variables bound to keys of an INI file by their address,
// section, key and type. Reading takes each variable's current value as the default, so
// a key the file lacks leaves the variable as the program set it; writing re-reads the
// file first, so the keys nobody registered survive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv {

class TMemIniFile;

ORV_DECLARE_EXCEPTION(EOptionsError, Exception)

// The variable types, by their fixed codes (7, 8 and 11 are not used).
enum : uint8_t {
  otBoolean = 0, otByte = 1, otWord = 2, otInteger = 3, otUtf8String = 4, otSingle = 5, otDouble = 6,
  otFont = 9, otRect = 10, otUnicodeString = 12,
};

// A font as the store keeps it: five keys.
struct TOptionFont {
  std::string Name;
  int32_t Size = 0;
  int32_t Color = 0;
  uint8_t Style = 0;  // bit 0 bold, bit 1 italic
};

struct TOptionRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TOptionsItem {
  std::string Key, Section;
  void* Variable = nullptr;
  uint8_t Type = 0;

  void ReadFromIni(const TMemIniFile& ini);
  void WriteToIni(TMemIniFile& ini) const;
};

class TOptionsManager {
public:
  TOptionsManager() = default;
  ~TOptionsManager();

  // Appends an item and returns its index: an empty section is "Options", an empty key
  // "Option" and the number of items before it ("Option0000"); nullptr raises.
  int RegisterOption(void* variable, uint8_t type, const std::string& key, const std::string& section);
  int RegisterBoolean(bool* v, const std::string& section, const std::string& key) { return RegisterOption(v, otBoolean, key, section); }
  int RegisterInteger(int32_t* v, const std::string& section, const std::string& key) { return RegisterOption(v, otInteger, key, section); }
  int RegisterSingle(float* v, const std::string& section, const std::string& key) { return RegisterOption(v, otSingle, key, section); }
  int RegisterString(std::string* v, const std::string& section, const std::string& key) { return RegisterOption(v, otUtf8String, key, section); }

  int Count() const { return static_cast<int>(FItems.size()); }
  TOptionsItem* Items(int index) const;

  // Reads every item from fileName (a missing file reads as empty) and remembers it.
  void LoadFromIniFile(const std::string& fileName);
  // Writes every item into fileName, keeping what else the file holds; raises when the
  // file cannot be written (the old file is then left as it was).
  void SaveToIniFile(const std::string& fileName);
  // SaveToIniFile with the remembered name (storage kind 0); nothing without one.
  void Save();

  bool SaveWhenDestroyed = false;
  int StorageKind = 0;  // 0 INI file; 1 keeps nothing
  const std::string& FileName() const { return FFileName; }

private:
  std::vector<std::unique_ptr<TOptionsItem>> FItems;
  std::string FFileName;
};

}  // namespace orv

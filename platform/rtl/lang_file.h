// The program's language files ("*.lng"): UTF-8 text with a language identifier, the
// translated texts of the forms' controls as "objectName.Property=text" and the texts
// built in code as named constants. The reader trusts nothing: a damaged file gives a
// clear error, invalid UTF-8 is replaced.
//
//   ; comment
//   [Language]
//   Identifier=1033
//   [Properties]
//   tsUser.Caption= Settings
//   [Constants]
//   strStrona=Page
//
// A value runs to the end of its line as written (spaces kept); "\n", "\t" and "\\"
// stand for a line break, a tab and a backslash.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv {

ORV_DECLARE_EXCEPTION(ELanguageFileError, Exception)

struct TLangProperty {
  std::string Object;    // objectName of the control
  std::string Property;  // "Caption", "Hint", "Text", "Items"...
  std::string Text;
};

struct TLangFile {
  static constexpr size_t MaxFileSize = 4 * 1024 * 1024;

  int32_t Identifier = 0;                       // a Windows language identifier, 1 .. 65535
  std::vector<TLangProperty> Properties;        // in file order; a later line of the same control wins
  std::map<std::string, std::string> Constants; // by name, exact case
};

// Parses the bytes of a language file; raises ELanguageFileError.
TLangFile ParseLangFile(const std::string& bytes);
// Reads and parses a file; raises ELanguageFileError (also for a file past MaxFileSize).
TLangFile LoadLangFile(const std::string& fileName);

}  // namespace orv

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
//   [frShape]
//   Label1.Caption=Width:
//   [Constants]
//   strStrona=Page
//
// [Properties] holds the main window's texts; any other section holds those of one
// form or frame, named by the section, so that two frames may each have a "Label1".
// A section given twice is one section, its later lines winning.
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

struct TLangSection {
  std::string Name;                     // as first written
  std::vector<TLangProperty> Properties;
};

struct TLangFile {
  static constexpr size_t MaxFileSize = 4 * 1024 * 1024;

  int32_t Identifier = 0;                       // a Windows language identifier, 1 .. 65535
  // [Properties]. In each list a control's property appears once, where its first line
  // stood, with the text of its last line.
  std::vector<TLangProperty> Properties;
  std::vector<TLangSection> Sections;           // the other sections of texts, in file order
  std::map<std::string, std::string> Constants; // by name, exact case

  // The texts of a section by name, ASCII case ignored as for every section name;
  // "Properties" gives Properties. nullptr when the file has no such section.
  const std::vector<TLangProperty>* Section(const std::string& name) const;
};

// Parses the bytes of a language file; raises ELanguageFileError.
TLangFile ParseLangFile(const std::string& bytes);
// Reads and parses a file; raises ELanguageFileError (also for a file past MaxFileSize).
TLangFile LoadLangFile(const std::string& fileName);

}  // namespace orv

// An INI file held in memory: sections and keys found without regard to case, the
// file's own lines (comments, keys nobody asked for) kept in their order, new keys
// appended in the order they are first written. Numbers are written with "." and read
// with "." or ","; a save writes beside the file and renames, so a failed save leaves
// the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv {

ORV_DECLARE_EXCEPTION(EIniFileError, EStreamError)

enum class TIniEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };

class TMemIniFile {
public:
  TMemIniFile() = default;
  // Reads fileName when it exists; a missing file reads as empty.
  explicit TMemIniFile(const std::string& fileName);

  // Parses the text of a whole file (any of the encodings, chosen by its byte-order mark).
  void SetBytes(const std::string& bytes);
  // The whole file as it would be written, in the encoding it was read with.
  std::string Bytes() const;
  // Writes Bytes() to fileName through a file beside it; raises EIniFileError.
  void SaveToFile(const std::string& fileName) const;
  void UpdateFile() const { SaveToFile(FFileName); }
  const std::string& FileName() const { return FFileName; }
  TIniEncoding Encoding() const { return FEncoding; }

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(const std::string& section) const;

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int64_t ReadInteger(const std::string& section, const std::string& key, int64_t def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  double ReadFloat(const std::string& section, const std::string& key, double def) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int64_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void WriteFloat(const std::string& section, const std::string& key, double value);

private:
  struct TLine {
    std::string Text;   // comments and other lines that are not keys, as read
    std::string Key;    // empty for such lines
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::vector<TLine> Lines;
  };
  TSection* Find(const std::string& section);
  const TSection* Find(const std::string& section) const;
  const TLine* FindKey(const std::string& section, const std::string& key) const;

  std::string FFileName;
  TIniEncoding FEncoding = TIniEncoding::Utf8;
  std::vector<std::string> FHead;        // lines before the first section
  std::vector<TSection> FSections;
};

// Text read from outside as UTF-8, each invalid sequence replaced by U+FFFD.
std::string ValidUtf8(const std::string& bytes);

}  // namespace orv

// The paper table "Paper" in "paper.adb": the papers a user may choose as the custom
// format, each with its size in a unit of its own, seeded once from the delimited text
// file "paper.txt" and edited in the paper dialog. Reading, the seed import and the
// refresh that drops incomplete papers are decided here, without a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/rtl/exception.h"

namespace orv {

ORV_DECLARE_EXCEPTION(EPaperFileError, Exception)

constexpr const char* PaperDatabaseName = "paper.adb";
constexpr const char* PaperSeedName = "paper.txt";
// "Paper" and "Units" keep at most this many characters; longer text is cut.
constexpr size_t PaperTextLength = 100;
// A seed file larger than this is no paper list of ours and is refused.
constexpr int64_t MaxPaperSeedSize = 1 << 20;

// One record. An empty field is nullopt; so is a Width or Height that holds text, which
// the database keeps as it came in a REAL column.
struct TPaperRecord {
  int64_t Id = 0;  // the row; records keep the order in which they were added
  std::optional<std::string> Paper, Units;
  std::optional<double> Width, Height;
};

// Millimetres per unit: "mm" 1, "cm" 10, "inch" 25.4, "pixels" 0.08466667 (a pixel at
// 300 dpi); any other text 1.
double PaperUnitFactor(const std::string& units);
// The units the dialog offers, in its order.
const std::vector<std::string>& PaperUnitNames();

// The record's size in millimetres, as a page takes it.
struct TPaperSize {
  float Width = 0, Height = 0;
};
// A record is complete when none of its four fields is empty and its size in
// millimetres is a normal float above 0 on both sides: a paper of 0 mm, of a negative
// size, or one that overflows would give a page no scale can be taken from.
bool PaperRecordComplete(const TPaperRecord& record);
// The size of a complete record; (0, 0) for an incomplete one.
TPaperSize PaperSizeMm(const TPaperRecord& record);

// The seed file's bytes as UTF-8: kept when they are valid UTF-8 (a byte-order mark
// dropped), else read as Windows-1252.
std::string DecodePaperText(const std::string& bytes);
// A number as the seed file writes it: "," as the decimal separator, the no-break space
// U+00A0 between digits as the thousands separator, an optional sign; nothing else.
std::optional<double> ParsePaperNumber(const std::string& field);
// The records of a seed file: line feeds separate the records, the first is a header,
// ";" separates the fields (Paper, Width, Height, Units), every field trimmed of spaces
// and control characters at both ends. An empty field is stored empty; a Width or
// Height that is not a number makes its line faulty, and a faulty or blank line is
// skipped.
std::vector<TPaperRecord> ParsePaperSeed(const std::string& bytes);

// The table over one connection to the database file, open for the program's life.
class TPaperTable {
public:
  TPaperTable() = default;
  TPaperTable(const TPaperTable&) = delete;
  TPaperTable& operator=(const TPaperTable&) = delete;

  // The file and its table are made when missing. Database errors raise EDatabaseError.
  void Open(const std::string& fileName);
  void Close() { FDb.Close(); }
  bool Connected() const { return FDb.Connected(); }
  const std::string& FileName() const { return FDb.FileName(); }

  int64_t RecordCount();
  std::vector<TPaperRecord> Records();  // in table order
  // The first record whose Paper is exactly paper.
  std::optional<TPaperRecord> FindByName(const std::string& paper);
  // Adds the record at the end (its Id is not used) and returns its Id.
  int64_t Append(const TPaperRecord& record);
  // Writes the record of record.Id; an Id that is gone changes nothing.
  void Post(const TPaperRecord& record);
  void Delete(int64_t id);

  // The seed's records added at the end, in one transaction; their number.
  int ImportSeed(const std::string& bytes);
  // The same from a file; a missing file adds nothing, a larger one than
  // MaxPaperSeedSize raises EPaperFileError.
  int ImportSeedFile(const std::string& fileName);
  // Deletes every incomplete record, the last first, and returns the names left in
  // table order.
  std::vector<std::string> Refresh();

private:
  TDatabase FDb;
};

}  // namespace orv

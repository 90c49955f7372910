/*
 * Keeps a list of paper sizes in a database table and turns seed text into its records. An import
 * decodes the bytes to UTF-8, splits them into lines and fields, parses the numbers and appends
 * the resulting records in one transaction. A missing value is nullopt in a record and NULL in the
 * table, and the bind and read helpers convert between the two. Completeness is judged by the
 * computed millimetre size, and Refresh deletes the rows that fail it. Open must come before the
 * calls that query or change the table, since they work on its connection.
 */
#include "app/io/paper_table.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace orv {

namespace {

constexpr const char* kCreatePaper =
    "CREATE TABLE IF NOT EXISTS Paper (Paper TEXT, Width REAL, Height REAL, Units TEXT)";
// A Width or Height that came in as text is no size: it reads as empty.
#define ORV_SELECT_PAPER                                                              \
  "SELECT rowid, Paper, Width, Height, Units, typeof(Width) IN ('real', 'integer'), " \
  "typeof(Height) IN ('real', 'integer') FROM Paper"
constexpr const char* kSelectAll = ORV_SELECT_PAPER " ORDER BY rowid";
// Nothing in the table makes a name unique, so the row order decides which of several equal names
// is found: the one with the lowest rowid.
constexpr const char* kSelectByName = ORV_SELECT_PAPER " WHERE Paper = ? ORDER BY rowid LIMIT 1";
#undef ORV_SELECT_PAPER

// The code points Windows-1252 gives the bytes 0x80 to 0x9F; its five unassigned bytes
// keep their own value, as the system's conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    char32_t c = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, c = b & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    // Two-byte forms need no check, as a lead byte of C2 or more already gives at least 0x80. E0
    // 80 80 is refused because it decodes to 0, and F4 90 80 80 because it decodes to 0x110000.
    if ((len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)))
      return false;
    i += len;
  }
  return true;
}

// The cast matters where char is signed: without it the bytes of UTF-8 characters would be
// negative and be trimmed as well.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsTrimmed(s[a])) ++a;
  while (b > a && IsTrimmed(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// At most PaperTextLength characters, cut at a character's start (the text is UTF-8).
std::string CutText(const std::string& s) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // Reached at the first byte of the 101st character, so text of exactly 100 characters comes
    // back whole.
    if (chars++ == PaperTextLength) return s.substr(0, i);
  }
  return s;
}

std::optional<std::string> TextField(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return CutText(s);
}

void BindText(TDbStatement& st, int index, const std::optional<std::string>& v) {
  // Cut here too, since a record may come from a caller instead of the seed parser. Empty text is
  // stored as NULL, which ReadRecord gives back as nullopt.
  if (v && !v->empty()) st.Bind(index, CutText(*v));
  else st.BindNull(index);
}

void BindNumber(TDbStatement& st, int index, const std::optional<double>& v) {
  if (v && std::isfinite(*v)) st.Bind(index, *v);
  else st.BindNull(index);
}

TPaperRecord ReadRecord(const TDbStatement& st) {
  TPaperRecord r;
  r.Id = st.Int64(0);
  if (!st.IsNull(1) && !st.Text(1).empty()) r.Paper = st.Text(1);
  // Column 5 is the typeof test on Width, 0 for text and for NULL, so either leaves the field
  // unset. Column 6 does the same for Height.
  if (st.Int64(5) != 0) r.Width = st.Double(2);
  if (st.Int64(6) != 0) r.Height = st.Double(3);
  if (!st.IsNull(4) && !st.Text(4).empty()) r.Units = st.Text(4);
  return r;
}

}  // namespace

double PaperUnitFactor(const std::string& units) {
  if (units == "mm") return 1;
  if (units == "cm") return 10;
  if (units == "inch") return 25.4;
  if (units == "pixels") return 0.08466667;
  return 1;
}

const std::vector<std::string>& PaperUnitNames() {
  static const std::vector<std::string> names{"mm", "cm", "inch", "pixels"};
  return names;
}

TPaperSize PaperSizeMm(const TPaperRecord& record) {
  if (!record.Paper || !record.Units || !record.Width || !record.Height) return {};
  const double factor = PaperUnitFactor(*record.Units);
  const auto w = static_cast<float>(*record.Width * factor), h = static_cast<float>(*record.Height * factor);
  // The test is made on the floats, as they are what the caller gets: a size that is positive as a
  // double may be zero or subnormal as a float.
  if (!std::isnormal(w) || !std::isnormal(h) || w <= 0 || h <= 0) return {};
  return {w, h};
}

bool PaperRecordComplete(const TPaperRecord& record) { return PaperSizeMm(record).Width > 0; }

std::string DecodePaperText(const std::string& bytes) {
  const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (IsValidUtf8(bytes)) return bom ? bytes.substr(3) : bytes;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes from 0xA0 up equal their code points. The byte A0 thus becomes C2 A0, the form in
    // which ParsePaperNumber looks for the thousands separator.
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b));
  }
  return out;
}

std::optional<double> ParsePaperNumber(const std::string& field) {
  // The number is rewritten in the form from_chars reads, which does not depend on the locale.
  // With a no-break space after the 1, "1 189,5" becomes "1189.5"; "8.5" is refused, since a point
  // is not accepted in the input.
  std::string plain;
  size_t i = 0;
  const size_t n = field.size();
  if (i < n && (field[i] == '-' || field[i] == '+')) {
    if (field[i] == '-') plain += '-';
    ++i;
  }
  bool digits = false, decimals = false;
  for (; i < n; ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      digits = true;
    } else if (c == ',' && !decimals) {
      plain += '.';
      decimals = true;
    } else if (!decimals && digits && field.compare(i, 2, "\xC2\xA0") == 0 && i + 2 < n && field[i + 2] >= '0' &&
               field[i + 2] <= '9') {
      ++i;  // a thousands separator between digits of the whole part
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<TPaperRecord> ParsePaperSeed(const std::string& bytes) {
  const std::string text = DecodePaperText(bytes);
  std::vector<TPaperRecord> records;
  size_t start = text.find('\n');  // the header is skipped
  while (start != std::string::npos && start < text.size()) {
    // start stands on the line feed before the record, so text without one yields no records and a
    // final line feed adds just an empty line.
    ++start;
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end;
    if (Trim(line).empty()) continue;
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
      const size_t semi = line.find(';', from);
      fields.push_back(Trim(line.substr(from, semi == std::string::npos ? std::string::npos : semi - from)));
      // The loop ends after four fields, so anything past a fourth semicolon is ignored. A shorter
      // line such as "A4;210" is filled up with empty fields.
      if (semi == std::string::npos || fields.size() == 4) break;
      from = semi + 1;
    }
    fields.resize(4);
    TPaperRecord r;
    r.Paper = TextField(fields[0]);
    r.Units = TextField(fields[3]);
    bool faulty = false;
    for (int k : {1, 2}) {
      if (fields[k].empty()) continue;
      const std::optional<double> v = ParsePaperNumber(fields[k]);
      if (!v) faulty = true;
      (k == 1 ? r.Width : r.Height) = v;
    }
    if (!faulty) records.push_back(std::move(r));
  }
  return records;
}

// ---- the table ---------------------------------------------------------------------------

void TPaperTable::Open(const std::string& fileName) {
  // A second user of the file (the paper dialog) waits a moment for the other's lock.
  FDb.Open(fileName, TDbOpenMode::ReadWriteCreate, 1000);
  FDb.Execute(kCreatePaper);
}

int64_t TPaperTable::RecordCount() {
  TDbStatement st = FDb.Prepare("SELECT count(*) FROM Paper");
  return st.Step() ? st.Int64(0) : 0;
}

std::vector<TPaperRecord> TPaperTable::Records() {
  std::vector<TPaperRecord> records;
  TDbStatement st = FDb.Prepare(kSelectAll);
  while (st.Step()) records.push_back(ReadRecord(st));
  return records;
}

std::optional<TPaperRecord> TPaperTable::FindByName(const std::string& paper) {
  // Compared byte for byte, as the name was written: no case folding, no collation.
  TDbStatement st = FDb.Prepare(kSelectByName);
  st.Bind(1, paper);
  if (!st.Step()) return std::nullopt;
  return ReadRecord(st);
}

int64_t TPaperTable::Append(const TPaperRecord& record) {
  TDbStatement st = FDb.Prepare("INSERT INTO Paper (Paper, Width, Height, Units) VALUES (?, ?, ?, ?)");
  BindText(st, 1, record.Paper);
  BindNumber(st, 2, record.Width);
  BindNumber(st, 3, record.Height);
  BindText(st, 4, record.Units);
  st.Run();
  // The rowid is that of the last insert on the connection, so it must be read before another
  // insert runs.
  return FDb.LastInsertRowId();
}

void TPaperTable::Post(const TPaperRecord& record) {
  TDbStatement st = FDb.Prepare("UPDATE Paper SET Paper = ?, Width = ?, Height = ?, Units = ? WHERE rowid = ?");
  BindText(st, 1, record.Paper);
  BindNumber(st, 2, record.Width);
  BindNumber(st, 3, record.Height);
  BindText(st, 4, record.Units);
  st.Bind(5, record.Id);
  st.Run();
}

void TPaperTable::Delete(int64_t id) {
  TDbStatement st = FDb.Prepare("DELETE FROM Paper WHERE rowid = ?");
  st.Bind(1, id);
  st.Run();
}

int TPaperTable::ImportSeed(const std::string& bytes) {
  const std::vector<TPaperRecord> records = ParsePaperSeed(bytes);
  TDbTransaction transaction(FDb);
  // Existing rows are not compared, so importing the same seed twice stores its papers twice.
  for (const TPaperRecord& r : records) Append(r);
  transaction.Commit();
  return static_cast<int>(records.size());
}

int TPaperTable::ImportSeedFile(const std::string& fileName) {
  std::error_code ec;
  // With the error code given, a failed lookup returns false instead of throwing; a directory
  // counts as no file too.
  if (!std::filesystem::is_regular_file(fileName, ec)) return 0;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return 0;
  std::string bytes;
  // One byte over the limit is enough to tell that a file is too large, without reading all of it.
  // gcount then gives the bytes really read.
  bytes.resize(size_t(MaxPaperSeedSize) + 1);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  if (int64_t(bytes.size()) > MaxPaperSeedSize)
    throw EPaperFileError("The paper list " + fileName + " is too large to be read");
  return ImportSeed(bytes);
}

std::vector<std::string> TPaperTable::Refresh() {
  // The rows are read before the deletions, and both loops apply the same test to this one list,
  // so the names need no second query.
  std::vector<TPaperRecord> records = Records();
  {
    TDbTransaction transaction(FDb);
    for (auto r = records.rbegin(); r != records.rend(); ++r)
      if (!PaperRecordComplete(*r)) Delete(r->Id);
    transaction.Commit();
  }
  std::vector<std::string> names;
  for (const TPaperRecord& r : records)
    if (PaperRecordComplete(r)) names.push_back(*r.Paper);
  return names;
}

}  // namespace orv

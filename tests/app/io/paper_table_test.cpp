#include "app/io/paper_table.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "tests/support/temp_dir.h"

namespace orv {

namespace {

const char* kHeader = "Paper;Width;Height;Units\n";

void Spit(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A statement of the test's own on the file, past the table's checks.
void RawSql(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

}  // namespace

TEST(PaperTable, NumbersAsTheSeedWritesThem) {
  struct Case {
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"8,5", 8.5},
      {"11", 11},
      {"-2,25", -2.25},
      {"1\xC2\xA0" "234,5", 1234.5},        // U+00A0 between digits of the whole part
      {"1\xC2\xA0" "234\xC2\xA0" "567", 1234567},
      {"8.5", std::nullopt},                 // the regional "." is no decimal separator here
      {"1 234", std::nullopt},               // a plain space is not the thousands separator
      {"1,2,3", std::nullopt},
      {"1,2\xC2\xA0" "3", std::nullopt},    // no separator among the decimals
      {"\xC2\xA0" "1", std::nullopt},
      {"abc", std::nullopt},
      {",", std::nullopt},
      {"", std::nullopt},
      {std::string(400, '9'), std::nullopt},  // past a double
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePaperNumber(c.text), c.value) << c.text;
}

TEST(PaperTable, SeedLinesAndTheirFaults) {
  // The header is skipped even when it reads like a record; spaces and a carriage
  // return are trimmed; a blank line and a line with a Width that is no number go.
  const auto records = ParsePaperSeed(
      "Letter;8,5;11;inch\n"
      "  Letter ; 8,5 ; 11 ; inch \r\n"
      "\n"
      "Broken;abc;10;mm\n"
      "Poster;1\xC2\xA0" "000;700;mm\n"
      "NoUnits;10;20;\n"
      "Short;10");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].Paper, "Letter");
  EXPECT_EQ(records[0].Width, 8.5);
  EXPECT_EQ(records[0].Height, 11);
  EXPECT_EQ(records[0].Units, "inch");
  EXPECT_EQ(records[1].Width, 1000);
  EXPECT_EQ(records[2].Paper, "NoUnits");
  EXPECT_FALSE(records[2].Units);
  EXPECT_EQ(records[3].Width, 10);  // the fields a line lacks are empty
  EXPECT_FALSE(records[3].Height);
  EXPECT_TRUE(ParsePaperSeed(kHeader).empty());
  EXPECT_TRUE(ParsePaperSeed("Paper;Width;Height;Units").empty());
  EXPECT_TRUE(ParsePaperSeed("").empty());
}

TEST(PaperTable, Windows1252ReadsAsUtf8Does) {
  const std::string utf8 = std::string(kHeader) + "Gr\xC3\xB6\xC3\x9F" "e;1\xC2\xA0" "000;2;mm\n";
  const std::string ansi = std::string(kHeader) + "Gr\xF6\xDF" "e;1\xA0" "000;2;mm\n";
  const std::string bom = "\xEF\xBB\xBF" + utf8;
  for (const std::string* bytes : {&utf8, &ansi, &bom}) {
    const auto records = ParsePaperSeed(*bytes);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Paper, "Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_EQ(records[0].Width, 1000);
  }
  EXPECT_EQ(DecodePaperText("\x80\x81\x9F"), "\xE2\x82\xAC\xC2\x81\xC5\xB8");  // euro, unassigned, Y diaeresis
}

TEST(PaperTable, UnitFactorsAndSizes) {
  EXPECT_EQ(PaperUnitFactor("mm"), 1);
  EXPECT_EQ(PaperUnitFactor("cm"), 10);
  EXPECT_EQ(PaperUnitFactor("inch"), 25.4);
  EXPECT_EQ(PaperUnitFactor("pixels"), 0.08466667);
  EXPECT_EQ(PaperUnitFactor("Inch"), 1);  // any other text

  TPaperRecord letter{0, "Letter", "inch", 8.5, 11};
  EXPECT_NEAR(PaperSizeMm(letter).Width, 215.9f, 1e-4);
  EXPECT_NEAR(PaperSizeMm(letter).Height, 279.4f, 1e-4);

  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    TPaperRecord record;
    bool complete;
  } cases[] = {
      {{0, "A", "mm", 10, 20}, true},
      {{0, "A", "furlong", 10, 20}, true},  // counts as millimetres
      {{0, std::nullopt, "mm", 10, 20}, false},
      {{0, "A", std::nullopt, 10, 20}, false},
      {{0, "A", "mm", std::nullopt, 20}, false},
      {{0, "A", "mm", 0, 20}, false},
      {{0, "A", "mm", 10, -1}, false},
      {{0, "A", "mm", inf, 20}, false},
      {{0, "A", "mm", 1e300, 20}, false},    // finite in double, not as a page's float
      {{0, "A", "pixels", 1e-39, 20}, false},  // below a normal float once in millimetres
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaperRecordComplete(c.record), c.complete) << c.record.Width.value_or(-7);
    EXPECT_EQ(PaperSizeMm(c.record).Width > 0, c.complete);
  }
}

TEST(PaperTable, ImportAndRefresh) {
  test::TempDir dir;
  const std::string file = dir.File(PaperDatabaseName), seed = dir.File(PaperSeedName);
  TPaperTable table;
  table.Open(file);
  EXPECT_EQ(table.ImportSeedFile(dir.File("missing.txt")), 0);
  Spit(seed, std::string(kHeader) + "Letter;8,5;11;inch\nA4;210;297;mm\nBad;abc;1;mm\nGone;10;10;\n");
  EXPECT_EQ(table.ImportSeedFile(seed), 3);
  EXPECT_EQ(table.RecordCount(), 3);
  EXPECT_EQ(table.Refresh(), (std::vector<std::string>{"Letter", "A4"}));  // the empty Units went
  EXPECT_EQ(table.RecordCount(), 2);

  // Entered later: a Width of 0, a size stored as text, an empty Units; all vanish.
  const int64_t zero = table.Append({0, "Zero", "mm", 0, 10});
  table.Append({0, "Square", "cm", 20, 20});
  table.Append({0, "NoUnit", std::nullopt, 1, 1});
  table.Close();
  RawSql(file, "INSERT INTO Paper VALUES ('Text', 'wide', 10, 'mm')");
  table.Open(file);
  EXPECT_EQ(table.FindByName("Zero")->Id, zero);
  EXPECT_FALSE(table.FindByName("Text")->Width);  // text in the REAL column is no size
  EXPECT_FALSE(table.FindByName("letter"));       // names match exactly
  EXPECT_EQ(table.Refresh(), (std::vector<std::string>{"Letter", "A4", "Square"}));

  // Post and Delete by the record's row, the order kept.
  TPaperRecord a4 = *table.FindByName("A4");
  a4.Units = "cm";
  a4.Width = 21;
  a4.Height = 29.7;
  table.Post(a4);
  table.Delete(table.FindByName("Letter")->Id);
  const auto records = table.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Paper, "A4");
  EXPECT_NEAR(PaperSizeMm(records[0]).Height, 297.0f, 1e-4);
  EXPECT_EQ(records[1].Paper, "Square");

  // A name longer than the field keeps its first 100 characters, cut between characters.
  std::string longName;
  for (int i = 0; i < 120; ++i) longName += "\xC3\xB6";
  table.Append({0, longName, "mm", 1, 1});
  EXPECT_EQ(table.Records().back().Paper->size(), 200u);
}

TEST(PaperTable, OversizedSeedIsRefused) {
  test::TempDir dir;
  TPaperTable table;
  table.Open(dir.File(PaperDatabaseName));
  Spit(dir.File(PaperSeedName), std::string(size_t(MaxPaperSeedSize) + 1, 'x'));
  EXPECT_THROW(table.ImportSeedFile(dir.File(PaperSeedName)), EPaperFileError);
  EXPECT_EQ(table.RecordCount(), 0);
}

}  // namespace orv

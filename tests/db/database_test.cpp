// The database files on real files in a fresh folder: what a file holds is read back
// through libsqlite3 itself where the question is what reached the disk.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <random>

#include "platform/db/database.h"
#include "platform/db/field_list.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// Binary mode keeps line ends and zero bytes as they are, so two results can be compared for
// equality byte by byte. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream is a temporary that dies at the end of the
// statement, so the bytes are flushed and the file is closed before a test opens it as a database.
void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// ID is the row id itself and counts up from 1 in a fresh table, which lets a test compare
// LastInsertRowId with the number of rows it inserted.
void MakeTable(TDatabase& db) {
  db.Execute("CREATE TABLE t(Path TEXT, Modify INTEGER, Thumb BLOB, ID INTEGER PRIMARY KEY AUTOINCREMENT)");
}

TEST(Database, OutsideTextTravelsAsValuesOnly) {
  test::TempDir dir;
  TDatabase db;
  db.Open(dir.File("a.adb"), TDbOpenMode::ReadWriteCreate);
  MakeTable(db);
  // A quote that would close a literal and start a second statement, a name of 304 characters,
  // UTF-8 beyond ASCII, and a zero byte inside the text. The last needs its length of 10 spelled
  // out, since a string built from the bare literal would stop after "nul".
  const std::string hostile[] = {"a'); DROP TABLE t;--.jpg", std::string(300, 'x') + ".jpg", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.png",
                                 std::string("nul\0inside", 10)};
  TDbStatement insert = db.Prepare("INSERT INTO t(Path, Modify, Thumb) VALUES(?, ?, ?)");
  const std::string blob("\x00\x01\xFF\x00", 4);
  for (const auto& path : hostile) {
    // 1 << 40 does not fit in 32 bits, so a value narrowed on the way in or out would show. The
    // blob starts and ends with a zero byte, so its size has to travel with it.
    insert.Bind(1, path).Bind(2, int64_t(1) << 40).BindBlob(3, blob.data(), blob.size());
    insert.Run();
    // SQLite refuses new values on a statement that has been stepped and not reset, so the next
    // round's Bind depends on this.
    insert.Reset();
  }
  ASSERT_TRUE(db.TableExists("t"));
  TDbStatement find = db.Prepare("SELECT Path, Modify, Thumb FROM t WHERE Path = ?");
  for (const auto& path : hostile) {
    find.Bind(1, path);
    ASSERT_TRUE(find.Step()) << path;
    EXPECT_EQ(find.Text(0), path);
    EXPECT_EQ(find.Int64(1), int64_t(1) << 40);
    EXPECT_EQ(find.Blob(2), blob);
    // One row per path: the comparison in the WHERE clause takes the whole text, and no other row
    // matches it.
    EXPECT_FALSE(find.Step());
    find.Reset();
  }
  // An empty blob stays a blob; NULL reads as nothing.
  TDbStatement empty = db.Prepare("SELECT typeof(?), typeof(?)");
  // sqlite3_bind_blob given a null pointer binds NULL, so an empty blob has to be told apart from
  // BindNull on purpose.
  empty.BindBlob(1, nullptr, 0).BindNull(2);
  ASSERT_TRUE(empty.Step());
  EXPECT_EQ(empty.Text(0), "blob");
  EXPECT_EQ(empty.Text(1), "null");
}

TEST(Database, TransactionsCommitOrLeaveNothing) {
  test::TempDir dir;
  TDatabase db;
  db.Open(dir.File("a.adb"), TDbOpenMode::ReadWriteCreate);
  MakeTable(db);
  try {
    // The exception leaves the block before any Commit, so tx is destroyed by the unwinding and
    // its insert must be undone by the time the handler runs.
    TDbTransaction tx(db);
    db.Execute("INSERT INTO t(Path) VALUES('gone')");
    throw EDatabaseError("stop");
  } catch (const EDatabaseError&) {
  }
  {
    TDbTransaction tx(db);
    db.Execute("INSERT INTO t(Path) VALUES('kept')");
    tx.Commit();
  }
  TDbStatement s = db.Prepare("SELECT group_concat(Path) FROM t");
  ASSERT_TRUE(s.Step());
  // group_concat joins the rows of the whole table, so this also proves the first insert is gone;
  // had it stayed, the text would be "gone,kept".
  EXPECT_EQ(s.Text(0), "kept");
}

TEST(Database, WriteAheadLogAndReadOnlyOpening) {
  test::TempDir dir;
  const std::string wal = dir.File("wal.adb"), plain = dir.File("plain.adb");
  {
    // Both connections close at the end of this block, so the bytes read next are the finished
    // file with no writer left on it.
    TDatabase db;
    db.Open(wal, TDbOpenMode::ReadWriteCreate);
    db.UseWriteAheadLog();
    EXPECT_EQ(db.JournalMode(), "wal");
    TDatabase other;
    other.Open(plain, TDbOpenMode::ReadWriteCreate);
    MakeTable(other);
    other.SetUserVersion(3);
  }
  // Opening read-only neither switches the journal nor writes a byte of the file.
  const std::string before = ReadFile(plain);
  {
    TDatabase db;
    db.Open(plain, TDbOpenMode::ReadOnly);
    EXPECT_EQ(db.UserVersion(), 3);
    EXPECT_THROW(db.UseWriteAheadLog(), EDatabaseError);
    EXPECT_THROW(db.Execute("INSERT INTO t(Path) VALUES('x')"), EDatabaseError);
  }
  EXPECT_EQ(ReadFile(plain), before);
  // A missing file is not made by the modes that do not create.
  for (TDbOpenMode mode : {TDbOpenMode::ReadOnly, TDbOpenMode::ReadWrite}) {
    TDatabase db;
    try {
      db.Open(dir.File("missing.adb"), mode);
      ADD_FAILURE() << "opened a missing file";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.CannotOpen()) << e.what();
    }
    // Checked after the failed opening, because an attempt that fails could still leave an empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.adb")));
  }
}

TEST(Database, DamagedAndBusyFilesAreToldApart) {
  test::TempDir dir;
  // Random bytes: not a database, which the opening already finds.
  std::mt19937 random(7);
  std::string noise(8192, '\0');
  for (char& c : noise) c = char(random());
  WriteFile(dir.File("noise.adb"), noise);
  try {
    TDatabase db;
    db.Open(dir.File("noise.adb"), TDbOpenMode::ReadWrite);
    ADD_FAILURE() << "opened random bytes";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Damaged()) << e.what();
    EXPECT_FALSE(e.Busy());
  }
  // The file was opened for writing, yet the refused opening must leave it as it was.
  EXPECT_EQ(ReadFile(dir.File("noise.adb")), noise);

  // Another connection (libsqlite3 directly, as another instance would) holds an
  // exclusive transaction: a write here waits its timeout, then fails as busy.
  const std::string file = dir.File("held.adb");
  {
    // This connection has to be closed before the holder asks for its exclusive lock.
    TDatabase db;
    db.Open(file, TDbOpenMode::ReadWriteCreate);
    MakeTable(db);
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    TDatabase db;
    // The last argument is the timeout, kept short because the test waits it out. Whether the
    // opening or the transaction meets the lock first, the same handler catches it.
    db.Open(file, TDbOpenMode::ReadWrite, 50);
    TDbTransaction tx(db);
    ADD_FAILURE() << "wrote past an exclusive lock";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Busy()) << e.what();
    EXPECT_FALSE(e.Damaged());
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
}

TEST(Database, UpkeepOfAFile) {
  test::TempDir dir;
  TDatabase db;
  db.Open(dir.File("a.adb"), TDbOpenMode::ReadWriteCreate);
  MakeTable(db);
  db.Execute("CREATE INDEX t_Path ON t(Path)");
  EXPECT_TRUE(db.IndexExists("t_Path"));
  // Tables and indexes are looked up separately: the name of one is not found as the other.
  EXPECT_FALSE(db.IndexExists("t"));
  EXPECT_FALSE(db.TableExists("t_Path"));
  EXPECT_EQ(db.UserVersion(), 0);
  db.SetUserVersion(2);
  EXPECT_EQ(db.UserVersion(), 2);
  std::string problem;
  EXPECT_TRUE(db.IntegrityOk(&problem)) << problem;
  db.Reindex();
  EXPECT_EQ(db.IntegrityChecks, 1);
  EXPECT_EQ(db.Reindexes, 1);

  // Compacting gives back the pages of deleted rows.
  TDbStatement insert = db.Prepare("INSERT INTO t(Thumb) VALUES(?)");
  const std::string big(100000, 'b');
  for (int i = 0; i < 20; ++i) {
    insert.BindBlob(1, big.data(), big.size());
    insert.Run();
    insert.Reset();
  }
  EXPECT_EQ(db.LastInsertRowId(), 20);
  db.Execute("DELETE FROM t");
  // Measured after the DELETE: SQLite keeps freed pages in the file for reuse, so the size is
  // still that of about 2,000,000 bytes of blobs (20 times 100,000).
  const auto full = std::filesystem::file_size(dir.File("a.adb"));
  db.Vacuum();
  EXPECT_LT(std::filesystem::file_size(dir.File("a.adb")), full / 10);
}

// A page whose header is overwritten: the quick check, which the image index runs at
// every opening, reports it as the full check does, with the page in its complaint.
TEST(Database, TheQuickCheckFindsADamagedPage) {
  test::TempDir dir;
  const std::string file = dir.File("a.adb");
  {
    TDatabase db;
    db.Open(file, TDbOpenMode::ReadWriteCreate);
    MakeTable(db);
    db.Execute("CREATE INDEX t_Path ON t(Path)");
    // The recursive query counts from 1 to 2000 and makes a row of each number. The paths are
    // stored in the table and again in the index, which spreads the file over enough pages to
    // damage one in the middle.
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO t(Path, Modify) SELECT 'folder/picture' || i || '.jpg', i FROM n");
    std::string problem;
    EXPECT_TRUE(db.QuickCheckOk(&problem)) << problem;
    EXPECT_EQ(db.QuickChecks, 1);
    EXPECT_EQ(db.IntegrityChecks, 0);
  }
  std::string bytes = ReadFile(file);
  const size_t pages = bytes.size() / 4096;
  // With at least 6 pages the middle one cannot be the first, which holds the database header;
  // damage there could already fail the opening instead of the check.
  ASSERT_GE(pages, 6u);
  bytes.replace(pages / 2 * 4096, 64, std::string(64, '\xA5'));
  WriteFile(file, bytes);
  TDatabase db;
  db.Open(file, TDbOpenMode::ReadWrite);
  std::string quick, full;
  EXPECT_FALSE(db.QuickCheckOk(&quick));
  EXPECT_FALSE(db.IntegrityOk(&full));
  // SQLite numbers pages from 1, while the offset above counts from 0. With 40 pages, the bytes at
  // 20 * 4096 are overwritten and the complaint names page 21.
  EXPECT_NE(quick.find("Page " + std::to_string(pages / 2 + 1)), std::string::npos) << quick;
  EXPECT_EQ(quick, full);
}

TEST(FieldList, NamesWithoutRegardToCase) {
  TDatabase db;
  db.Open(":memory:", TDbOpenMode::ReadWriteCreate);
  MakeTable(db);
  TDbStatement s = db.Prepare("SELECT * FROM t");
  // The statement has not been stepped: the column names are known once it is prepared, even for
  // an empty table.
  auto fields = CreateFieldList(s);
  EXPECT_EQ(fields->FieldByName("path").Name, "Path");
  EXPECT_EQ(fields->FieldByName("THUMB").Index, 2);
  // FindField answers a missing name with null, while FieldByName raises and quotes the name as it
  // was asked for.
  EXPECT_EQ(fields->FindField("Size"), nullptr);
  try {
    fields->FieldByName("Size");
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Size' not found");
  }
}

}  // namespace
}  // namespace orv

// The program's embedded database files ("images.adb", "paper.adb") over SQLite: one
// connection per file, statements whose outside values travel only as bound parameters
// (a path or a keyword never becomes part of a statement's text), transactions, and the
// upkeep a file needs (its version, the integrity check, reindexing, compacting).
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/exception.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orv {

// A failure of the database engine, with its result code so that a caller can tell a
// file that is not a database or is damaged (replace it) from one another program holds
// (leave it alone).
class EDatabaseError : public Exception {
public:
  explicit EDatabaseError(const std::string& message, int code = 0) : Exception(message), FCode(code) {}
  int Code() const { return FCode; }  // SQLite's extended result code; 0 for our own errors
  bool Busy() const;                   // another connection holds the lock
  bool Damaged() const;                // not a database, or corrupt
  bool CannotOpen() const;             // missing, or a folder or file we may not open

private:
  int FCode;
};

enum class TDbOpenMode {
  ReadWrite,        // an existing file, read and written
  ReadWriteCreate,  // the same, made when missing
  ReadOnly,         // never writes the file, nor switches its journal
};

class TDbStatement;

class TDatabase {
public:
  TDatabase() = default;
  ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  // Opens the file; busyTimeoutMs is how long a statement waits for another
  // connection's lock before it fails as busy. SQLite opens lazily, so a file that is
  // not a database is found here by reading its schema.
  void Open(const std::string& fileName, TDbOpenMode mode, int busyTimeoutMs = 2000);
  void Close();
  bool Connected() const { return FDb != nullptr; }
  bool ReadOnly() const { return FReadOnly; }
  const std::string& FileName() const { return FFileName; }

  // The write-ahead log with synchronous NORMAL: a reader in another instance does
  // not block a writer here, and a commit costs no sync of the whole file.
  void UseWriteAheadLog();
  std::string JournalMode();

  // Runs statements of our own text (schema, pragmas); never one built from outside input.
  void Execute(const char* sql);
  TDbStatement Prepare(const char* sql);

  bool TableExists(const std::string& name);
  bool IndexExists(const std::string& name);
  int UserVersion();
  void SetUserVersion(int version);
  // PRAGMA integrity_check; false with the engine's first complaint in problem.
  bool IntegrityOk(std::string* problem = nullptr);
  // PRAGMA quick_check: every page of every table and index read once and its records
  // checked, without matching the indexes against the rows; linear in the file's size.
  bool QuickCheckOk(std::string* problem = nullptr);
  void Reindex();
  void Vacuum();

  int64_t LastInsertRowId() const;
  int Changes() const;

  // Counts the upkeep steps run, for tests that check when a repair happens.
  int IntegrityChecks = 0, QuickChecks = 0, Reindexes = 0;

private:
  friend class TDbStatement;
  [[noreturn]] void Fail(int code, const std::string& what) const;
  sqlite3* Handle() const;

  sqlite3* FDb = nullptr;
  std::string FFileName;
  bool FReadOnly = false;
};

// One prepared statement. Parameters are numbered from 1 as in the statement's "?"s.
class TDbStatement {
public:
  TDbStatement(TDbStatement&& other) noexcept;
  TDbStatement& operator=(TDbStatement&& other) noexcept;
  ~TDbStatement();

  TDbStatement& Bind(int index, int64_t value);
  TDbStatement& Bind(int index, int value) { return Bind(index, int64_t(value)); }
  TDbStatement& Bind(int index, double value);
  TDbStatement& Bind(int index, const std::string& text);
  TDbStatement& Bind(int index, const char* text) { return Bind(index, std::string(text)); }
  TDbStatement& BindBlob(int index, const void* data, size_t size);
  TDbStatement& BindNull(int index);

  // The next row: true while one is ready, false when the statement is done.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();
  // Ready to run again with new values; the bindings are cleared.
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int column) const;
  bool IsNull(int column) const;
  int64_t Int64(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  std::string Blob(int column) const;  // the bytes; empty for NULL

private:
  friend class TDatabase;
  TDbStatement(const TDatabase* db, sqlite3_stmt* stmt) : FDb(db), FStmt(stmt) {}
  void CheckColumn(int column) const;
  const TDatabase* FDb;
  sqlite3_stmt* FStmt;
};

// BEGIN IMMEDIATE on construction (so a busy file fails here, before any write), and a
// rollback when it goes out of scope uncommitted, also on an exception.
class TDbTransaction {
public:
  explicit TDbTransaction(TDatabase& db);
  ~TDbTransaction();
  TDbTransaction(const TDbTransaction&) = delete;
  TDbTransaction& operator=(const TDbTransaction&) = delete;
  void Commit();

private:
  TDatabase& FDb;
  bool FOpen = false;
};

}  // namespace orv

/*
 * Puts SQLite connections, prepared statements and transactions into owning objects and turns
 * failed calls into EDatabaseError with the engine's code. Work goes from Open through Prepare to
 * Bind, Step and the column reads, with Reset before the next binding. A statement keeps a plain
 * pointer to its TDatabase for error reports, so that object must stay alive while the statement
 * is in use. TDbTransaction works through Execute on the same connection.
 */
#include "platform/db/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace orv {

namespace {

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xFF is 5, SQLITE_BUSY. Code 0, our own errors, matches none of the questions below.
int Primary(int code) { return code & 0xFF; }

}  // namespace

bool EDatabaseError::Busy() const { return Primary(FCode) == SQLITE_BUSY || Primary(FCode) == SQLITE_LOCKED; }
bool EDatabaseError::Damaged() const { return Primary(FCode) == SQLITE_NOTADB || Primary(FCode) == SQLITE_CORRUPT; }
bool EDatabaseError::CannotOpen() const {
  return Primary(FCode) == SQLITE_CANTOPEN || Primary(FCode) == SQLITE_PERM || Primary(FCode) == SQLITE_READONLY;
}

// ---- the connection ---------------------------------------------------------------------

TDatabase::~TDatabase() { Close(); }

// The engine's text belongs to the connection's latest failed call, so call this before another
// statement runs on it. With no connection the text comes from the code alone.
void TDatabase::Fail(int code, const std::string& what) const {
  std::string message = what;
  if (FDb) {
    message += ": ";
    message += sqlite3_errmsg(FDb);
  } else {
    message += ": ";
    message += sqlite3_errstr(code);
  }
  if (!FFileName.empty()) message += " (" + FFileName + ")";
  throw EDatabaseError(message, code);
}

sqlite3* TDatabase::Handle() const {
  if (!FDb) throw EDatabaseError("Database not connected");
  return FDb;
}

void TDatabase::Open(const std::string& fileName, TDbOpenMode mode, int busyTimeoutMs) {
  Close();
  FFileName = fileName;
  FReadOnly = mode == TDbOpenMode::ReadOnly;
  int flags = SQLITE_OPEN_NOMUTEX;  // one thread (the UI's) uses a connection
  flags |= FReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (mode == TDbOpenMode::ReadWriteCreate) flags |= SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(fileName.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the detailed code and has to be
    // closed; it is null when memory ran out.
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close(db);
    FDb = nullptr;
    Fail(code, "Cannot open the database");
  }
  FDb = db;
  sqlite3_extended_result_codes(FDb, 1);
  sqlite3_busy_timeout(FDb, busyTimeoutMs);
  try {
    // Reading the schema is what finds a file that is not a database, or a damaged one.
    Execute("SELECT count(*) FROM sqlite_master");
  } catch (...) {
    Close();
    throw;
  }
}

void TDatabase::Close() {
  if (!FDb) return;
  // With statements still alive, close_v2 keeps the connection until the last is finalized, so a
  // statement's destructor may run after Close.
  sqlite3_close_v2(FDb);
  FDb = nullptr;
}

void TDatabase::UseWriteAheadLog() {
  if (FReadOnly) throw EDatabaseError("The database is open read-only (" + FFileName + ")");
  // The log mode stays in the file, but synchronous belongs to the connection and has to be set
  // again after each Open. A refused switch can pass without an error and leave the old mode,
  // which JournalMode shows.
  Execute("PRAGMA journal_mode=WAL");
  Execute("PRAGMA synchronous=NORMAL");
}

std::string TDatabase::JournalMode() {
  TDbStatement s = Prepare("PRAGMA journal_mode");
  return s.Step() ? s.Text(0) : std::string();
}

void TDatabase::Execute(const char* sql) {
  char* error = nullptr;
  // Several statements may stand in one text; the first failure stops the run, and those before it
  // stay done unless a transaction encloses them.
  const int rc = sqlite3_exec(Handle(), sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw EDatabaseError(message + " (" + FFileName + ")", sqlite3_extended_errcode(FDb));
  }
}

TDbStatement TDatabase::Prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(Handle(), sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) Fail(sqlite3_extended_errcode(FDb), "Cannot prepare a statement");
  return TDbStatement(this, stmt);
}

bool TDatabase::TableExists(const std::string& name) {
  TDbStatement s = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  s.Bind(1, name);
  return s.Step();
}

bool TDatabase::IndexExists(const std::string& name) {
  TDbStatement s = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
  s.Bind(1, name);
  return s.Step();
}

int TDatabase::UserVersion() {
  TDbStatement s = Prepare("PRAGMA user_version");
  return s.Step() ? int(s.Int64(0)) : 0;
}

void TDatabase::SetUserVersion(int version) {
  // A pragma takes no parameters; the number is ours, formatted here.
  Execute(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

namespace {

// The answer of a check pragma limited to one complaint: true for "ok".
bool CheckAnswersOk(TDbStatement s, std::string* problem) {
  const std::string answer = s.Step() ? s.Text(0) : std::string();
  if (answer == "ok") return true;
  if (problem) *problem = answer;
  return false;
}

// The database file read through once, in large sequential reads, so that a check
// that visits every page in the b-trees' order finds them in the page cache: on a cold
// index of hundreds of megabytes that turns minutes of scattered reads into seconds.
void ReadThrough(const char* path) {
  if (!path || !*path) return;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  // Failing to open is no error: this only warms the cache, and the check reads the file itself.
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<char> buffer(size_t(1) << 20);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
}

}  // namespace

bool TDatabase::IntegrityOk(std::string* problem) {
  ++IntegrityChecks;
  ReadThrough(sqlite3_db_filename(FDb, "main"));
  return CheckAnswersOk(Prepare("PRAGMA integrity_check(1)"), problem);
}

bool TDatabase::QuickCheckOk(std::string* problem) {
  ++QuickChecks;
  ReadThrough(sqlite3_db_filename(FDb, "main"));
  return CheckAnswersOk(Prepare("PRAGMA quick_check(1)"), problem);
}

void TDatabase::Reindex() {
  ++Reindexes;
  Execute("REINDEX");
}

void TDatabase::Vacuum() { Execute("VACUUM"); }

int64_t TDatabase::LastInsertRowId() const { return sqlite3_last_insert_rowid(Handle()); }
int TDatabase::Changes() const { return sqlite3_changes(Handle()); }

// ---- statements -------------------------------------------------------------------------

TDbStatement::TDbStatement(TDbStatement&& other) noexcept
    : FDb(other.FDb), FStmt(std::exchange(other.FStmt, nullptr)) {}

TDbStatement& TDbStatement::operator=(TDbStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(FStmt);
    FDb = other.FDb;
    FStmt = std::exchange(other.FStmt, nullptr);
  }
  return *this;
}

TDbStatement::~TDbStatement() { sqlite3_finalize(FStmt); }

// Reads the caller's index by name. A bind fails for a number the statement lacks, such as 2 with
// a single "?", and for a statement that has been stepped and not yet Reset.
#define ORV_DB_BIND(call)                                                                    \
  do {                                                                                       \
    const int rc = (call);                                                                   \
    if (rc != SQLITE_OK) FDb->Fail(rc, "Cannot bind parameter " + std::to_string(index));   \
  } while (false)

TDbStatement& TDbStatement::Bind(int index, int64_t value) {
  ORV_DB_BIND(sqlite3_bind_int64(FStmt, index, value));
  return *this;
}

TDbStatement& TDbStatement::Bind(int index, double value) {
  ORV_DB_BIND(sqlite3_bind_double(FStmt, index, value));
  return *this;
}

TDbStatement& TDbStatement::Bind(int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so text may be a temporary; the explicit size
  // carries embedded zero bytes through.
  ORV_DB_BIND(sqlite3_bind_text64(FStmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

TDbStatement& TDbStatement::BindBlob(int index, const void* data, size_t size) {
  // A zero-length blob stays a blob, not NULL: SQLite needs a non-null pointer for that.
  static const char kNothing = 0;
  ORV_DB_BIND(sqlite3_bind_blob64(FStmt, index, size ? data : &kNothing, size, SQLITE_TRANSIENT));
  return *this;
}

TDbStatement& TDbStatement::BindNull(int index) {
  ORV_DB_BIND(sqlite3_bind_null(FStmt, index));
  return *this;
}

#undef ORV_DB_BIND

// After false, a further Step would by default start the statement over with the same bindings, so
// stop at the first false.
bool TDbStatement::Step() {
  const int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const int code = sqlite3_extended_errcode(FDb->FDb);
  sqlite3_reset(FStmt);  // leaves the statement usable and any implicit transaction ended
  FDb->Fail(code, "Database statement failed");
}

void TDbStatement::Run() {
  while (Step()) {
  }
}

void TDbStatement::Reset() {
  // The result is ignored because it only repeats the error of the last Step, which has already
  // been thrown. A reset alone keeps the bindings; clearing them makes each parameter NULL until
  // bound again.
  sqlite3_reset(FStmt);
  sqlite3_clear_bindings(FStmt);
}

int TDbStatement::ColumnCount() const { return sqlite3_column_count(FStmt); }

void TDbStatement::CheckColumn(int column) const {
  if (column < 0 || column >= ColumnCount())
    throw EDatabaseError("Column " + std::to_string(column) + " out of range");
}

std::string TDbStatement::ColumnName(int column) const {
  CheckColumn(column);
  const char* name = sqlite3_column_name(FStmt, column);
  return name ? name : "";
}

bool TDbStatement::IsNull(int column) const {
  CheckColumn(column);
  return sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

// NULL reads as 0 and text is converted, "12abc" to 12; IsNull tells a NULL from a stored 0.
int64_t TDbStatement::Int64(int column) const {
  CheckColumn(column);
  return sqlite3_column_int64(FStmt, column);
}

double TDbStatement::Double(int column) const {
  CheckColumn(column);
  return sqlite3_column_double(FStmt, column);
}

std::string TDbStatement::Text(int column) const {
  CheckColumn(column);
  // The text has to be fetched before its length: fetching may convert the value, and the length
  // is that of the converted form. The pointer holds only until the next Step or another
  // conversion, hence the copy.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
  return text ? std::string(text, size_t(sqlite3_column_bytes(FStmt, column))) : std::string();
}

std::string TDbStatement::Blob(int column) const {
  CheckColumn(column);
  const auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, column));
  return data ? std::string(data, size_t(sqlite3_column_bytes(FStmt, column))) : std::string();
}

// ---- transactions -----------------------------------------------------------------------

TDbTransaction::TDbTransaction(TDatabase& db) : FDb(db) {
  // Fails if a transaction is already open on the connection, as BEGIN does not nest. The
  // destructor does not run then, so the outer one is not rolled back.
  FDb.Execute("BEGIN IMMEDIATE");
  FOpen = true;
}

TDbTransaction::~TDbTransaction() {
  if (!FOpen) return;
  try {
    FDb.Execute("ROLLBACK");
  } catch (const EDatabaseError&) {
    // The engine rolls back by itself after some errors; nothing is left to undo then.
  }
}

void TDbTransaction::Commit() {
  FDb.Execute("COMMIT");
  // Only reached when COMMIT succeeded: after a busy COMMIT the transaction is still open, so
  // Commit can be tried again or the destructor rolls back.
  FOpen = false;
}

}  // namespace orv

#include "factorydb.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "clipaths.h"

namespace {

// How long a process waits for another's write transaction: far longer than
// any of ours takes, short enough that a stuck database is reported.
constexpr int BusyTimeoutMs = 30000;

constexpr const char* SchemaV1 = R"sql(
CREATE TABLE pools(
  product TEXT PRIMARY KEY,
  next_number INTEGER NOT NULL,
  step INTEGER NOT NULL,
  format TEXT NOT NULL,
  width INTEGER NOT NULL
);
CREATE TABLE serials(
  product TEXT NOT NULL REFERENCES pools(product),
  number INTEGER NOT NULL,
  state TEXT NOT NULL CHECK(state IN ('taken', 'used', 'returned', 'abandoned')),
  station TEXT NOT NULL,
  pid INTEGER NOT NULL,
  operation INTEGER,
  changed INTEGER NOT NULL,
  PRIMARY KEY(product, number)
);
CREATE INDEX serials_by_state ON serials(product, state, number);
CREATE TABLE operations(
  id INTEGER PRIMARY KEY,
  started INTEGER NOT NULL,
  ended INTEGER,
  station TEXT NOT NULL,
  module TEXT NOT NULL DEFAULT '',
  device TEXT NOT NULL,
  operation TEXT NOT NULL,
  image TEXT,
  image_crc INTEGER,
  part_crc INTEGER,
  product TEXT,
  serial INTEGER,
  result TEXT,
  errors INTEGER,
  exit_code INTEGER,
  operator TEXT NOT NULL DEFAULT ''
);
PRAGMA user_version = 1;
)sql";

} // namespace

TFactoryDb::~TFactoryDb() {
  if (Db) sqlite3_close_v2(Db);
}

std::optional<std::string> TFactoryDb::SqlitePath(const std::string& url, std::string& error) {
  const std::string scheme = url.substr(0, url.find(':'));
  if (scheme == "sqlite" && url.size() > 7) {
    std::string path = url.substr(7);
    // sqlite:///abs/path and sqlite://rel/path read as the path after the slashes' prefix.
    if (path.rfind("//", 0) == 0) path.erase(0, 2);
    if (!path.empty()) return path;
  }
  if (scheme == "postgresql" || scheme == "postgres")
    error = "--db " + url + ": PostgreSQL is not built into this kvprog-cli; use sqlite:PATH";
  else
    error = "--db " + url + ": expected sqlite:PATH (e.g. sqlite:line.db)";
  return std::nullopt;
}

std::string TFactoryDb::LastError() const {
  return Path + ": " + (Db ? sqlite3_errmsg(Db) : "cannot be opened");
}

bool TFactoryDb::Exec(const char* sql, std::string& error) {
  if (sqlite3_exec(Db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = LastError();
  return false;
}

int TFactoryDb::Changes() const {
  return sqlite3_changes(Db);
}

bool TFactoryDb::Open(const std::string& url, std::string& error) {
  const auto path = SqlitePath(url, error);
  if (!path) return false;
  if (!CheckOutputPath("--db", *path, error)) return false;
  Path = *path;
  if (sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error = "--db " + LastError();
    sqlite3_close_v2(Db);
    Db = nullptr;
    return false;
  }
  sqlite3_busy_timeout(Db, BusyTimeoutMs);
  // Readers do not block the writer; every commit reaches the disk before a
  // number it hands out reaches a part. Switching a new file to WAL while
  // another process opens it too can report "locked" without waiting: that
  // is tried again, for as long as the busy timeout.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
  for (;;) {
    if (Exec("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;", error) &&
        (IsWal() || Exec("PRAGMA journal_mode = WAL", error)) && MakeSchema(error))
      return true;
    if ((sqlite3_errcode(Db) & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() > until)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  error = "--db " + error;
  sqlite3_close_v2(Db);
  Db = nullptr;
  return false;
}

bool TFactoryDb::IsWal() {
  std::string error;
  TDbStatement mode(*this, "PRAGMA journal_mode");
  return mode.Row(error) && mode.Text(0) == "wal";
}

bool TFactoryDb::MakeSchema(std::string& error) {
  TDbTransaction transaction(*this, error);
  if (!transaction.Begun()) return false;
  TDbStatement version(*this, "PRAGMA user_version");
  if (!version.Row(error)) {
    if (error.empty()) error = LastError();
    return false;
  }
  const std::int64_t found = version.Int(0);
  if (found > SchemaVersion) {
    error = Path + ": made by a newer kvprog-cli (schema " + std::to_string(found) +
            "; this one knows up to " + std::to_string(SchemaVersion) + ")";
    return false;
  }
  if (found == SchemaVersion) return transaction.Commit(error);
  // Version 0: a new file, or someone else's SQLite file that must not be touched.
  TDbStatement tables(*this, "SELECT count(*) FROM sqlite_master");
  if (!tables.Row(error)) return false;
  if (tables.Int(0) != 0) {
    error = Path + ": holds other tables; it is not a kvprog-cli factory database";
    return false;
  }
  return Exec(SchemaV1, error) && transaction.Commit(error);
}

TDbStatement::TDbStatement(TFactoryDb& db, const char* sql) : Db(db) {
  if (sqlite3_prepare_v2(db.Handle(), sql, -1, &Stmt, nullptr) != SQLITE_OK) Stmt = nullptr;
}

TDbStatement::~TDbStatement() {
  sqlite3_finalize(Stmt);
}

TDbStatement& TDbStatement::Bind(int i, std::int64_t value) {
  sqlite3_bind_int64(Stmt, i, value);
  return *this;
}

TDbStatement& TDbStatement::Bind(int i, const std::string& text) {
  sqlite3_bind_text(Stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

TDbStatement& TDbStatement::BindNull(int i) {
  sqlite3_bind_null(Stmt, i);
  return *this;
}

bool TDbStatement::Row(std::string& error) {
  error.clear();
  if (!Stmt) {
    error = Db.LastError();
    return false;
  }
  const int rc = sqlite3_step(Stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) error = Db.LastError();
  return false;
}

bool TDbStatement::Run(std::string& error) {
  Row(error);
  return error.empty();
}

bool TDbStatement::IsNull(int column) const {
  return sqlite3_column_type(Stmt, column) == SQLITE_NULL;
}

std::int64_t TDbStatement::Int(int column) const {
  return sqlite3_column_int64(Stmt, column);
}

std::string TDbStatement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(Stmt, column)))
              : std::string();
}

TDbTransaction::TDbTransaction(TFactoryDb& db, std::string& error) : Db(db) {
  Outer = Db.Transactions == 0;
  Open = !Outer || Db.Exec("BEGIN IMMEDIATE", error);
  if (Open) ++Db.Transactions;
}

TDbTransaction::~TDbTransaction() {
  if (!Open) return;
  --Db.Transactions;
  // An inner one that was not committed leaves the outer one uncommitted too:
  // its owner returns the failure and the outer one rolls back as it goes.
  if (Outer) sqlite3_exec(Db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool TDbTransaction::Commit(std::string& error) {
  if (!Open) return false;
  if (Outer && !Db.Exec("COMMIT", error)) return false;
  Open = false;
  --Db.Transactions;
  return true;
}

#include "factorydb.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "clipaths.h"
#include "factorydbbackend.h"

namespace {

// How long a process waits for another's write transaction: far longer than
// any of ours takes, short enough that a stuck database is reported.
constexpr int BusyTimeoutMs = 30000;

// SQLite's version is the file's; its id column is the row id.
constexpr const char* SqliteVersion = "PRAGMA user_version = 1;";
constexpr const char* SqliteId = "id INTEGER PRIMARY KEY";

class TSqliteCursor : public TDbCursor {
public:
  TSqliteCursor(sqlite3* db, const std::string& sql, const std::string& path) : Db(db), Path(path) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &Stmt, nullptr) != SQLITE_OK) Stmt = nullptr;
  }
  ~TSqliteCursor() override { sqlite3_finalize(Stmt); }
  void Bind(int i, std::int64_t value) override { sqlite3_bind_int64(Stmt, i, value); }
  void Bind(int i, const std::string& text) override {
    sqlite3_bind_text(Stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void BindNull(int i) override { sqlite3_bind_null(Stmt, i); }
  bool Row(std::string& error) override {
    if (!Stmt) {
      error = Path + ": " + sqlite3_errmsg(Db);
      return false;
    }
    const int rc = sqlite3_step(Stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) error = Path + ": " + sqlite3_errmsg(Db);
    return false;
  }
  bool IsNull(int column) const override {
    return sqlite3_column_type(Stmt, column) == SQLITE_NULL;
  }
  std::int64_t Int(int column) const override { return sqlite3_column_int64(Stmt, column); }
  std::string Text(int column) const override {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(Stmt, column)))
                : std::string();
  }

private:
  sqlite3* Db;
  const std::string& Path;
  sqlite3_stmt* Stmt = nullptr;
};

class TSqliteDb : public TDbBackend {
public:
  explicit TSqliteDb(std::string path) : Path(std::move(path)) {}
  ~TSqliteDb() override {
    if (Db) sqlite3_close_v2(Db);
  }

  bool Open(std::string& error) {
    if (sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      error = LastError();
      return false;
    }
    sqlite3_busy_timeout(Db, BusyTimeoutMs);
    return true;
  }

  // Readers do not block the writer; every commit reaches the disk before a
  // number it hands out reaches a part. Switching a new file to WAL while
  // another process opens it too can report "locked" without waiting: that
  // is tried again, for as long as the busy timeout.
  bool MakeSchema(bool existing, std::string& error) override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (;;) {
      TablesCode = SQLITE_OK;
      if (Exec("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;", error) &&
          (IsWal() || Exec("PRAGMA journal_mode = WAL", error)) && MakeTables(existing, error))
        return true;
      const int code = TablesCode != SQLITE_OK ? TablesCode : sqlite3_errcode(Db);
      if ((code & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::string LastError() const override {
    return Path + ": " + (Db ? sqlite3_errmsg(Db) : "cannot be opened");
  }
  bool Exec(const char* sql, std::string& error) override {
    if (sqlite3_exec(Db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = LastError();
    return false;
  }
  std::unique_ptr<TDbCursor> Prepare(const std::string& sql) override {
    return std::make_unique<TSqliteCursor>(Db, sql, Path);
  }
  int Changes() const override { return sqlite3_changes(Db); }
  bool Begin(std::string& error) override { return Exec("BEGIN IMMEDIATE", error); }
  bool Commit(std::string& error) override { return Exec("COMMIT", error); }
  void Rollback() override { sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr); }

private:
  bool IsWal() {
    std::string error;
    TSqliteCursor mode(Db, "PRAGMA journal_mode", Path);
    return mode.Row(error) && mode.Text(0) == "wal";
  }

  bool MakeTables(bool existing, std::string& error) {
    if (!Begin(error)) return false;
    const bool made = CheckOrMake(existing, error) && Commit(error);
    if (!made) {
      TablesCode = sqlite3_errcode(Db); // before the rollback sets its own
      Rollback();
    }
    return made;
  }

  bool CheckOrMake(bool existing, std::string& error) {
    TSqliteCursor version(Db, "PRAGMA user_version", Path);
    if (!version.Row(error)) {
      if (error.empty()) error = LastError();
      return false;
    }
    const std::int64_t found = version.Int(0);
    if (found > TFactoryDb::SchemaVersion) {
      error = Path + ": made by a newer kvprog-cli (schema " + std::to_string(found) +
              "; this one knows up to " + std::to_string(TFactoryDb::SchemaVersion) + ")";
      return false;
    }
    if (found == TFactoryDb::SchemaVersion) return true;
    // Version 0: a new file, or someone else's SQLite file that must not be touched.
    TSqliteCursor tables(Db, "SELECT count(*) FROM sqlite_master", Path);
    if (!tables.Row(error)) return false;
    if (tables.Int(0) != 0) {
      error = Path + ": holds other tables; it is not a kvprog-cli factory database";
      return false;
    }
    if (existing) {
      error = Path + ": holds no kvprog-cli factory database yet";
      return false;
    }
    return Exec((SchemaV1Tables(SqliteId) + SqliteVersion).c_str(), error);
  }

  sqlite3* Db = nullptr;
  std::string Path;
  int TablesCode = SQLITE_OK; // why making the tables failed
};

} // namespace

// BIGINT: PostgreSQL's INTEGER is 32 bits; SQLite takes it as its INTEGER.
std::string SchemaV1Tables(const char* idColumn) {
  return std::string(R"sql(
CREATE TABLE pools(
  product TEXT PRIMARY KEY,
  next_number BIGINT NOT NULL,
  step BIGINT NOT NULL,
  format TEXT NOT NULL,
  width INTEGER NOT NULL
);
CREATE TABLE serials(
  product TEXT NOT NULL REFERENCES pools(product),
  number BIGINT NOT NULL,
  state TEXT NOT NULL CHECK(state IN ('taken', 'used', 'returned', 'abandoned')),
  station TEXT NOT NULL,
  pid BIGINT NOT NULL,
  operation BIGINT,
  changed BIGINT NOT NULL,
  PRIMARY KEY(product, number)
);
CREATE INDEX serials_by_state ON serials(product, state, number);
CREATE TABLE operations(
  )sql") +
         idColumn + R"sql(,
  started BIGINT NOT NULL,
  ended BIGINT,
  station TEXT NOT NULL,
  module TEXT NOT NULL DEFAULT '',
  device TEXT NOT NULL,
  operation TEXT NOT NULL,
  image TEXT,
  image_crc BIGINT,
  part_crc BIGINT,
  product TEXT,
  serial BIGINT,
  result TEXT,
  errors INTEGER,
  exit_code INTEGER,
  operator TEXT NOT NULL DEFAULT ''
);
)sql";
}

std::unique_ptr<TDbBackend> OpenSqliteDb(const std::string& path, std::string& error) {
  auto db = std::make_unique<TSqliteDb>(path);
  if (!db->Open(error)) return nullptr;
  return db;
}

TFactoryDb::TFactoryDb() = default;
TFactoryDb::~TFactoryDb() = default;

bool TFactoryDb::IsPostgres(const std::string& url) {
  return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::optional<std::string> TFactoryDb::SqlitePath(const std::string& url, std::string& error) {
  if (IsPostgres(url)) return std::nullopt;
  if (url.rfind("sqlite:", 0) == 0 && url.size() > 7) {
    std::string path = url.substr(7);
    // sqlite:///abs/path and sqlite://rel/path read as the path after the slashes' prefix.
    if (path.rfind("//", 0) == 0) path.erase(0, 2);
    if (!path.empty()) return path;
  }
  error = "--db " + url +
          ": expected sqlite:PATH (e.g. sqlite:line.db) or postgresql://USER@HOST[:PORT]/DB";
  return std::nullopt;
}

std::string TFactoryDb::LastError() const {
  return Backend ? Backend->LastError() : std::string("the factory database is not open");
}

bool TFactoryDb::Exec(const char* sql, std::string& error) {
  return Backend->Exec(sql, error);
}

int TFactoryDb::Changes() const {
  return Backend->Changes();
}

bool TFactoryDb::Open(const std::string& url, std::string& error, bool existing) {
  Backend.reset();
  std::unique_ptr<TDbBackend> db;
  if (IsPostgres(url)) {
    db = OpenPostgresDb(url, error);
  } else {
    const auto path = SqlitePath(url, error);
    if (!path) return false;
    if (!CheckOutputPath("--db", *path, error)) return false;
    db = OpenSqliteDb(*path, error);
  }
  if (!db || !db->MakeSchema(existing, error)) {
    error = "--db " + error;
    return false;
  }
  Backend = std::move(db);
  return true;
}

TDbStatement::TDbStatement(TFactoryDb& db, const std::string& sql)
    : Cursor(db.Backend->Prepare(sql)) {}

TDbStatement::~TDbStatement() = default;

TDbStatement& TDbStatement::Bind(int i, std::int64_t value) {
  Cursor->Bind(i, value);
  return *this;
}

TDbStatement& TDbStatement::Bind(int i, const std::string& text) {
  Cursor->Bind(i, text);
  return *this;
}

TDbStatement& TDbStatement::BindNull(int i) {
  Cursor->BindNull(i);
  return *this;
}

bool TDbStatement::Row(std::string& error) {
  error.clear();
  return Cursor->Row(error);
}

bool TDbStatement::Run(std::string& error) {
  Row(error);
  return error.empty();
}

bool TDbStatement::IsNull(int column) const {
  return Cursor->IsNull(column);
}

std::int64_t TDbStatement::Int(int column) const {
  return Cursor->Int(column);
}

std::string TDbStatement::Text(int column) const {
  return Cursor->Text(column);
}

TDbTransaction::TDbTransaction(TFactoryDb& db, std::string& error) : Db(db) {
  Outer = Db.Transactions == 0;
  Open = !Outer || Db.Backend->Begin(error);
  if (Open) ++Db.Transactions;
}

TDbTransaction::~TDbTransaction() {
  if (!Open) return;
  --Db.Transactions;
  // An inner one that was not committed leaves the outer one uncommitted too:
  // its owner returns the failure and the outer one rolls back as it goes.
  if (Outer) Db.Backend->Rollback();
}

bool TDbTransaction::Commit(std::string& error) {
  if (!Open) return false;
  if (Outer && !Db.Backend->Commit(error)) return false;
  Open = false;
  --Db.Transactions;
  return true;
}

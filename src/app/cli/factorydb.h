#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The factory database a production line shares: the serial-number pools and
// the operations of every station. Only SQLite is built in ("sqlite:PATH").
// The tables are made on first use, inside one write transaction so that
// processes starting together make them once; the schema's version is the
// file's user_version.
class TFactoryDb {
public:
  static constexpr int SchemaVersion = 1;

  TFactoryDb() = default;
  ~TFactoryDb();
  TFactoryDb(const TFactoryDb&) = delete;
  TFactoryDb& operator=(const TFactoryDb&) = delete;

  // The path of a "sqlite:PATH" URL; none, with the reason, for any other.
  static std::optional<std::string> SqlitePath(const std::string& url, std::string& error);
  // Opens (or makes) the database and its tables; false with the reason.
  bool Open(const std::string& url, std::string& error);
  bool IsOpen() const { return Db != nullptr; }
  sqlite3* Handle() const { return Db; }
  // The last error as "PATH: text".
  std::string LastError() const;
  // Runs statements without results; false with LastError() in `error`.
  bool Exec(const char* sql, std::string& error);
  // Rows the last INSERT, UPDATE or DELETE changed.
  int Changes() const;

private:
  friend class TDbTransaction;
  bool MakeSchema(std::string& error);
  bool IsWal();

  sqlite3* Db = nullptr;
  std::string Path;
  int Transactions = 0; // open TDbTransaction objects, outermost first
};

// A prepared statement, finalized when it goes. Bind* count from 1, Column*
// from 0.
class TDbStatement {
public:
  TDbStatement(TFactoryDb& db, const char* sql);
  ~TDbStatement();
  TDbStatement(const TDbStatement&) = delete;
  TDbStatement& operator=(const TDbStatement&) = delete;

  bool Ok() const { return Stmt != nullptr; }
  TDbStatement& Bind(int i, std::int64_t value);
  TDbStatement& Bind(int i, const std::string& text);
  TDbStatement& BindNull(int i);
  template <class T> TDbStatement& Bind(int i, const std::optional<T>& value) {
    return value ? Bind(i, static_cast<std::int64_t>(*value)) : BindNull(i);
  }
  // The next row: true while there is one; `error` empty unless stepping failed.
  bool Row(std::string& error);
  // Runs a statement without results; false with the reason.
  bool Run(std::string& error);
  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  std::string Text(int column) const;

private:
  TFactoryDb& Db;
  sqlite3_stmt* Stmt = nullptr;
};

// BEGIN IMMEDIATE: the write lock is taken at once (waiting up to the busy
// timeout), so two processes never both read a pool and then both write it.
// Rolled back unless committed. One inside another joins the outer one, whose
// commit then writes both (one sync to the disk instead of two).
class TDbTransaction {
public:
  TDbTransaction(TFactoryDb& db, std::string& error);
  ~TDbTransaction();
  // False when beginning failed, and after Commit.
  TDbTransaction(const TDbTransaction&) = delete;
  TDbTransaction& operator=(const TDbTransaction&) = delete;
  bool Begun() const { return Open; }
  bool Commit(std::string& error);

private:
  TFactoryDb& Db;
  bool Open = false;
  bool Outer = false;
};

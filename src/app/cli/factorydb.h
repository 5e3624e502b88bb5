#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TDbBackend;
class TDbCursor;

// The factory database a production line shares: the serial-number pools and
// the operations of every station, in SQLite ("sqlite:PATH", one computer) or
// PostgreSQL ("postgresql://user@host[:port]/db", stations on several
// computers). The tables are made on first use, inside one write transaction
// so that processes starting together make them once; the schema's version is
// the SQLite file's user_version or the PostgreSQL table schema_version.
// Statements are written once for both, with ? for their parameters.
class TFactoryDb {
public:
  static constexpr int SchemaVersion = 1;

  TFactoryDb();
  ~TFactoryDb();
  TFactoryDb(const TFactoryDb&) = delete;
  TFactoryDb& operator=(const TFactoryDb&) = delete;

  // The path of a "sqlite:PATH" URL; none, with the reason, for any other
  // (empty for a postgresql:// one, which has no path).
  static std::optional<std::string> SqlitePath(const std::string& url, std::string& error);
  static bool IsPostgres(const std::string& url);
  // Opens the database and, unless `existing` (it must hold the tables
  // already), makes its tables; false with the reason.
  bool Open(const std::string& url, std::string& error, bool existing = false);
  bool IsOpen() const { return Backend != nullptr; }
  // The last error as "PATH: text" (the URL without its password).
  std::string LastError() const;
  // Runs statements without results; false with LastError() in `error`.
  bool Exec(const char* sql, std::string& error);
  // Rows the last INSERT, UPDATE or DELETE changed.
  int Changes() const;

private:
  friend class TDbTransaction;
  friend class TDbStatement;

  std::unique_ptr<TDbBackend> Backend;
  int Transactions = 0; // open TDbTransaction objects, outermost first
};

// A prepared statement, finalized when it goes. Bind* count from 1, Column*
// from 0.
class TDbStatement {
public:
  TDbStatement(TFactoryDb& db, const std::string& sql);
  ~TDbStatement();
  TDbStatement(const TDbStatement&) = delete;
  TDbStatement& operator=(const TDbStatement&) = delete;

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
  std::unique_ptr<TDbCursor> Cursor;
};

// The write transaction. SQLite: BEGIN IMMEDIATE, the write lock taken at
// once (waiting up to the busy timeout), so two processes never both read a
// pool and then both write it. PostgreSQL: BEGIN; a row is locked by the
// UPDATE that changes it, which waits for another's (up to 30 s) and checks
// the row again. Rolled back unless committed. One
// inside another joins the outer one, whose commit then writes both (one sync
// to the disk instead of two).
class TDbTransaction {
public:
  TDbTransaction(TFactoryDb& db, std::string& error);
  ~TDbTransaction();
  TDbTransaction(const TDbTransaction&) = delete;
  TDbTransaction& operator=(const TDbTransaction&) = delete;
  // False when beginning failed, and after Commit.
  bool Begun() const { return Open; }
  bool Commit(std::string& error);

private:
  TFactoryDb& Db;
  bool Open = false;
  bool Outer = false;
};

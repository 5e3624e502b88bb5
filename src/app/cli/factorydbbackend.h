#pragma once

// What the factory database asks of SQLite and of PostgreSQL (factorydb.h
// is the interface its users see).

#include <cstdint>
#include <memory>
#include <string>

// A statement's parameters and rows.
class TDbCursor {
public:
  virtual ~TDbCursor() = default;
  virtual void Bind(int i, std::int64_t value) = 0;
  virtual void Bind(int i, const std::string& text) = 0;
  virtual void BindNull(int i) = 0;
  // The next row (the first call runs the statement); `error` set when it failed.
  virtual bool Row(std::string& error) = 0;
  virtual bool IsNull(int column) const = 0;
  virtual std::int64_t Int(int column) const = 0;
  virtual std::string Text(int column) const = 0;
};

class TDbBackend {
public:
  virtual ~TDbBackend() = default;
  virtual std::string LastError() const = 0;
  virtual bool Exec(const char* sql, std::string& error) = 0;
  // Never null: a statement that did not prepare reports it from Row.
  virtual std::unique_ptr<TDbCursor> Prepare(const std::string& sql) = 0;
  virtual int Changes() const = 0;
  virtual bool Begin(std::string& error) = 0;
  virtual bool Commit(std::string& error) = 0;
  virtual void Rollback() = 0;
  // Makes the tables (not when `existing`) or checks they are ours and not newer.
  virtual bool MakeSchema(bool existing, std::string& error) = 0;
};

// Open, or none with the reason (without the option's name).
std::unique_ptr<TDbBackend> OpenSqliteDb(const std::string& path, std::string& error);
std::unique_ptr<TDbBackend> OpenPostgresDb(const std::string& url, std::string& error);
// The tables of schema version 1, with the operations' id column as given
// (the version itself is each back end's own).
std::string SchemaV1Tables(const char* idColumn);
// The URL as messages show it: any password replaced by ***.
std::string PostgresUrlShown(const std::string& url);

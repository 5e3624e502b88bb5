#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "oplog.h"

class TFactoryDb;

// One row of the operations table: the CSV log's fields and where, by whom
// and from what the part was made.
struct TDbOperation {
  TOpLogEntry Entry; // Entry.Time is when it ended
  std::time_t Started = 0;
  std::string Station;
  std::string Operator;
  std::string Image; // the data file programmed or compared
  std::optional<std::uint32_t> ImageCrc;
  std::string Product; // the pool the serial number came from
};

// The operations table of the factory database: one row per operation,
// written when it starts (when it takes a serial number, so that a process
// killed mid-part leaves its row) or when it ends, and completed at its end.
class TDbOpLog {
public:
  explicit TDbOpLog(TFactoryDb& db) : Db(db) {}

  // The row of an operation under way (no end, no result yet); its id.
  bool Begin(const TDbOperation& op, std::int64_t& id, std::string& error);
  // Completes the row `id` (from Begin), or adds the whole row when none.
  bool End(std::optional<std::int64_t> id, const TDbOperation& op, std::string& error);
  // Every row, oldest first, as the CSV log's lines (with its header) into
  // `path`, written whole or not at all; `rows` says how many.
  bool Export(const std::string& path, std::size_t& rows, std::string& error);

private:
  TFactoryDb& Db;
};

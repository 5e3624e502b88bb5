#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// One operation as the production log keeps it.
struct TOpLogEntry {
  std::time_t Time = 0;
  std::string Module; // the pod's serial number, empty when none was reached
  std::string Device;
  std::string Operation; // read, program, verify, blank, erase
  std::string Result;    // the last line the operation wrote
  int Errors = 0;
  std::optional<std::uint32_t> Crc;    // of the bytes programmed, read or compared
  std::optional<std::uint64_t> Serial; // the serial number given to the part
  int Exit = 0;                        // kvprog-cli's exit status
};

// The production log: a CSV file that only ever grows. Each entry is one line
// written with one write() on a descriptor opened for appending, under a lock
// on the log itself so that the header goes in once even when several
// processes start a new log together; the line is on the disk before the
// process goes on.
class TOpLog {
public:
  TOpLog() = default;
  ~TOpLog();
  TOpLog(const TOpLog&) = delete;
  TOpLog& operator=(const TOpLog&) = delete;

  // Opens (or creates) the log; false with the reason. Nothing is written yet.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return Fd >= 0; }
  // Appends the entry, preceded by the header when the log is empty.
  bool Append(const TOpLogEntry& entry, std::string& error);

  static const char* const Header;
  // The entry as one CSV line with its line end; fields quoted where needed.
  static std::string Line(const TOpLogEntry& entry);
  // "2026-12-13T07:05:09Z"
  static std::string IsoTime(std::time_t time);

private:
  std::string Path;
  int Fd = -1;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "oplog.h"
#include "serialnumbers.h"

namespace CLI {
class App;
}
class TModifiedList;
class TFactoryDb;

// The production-line options of the device commands as given.
struct TProductionOptions {
  std::string Log;
  std::string ExpectCrc;
  bool ExpectCrcGiven = false; // given, even as an empty value
  std::string SerialNumber;    // the first number
  std::string SerialAt;        // hexadecimal buffer offset
  std::string SerialFormat = "dec-ascii";
  std::uint64_t SerialStep = 1;
  int SerialWidth = 8; // characters of the text formats
  std::string SerialFile;
  std::string Db; // "sqlite:PATH" or "postgresql://...": the pool of the numbers and the log of the operations
  std::string Product = "default"; // the pool in the database
  std::string Station;             // empty: the host's name
  std::string Operator;
};

// --log, --db, --station and --operator on every device command; the
// serial-number options and --expect-crc on program.
void AddProductionOptions(CLI::App& cmd, TProductionOptions& o, bool program);

// One device operation on a production line: the checks before the module is
// touched, the serial number taken and written into the buffer, and at the
// end the number kept or given back and the log line.
class TProductionRun {
public:
  TProductionRun(const TProductionOptions& o, std::string operation, std::string device);
  ~TProductionRun();
  TProductionRun(const TProductionRun&) = delete;
  TProductionRun& operator=(const TProductionRun&) = delete;

  // The data file programmed or compared, for the database's row.
  void SetImage(const std::string& file, std::optional<std::uint32_t> crc);

  // Checks the options, reads the serial file, opens the database, compares the data file's
  // CRC-32 (of its bytes as loaded, the bytes `kvprog-cli crc` runs over) with
  // --expect-crc and opens the log. The serial number must lie inside
  // `rangeStart`..`rangeEnd`, the range being programmed. ExitOk, or
  // ExitUsage after a message.
  int Prepare(std::optional<std::uint32_t> fileCrc, int rangeStart, int rangeEnd);
  // Takes this part's number and writes it into `buffer` at its offset,
  // marking the bytes modified; `module` (the pod's serial number) goes into
  // the database's row at once. ExitOk, or an exit code after a message.
  int PutSerial(std::uint8_t* buffer, int bufferSize, TModifiedList& marks,
                const std::string& module);
  // The number stays used when the operation succeeded and goes back
  // otherwise; then the log line. Returns `code`, or ExitFailure when the
  // number or the log line could not be stored.
  int Finish(int code, const std::string& module, const std::string& result, int errors,
             std::optional<std::uint32_t> crc);

  std::optional<std::uint64_t> Serial() const { return Taken; }

private:
  struct TSerialScheme Scheme() const;
  struct TDbOperation DbRow() const;

  const TProductionOptions& O;
  std::string Operation, Device;
  TOpLog Log;
  std::optional<TSerialFile> File;
  std::optional<std::uint64_t> Start;
  TSerialFormat Format = TSerialFormat::DecAscii;
  int At = -1;
  std::optional<std::uint64_t> Taken;
  // The factory database (--db): the log's rows and, with --serial-at, the numbers.
  std::unique_ptr<TFactoryDb> Db;
  bool FromPool = false;
  std::optional<std::int64_t> Row; // the operation's row once it took a number
  std::string StationName, Image;
  std::optional<std::uint32_t> ImageCrc;
  std::time_t Started = 0;
};

// The CRC-32 of `size` bytes as the program shows it (start FFFFFFFFh, no final inversion).
std::uint32_t BufferCrc(const std::uint8_t* data, std::size_t size);
// Hexadecimal as the options take it: "1F0", "0x1F0" or "1F0h", up to maxDigits digits.
std::optional<std::uint32_t> ParseHexText(const std::string& text, std::size_t maxDigits);
// "340BC6D9h", "340bc6d9", "0x340BC6D9": the value; none when it is no CRC.
std::optional<std::uint32_t> ParseCrcText(const std::string& text);

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "oplog.h"
#include "serialnumbers.h"

namespace CLI {
class App;
}
class TModifiedList;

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
};

// --log on every device command; the serial-number options and --expect-crc
// on program.
void AddProductionOptions(CLI::App& cmd, TProductionOptions& o, bool program);

// One device operation on a production line: the checks before the module is
// touched, the serial number taken and written into the buffer, and at the
// end the number kept or given back and the log line.
class TProductionRun {
public:
  TProductionRun(const TProductionOptions& o, std::string operation, std::string device);

  // Checks the options, reads the serial file, compares the data file's
  // CRC-32 (of its bytes as loaded, the bytes `kvprog-cli crc` runs over) with
  // --expect-crc and opens the log. The serial number must lie inside
  // `rangeStart`..`rangeEnd`, the range being programmed. ExitOk, or
  // ExitUsage after a message.
  int Prepare(std::optional<std::uint32_t> fileCrc, int rangeStart, int rangeEnd);
  // Takes this part's number and writes it into `buffer` at its offset,
  // marking the bytes modified. ExitOk, or an exit code after a message.
  int PutSerial(std::uint8_t* buffer, int bufferSize, TModifiedList& marks);
  // The number stays used when the operation succeeded and goes back
  // otherwise; then the log line. Returns `code`, or ExitFailure when the
  // number or the log line could not be stored.
  int Finish(int code, const std::string& module, const std::string& result, int errors,
             std::optional<std::uint32_t> crc);

  std::optional<std::uint64_t> Serial() const { return Taken; }

private:
  const TProductionOptions& O;
  std::string Operation, Device;
  TOpLog Log;
  std::optional<TSerialFile> File;
  std::optional<std::uint64_t> Start;
  TSerialFormat Format = TSerialFormat::DecAscii;
  int At = -1;
  std::optional<std::uint64_t> Taken;
};

// The CRC-32 of `size` bytes as the program shows it (start FFFFFFFFh, no final inversion).
std::uint32_t BufferCrc(const std::uint8_t* data, std::size_t size);
// Hexadecimal as the options take it: "1F0", "0x1F0" or "1F0h", up to maxDigits digits.
std::optional<std::uint32_t> ParseHexText(const std::string& text, std::size_t maxDigits);
// "340BC6D9h", "340bc6d9", "0x340BC6D9": the value; none when it is no CRC.
std::optional<std::uint32_t> ParseCrcText(const std::string& text);

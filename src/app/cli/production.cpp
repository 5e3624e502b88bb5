#include "production.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <iostream>
#include <vector>

#include "clicontext.h"
#include "clipaths.h"
#include "dboplog.h"
#include "dbserialpool.h"
#include "editor/crc32.h"
#include "editor/modifiedlist.h"
#include "factorydb.h"

void AddProductionOptions(CLI::App& cmd, TProductionOptions& o, bool program) {
  cmd.add_option("--log", o.Log,
                 "append one CSV line for the operation to FILE (time, module, device, "
                 "operation, result, errors, crc32, serial, exit)")
      ->type_name("FILE");
  cmd.add_option("--db", o.Db,
                 "the factory database, sqlite:PATH (one computer) or "
                 "postgresql://USER@HOST[:PORT]/DB (stations on several computers): one row per "
                 "operation in its operations table and, with --serial-at, the serial numbers "
                 "from its pool for --product (shared by every process and station using it)")
      ->type_name("URL");
  cmd.add_option("--station", o.Station,
                 "the station's name in the database's rows (default: the host's name)")
      ->type_name("NAME");
  cmd.add_option("--operator", o.Operator, "who runs the station, for the database's rows")
      ->type_name("NAME");
  if (!program) return;
  cmd.add_option_function<std::string>(
         "--expect-crc",
         [&o](const std::string& value) {
           o.ExpectCrc = value;
           o.ExpectCrcGiven = true;
         },
         "program only when the data file's CRC-32 (as kvprog-cli crc prints it) is this")
      ->type_name("HEX");
  CLI::Option* at =
      cmd.add_option("--serial-at", o.SerialAt,
                     "write a serial number into the buffer at this hexadecimal offset first")
          ->type_name("OFFSET");
  cmd.add_option("--serial-number", o.SerialNumber,
                 "the serial number (decimal, or hexadecimal after 0x); with --serial-file, the "
                 "first one when the file does not exist yet")
      ->type_name("START")
      ->needs(at);
  cmd.add_option("--serial-format", o.SerialFormat,
                 "dec-ascii, hex-ascii (--serial-width characters), u16le, u16be, u32le or u32be "
                 "(default dec-ascii)")
      ->type_name("FORMAT")
      ->needs(at);
  cmd.add_option("--serial-width", o.SerialWidth,
                 "characters of the dec-ascii and hex-ascii formats (default 8)")
      ->type_name("N")
      ->check(CLI::Range(1, 20))
      ->needs(at);
  cmd.add_option("--serial-step", o.SerialStep, "what the next part's number adds (default 1)")
      ->type_name("N")
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1000000000}))
      ->needs(at);
  cmd.add_option("--serial-file", o.SerialFile,
                 "the file that hands out the numbers to every process of the line (the next "
                 "number; a failed part gives its number back)")
      ->type_name("FILE")
      ->needs(at);
  cmd.add_option("--product", o.Product,
                 "with --db: the pool the numbers come from (default \"default\"); a pool keeps "
                 "the format, width and step it was made with")
      ->type_name("NAME")
      ->needs(at);
}

std::uint32_t BufferCrc(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = Crc32Start;
  UpdateCrc32(data, size, crc);
  return crc;
}

std::optional<std::uint32_t> ParseHexText(const std::string& text, std::size_t maxDigits) {
  std::string_view s = text;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    s.remove_prefix(2);
  else if (!s.empty() && (s.back() == 'h' || s.back() == 'H'))
    s.remove_suffix(1);
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseCrcText(const std::string& text) {
  return ParseHexText(text, 8);
}

TProductionRun::TProductionRun(const TProductionOptions& o, std::string operation,
                               std::string device)
    : O(o), Operation(std::move(operation)), Device(std::move(device)) {}

TProductionRun::~TProductionRun() = default;

void TProductionRun::SetImage(const std::string& file, std::optional<std::uint32_t> crc) {
  Image = file;
  ImageCrc = crc;
}

namespace {

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

// A database's message names the option once.
std::string DbError(const std::string& error) {
  return error.rfind("--db", 0) == 0 ? error : "--db " + error;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

} // namespace

TSerialScheme TProductionRun::Scheme() const {
  TSerialScheme scheme;
  scheme.Product = O.Product;
  scheme.Start = Start;
  scheme.Step = O.SerialStep;
  scheme.Format = Lower(O.SerialFormat);
  scheme.Width = O.SerialWidth;
  return scheme;
}

TDbOperation TProductionRun::DbRow() const {
  TDbOperation op;
  op.Entry.Device = Device;
  op.Entry.Operation = Operation;
  op.Started = Started;
  op.Station = StationName;
  op.Operator = O.Operator;
  op.Image = Image;
  op.ImageCrc = ImageCrc;
  if (FromPool) op.Product = O.Product;
  return op;
}

int TProductionRun::Prepare(std::optional<std::uint32_t> fileCrc, int rangeStart, int rangeEnd) {
  // An empty value (an unset shell variable) must not switch the check off.
  if (O.ExpectCrcGiven && O.ExpectCrc.empty())
    return CliFail("--expect-crc: the value is empty; give the file's CRC-32, e.g. 340BC6D9h");
  if (!O.ExpectCrc.empty()) {
    const auto expected = ParseCrcText(O.ExpectCrc);
    if (!expected)
      return CliFail("--expect-crc " + O.ExpectCrc +
                     ": a CRC-32 is up to eight hexadecimal digits, e.g. 340BC6D9h");
    if (!fileCrc) return CliFail("--expect-crc: there is no data file to check");
    const std::uint32_t crc = *fileCrc;
    if (crc != *expected)
      return CliFail("the data file's CRC-32 is " + Crc32Text(crc) + ", not " +
                     Crc32Text(*expected) + " as --expect-crc says; nothing was programmed");
  }
  if (!O.SerialAt.empty()) {
    const auto offset = ParseHexText(O.SerialAt, 7);
    if (!offset)
      return CliFail("--serial-at " + O.SerialAt +
                     ": a hexadecimal buffer offset, e.g. 1F0, 0x1F0 or 1F0h");
    At = static_cast<int>(*offset);
    const auto format = ParseSerialFormat(O.SerialFormat);
    if (!format)
      return CliFail("--serial-format " + O.SerialFormat +
                     ": dec-ascii, hex-ascii, u16le, u16be, u32le or u32be");
    Format = *format;
    const int bytes = SerialBytes(Format, O.SerialWidth);
    if (At < rangeStart || At + bytes - 1 > rangeEnd) {
      char range[48];
      std::snprintf(range, sizeof range, "%X - %X", static_cast<unsigned>(rangeStart),
                    static_cast<unsigned>(rangeEnd));
      return CliFail("--serial-at " + O.SerialAt + ": the serial number's " +
                     std::to_string(bytes) + " bytes lie outside the range programmed (" + range +
                     ")");
    }
    if (!O.SerialNumber.empty()) {
      Start = ParseSerialNumber(O.SerialNumber);
      if (!Start)
        return CliFail("--serial-number " + O.SerialNumber +
                       ": a whole number (decimal, or hexadecimal after 0x)");
      // A number that cannot be written is refused before any part is touched.
      std::vector<std::uint8_t> bytesOut;
      std::string error;
      if (!EncodeSerial(*Start, Format, O.SerialWidth, bytesOut, error)) return CliFail(error);
    }
    if (!O.SerialFile.empty()) {
      if (std::string why; !CheckOutputPath("--serial-file", O.SerialFile, why))
        return CliFail(why);
      File.emplace(O.SerialFile);
      std::string error;
      if (!File->Check(error)) return CliFail("--serial-file " + error);
    } else if (!Start && O.Db.empty()) {
      return CliFail("--serial-at needs --serial-number, --serial-file or --db");
    }
    if (!O.SerialFile.empty() && !O.Db.empty())
      return CliFail("--serial-file and --db: the numbers come from one of them (the "
                     "database's pool serves every station)");
  }
  if (!O.Log.empty()) {
    std::string error;
    if (std::string why; !CheckOutputPath("--log", O.Log, why)) return CliFail(why);
    if (!Log.Open(O.Log, error)) return CliFail(error);
  }
  // Last: nothing is made in the database for a run refused above.
  if (!O.Db.empty()) {
    if (O.Product.empty()) return CliFail("--product: the value is empty");
    std::string error;
    Db = std::make_unique<TFactoryDb>();
    if (!Db->Open(O.Db, error)) return CliFail(error);
    FromPool = At >= 0;
    if (FromPool && !TDbSerialPool(*Db).Check(Scheme(), error)) return CliFail(error);
    StationName = O.Station.empty() ? HostName() : O.Station;
  }
  Started = std::time(nullptr);
  return ExitOk;
}

int TProductionRun::PutSerial(std::uint8_t* buffer, int bufferSize, TModifiedList& marks,
                              const std::string& module) {
  if (At < 0) return ExitOk;
  std::uint64_t number = Start.value_or(0);
  std::string error;
  if (File && !File->Take(Start, O.SerialStep, number, error))
    return CliFail("--serial-file " + error, ExitFailure);
  if (FromPool) {
    // The row with the number, in one transaction: a process killed with the
    // number leaves its trace.
    std::vector<std::uint64_t> abandoned;
    TDbTransaction transaction(*Db, error);
    std::int64_t id = 0;
    TDbOperation row = DbRow();
    row.Entry.Module = module;
    if (!transaction.Begun() || !TDbOpLog(*Db).Begin(row, id, error) ||
        !TDbSerialPool(*Db).Take(Scheme(), StationName, ::getpid(), id, number, abandoned, error) ||
        !transaction.Commit(error))
      return CliFail(DbError(error), ExitFailure);
    Row = id;
    for (const std::uint64_t n : abandoned)
      std::cerr << "kvprog-cli: warning: serial number " << n << " of product '" << O.Product
                << "' was held by a process of station " << StationName
                << " that ended without a result; it is marked abandoned and not handed out "
                   "again\n";
  }
  Taken = number;
  std::vector<std::uint8_t> bytes;
  if (!EncodeSerial(number, Format, O.SerialWidth, bytes, error) ||
      At + static_cast<int>(bytes.size()) > bufferSize) {
    if (error.empty()) error = "the serial number lies past the buffer's end";
    return CliFail(error, ExitUsage);
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    buffer[At + static_cast<int>(i)] = bytes[i];
    marks.AddOffset(At + static_cast<int>(i));
  }
  return ExitOk;
}

int TProductionRun::Finish(int code, const std::string& module, const std::string& result,
                           int errors, std::optional<std::uint32_t> crc) {
  int exit = code;
  std::string error;
  if (Taken && File && code != ExitOk && !File->GiveBack(*Taken, O.SerialStep, error))
    exit = CliFail("--serial-file " + error + " (serial number " + std::to_string(*Taken) +
                       " is not handed out again)",
                   ExitFailure);
  TOpLogEntry entry;
  entry.Time = std::time(nullptr);
  entry.Module = module;
  entry.Device = Device;
  entry.Operation = Operation;
  entry.Result = result;
  entry.Errors = errors;
  entry.Crc = crc;
  entry.Serial = Taken;
  entry.Exit = exit;
  if (Db) {
    // The number's fate and the row's end in one transaction.
    TDbTransaction transaction(*Db, error);
    bool written = transaction.Begun();
    if (written && Taken && FromPool) {
      TDbSerialPool pool(*Db);
      if (code == ExitOk ? !pool.Keep(O.Product, *Taken, error)
                         : !pool.GiveBack(O.Product, *Taken, error)) {
        exit =
            CliFail(DbError(error) + (code == ExitOk ? std::string()
                                                     : " (serial number " + std::to_string(*Taken) +
                                                           " is not handed out again)"),
                    ExitFailure);
        entry.Exit = exit;
      }
    }
    TDbOperation op = DbRow();
    op.Entry = entry;
    written = written && TDbOpLog(*Db).End(Row, op, error) && transaction.Commit(error);
    if (!written) {
      exit = CliFail(DbError(error) + (Taken && FromPool && code != ExitOk
                                           ? " (serial number " + std::to_string(*Taken) +
                                                 " is not handed out again)"
                                           : std::string()),
                     ExitFailure);
      entry.Exit = exit;
    }
  }
  if (Log.IsOpen() && !Log.Append(entry, error)) exit = CliFail(error, ExitFailure);
  return exit;
}

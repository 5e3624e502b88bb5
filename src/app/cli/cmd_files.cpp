// convert and crc: data files through the editor's readers and writers.

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/clicontext.h"
#include "editor/crc32.h"
#include "editor/datafile.h"
#include "editor/xhexedit.h"

namespace {

// Loads a file as program does: a record file that does not parse is
// refused, never taken as raw bytes; false after a message on stderr.
bool LoadInput(const std::string& path, TXHexEdit& buffer, const std::string& formatWord) {
  std::optional<TDataFormat> format;
  if (!formatWord.empty()) {
    format = FormatFromWord(formatWord);
    if (!format) {
      std::cerr << "kvprog-cli: --format " << formatWord << ": expected hex, srec or raw\n";
      return false;
    }
  }
  const TLoadResult result = LoadDataFile(path, buffer, TLoadMode::Strict, format);
  if (result.Status == TLoadStatus::Loaded) {
    if (result.LooksLike != dfBinary)
      std::cerr << "kvprog-cli: warning: " << LooksLikeText(path, result) << " (--format "
                << (result.LooksLike == dfIntelHex ? "hex" : "srec") << " reads it as one)\n";
    return true;
  }
  std::cerr << "kvprog-cli: " << path << ": " << result.Message;
  if (result.Status == TLoadStatus::Invalid || result.Status == TLoadStatus::ConversionError)
    std::cerr << " (not a valid " << FormatName(result.Format)
              << " file; --format raw takes its bytes as they are)";
  std::cerr << "\n";
  return false;
}

int RunConvert(const std::string& in, const std::string& out, const std::string& formatWord,
               bool quiet) {
  TXHexEdit buffer;
  if (!LoadInput(in, buffer, formatWord)) return ExitUsage;
  const TDataFormat format = FormatFromExtension(out);
  std::string error;
  if (!SaveDataFile(out, buffer.Data(), static_cast<size_t>(buffer.DataSize()), format, error)) {
    std::cerr << "kvprog-cli: " << error << "\n";
    return ExitUsage;
  }
  if (!quiet)
    std::cout << "Converted " << in << " (" << buffer.DataSize() << " bytes) to " << out << " ("
              << FormatName(format) << ")\n";
  return ExitOk;
}

int RunCrc(const std::string& in, const std::string& formatWord) {
  TXHexEdit buffer;
  if (!LoadInput(in, buffer, formatWord)) return ExitUsage;
  uint32_t crc = Crc32Start;
  UpdateCrc32(buffer.Data(), static_cast<size_t>(buffer.DataSize()), crc);
  std::cout << Crc32Text(crc) << "\n";
  return ExitOk;
}

} // namespace

void AddFileCommands(CLI::App& app, TCliContext& ctx) {
  constexpr const char* FormatHelp =
      "read the input as hex (Intel HEX), srec (S-records) or raw, whatever its name";
  auto convertIn = std::make_shared<std::string>();
  auto convertOut = std::make_shared<std::string>();
  auto convertFormat = std::make_shared<std::string>();
  CLI::App* convert = app.add_subcommand(
      "convert", "Convert a data file; the input's format by its extension or its content "
                 "(Intel HEX, S-records, else raw), the output's by its extension");
  convert->add_option("-i,--input", *convertIn, "File to read")->required();
  convert->add_option("-o,--output", *convertOut, "File to write")->required();
  convert->add_option("--format", *convertFormat, FormatHelp)->type_name("hex|srec|raw");
  convert->callback([&ctx, convertIn, convertOut, convertFormat] {
    ctx.ExitCode = RunConvert(*convertIn, *convertOut, *convertFormat, ctx.Quiet);
  });

  auto crcIn = std::make_shared<std::string>();
  auto crcFormat = std::make_shared<std::string>();
  CLI::App* crc = app.add_subcommand(
      "crc", "Print the CRC-32 of a data file's buffer (start FFFFFFFFh, no final inversion)");
  crc->add_option("-i,--input", *crcIn, "File to read")->required();
  crc->add_option("--format", *crcFormat, FormatHelp)->type_name("hex|srec|raw");
  crc->callback([&ctx, crcIn, crcFormat] { ctx.ExitCode = RunCrc(*crcIn, *crcFormat); });
}

// job: a production run as a job file fixes it. The file fills the options
// the program command takes and each part goes through that command's own
// operation; on the line only what differs between stations.

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/clicontext.h"
#include "cliinterrupt.h"
#include "deviceop.h"
#include "jobfile.h"

namespace {

struct TJobOptions {
  std::string Action;
  std::string File;
  std::string Station;
  std::string Operator;
  int Count = 1;
};

// A word as a shell reads it back.
std::string Quoted(const std::string& word) {
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789-_./:=@,+%") == std::string::npos)
    return word;
  std::string quoted = "'";
  for (char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The program command that runs one part of the job, for job check.
std::string ProgramLine(const TCliContext& ctx, const TDeviceOpOptions& o) {
  std::vector<std::string> words = {"kvprog-cli", "-y"};
  const auto add = [&words](const char* option, const std::string& value) {
    if (value.empty()) return;
    words.emplace_back(option);
    words.push_back(value);
  };
  if (ctx.Virtual) words.push_back("--virtual=" + std::to_string(ctx.Virtual));
  add("--module", ctx.ModuleName);
  add("--serial", ctx.ModuleSerial);
  words.emplace_back("program");
  add("-d", o.Device);
  add("-i", o.File);
  add("--format", o.Format);
  add("--expect-crc", o.Production.ExpectCrc);
  for (const auto& [option, value] : o.Panel)
    add(("--" + option).c_str(), value);
  if (o.ModifiedOnly) words.emplace_back("--modified-only");
  if (o.NoVerify) words.emplace_back("--no-verify");
  const TProductionOptions& p = o.Production;
  if (!p.SerialAt.empty()) {
    add("--serial-at", p.SerialAt);
    add("--serial-number", p.SerialNumber);
    add("--serial-format", p.SerialFormat);
    if (p.SerialFormat == "dec-ascii" || p.SerialFormat == "hex-ascii")
      add("--serial-width", std::to_string(p.SerialWidth));
    add("--serial-step", std::to_string(p.SerialStep));
    add("--serial-file", p.SerialFile);
    if (!p.Db.empty()) add("--product", p.Product);
  }
  add("--db", p.Db);
  add("--log", p.Log);
  add("--station", p.Station);
  add("--operator", p.Operator);
  std::string line;
  for (const std::string& w : words)
    line += (line.empty() ? "" : " ") + Quoted(w);
  return line;
}

int RunJob(TCliContext& ctx, const TJobOptions& o) {
  TJob job;
  std::vector<std::string> errors;
  if (!ReadJobFile(o.File, job, errors)) {
    for (const std::string& e : errors)
      std::cerr << "kvprog-cli: " << e << "\n";
    std::cerr << "kvprog-cli: " << o.File << ": "
              << (o.Action == "run" ? "the job was not run" : "the job cannot run") << "\n";
    return ExitUsage;
  }
  if (o.Count == 0 && ctx.Virtual)
    return CliFail("--count 0 runs until the operator stops, which needs a real module");
  // What the station says on the line comes before the job's own.
  TProductionOptions& p = job.Program.Production;
  p.Station = o.Station;
  p.Operator = o.Operator;
  if (ctx.ModuleName.empty() && ctx.ModuleSerial.empty()) {
    ctx.ModuleName = job.ModuleName;
    ctx.ModuleSerial = job.ModuleSerial;
  }

  if (o.Action == "check") {
    job.Program.CheckOnly = true;
    if (const int code = RunDeviceOperation(ctx, TDeviceOp::Program, job.Program); code != ExitOk)
      return code;
    std::cout << o.File << ": job \"" << job.Name << "\" is ready; each part runs as\n"
              << ProgramLine(ctx, job.Program) << "\n";
    return ExitOk;
  }

  // The job is the operator's answer: its program runs without asking.
  ctx.Yes = true;
  int passed = 0, failed = 0, code = ExitOk;
  for (int part = 1; o.Count == 0 || part <= o.Count; ++part) {
    if (part > 1 && !ctx.Virtual) {
      // A real socket needs the next part put in by hand.
      std::cout << "Put part " << part
                << " in the socket and press Enter (q and Enter ends the job)" << std::endl;
      std::string answer;
      if (!std::getline(std::cin, answer) || answer == "q" || answer == "Q") break;
    }
    if (o.Count != 1 && !ctx.Quiet)
      std::cout << "Part " << part
                << (o.Count > 0 ? " of " + std::to_string(o.Count) : std::string()) << std::endl;
    const int result = RunDeviceOperation(ctx, TDeviceOp::Program, job.Program);
    if (result == ExitOk) {
      ++passed;
      continue;
    }
    // A part that failed gave its number back; the next one goes on. Bad
    // input, a missing module or a stop ends the job.
    code = result;
    if (result != ExitUsage) ++failed;
    if (result != ExitFailure) break;
  }
  std::cout << "Job \"" << job.Name << "\": " << passed << (passed == 1 ? " part" : " parts")
            << " passed, " << failed << " failed" << std::endl;
  return code;
}

} // namespace

void AddJobCommands(CLI::App& app, TCliContext& ctx) {
  auto o = std::make_shared<TJobOptions>();
  CLI::App* job = app.add_subcommand(
      "job", "run: program parts as a job file (.kvjob) says: its device and panel options, its "
             "image (refused unless the file has the job's CRC-32), its serial numbers, database "
             "and log; the program's confirmations are answered Yes. check: read the job, check "
             "everything run checks before the module is touched and print the program command "
             "each part runs as");
  job->fallthrough(); // the global options may follow the command
  job->add_option("action", o->Action, "run or check")
      ->required()
      ->check(CLI::IsMember({"run", "check"}));
  job->add_option("file", o->File, "the job file (TOML; see the manual for its keys)")
      ->required()
      ->type_name("FILE");
  job->add_option("--station", o->Station,
                  "the station's name in the database's rows (default: the host's name)")
      ->type_name("NAME");
  job->add_option("--operator", o->Operator, "who runs the station, for the database's rows")
      ->type_name("NAME");
  job->add_option("--count", o->Count,
                  "parts to program, one after another (default 1); on a real module the job "
                  "waits for Enter before each next part, 0 runs until q")
      ->type_name("N")
      ->check(CLI::Range(0, 1000000));
  job->callback([&ctx, o] { ctx.ExitCode = RunJob(ctx, *o); });
}

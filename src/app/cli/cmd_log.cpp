// log: the factory database's operations table as the CSV log.

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "cli/clicontext.h"
#include "clipaths.h"
#include "dboplog.h"
#include "dbserialpool.h"
#include "factorydb.h"

namespace {

struct TLogOptions {
  std::string Action;
  std::string Db;
  std::string Output;
};

int RunExport(const TLogOptions& o, bool quiet) {
  std::string error;
  if (!TFactoryDb::IsPostgres(o.Db)) {
    const auto path = TFactoryDb::SqlitePath(o.Db, error);
    if (!path) return CliFail(error);
    // Export reads: a database that is not there is a mistake, not a new one.
    if (std::string why; !CheckInputPath("--db", *path, why)) return CliFail(why);
  }
  if (std::string why; !CheckOutputPath("-o", o.Output, why)) return CliFail(why);
  TFactoryDb db;
  if (!db.Open(o.Db, error, true)) return CliFail(error);
  std::size_t rows = 0;
  if (!TDbOpLog(db).Export(o.Output, rows, error)) return CliFail(error, ExitFailure);
  if (!quiet) std::cout << "Exported " << rows << " operations to " << o.Output << "\n";
  // Abandoned numbers (and those still taken) are what a line must look into.
  std::string numbers;
  if (!TDbSerialPool(db).Summary(numbers, error)) return CliFail(error, ExitFailure);
  if (!quiet && !numbers.empty()) std::cout << "Serial numbers: " << numbers << "\n";
  return ExitOk;
}

} // namespace

void AddLogCommands(CLI::App& app, TCliContext& ctx) {
  auto o = std::make_shared<TLogOptions>();
  CLI::App* log = app.add_subcommand(
      "log", "export: write the factory database's operations as the CSV log that --log writes "
             "(one line per operation, oldest first)");
  log->add_option("action", o->Action, "export")->required()->check(CLI::IsMember({"export"}));
  log->add_option("--db", o->Db,
                  "the factory database, sqlite:PATH or postgresql://USER@HOST[:PORT]/DB")
      ->type_name("URL")
      ->required();
  log->add_option("-o,--output", o->Output, "the CSV file to write (replaced whole)")
      ->type_name("FILE")
      ->required();
  log->callback([&ctx, o] { ctx.ExitCode = RunExport(*o, ctx.Quiet); });
}

// Serial numbers handed out by the factory database, SQLite and PostgreSQL
// side by side (both on the disk of the temporary folder; the PostgreSQL
// server is one of the benchmark's own, started with initdb/pg_ctl, on
// 127.0.0.1): 8 processes each take and keep numbers from one pool as a
// line's processes do, every commit synced. Items are numbers. The anchor:
// the same processes taking numbers from one serial file. A second server
// that does not sync its commits shows what the database's own work allows
// when the disk is not the limit (no production server runs so).

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/dboplog.h"
#include "cli/dbserialpool.h"
#include "cli/factorydb.h"
#include "cli/serialnumbers.h"
#include "support/pgcluster.h"

namespace fs = std::filesystem;

namespace {

constexpr int Processes = 8;
constexpr int NumbersEach = 125; // 1000 numbers a round

// One process of the line: `count` parts, each taking its number and keeping
// it; with `rows`, also its operation's row begun and ended, as program does.
int RunStation(const std::string& url, int count, bool rows) {
  TFactoryDb db;
  std::string error;
  if (!db.Open(url, error)) return 1;
  TDbSerialPool pool(db);
  TDbOpLog log(db);
  TSerialScheme scheme;
  scheme.Product = "bench";
  scheme.Start = 1;
  scheme.Format = "u32le";
  for (int i = 0; i < count; ++i) {
    TDbOperation op;
    op.Station = "bench";
    op.Entry.Device = "24C02";
    op.Entry.Operation = "program";
    // As program does: the row and the number in one transaction, the number
    // kept and the row ended in another.
    std::optional<std::int64_t> id;
    std::uint64_t number = 0;
    std::vector<std::uint64_t> abandoned;
    {
      TDbTransaction transaction(db, error);
      if (rows) {
        std::int64_t row = 0;
        if (!log.Begin(op, row, error)) return 1;
        id = row;
      }
      if (!pool.Take(scheme, "bench", ::getpid(), id, number, abandoned, error) ||
          !transaction.Commit(error))
        return 1;
    }
    TDbTransaction transaction(db, error);
    if (!pool.Keep(scheme.Product, number, error)) return 1;
    op.Entry.Serial = number;
    if (rows && !log.End(id, op, error)) return 1;
    if (!transaction.Commit(error)) return 1;
  }
  return 0;
}

int RunFileStation(const std::string& path, int count) {
  TSerialFile file(path);
  std::string error;
  for (int i = 0; i < count; ++i) {
    std::uint64_t number = 0;
    if (!file.Take(std::uint64_t{1}, 1, number, error)) return 1;
  }
  return 0;
}

// Forks the processes, each running `station`, and waits for them all.
template <class F> void RunProcesses(benchmark::State& state, F station) {
  std::vector<pid_t> children;
  for (int p = 0; p < Processes; ++p) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(station());
    children.push_back(child);
  }
  bool ok = true;
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (!ok) state.SkipWithError("a process failed");
}

// The database's URL for the back end asked for, with its tables made once
// before the clock runs; empty (the benchmark skipped) when there is none.
// `server` 0: SQLite; 1: PostgreSQL; 2: PostgreSQL without syncs.
std::string MakeDb(benchmark::State& state, int server, const fs::path& dir) {
  std::string url = "sqlite:" + (dir / "line.db").string(), why;
  if (server != 0) {
    static TPgCluster clusters[2];
    static int count = 0;
    TPgCluster& cluster = clusters[server - 1];
    if (!cluster.Running() && !cluster.Start(server == 1, why)) {
      state.SkipWithError(("PostgreSQL: " + why).c_str());
      return {};
    }
    const std::string name = "bench" + std::to_string(++count);
    if (!cluster.CreateDb(name, why)) {
      state.SkipWithError(why.c_str());
      return {};
    }
    url = cluster.Url(name);
  }
  TFactoryDb db;
  if (!db.Open(url, why)) {
    state.SkipWithError(why.c_str());
    return {};
  }
  return url;
}

void NumbersFromOnePool(benchmark::State& state) {
  const bool rows = state.range(0) != 0;
  const int server = static_cast<int>(state.range(1));
  const fs::path dir =
      fs::temp_directory_path() / ("kv_bench_factorydb_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string url = MakeDb(state, server, dir);
  if (!url.empty())
    for (auto _ : state)
      RunProcesses(state, [&] { return RunStation(url, NumbersEach, rows); });
  state.SetItemsProcessed(state.iterations() * Processes * NumbersEach);
  fs::remove_all(dir);
}

} // namespace

void NumbersFromOneFile(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("kv_bench_serialfile_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "line.serial").string();
  for (auto _ : state)
    RunProcesses(state, [&] { return RunFileStation(path, NumbersEach); });
  state.SetItemsProcessed(state.iterations() * Processes * NumbersEach);
  fs::remove_all(dir);
}

// rows 0: the number only (take, keep); 1: with the operation's row as program
// writes it. pg 0: SQLite; 1: PostgreSQL; 2: PostgreSQL without syncs.
BENCHMARK(NumbersFromOnePool)
    ->ArgNames({"rows", "pg"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(NumbersFromOneFile)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

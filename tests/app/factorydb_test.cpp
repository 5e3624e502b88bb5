// The factory database: serial numbers from one pool for every process, one
// row per operation, the CSV export; through the program and, for what a
// killed process leaves, through the pool itself. The line's tests run on
// SQLite and on a PostgreSQL server of their own when one is installed.
#include <gtest/gtest.h>

#include "support/clirun.h"
#include "support/pgcluster.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/dboplog.h"
#include "cli/dbserialpool.h"
#include "cli/factorydb.h"
#include "cli/factorydbbackend.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream s(line);
  for (std::string f; std::getline(s, f, ',');)
    fields.push_back(f);
  return fields;
}

// The state of each number of a product's pool, by number.
std::map<std::uint64_t, std::string> SerialStates(const std::string& url,
                                                  const std::string& product = "default") {
  std::map<std::uint64_t, std::string> states;
  TFactoryDb db;
  std::string error;
  EXPECT_TRUE(db.Open(url, error)) << error;
  if (!db.IsOpen()) return states;
  TDbStatement q(db, "SELECT number, state FROM serials WHERE product = ?");
  q.Bind(1, product);
  while (q.Row(error))
    states[static_cast<std::uint64_t>(q.Int(0))] = q.Text(1);
  EXPECT_EQ(error, "");
  return states;
}

// One PostgreSQL server for the tests of this process, started by the first
// that asks; null, with the reason, when there is none.
TPgCluster* SharedCluster(std::string& why) {
  static std::unique_ptr<TPgCluster> cluster;
  static std::string missing;
  if (!cluster && missing.empty()) {
    auto made = std::make_unique<TPgCluster>();
    if (made->Start(false, missing))
      cluster = std::move(made);
    else if (missing.empty())
      missing = "the PostgreSQL server did not start";
  }
  why = missing;
  return cluster.get();
}

// A process id that no process has: a child that has ended and was reaped.
pid_t DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

#ifdef KVPROG_CLI
// A line's database: an SQLite file in the test's folder, or a new database
// on the shared PostgreSQL server.
class TFactoryDbTest : public TCliTest {
protected:
  std::vector<unsigned char> Image = std::vector<unsigned char>(256, 0x5A);
  bool Postgres = false;
  std::string Url;
  TPgCluster* Cluster = nullptr;

  void SetUp() override {
    TCliTest::SetUp();
    WriteFile(P("image.bin"), Image);
    if (!Postgres) {
      Url = "sqlite:" + P("line.db");
      return;
    }
    std::string why;
    Cluster = SharedCluster(why);
    if (!Cluster) GTEST_SKIP() << "PostgreSQL: " << why;
    Url = NewPgDb(why);
    ASSERT_FALSE(Url.empty()) << why;
  }
  // A new, empty database's URL; empty with the reason.
  std::string NewPgDb(std::string& why) {
    static int count = 0;
    const std::string name = "line" + std::to_string(++count);
    return Cluster->CreateDb(name, why) ? Cluster->Url(name) : std::string();
  }
  std::string Db() const { return " --db " + Url; }
  std::string Program(const std::string& extra) {
    return "-y -q program -d 24C02 -i " + P("image.bin") + " " + extra;
  }
};

// The tests of the line, on each back end.
class FactoryDb : public TFactoryDbTest, public ::testing::WithParamInterface<std::string> {
protected:
  void SetUp() override {
    Postgres = GetParam() == "postgresql";
    TFactoryDbTest::SetUp();
  }
};

INSTANTIATE_TEST_SUITE_P(Backends, FactoryDb, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

class FactoryDbSqlite : public TFactoryDbTest {};

class FactoryDbPostgres : public TFactoryDbTest {
protected:
  void SetUp() override {
    Postgres = true;
    TFactoryDbTest::SetUp();
  }
};

// Two rounds of four processes, each with its own module, one pool: eight
// parts, eight consecutive numbers, eight rows that export as the CSV log the
// same runs wrote with --log.
TEST_P(FactoryDb, ParallelProcessesTakeDistinctNumbersFromOnePool) {
  const std::string common = "--serial-number 1000 --serial-at 10 --serial-format u16be "
                             "--station line-1 --operator ann --log " +
                             P("log.csv") + Db();
  std::set<unsigned> serials;
  for (int round = 0; round < 2; ++round) {
    std::vector<std::future<TRun>> runs;
    for (int i = 0; i < 4; ++i)
      runs.push_back(std::async(std::launch::async, [&, i] {
        const std::string dump = P(("dump" + std::to_string(i)).c_str());
        return RunCli("--virtual=4 --module EZUSB-" + std::to_string(i) + " " +
                      Program(common + " --target-dump " + dump));
      }));
    for (int i = 0; i < 4; ++i) {
      const TRun run = runs[static_cast<std::size_t>(i)].get();
      EXPECT_EQ(run.Code, 0) << run.Out;
      const auto dump = ReadFile(P(("dump" + std::to_string(i)).c_str()));
      ASSERT_EQ(dump.size(), Image.size());
      serials.insert(static_cast<unsigned>(dump[0x10] << 8 | dump[0x11]));
    }
  }
  EXPECT_EQ(serials, (std::set<unsigned>{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}));
  for (const auto& [number, state] : SerialStates(Url))
    EXPECT_EQ(state, "used") << number;

  const TRun exported = RunCli("log export" + Db() + " -o " + P("export.csv"));
  EXPECT_EQ(exported.Code, 0);
  EXPECT_EQ(exported.Out,
            "Exported 8 operations to " + P("export.csv") + "\nSerial numbers: used 8\n");
  // Both logs hold the same lines; only their order may differ between processes.
  auto written = Lines(P("log.csv"));
  auto fromDb = Lines(P("export.csv"));
  ASSERT_EQ(fromDb.size(), 9u);
  EXPECT_EQ(fromDb[0], "time,module,device,operation,result,errors,crc32,serial,exit");
  std::sort(written.begin() + 1, written.end());
  std::sort(fromDb.begin() + 1, fromDb.end());
  EXPECT_EQ(fromDb, written);

  // The columns the CSV has not: station, operator, image and its CRC.
  TFactoryDb db;
  std::string error;
  ASSERT_TRUE(db.Open(Url, error)) << error;
  TDbStatement rows(db, "SELECT station, operator, image, image_crc, product, started <= ended "
                        "FROM operations");
  const std::string crc = RunCli("crc -i " + P("image.bin")).Out;
  int count = 0;
  while (rows.Row(error)) {
    ++count;
    EXPECT_EQ(rows.Text(0), "line-1");
    EXPECT_EQ(rows.Text(1), "ann");
    EXPECT_EQ(rows.Text(2), P("image.bin"));
    char text[16];
    std::snprintf(text, sizeof text, "%08Xh\n", static_cast<unsigned>(rows.Int(3)));
    EXPECT_EQ(text, crc);
    EXPECT_EQ(rows.Text(4), "default");
    EXPECT_EQ(rows.Int(5), 1);
  }
  EXPECT_EQ(count, 8);
}

// Two stations of four processes each, three parts a process, every fourth
// part failing: the parts that passed carry distinct numbers, the failed
// parts' numbers went out again or wait in the pool, none is lost, and each
// run is one row.
TEST_P(FactoryDb, TwoStationsWithFailingPartsShareOnePool) {
  std::vector<std::future<int>> runs;
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 4; ++i)
      runs.push_back(std::async(std::launch::async, [&, s, i] {
        int failures = 0;
        for (int k = 0; k < 3; ++k) {
          const bool fail = (s * 4 + i + k) % 4 == 0;
          const TRun run = RunCli(std::string("--virtual=4 --module EZUSB-") + std::to_string(i) +
                                  (fail ? " --fault part:nostick " : " ") +
                                  Program("--serial-at 0 --serial-number 1 --serial-format u32le "
                                          "--station st" +
                                          std::to_string(s) + Db()));
          EXPECT_EQ(run.Code, fail ? 1 : 0) << run.Out;
          failures += fail;
        }
        return failures;
      }));
  int failures = 0;
  for (auto& run : runs)
    failures += run.get();
  ASSERT_EQ(failures, 6);

  ASSERT_EQ(RunCli("log export" + Db() + " -o " + P("export.csv")).Code, 0);
  const auto lines = Lines(P("export.csv"));
  ASSERT_EQ(lines.size(), 25u);
  std::multiset<std::string> passed;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 9u) << lines[i];
    if (f[8] == "0") passed.insert(f[7]);
  }
  EXPECT_EQ(passed.size(), 18u);
  EXPECT_EQ(std::set<std::string>(passed.begin(), passed.end()).size(), passed.size())
      << "no number on two parts";
  // Every number handed out is on a passed part or back in the pool, and
  // none was skipped.
  const auto states = SerialStates(Url);
  std::uint64_t expected = 1;
  for (const auto& [number, state] : states) {
    EXPECT_EQ(number, expected++);
    EXPECT_TRUE(state == "used" || state == "returned") << number << " " << state;
    EXPECT_EQ(state == "used", passed.count(std::to_string(number)) == 1) << number;
  }
  // The eight processes met a new database: its tables were made once.
  if (Postgres) {
    TFactoryDb db;
    std::string error;
    ASSERT_TRUE(db.Open(Url, error)) << error;
    TDbStatement versions(db, "SELECT count(*), min(version) FROM schema_version");
    ASSERT_TRUE(versions.Row(error)) << error;
    EXPECT_EQ(versions.Int(0), 1);
    EXPECT_EQ(versions.Int(1), TFactoryDb::SchemaVersion);
  }
}

// A failed part's number goes out again; every operation, read and blank
// check included, is one row; bad input is none.
TEST_P(FactoryDb, AFailedPartGivesItsNumberBackAndEveryOperationIsARow) {
  const std::string serial = "--serial-at 20 --serial-number 2000" + Db();
  const TRun failed = RunCli("--virtual --fault part:nostick " + Program(serial));
  EXPECT_EQ(failed.Code, 1);
  EXPECT_EQ(SerialStates(Url), (std::map<std::uint64_t, std::string>{{2000, "returned"}}));
  const TRun next = RunCli("--virtual " + Program(serial + " --target-dump " + P("dump.bin")));
  EXPECT_EQ(next.Code, 0) << next.Out;
  const auto dump = ReadFile(P("dump.bin"));
  ASSERT_EQ(dump.size(), Image.size());
  EXPECT_EQ(std::string(dump.begin() + 0x20, dump.begin() + 0x28), "00002000");
  EXPECT_EQ(RunCli("--virtual " + Program(serial)).Code, 0);
  EXPECT_EQ(SerialStates(Url),
            (std::map<std::uint64_t, std::string>{{2000, "used"}, {2001, "used"}}));

  EXPECT_EQ(RunCli("--virtual read -d 24C02 -o " + P("back.bin") + Db()).Code, 0);
  EXPECT_EQ(RunCli("--virtual blank -d 24C02" + Db()).Code, 0);
  EXPECT_EQ(RunCli("--virtual --module EZUSB-1 blank -d 24C02" + Db()).Code, 3);
  EXPECT_EQ(RunCli("--virtual blank -d 24C02 --range 5:1" + Db()).Code, 2);

  ASSERT_EQ(RunCli("-q log export" + Db() + " -o " + P("export.csv")).Code, 0);
  const auto lines = Lines(P("export.csv"));
  ASSERT_EQ(lines.size(), 7u);
  struct TRow {
    const char* Operation;
    const char* Serial;
    const char* Exit;
  };
  const TRow expected[] = {{"program", "2000", "1"}, {"program", "2000", "0"},
                           {"program", "2001", "0"}, {"read", "", "0"},
                           {"blank", "", "0"},       {"blank", "", "3"}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(lines[i + 1]);
    const auto f = Fields(lines[i + 1]);
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(f[3], expected[i].Operation);
    EXPECT_EQ(f[7], expected[i].Serial);
    EXPECT_EQ(f[8], expected[i].Exit);
  }
  EXPECT_EQ(Fields(lines[1])[4], "Verifying:  256 Errors Found  Device: 24C02 Range: 0 - FF");
  EXPECT_EQ(Fields(lines[4])[6] + "\n", RunCli("crc -i " + P("back.bin")).Out);
  EXPECT_EQ(Fields(lines[6])[4], "no module named 'EZUSB-1'");
}

TEST_F(FactoryDbSqlite, BadDatabaseOptionsChangeNothing) {
  // A pool made with u16be, and a file that is some other program's database.
  ASSERT_EQ(RunCli("--virtual " + Program("--serial-at 10 --serial-number 5 "
                                          "--serial-format u16be" +
                                          Db()))
                .Code,
            0);
  {
    TFactoryDb other;
    std::string error;
    ASSERT_TRUE(other.Open("sqlite:" + P("other.db"), error)) << error;
    ASSERT_TRUE(other.Exec("DROP TABLE operations; DROP TABLE serials; DROP TABLE pools; "
                           "PRAGMA user_version = 0; CREATE TABLE things(x)",
                           error))
        << error;
  }
  {
    TFactoryDb newer;
    std::string error;
    ASSERT_TRUE(newer.Open("sqlite:" + P("newer.db"), error)) << error;
    ASSERT_TRUE(newer.Exec("PRAGMA user_version = 2", error)) << error;
  }
  std::ofstream(P("serial.txt")) << "50\n";
  struct TCase {
    std::string Args;
    const char* Says;
  } cases[] = {
      {"--db line.db", "expected sqlite:PATH"},
      {"--db sqlite:", "expected sqlite:PATH"},
      {"--db sqlite:" + P("none/line.db"), "cannot be written"},
      {"--db sqlite:" + Dir.string(), "is a folder"},
      {"--db sqlite:" + P("other.db"), "not a kvprog-cli factory database"},
      {"--db sqlite:" + P("newer.db"), "made by a newer kvprog-cli (schema 2"},
      {"--serial-at 10 --serial-file " + P("serial.txt") + Db(), "come from one of them"},
      {"--serial-at 10 --serial-format u32le" + Db(), "--serial-format u16be"},
      {"--serial-at 10 --serial-format u16be --serial-step 2" + Db(), "--serial-step 1"},
      {"--serial-at 10 --product other" + Db(), "no serial-number pool for product 'other'"},
      {"--serial-at 10 --product '' --serial-number 1" + Db(), "--product"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const TRun run = RunCli("--virtual " + Program(c.Args + " --target-dump " + P("dump.bin")),
                            TCliOutput::Stderr);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(P("dump.bin"))) << "the module was not touched";
  }
  EXPECT_EQ(SerialStates(Url), (std::map<std::uint64_t, std::string>{{5, "used"}}));
  EXPECT_FALSE(fs::exists(P("none")));

  const TRun missing =
      RunCli("log export --db sqlite:" + P("missing.db") + " -o " + P("x.csv"), TCliOutput::Stderr);
  EXPECT_EQ(missing.Code, 2);
  EXPECT_FALSE(fs::exists(P("missing.db")));
  EXPECT_FALSE(fs::exists(P("x.csv")));
  EXPECT_EQ(RunCli("log import" + Db() + " -o " + P("x.csv")).Code, 2);
}

// A server that is not there, a URL libpq cannot read, a database of someone
// else's or of a newer program: exit 2, the module untouched, no password
// shown, nothing made.
TEST_F(FactoryDbPostgres, BadServersAndDatabasesChangeNothing) {
  std::string why;
  const std::string other = NewPgDb(why), newer = NewPgDb(why), empty = NewPgDb(why);
  ASSERT_TRUE(!other.empty() && !newer.empty() && !empty.empty()) << why;
  {
    TFactoryDb db;
    std::string error;
    ASSERT_TRUE(db.Open(other, error)) << error;
    ASSERT_TRUE(db.Exec("DROP TABLE operations, serials, pools, schema_version; "
                        "CREATE TABLE things(x INTEGER)",
                        error))
        << error;
    ASSERT_TRUE(db.Open(newer, error)) << error;
    ASSERT_TRUE(db.Exec("UPDATE schema_version SET version = 2", error)) << error;
  }
  const std::string closed = "127.0.0.1:" + std::to_string(Cluster->PortNumber() == 1 ? 2 : 1);
  struct TCase {
    std::string Url;
    std::string Says;
  } cases[] = {
      {"postgresql://kv@" + closed + "/line", "Connection refused"},
      {"postgresql://kv:secret@" + closed + "/line", "postgresql://kv:***@" + closed},
      {"postgresql://kv@127.0.0.1:port/line", "invalid integer value \"port\""},
      {"postgres://kv@[::1/line", "IPv6"},
      {Cluster->Url("nosuchdb"), "database \"nosuchdb\" does not exist"},
      {other, "holds other tables; it is not a kvprog-cli factory database"},
      {newer, "made by a newer kvprog-cli (schema 2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Url);
    const TRun run = RunCli("--virtual " + Program("--serial-at 10 --serial-number 1 --db '" +
                                                   c.Url + "' --target-dump " + P("dump.bin")),
                            TCliOutput::Stderr);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("secret"), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(P("dump.bin"))) << "the module was not touched";
    const TRun exported =
        RunCli("log export --db '" + c.Url + "' -o " + P("x.csv"), TCliOutput::Stderr);
    EXPECT_EQ(exported.Code, 2);
    EXPECT_NE(exported.Out.find(c.Says), std::string::npos) << exported.Out;
  }
  // Export reads: an empty database is not made a factory database by it.
  const TRun exported =
      RunCli("log export --db " + empty + " -o " + P("x.csv"), TCliOutput::Stderr);
  EXPECT_EQ(exported.Code, 2);
  EXPECT_NE(exported.Out.find("holds no kvprog-cli factory database yet"), std::string::npos)
      << exported.Out;
  EXPECT_FALSE(fs::exists(P("x.csv")));
  EXPECT_EQ(RunCli("--virtual " + Program("--serial-at 10 --serial-number 7 --db " + empty)).Code,
            0);
  EXPECT_EQ(SerialStates(empty), (std::map<std::uint64_t, std::string>{{7, "used"}}));
}

// kill -9 in the middle of a part: the number stays taken while nobody runs,
// and the station's next process reports it abandoned and never hands it out.
TEST_P(FactoryDb, AKilledProcessLeavesItsNumberAbandoned) {
  const std::string serial = "--serial-at 10 --serial-number 300 --station s1" + Db();
  // A 24C16 in real time takes seconds: the kill lands while it programs.
  const std::string line = std::string(KVPROG_CLI) +
                           " --virtual --realtime -y -q program -d "
                           "24C16 -i " +
                           P("image.bin") + " " + serial + " >/dev/null 2>&1 </dev/null & echo $!";
  const TRun started = RunShell(line);
  const pid_t pid = static_cast<pid_t>(std::stol(started.Out));
  // Until the number is taken (the part is then being programmed).
  for (int i = 0; i < 500 && SerialStates(Url).empty(); ++i)
    ::usleep(10000);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  for (int i = 0; i < 500 && ::kill(pid, 0) == 0; ++i)
    ::usleep(10000);
  EXPECT_EQ(SerialStates(Url), (std::map<std::uint64_t, std::string>{{300, "taken"}}));

  const TRun next = RunCli("--virtual " + Program(serial), TCliOutput::Both);
  EXPECT_EQ(next.Code, 0) << next.Out;
  EXPECT_NE(next.Out.find("warning: serial number 300 of product 'default' was held by a process "
                          "of station s1 that ended without a result"),
            std::string::npos)
      << next.Out;
  EXPECT_EQ(SerialStates(Url),
            (std::map<std::uint64_t, std::string>{{300, "abandoned"}, {301, "used"}}));
  const TRun exported = RunCli("log export" + Db() + " -o " + P("export.csv"));
  EXPECT_EQ(exported.Code, 0);
  EXPECT_TRUE(exported.Has("Serial numbers: used 1, abandoned 1")) << exported.Out;
  const auto lines = Lines(P("export.csv"));
  ASSERT_EQ(lines.size(), 3u);
  const auto killed = Fields(lines[1]);
  ASSERT_EQ(killed.size(), 8u) << lines[1]; // no exit status: the line ends in a comma
  EXPECT_EQ(killed[4], "abandoned: the process ended without a result");
  EXPECT_EQ(killed[1], "0123ABCD") << "the module that had the part";
  EXPECT_EQ(lines[1].back(), ',');
}
#endif

// The pool as processes of two stations share it: a dead process's number is
// abandoned only by its own station (another station cannot see its
// processes), and an abandoned number can neither be kept nor given back.
// Messages name the database by its URL, never with its password.
TEST(FactoryDbUrl, PasswordsAreNotShown) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://line:s3cret@db.example/factory", "postgresql://line:***@db.example/factory"},
      {"postgres://line:s3cret@db:5433", "postgres://line:***@db:5433"},
      {"postgresql://line@db/factory?password=s3cret&sslmode=require",
       "postgresql://line@db/factory?password=***&sslmode=require"},
      {"postgresql://line@db/factory", "postgresql://line@db/factory"},
      {"postgresql:///factory?host=/run/postgresql", "postgresql:///factory?host=/run/postgresql"},
  };
  for (const auto& [url, shown] : cases)
    EXPECT_EQ(PostgresUrlShown(url), shown) << url;
}

// The pool itself, on each back end.
class DbSerialPool : public ::testing::TestWithParam<std::string> {
protected:
  fs::path Dir;
  std::string Url;
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    Dir = fs::temp_directory_path() / ("kv_pool_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(Dir);
    if (GetParam() == "sqlite") {
      Url = "sqlite:" + (Dir / "pool.db").string();
      return;
    }
    std::string why;
    TPgCluster* cluster = SharedCluster(why);
    if (!cluster) GTEST_SKIP() << "PostgreSQL: " << why;
    static int count = 0;
    const std::string db = "pool" + std::to_string(++count);
    ASSERT_TRUE(cluster->CreateDb(db, why)) << why;
    Url = cluster->Url(db);
  }
  void TearDown() override { fs::remove_all(Dir); }
};

INSTANTIATE_TEST_SUITE_P(Backends, DbSerialPool, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(DbSerialPool, OnlyTheOwnStationAbandonsADeadProcessesNumber) {
  {
    TFactoryDb db;
    std::string error;
    ASSERT_TRUE(db.Open(Url, error)) << error;
    TDbSerialPool pool(db);
    TSerialScheme scheme;
    scheme.Product = "default";
    scheme.Start = 10;
    scheme.Step = 5;
    scheme.Format = "u32le";
    std::vector<std::uint64_t> abandoned;
    std::uint64_t number = 0;
    const pid_t dead = DeadPid();
    ASSERT_TRUE(pool.Take(scheme, "a", dead, std::nullopt, number, abandoned, error)) << error;
    EXPECT_EQ(number, 10u);
    ASSERT_TRUE(pool.Take(scheme, "b", ::getpid(), std::nullopt, number, abandoned, error));
    EXPECT_EQ(number, 15u);
    EXPECT_TRUE(abandoned.empty());
    ASSERT_TRUE(pool.GiveBack("default", 15, error)) << error;
    ASSERT_TRUE(pool.Take(scheme, "a", ::getpid(), std::nullopt, number, abandoned, error));
    EXPECT_EQ(number, 15u) << "the number given back goes out first";
    EXPECT_EQ(abandoned, std::vector<std::uint64_t>{10});
    EXPECT_FALSE(pool.Keep("default", 10, error));
    EXPECT_FALSE(pool.GiveBack("default", 10, error));
    ASSERT_TRUE(pool.Take(scheme, "a", ::getpid(), std::nullopt, number, abandoned, error));
    EXPECT_EQ(number, 20u) << "an abandoned number is not handed out again";
    // A killed process nobody has reaped yet is gone as well.
    const pid_t zombie = ::fork();
    if (zombie == 0) ::_exit(0);
    ::usleep(100000);
    ASSERT_TRUE(pool.Take(scheme, "c", zombie, std::nullopt, number, abandoned, error));
    EXPECT_EQ(number, 25u);
    abandoned.clear();
    ASSERT_TRUE(pool.Take(scheme, "c", ::getpid(), std::nullopt, number, abandoned, error));
    EXPECT_EQ(abandoned, std::vector<std::uint64_t>{25});
    ::waitpid(zombie, nullptr, 0);
  }
}

// Eight processes take numbers at once, give every third back and keep the
// rest: a number given back goes out again, but never to two processes at a
// time, and none is skipped.
TEST_P(DbSerialPool, ProcessesTakingAtOnceNeverHoldANumberTogether) {
  constexpr int Processes = 8, Takes = 18;
  {
    TFactoryDb db; // the tables made before the processes start
    std::string error;
    ASSERT_TRUE(db.Open(Url, error)) << error;
  }
  std::vector<pid_t> children;
  for (int p = 0; p < Processes; ++p) {
    const pid_t child = ::fork();
    if (child == 0) {
      TFactoryDb db;
      std::string error;
      if (!db.Open(Url, error)) ::_exit(2);
      TDbSerialPool pool(db);
      TSerialScheme scheme;
      scheme.Product = "default";
      scheme.Start = 1;
      scheme.Format = "u32le";
      std::ofstream kept(Dir / ("kept" + std::to_string(p)));
      for (int k = 0; k < Takes; ++k) {
        std::uint64_t number = 0;
        std::vector<std::uint64_t> abandoned;
        if (!pool.Take(scheme, "s", ::getpid(), std::nullopt, number, abandoned, error)) ::_exit(3);
        if ((p + k) % 3 == 0) {
          if (!pool.GiveBack("default", number, error)) ::_exit(4);
        } else {
          if (!pool.Keep("default", number, error)) ::_exit(5);
          kept << number << "\n";
        }
      }
      kept.close();
      ::_exit(kept ? 0 : 6);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::multiset<std::uint64_t> kept;
  for (int p = 0; p < Processes; ++p)
    for (const std::string& line : Lines((Dir / ("kept" + std::to_string(p))).string()))
      kept.insert(std::stoull(line));
  EXPECT_EQ(std::set<std::uint64_t>(kept.begin(), kept.end()).size(), kept.size())
      << "a number kept by two processes";
  std::uint64_t expected = 1;
  for (const auto& [number, state] : SerialStates(Url)) {
    EXPECT_EQ(number, expected++);
    EXPECT_EQ(state, kept.count(number) ? "used" : "returned") << number;
  }
  EXPECT_EQ(kept.size(), static_cast<std::size_t>(Processes * Takes - Processes * Takes / 3));
}

} // namespace

// A factory line at scale: two stations, each a process group of four
// processes on its own four virtual modules, run one job file and program
// 1000 parts together from one SQLite pool, about a tenth of them failing;
// one station is killed with SIGKILL in the middle and started again.
#include <gtest/gtest.h>

#include "support/clirun.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A number column; a failure naming the text when it is none.
long Number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    ADD_FAILURE() << "not a number: '" << text << "'";
    return -1;
  }
  return std::stol(text);
}

// The line's database, read as the tests need it.
class TLineDb {
public:
  explicit TLineDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail();
    sqlite3_busy_timeout(Db, 30000);
  }
  ~TLineDb() { sqlite3_close(Db); }
  TLineDb(const TLineDb&) = delete;
  TLineDb& operator=(const TLineDb&) = delete;

  // Every row of `sql`, its columns as text ("" for NULL); with `quiet` an
  // error (tables not made yet) is no failure.
  std::vector<std::vector<std::string>> Rows(const std::string& sql, bool quiet = false) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(Db, sql.c_str(), -1, &q, nullptr) != SQLITE_OK) {
      if (!quiet) Fail();
      return rows;
    }
    int rc = 0;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(q); ++i) {
        const auto* text = sqlite3_column_text(q, i);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE && !quiet) Fail();
    sqlite3_finalize(q);
    return rows;
  }
  long Count(const std::string& sql, bool quiet = false) {
    const auto rows = Rows(sql, quiet);
    return rows.empty() || rows[0].empty() ? -1 : Number(rows[0][0]);
  }

private:
  void Fail() { ADD_FAILURE() << sqlite3_errmsg(Db); }
  sqlite3* Db = nullptr;
};

class FactoryLine : public TCliTest {
protected:
  void SetUp() override {
    TCliTest::SetUp();
    WriteFile(P("image.bin"), std::vector<unsigned char>(256, 0x5A));
    std::string crc = RunCli("crc -i " + P("image.bin")).Out;
    ASSERT_FALSE(crc.empty());
    crc.pop_back();
    std::ofstream(P("board.kvjob")) << "[job]\nname = \"board\"\n"
                                    << "[device]\nname = \"24C02\"\n"
                                    << "[image]\nfile = \"image.bin\"\ncrc = \"" << crc << "\"\n"
                                    << "[serial]\nat = 0x10\nformat = \"u32le\"\nstart = 1\n"
                                    << "[log]\ndb = \"sqlite:line.db\"\n";
  }

  // A station: its own process group, four processes on its own four
  // virtual modules, each running the job in batches of parts; batches
  // marked in `failing` run with a part whose bytes do not stick.
  pid_t Station(const std::string& name, const std::vector<std::vector<int>>& batches,
                const std::set<std::pair<int, int>>& failing = {}) {
    std::string script;
    for (int m = 0; m < 4; ++m) {
      script += "(";
      for (std::size_t b = 0; b < batches[static_cast<std::size_t>(m)].size(); ++b) {
        const int count = batches[static_cast<std::size_t>(m)][b];
        if (count == 0) continue;
        script += std::string(KVPROG_CLI) + " -q --virtual=4 --module EZUSB-" + std::to_string(m) +
                  (failing.count({m, static_cast<int>(b)}) ? " --fault part:nostick" : "") +
                  " job run " + P("board.kvjob") + " --station " + name + " --count " +
                  std::to_string(count) + " >>" + P((name + "-" + std::to_string(m)).c_str()) +
                  ".txt 2>&1; ";
      }
      script += ") & ";
    }
    script += "wait";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    return pid;
  }
};

TEST_F(FactoryLine, TwoStationsProgramAThousandPartsAndOneIsKilledOnTheWay) {
  // 125 parts a process in five batches of 25; the second batch of modules
  // 0 and 1 fails: 50 of each station's 500 parts.
  const std::vector<std::vector<int>> batches(4, std::vector<int>(5, 25));
  const std::set<std::pair<int, int>> failing = {{0, 1}, {1, 1}};
  const pid_t a = Station("station-a", batches, failing);
  const pid_t b = Station("station-b", batches, failing);

  // Station b dies in the middle of its run, while parts hold their numbers.
  {
    const auto start = std::chrono::steady_clock::now();
    while (!fs::exists(P("line.db")) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    TLineDb db(P("line.db"));
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
      if (db.Count("SELECT count(*) FROM operations WHERE station = 'station-b' AND "
                   "exit_code IS NOT NULL",
                   true) >= 150 &&
          db.Count("SELECT count(*) FROM serials WHERE state = 'taken' AND station = "
                   "'station-b'",
                   true) >= 2)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ASSERT_EQ(::kill(-b, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(b, &status, 0), b);
  ASSERT_EQ(::waitpid(a, &status, 0), a);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  TLineDb db(P("line.db"));
  const long aborted = db.Count("SELECT count(*) FROM operations WHERE exit_code IS NULL");
  EXPECT_GE(aborted, 1) << "the kill landed while parts held their numbers";
  EXPECT_LE(aborted, 4) << "one part a process at most";
  EXPECT_EQ(db.Count("SELECT count(*) FROM operations WHERE exit_code IS NULL AND station <> "
                     "'station-b'"),
            0);
  // Station b starts again and programs what it had left.
  const long done = db.Count(
      "SELECT count(*) FROM operations WHERE station = 'station-b' AND exit_code IS NOT NULL");
  const long left = 500 - done;
  ASSERT_GT(left, 0);
  std::vector<std::vector<int>> rest(4);
  for (int m = 0; m < 4; ++m)
    rest[static_cast<std::size_t>(m)] = {static_cast<int>(left / 4 + (m < left % 4 ? 1 : 0))};
  const pid_t again = Station("station-b", rest);
  ASSERT_EQ(::waitpid(again, &status, 0), again);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Every operation is one row: 500 a station, and the killed parts' rows.
  for (const char* station : {"station-a", "station-b"})
    EXPECT_EQ(
        db.Count(std::string("SELECT count(*) FROM operations WHERE exit_code IS NOT NULL AND "
                             "station = '") +
                 station + "'"),
        500)
        << station;
  EXPECT_EQ(db.Count("SELECT count(*) FROM operations"), 1000 + aborted);
  // About a tenth failed: station a's 50 and what station b had done of its own.
  const long failed = db.Count("SELECT count(*) FROM operations WHERE exit_code = 1");
  EXPECT_GE(failed, 50);
  EXPECT_LE(failed, 100);
  EXPECT_EQ(db.Count("SELECT count(*) FROM operations WHERE exit_code NOT IN (0, 1)"), 0);

  // The numbers: every passed part its own, none lost, none handed out twice.
  std::map<long, std::string> states;
  for (const auto& row : db.Rows("SELECT number, state FROM serials WHERE product = 'default'"))
    states[Number(row[0])] = row[1];
  std::set<long> passed;
  for (const auto& row : db.Rows("SELECT serial FROM operations WHERE exit_code = 0"))
    EXPECT_TRUE(passed.insert(Number(row[0])).second) << "number " << row[0] << " twice";
  EXPECT_EQ(passed.size(), 1000u - static_cast<std::size_t>(failed));
  long expected = 1;
  for (const auto& [number, state] : states) {
    EXPECT_EQ(number, expected++) << "no number skipped";
    EXPECT_EQ(state == "used", passed.count(number) == 1) << number << " " << state;
    EXPECT_TRUE(state == "used" || state == "returned" || state == "abandoned")
        << number << " " << state;
  }
  // The killed parts' numbers, and only they, are abandoned: station b's,
  // each the number its row took.
  std::set<long> abandoned, unfinished;
  for (const auto& [number, state] : states)
    if (state == "abandoned") abandoned.insert(number);
  for (const auto& row :
       db.Rows("SELECT s.number, o.station, o.result, o.serial FROM operations o JOIN serials s "
               "ON s.operation = o.id WHERE o.exit_code IS NULL")) {
    unfinished.insert(Number(row[0]));
    EXPECT_EQ(row[1], "station-b");
    EXPECT_EQ(row[2], "abandoned: the process ended without a result");
    EXPECT_EQ(row[3], row[0]) << "the killed part's row names the number it held";
  }
  EXPECT_EQ(static_cast<long>(unfinished.size()), aborted);
  // A failed part's number came back: out again on a passed part, waiting,
  // or taken again by a part that was killed.
  for (const auto& row : db.Rows("SELECT serial FROM operations WHERE exit_code = 1")) {
    const long number = Number(row[0]);
    const std::string& state = states[number];
    EXPECT_TRUE(state == "used" || state == "returned" || unfinished.count(number))
        << number << " " << state;
  }
  EXPECT_EQ(abandoned, unfinished);
}

} // namespace

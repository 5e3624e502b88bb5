#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/oplog.h"

namespace fs = std::filesystem;

namespace {

class OpLog : public ::testing::Test {
protected:
  fs::path Dir = TestTempPath("oplog");
  std::string Path = (Dir / "log.csv").string();
  void SetUp() override { fs::create_directories(Dir); }
  void TearDown() override { fs::remove_all(Dir); }
  std::vector<std::string> Lines() const {
    std::ifstream in(Path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }
};

TOpLogEntry Entry(const std::string& result) {
  TOpLogEntry e;
  e.Time = 1797145509; // 2026-12-13T07:05:09Z
  e.Module = "0123ABCD";
  e.Device = "24C02";
  e.Operation = "program";
  e.Result = result;
  e.Errors = 0;
  e.Crc = 0x015757DE;
  e.Serial = 1000;
  return e;
}

TEST_F(OpLog, LineFieldsAndQuoting) {
  EXPECT_EQ(TOpLog::Line(Entry("Verifying: Success  Device: 24C02 Range: 0 - FF")),
            "2026-12-13T07:05:09Z,0123ABCD,24C02,program,Verifying: Success  Device: 24C02 "
            "Range: 0 - FF,0,015757DEh,1000,0\n");
  TOpLogEntry e = Entry("a, \"b\"");
  e.Crc.reset();
  e.Serial.reset();
  e.Module.clear();
  e.Errors = 3;
  e.Exit = 3;
  EXPECT_EQ(TOpLog::Line(e), "2026-12-13T07:05:09Z,,24C02,program,\"a, \"\"b\"\"\",3,,,3\n");
}

TEST_F(OpLog, HeaderOnlyInANewLogAndEarlierLinesKept) {
  std::string error;
  {
    TOpLog log;
    ASSERT_TRUE(log.Open(Path, error)) << error;
    ASSERT_TRUE(log.Append(Entry("one"), error));
    ASSERT_TRUE(log.Append(Entry("two"), error));
  }
  {
    TOpLog log;
    ASSERT_TRUE(log.Open(Path, error));
    ASSERT_TRUE(log.Append(Entry("three"), error));
  }
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0] + "\n", TOpLog::Header);
  EXPECT_NE(lines[1].find(",one,"), std::string::npos);
  EXPECT_NE(lines[3].find(",three,"), std::string::npos);

  // A log that is a folder, or in a folder that does not exist, is refused.
  TOpLog bad;
  EXPECT_FALSE(bad.Open(Dir.string(), error));
  EXPECT_FALSE(bad.Open((Dir / "none" / "log.csv").string(), error));
  EXPECT_NE(error.find("none"), std::string::npos);
}

// Processes starting a new log together: one header, every line whole.
TEST_F(OpLog, ProcessesAppendingTogetherKeepEveryLineWhole) {
  constexpr int Processes = 4, Each = 50;
  std::vector<pid_t> children;
  for (int p = 0; p < Processes; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TOpLog log;
      std::string error;
      if (!log.Open(Path, error)) ::_exit(1);
      for (int i = 0; i < Each; ++i)
        if (!log.Append(
                Entry("p" + std::to_string(p) + "-" + std::to_string(i) + std::string(200, 'x')),
                error))
          ::_exit(1);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u + Processes * Each);
  EXPECT_EQ(lines[0] + "\n", TOpLog::Header);
  const std::string head = "2026-12-13T07:05:09Z,0123ABCD,24C02,program,p";
  const std::string tail = std::string(200, 'x') + ",0,015757DEh,1000,0";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].size() - lines[i].rfind(tail), tail.size()) << lines[i];
  }
}

} // namespace

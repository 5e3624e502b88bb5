#pragma once

// kvprog-cli run as a user runs it, for the command-line tests: its output,
// its exit status, files in a folder of the test's own.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

struct TRun {
  int Code = -1;
  std::string Out;
  // A whole line of the output.
  bool Has(const std::string& line) const { return Out.find(line + "\n") != std::string::npos; }
};

enum class TCliOutput { Stdout, Stderr, Both };

// A shell command line's output (its redirections given) and exit status.
inline TRun RunShell(const std::string& commandLine) {
  TRun run;
  FILE* p = popen(commandLine.c_str(), "r");
  if (!p) return run;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p))
    run.Out += buf;
  const int status = pclose(p);
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The program with `args`, standard input closed; what it printed on the
// stream asked for.
inline TRun RunCli(const std::string& args, TCliOutput output = TCliOutput::Stdout) {
  static const char* const redirect[] = {" 2>/dev/null </dev/null", " 2>&1 >/dev/null </dev/null",
                                         " 2>&1 </dev/null"};
  return RunShell(std::string(KVPROG_CLI) + " " + args + redirect[static_cast<int>(output)]);
}

inline std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& data) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A folder of the test's own, removed afterwards.
class TCliTest : public ::testing::Test {
protected:
  std::filesystem::path Dir;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = std::filesystem::temp_directory_path() / ("kv_cli_" + std::to_string(::getpid()) + "_" +
                                                    info->test_suite_name() + "_" + info->name());
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string P(const char* name) const { return (Dir / name).string(); }
  // A file of `size` pseudo-random bytes, the same for the same seed.
  void WriteRandom(const char* name, std::size_t size, unsigned seed) const {
    std::mt19937 random(seed);
    std::ofstream out(P(name), std::ios::binary);
    for (std::size_t i = 0; i < size; ++i)
      out.put(static_cast<char>(random()));
  }
};

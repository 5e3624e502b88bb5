#pragma once

// Fixtures made by the real toolchains (sdcc, gpasm, avra, the m68hc11
// binutils, srec_cat), run in a folder of the test's own. `make deps`
// installs them; a tool that is missing fails the test and says so.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Runs `commandLine` in `dir`; a failure carries the tool's output.
inline ::testing::AssertionResult Tool(const std::filesystem::path& dir,
                                       const std::string& commandLine) {
  const std::string shell = "cd '" + dir.string() + "' && " + commandLine + " 2>&1";
  std::string out;
  FILE* p = popen(shell.c_str(), "r");
  if (!p) return ::testing::AssertionFailure() << "cannot run " << commandLine;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p))
    out += buf;
  const int status = pclose(p);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << commandLine << " failed (make deps installs the "
                                       << "toolchains):\n"
                                       << out;
}

// A source file for a tool.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// kvprog-cli over the HC908 family: autobaud, --baud, --security, --area and
// erase (Erase Flash).

#include <gtest/gtest.h>

#include "support/clirun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef KVPROG_CLI
namespace {

namespace fs = std::filesystem;

TRun Cli(const std::string& args) {
  return RunCli("--virtual -y " + args, TCliOutput::Both);
}

std::string LastLine(const std::string& out) {
  const auto end = out.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const auto start = out.rfind('\n', end);
  return out.substr(start == std::string::npos ? 0 : start + 1,
                    end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class CliHc908 : public TCliTest {
protected:
  void Write(const char* name, const std::vector<unsigned char>& bytes) {
    WriteFile(P(name), bytes);
  }
  std::vector<unsigned char> Read(const char* name) { return ReadFile(P(name)); }
};

TEST_F(CliHc908, AutobaudPrintsTheRateLast) {
  const TRun run = Cli("autobaud -d MC68HC908AZ60A/4MHz");
  EXPECT_EQ(run.Code, 0) << run.Out;
  EXPECT_EQ(LastLine(run.Out), "Baud rate: 3973");
  // The monitor there runs at that rate: a read at it succeeds, at 4800 not;
  // the baud box starts at the rate of the row's 4 MHz crystal.
  EXPECT_EQ(Cli("read -d 908az6A4 --baud 3973 -o " + P("r.bin")).Code, 0);
  EXPECT_EQ(Cli("read -d 908az6A4 --baud 4800 -o " + P("r.bin")).Code, 1);
  EXPECT_EQ(Cli("read -d 908az6A4 -o " + P("r.bin")).Code, 0);
  EXPECT_EQ(Cli("autobaud -d 908az60 --fault part:noanswer").Code, 1);
}

TEST_F(CliHc908, SecurityOption) {
  std::vector<unsigned char> image(0x10000, 0);
  const unsigned char code[] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18};
  std::copy(std::begin(code), std::end(code), image.begin() + 0xFFF6);
  image[0x600] = 0x42;
  Write("secured.bin", image);
  const std::string part = " -d 908az60 --target-image " + P("secured.bin") + " -o " + P("r.bin");
  EXPECT_EQ(Cli("read --security 12-34 " + part).Code, 2);
  EXPECT_EQ(Cli("read " + part).Code, 1);
  EXPECT_EQ(Cli("read --security A1-B2-C3-D4-E5-F6-07-19" + part).Code, 1);
  const TRun ok = Cli("read --security a1-b2-c3-d4-e5-f6-07-18" + part);
  EXPECT_EQ(ok.Code, 0) << ok.Out;
  EXPECT_EQ(Read("r.bin").at(0), 0x42);
}

TEST_F(CliHc908, FlashProgramAndErase) {
  std::vector<unsigned char> image(0x10000, 0);
  for (int a = 0x8000; a < 0x8100; ++a)
    image[static_cast<std::size_t>(a)] = static_cast<unsigned char>(a * 7 + 3);
  Write("f.bin", image);
  const TRun program = Cli("program -d 908az60 --area all --range 8000:80FF -i " + P("f.bin") +
                           " --target-dump " + P("d.bin"));
  EXPECT_EQ(program.Code, 0) << program.Out;
  const auto dump = Read("d.bin");
  ASSERT_EQ(dump.size(), 0x10000u);
  EXPECT_TRUE(std::equal(image.begin() + 0x8000, image.begin() + 0x8100, dump.begin() + 0x8000));
  Write("programmed.bin", dump);
  const TRun erase = Cli("erase -d 908az60 --area all --target-image " + P("programmed.bin") +
                         " --target-dump " + P("e.bin"));
  EXPECT_EQ(erase.Code, 0) << erase.Out;
  EXPECT_EQ(Read("e.bin").at(0x8000), 0x00); // an erased bit reads 0 on this part
  EXPECT_NE(Cli("erase -d 908az60").Code, 0) << "Erase Flash is for All Memory";
}

} // namespace
#endif

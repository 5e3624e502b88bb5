// kvprog-cli over the background-debug family: the EEPROM through --area and
// --osc on parts clocked by --target-osc, and the lockout command.

#include <gtest/gtest.h>

#include "support/clirun.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifdef KVPROG_CLI
namespace {

namespace fs = std::filesystem;

TRun Cli(const std::string& args, bool errors = false) {
  return RunCli("--virtual " + args, errors ? TCliOutput::Stderr : TCliOutput::Stdout);
}

using CliHc12 = TCliTest;

TEST_F(CliHc12, ProgramsTheEepromOfAnEightMegahertzPartWithAuto) {
  WriteRandom("e2.bin", 0x1000, 7);
  const TRun program = Cli("-y program -d MC9S12DG256 --osc auto --target-osc 8000 -i " +
                           P("e2.bin") + " --target-eeprom-dump " + P("dump.bin"));
  ASSERT_EQ(program.Code, 0) << program.Out;
  EXPECT_NE(program.Out.find("Verifying: Success  Device: MC9S12DG256 Range: 0 - FFF"),
            std::string::npos);
  EXPECT_EQ(ReadFile(P("dump.bin")), ReadFile(P("e2.bin")));
  const TRun read = Cli("read -d MC9S12DG256 --target-osc 8000 --target-eeprom " + P("dump.bin") +
                        " -o " + P("back.bin"));
  ASSERT_EQ(read.Code, 0) << read.Out;
  EXPECT_EQ(ReadFile(P("back.bin")), ReadFile(P("e2.bin")));
}

TEST_F(CliHc12, OscillatorAndArea) {
  struct TCase {
    std::string Args;
    int Code;
    const char* Text; // in stdout or, for usage errors, stderr
  };
  const TCase cases[] = {
      {"read -d MC68HC912B32 --area all -o X", 0,
       "Reading: Success  Device: MC68HC912B32 "
       "Range: 0 - FFFF"},
      {"read -d MC9S12XDP512 --osc 16000 --target-osc 16000 -o X", 0, "Reading: Success"},
      {"read -d MC9S12XDP512 --osc 4000 --target-osc 16000 -o X", 1, "Device not Respond"},
      {"read -d MC9S12D64 --osc 10000 -o X", 1, "Incorrect Oscillator Frequency"},
      // "Auto" tries 16, 8 and 4 MHz only; a 12 MHz part needs its value typed.
      {"read -d MC9S12D64 --target-osc 12000 -o X", 1, "Device not Respond"},
      {"read -d MC9S12D64 --osc 12000 --target-osc 12000 -o X", 0, "Reading: Success"},
      {"read -d MC9S12D64 --fault part:noanswer -o X", 1, "Device not Respond"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    std::string args = c.Args;
    args.replace(args.find(" X"), 2, " " + P("out.bin"));
    const TRun run = Cli(args);
    EXPECT_EQ(run.Code, c.Code) << run.Out;
    EXPECT_NE(run.Out.find(c.Text), std::string::npos) << run.Out;
  }
}

// The HC912 parts load NOBDML from their shadow word: their panel has the
// lockout buttons; the S12 parts have none.
TEST_F(CliHc12, LockoutOnTheHc912Parts) {
  const TRun disable = Cli("-y lockout -d MC68HC912B32 disable");
  EXPECT_EQ(disable.Code, 0) << disable.Out;
  EXPECT_NE(disable.Out.find("Disable BDM Lockout: Success  Device: MC68HC912B32"),
            std::string::npos)
      << disable.Out;
  const TRun run = Cli("-y lockout -d MC9S12D64 enable", true);
  EXPECT_EQ(run.Code, 2);
  EXPECT_NE(run.Out.find("the MC9S12D64's panel has no BDM Lockout Enable button"),
            std::string::npos)
      << run.Out;
  EXPECT_EQ(Cli("lockout -d MC68HC912B32 sideways", true).Code, 2);
}

} // namespace
#endif

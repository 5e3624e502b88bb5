// Images built by real toolchains (avra for the AVR parts, sdcc for the
// AT89S52; tests/data/atmel/build.sh) through kvprog-cli on the virtual
// module: flash through --target-image/--target-dump, the EEPROM through
// --target-eeprom/--target-eeprom-dump.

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
  return RunCli("--virtual -y -q " + args, TCliOutput::Both);
}

class AtmelCli : public TCliTest {
protected:
  static std::string Data(const char* name) { return std::string(KV_TEST_DATA) + "/atmel/" + name; }
  void Expect(const TRun& run, int code, const std::string& line) const {
    EXPECT_EQ(run.Code, code) << run.Out;
    EXPECT_NE(run.Out.find(line), std::string::npos) << run.Out;
  }
};

// Program, dump, verify against the dump, read back to a file and verify that.
TEST_F(AtmelCli, ToolchainImagesProgramReadBackAndVerify) {
  struct TCase {
    const char* Device;
    const char* Flash;
    const char* Eeprom; // nullptr: no EEPROM
    const char* FlashRange;
  };
  const TCase cases[] = {
      {"ATmega16", "m16blink.hex", "m16blink.eep.hex", "0 - 3FFF"},
      {"AT90S2313", "s2313.hex", "s2313.eep.hex", "0 - 7FF"},
      {"AT89S52", "s52count.hex", nullptr, "0 - 1FFF"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Device);
    const std::string d = std::string(" -d ") + c.Device;
    Expect(Cli("program" + d + " --area flash -i " + Data(c.Flash) + " --target-dump " +
               P("flash.bin")),
           0, std::string("Programming: Success  Device: ") + c.Device + " Range: " + c.FlashRange);
    Expect(Cli("verify" + d + " --area flash -i " + Data(c.Flash) + " --target-image " +
               P("flash.bin")),
           0, "Verifying: Success");
    Expect(
        Cli("read" + d + " --area flash -o " + P("read.bin") + " --target-image " + P("flash.bin")),
        0, "Reading: Success");
    EXPECT_EQ(ReadFile(P("read.bin")), ReadFile(P("flash.bin")));
    // Chip erase, then the flash is blank.
    Expect(Cli("erase" + d + " --target-image " + P("flash.bin") + " --target-dump " +
               P("erased.bin")),
           0, "Success");
    Expect(Cli("blank" + d + " --area flash --target-image " + P("erased.bin")), 0,
           "Blank Checking: Success");
    Expect(Cli("blank" + d + " --area flash --target-image " + P("flash.bin")), 1, "Errors Found");
    if (!c.Eeprom) continue;
    Expect(Cli("program" + d + " --area eeprom -i " + Data(c.Eeprom) + " --target-eeprom-dump " +
               P("ee.bin")),
           0, "Programming: Success");
    Expect(Cli("verify" + d + " --area eeprom -i " + Data(c.Eeprom) + " --target-eeprom " +
               P("ee.bin")),
           0, "Verifying: Success");
  }
  // The ATmega16's EEPROM holds what the assembler put there.
  Cli("program -d ATmega16 --area eeprom -i " + Data("m16blink.eep.hex") +
      " --target-eeprom-dump " + P("ee.bin"));
  const std::vector<unsigned char> ee = ReadFile(P("ee.bin"));
  ASSERT_EQ(ee.size(), 512u);
  EXPECT_EQ(std::string(ee.begin() + 4, ee.begin() + 15), "EEPROM data");
}

TEST_F(AtmelCli, EepromOptionsNeedAPartWithASeparateEeprom) {
  std::ofstream(P("ee.bin")) << "x";
  const TRun run = Cli("read -d AT89S52 -o " + P("out.bin") + " --target-eeprom " + P("ee.bin"));
  EXPECT_EQ(run.Code, 2) << run.Out;
  EXPECT_NE(run.Out.find("--target-eeprom: AT89S52 has no separate EEPROM"), std::string::npos)
      << run.Out;
  EXPECT_FALSE(fs::exists(P("out.bin")));
  // A lock-out fault: nothing answers programming enable.
  const TRun locked = Cli("read -d ATmega16 -o " + P("out.bin") + " --fault part:noecho");
  EXPECT_EQ(locked.Code, 1) << locked.Out;
  EXPECT_NE(locked.Out.find("ATmega16 did not answer programming enable"), std::string::npos)
      << locked.Out;
}

} // namespace
#endif

// kvprog-cli over the microcontroller families: the MCU panel's options,
// test-connection, config and --target-osc.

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

using CliMcu = TCliTest;

TEST_F(CliMcu, ProgramsTheEepromAndReadsItInAllMemory) {
  WriteRandom("e2.bin", 512, 1);
  const TRun program =
      Cli("-y program -d MC68HC11E9 -i " + P("e2.bin") + " --target-dump " + P("dump.bin"));
  ASSERT_EQ(program.Code, 0) << program.Out;
  EXPECT_NE(program.Out.find("Programming: Success  Device: MC68HC11E9 Range: 0 - 1FF"),
            std::string::npos);
  const auto e2 = ReadFile(P("e2.bin"));
  const auto dump = ReadFile(P("dump.bin"));
  ASSERT_EQ(dump.size(), 0x10000u);
  EXPECT_TRUE(std::equal(e2.begin(), e2.end(), dump.begin() + 0xB600));
  const TRun all =
      Cli("read -d MC68HC11E9 --area all --target-image " + P("dump.bin") + " -o " + P("all.bin"));
  ASSERT_EQ(all.Code, 0) << all.Out;
  EXPECT_EQ(ReadFile(P("all.bin")), dump);
}

// The serial-boot parts: the EEPROM at its address in the part's map, the
// family's fault results as exit status 1, and no "All Memory" on an ST6.
TEST_F(CliMcu, SerialBootPartsProgramTheirEeprom) {
  struct TCase {
    const char* Name;
    std::size_t Size;
    std::size_t E2Start;
  };
  for (const TCase& c : {TCase{"uPD780974", 256, 0xF900}, TCase{"TMS370Cx36", 256, 0x1F00},
                         TCase{"TMS370Cx56 78k0/HC912 Adp", 512, 0x1E00}, TCase{"ST6240", 128, 0},
                         TCase{"CR16MCT5", 2176, 0xE800}}) {
    SCOPED_TRACE(c.Name);
    WriteRandom("e2.bin", c.Size, 7);
    const std::string device = std::string("-d \"") + c.Name + "\"";
    const TRun program =
        Cli("-y program " + device + " -i " + P("e2.bin") + " --target-dump " + P("dump.bin"));
    ASSERT_EQ(program.Code, 0) << program.Out;
    const auto e2 = ReadFile(P("e2.bin"));
    const auto dump = ReadFile(P("dump.bin"));
    ASSERT_GE(dump.size(), c.E2Start + c.Size);
    EXPECT_TRUE(std::equal(e2.begin(), e2.end(), dump.begin() + static_cast<long>(c.E2Start)));
    const TRun read =
        Cli("read " + device + " --target-image " + P("dump.bin") + " -o " + P("back.bin"));
    ASSERT_EQ(read.Code, 0) << read.Out;
    EXPECT_EQ(ReadFile(P("back.bin")), e2);
    EXPECT_EQ(Cli("read " + device + " --fault part:noanswer -o " + P("x.bin")).Code, 1);
  }
  EXPECT_EQ(Cli("read -d ST6240 --area all -o " + P("x.bin")).Code, 2);
  EXPECT_EQ(Cli("read -d ST6240 --fault part:wrong-id -o " + P("x.bin")).Code, 1);
}

TEST_F(CliMcu, OscillatorAndCrystal) {
  struct TCase {
    std::string Args;
    int Code;
  };
  const TCase cases[] = {
      {"read -d MC68HC11E9 --target-osc 8000", 0}, // "Auto" finds it
      {"read -d MC68HC11E9 --target-osc 4000 --osc 4000", 0},
      {"read -d MC68HC11E9 --target-osc 4000 --osc 8000", 1}, // wrong oscillator
      {"read -d MC68HC705E6", 0},             // the box starts at its 2 MHz crystal
      {"read -d MC68HC705E6 --osc 4000", 1},  // the wrong crystal
      {"read -d MC68HC705E6 --osc 2000", 0},
      {"read -d MC68HC05B6 --osc auto", 2},
      {"read -d MC68HC05B4 --area eeprom", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const TRun run = Cli(c.Args + " -o " + P("x.bin"));
    EXPECT_EQ(run.Code, c.Code) << run.Out;
    if (c.Code == 1) {
      EXPECT_NE(run.Out.find("Errors Found"), std::string::npos) << run.Out;
    }
  }
}

TEST_F(CliMcu, TestConnection) {
  EXPECT_EQ(Cli("test-connection -d MC68HC11E9").Code, 0);
  EXPECT_EQ(Cli("test-connection -d MC68HC05B6 --fault part:late=2").Code, 1);
  // Continuous: the attempts before the chip answered are waits; the test
  // succeeded, its line and its exit status say so alike.
  const TRun again = Cli("test-connection -d MC68HC05B6 --fault part:late=2 --continuous");
  EXPECT_EQ(again.Code, 0) << again.Out;
  EXPECT_NE(again.Out.find("Connecting: Success  Device: MC68HC05B6"), std::string::npos)
      << again.Out;
  EXPECT_NE(Cli("test-connection -d MC68HC05E6", true).Out.find("has no connection test"),
            std::string::npos);
}

TEST_F(CliMcu, ConfigRegister) {
  const TRun read = Cli("config -d MC68HC11E9 read");
  EXPECT_EQ(read.Code, 0);
  EXPECT_NE(read.Out.find("Config Register: 0Fh"), std::string::npos) << read.Out;
  const TRun program =
      Cli("-y config -d MC68HC11K4 program --value 3D --target-dump " + P("d.bin"));
  EXPECT_EQ(program.Code, 0) << program.Out;
  EXPECT_NE(program.Out.find("Config Register: 3Dh"), std::string::npos);
  EXPECT_EQ(ReadFile(P("d.bin")).at(0x3F), 0x3D);
  EXPECT_EQ(Cli("config -d MC68HC05B6 read").Code, 2);
  EXPECT_EQ(Cli("-y config -d MC68HC11E9 program --value 1FF").Code, 2);
  EXPECT_EQ(Cli("-y config -d MC68HC11E9 program").Code, 2);
}

// A PIC's configuration word goes to the part, programmed and verified.
TEST_F(CliMcu, PicConfigProgramWritesThePart) {
  const TRun program =
      Cli("-y config program -d PIC16F84 --value F1,3F --target-dump " + P("d.bin"));
  EXPECT_EQ(program.Code, 0) << program.Out;
  EXPECT_NE(program.Out.find("Program Config Register: Success  Device: PIC16F84"),
            std::string::npos)
      << program.Out;
  EXPECT_NE(program.Out.find("Config Register: F1h"), std::string::npos) << program.Out;
  const auto chip = ReadFile(P("d.bin"));
  ASSERT_GE(chip.size(), 0x4010u);
  EXPECT_EQ(chip[0x400E], 0xF1); // configuration word 2007h
  EXPECT_EQ(chip[0x400F], 0x3F);
  EXPECT_EQ(chip[0], 0xFF); // nothing else was written
  // Bits programmed to 0 come back only with an erase: the write says so.
  const TRun again = Cli("-y config program -d PIC16F84 --value FF,3F --target-image " +
                         P("d.bin"));
  EXPECT_EQ(again.Code, 1) << again.Out;
  EXPECT_NE(again.Out.find("Program Config Register:  1 Errors Found"), std::string::npos)
      << again.Out;
}

// A part that reads 0000h everywhere is absent, unpowered or protected: a
// warning, and no file unless the user keeps such a read.
TEST_F(CliMcu, PicReadOfZerosEverywhereFails) {
  const TRun absent = Cli("read -d PIC16F84 --fault part:noanswer -o " + P("x.bin"), true);
  EXPECT_EQ(absent.Code, 1) << absent.Out;
  EXPECT_NE(absent.Out.find("--allow-zero-read"), std::string::npos) << absent.Out;
  EXPECT_FALSE(fs::exists(P("x.bin")));
  const TRun both = RunCli("--virtual read -d PIC16F84 --fault part:noanswer -o " + P("x.bin"),
                           TCliOutput::Both);
  EXPECT_NE(both.Out.find("PIC16F84 reads 0000h everywhere: the part is missing, unpowered or "
                          "code-protected"),
            std::string::npos)
      << both.Out;
  const TRun kept =
      Cli("read -d PIC16F84 --fault part:protected --areas program --allow-zero-read -o " +
          P("x.bin"));
  EXPECT_EQ(kept.Code, 0) << kept.Out;
  EXPECT_TRUE(fs::exists(P("x.bin")));
  EXPECT_EQ(Cli("read -d PIC16F84 -o " + P("y.bin")).Code, 0); // a blank part reads 3FFFh
}

// Fuse and lock bits through the same register commands: bytes in
// hexadecimal, low byte first.
TEST_F(CliMcu, FuseAndLockBits) {
  const TRun fuses = Cli("fuses read -d ATmega16");
  EXPECT_EQ(fuses.Code, 0);
  EXPECT_NE(fuses.Out.find("Fuse Bits: E1,99\nRead Fuse Bits: Success  Device: ATmega16"),
            std::string::npos)
      << fuses.Out;
  const TRun program = Cli("-y fuses program -d ATmega16 --value E2,99");
  EXPECT_EQ(program.Code, 0) << program.Out;
  EXPECT_NE(program.Out.find("Fuse Bits: E2,99"), std::string::npos) << program.Out;
  EXPECT_EQ(Cli("lockbits read -d ATmega16").Code, 0);
  struct TCase {
    std::string Args;
    const char* Error;
  };
  const TCase refused[] = {
      {"fuses read -d 24C02", "the 24C02 has no fuse bits"},
      {"-y fuses program -d ATmega16 --value E1,GG", "bytes 00..FF, low byte first"},
      {"-y lockbits program -d ATmega16", "--value HEX"},
      // A byte left out would be written as FFh; one too many goes nowhere.
      {"-y fuses program -d ATmega16 --value E1",
       "the ATmega16 has 2 bytes of fuse bits; --value gives 1"},
      {"-y fuses program -d ATmega16 --value E1,99,FF", "--value gives 3"},
      {"-y lockbits program -d ATmega16 --value FC,FF",
       "the ATmega16 has 1 byte of lock bits; --value gives 2"},
  };
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.Args);
    const TRun run = Cli(c.Args, true);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Out.find(c.Error), std::string::npos) << run.Out;
  }
}

} // namespace
#endif

#include <gtest/gtest.h>

#include "support/clirun.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef KVPROG_CLI
namespace {

namespace fs = std::filesystem;

// stdout, or stderr with `errors`.
TRun Cli(const std::string& args, bool errors = false) {
  return RunCli(args, errors ? TCliOutput::Stderr : TCliOutput::Stdout);
}

using CliDevice = TCliTest;

const std::string Found = "Found Device Programmer KVSP1, Serial Number: 0123ABCD\n";

TEST_F(CliDevice, ProgramDumpReadBackAndVerifyA24C02) {
  std::vector<unsigned char> image(256);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<unsigned char>(i * 29 + 1);
  WriteFile(P("image.bin"), image);

  TRun program =
      Cli("--virtual -y program -d 24C02 -i " + P("image.bin") + " --target-dump " + P("dump.bin"));
  EXPECT_EQ(program.Code, 0);
  EXPECT_EQ(program.Out, Found + "Programming: Success  Device: 24C02 Range: 0 - FF\n" +
                             "Verifying: Success  Device: 24C02 Range: 0 - FF\n");
  EXPECT_EQ(ReadFile(P("dump.bin")), image);

  TRun read =
      Cli("--virtual --target-image " + P("dump.bin") + " read -d i2cn02 -o " + P("back.hex"));
  EXPECT_EQ(read.Code, 0);
  EXPECT_EQ(read.Out, Found + "Reading: Success  Device: 24C02 Range: 0 - FF\n");
  TRun convert = Cli("convert -i " + P("back.hex") + " -o " + P("back.bin"));
  EXPECT_EQ(ReadFile(P("back.bin")), image);

  std::vector<unsigned char> other = image;
  other[0x42] ^= 0x10;
  WriteFile(P("other.bin"), other);
  char line[64];
  std::snprintf(line, sizeof line, "Verify Error [42] = %02X read %02X\n", other[0x42],
                image[0x42]);
  TRun verify =
      Cli("--virtual --target-image " + P("dump.bin") + " verify -d 24C02 -i " + P("other.bin"));
  EXPECT_EQ(verify.Code, 1);
  EXPECT_EQ(verify.Out, Found + line + "Verifying:  1 Errors Found  Device: 24C02 Range: 0 - FF\n");
}

TEST_F(CliDevice, ExitCodesOfBadInputAndFailures) {
  WriteFile(P("big.bin"), std::vector<unsigned char>(300, 0));
  WriteFile(P("small.bin"), std::vector<unsigned char>(16, 0));
  // A whole part's image: a shorter file reads the part first.
  WriteFile(P("full.bin"), std::vector<unsigned char>(256, 0));
  struct TCase {
    std::string Args;
    int Code;
    const char* Out; // the panel's last line, when one is expected
  };
  const TCase cases[] = {
      {"--virtual read -d NOSUCH -o " + P("x.bin"), 2, nullptr},
      {"--virtual read -d 24C02 --range 10:5 -o " + P("x.bin"), 2, nullptr},
      {"--virtual read -d 24C02 --range 0:100 -o " + P("x.bin"), 2, nullptr},
      {"--virtual read -d 24C02 --range 0:G -o " + P("x.bin"), 2, nullptr},
      {"--virtual -y program -d 24C02 -i " + P("big.bin"), 2, nullptr},
      {"--virtual -y program -d 24C02 -i " + P("missing.bin"), 2, nullptr},
      {"--virtual erase -d 24C02", 2, nullptr},
      // A refused confirmation runs nothing and is not a success.
      {"--virtual program -d 24C02 -i " + P("full.bin"), 1,
       "Found Device Programmer KVSP1, "
       "Serial Number: 0123ABCD"},
      {"--virtual --fault status=22@3+ read -d 24C02 -o " + P("x.bin"), 1,
       "Reading:  1 Errors Found  Device: 24C02 Range: 0 - FF"},
      {"--virtual -y --fault part:noack program -d 24C02 -i " + P("full.bin"), 1,
       "Programming:  1 Errors Found  Device: 24C02 Range: 0 - FF"},
      // A part that cannot be read first is not written.
      {"--virtual -y --fault part:noack program -d 24C02 -i " + P("small.bin"), 1,
       "Reading:  1 Errors Found  Device: 24C02 Range: 0 - FF"},
      {"--virtual -y --fault part:bogus program -d 24C02 -i " + P("small.bin"), 2, nullptr},
      {"--virtual blank -d 24C02", 0, "Blank Checking: Success  Device: 24C02 Range: 0 - FF"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const TRun run = Cli(c.Args);
    EXPECT_EQ(run.Code, c.Code);
    if (c.Out) {
      const std::string last = std::string(c.Out) + "\n";
      ASSERT_GE(run.Out.size(), last.size());
      EXPECT_EQ(run.Out.substr(run.Out.size() - last.size()), last);
    }
  }
  // A failed read writes no file.
  EXPECT_FALSE(fs::exists(P("x.bin")));
}

// The options set the fields of the panel the device brings to the front (or
// the connection panel's); what the panel lacks is a usage error naming the
// device, found before the module is touched.
TEST_F(CliDevice, PanelOptionsGoToTheDevicesPanel) {
  WriteFile(P("small.bin"), std::vector<unsigned char>(16, 0));
  struct TCase {
    std::string Args;
    const char* Error; // what stderr says
  };
  const TCase cases[] = {
      {"read -d 24C02 --area eeprom -o " + P("x.bin"),
       "--area: the 24C02's panel has no area choice"},
      {"read -d 24C02 --osc 4000 -o " + P("x.bin"),
       "--osc: the 24C02's panel has no oscillator box"},
      {"read -d 24C02 --range 10:5 -o " + P("x.bin"), "the start 10 is after the end 5"},
      {"read -d 24C02 --power 12V -o " + P("x.bin"), "expected 5V or 3.3V"},
      {"read -d 24C02 -o " + P("no/such/folder/x.bin"), "cannot be written"},
      {"read -d ST6240 --area all -o " + P("x.bin"), "the \"All Memory\" area is not available"},
      {"read -d ST6240 --osc 4000 -o " + P("x.bin"), "the oscillator box is disabled"},
      {"erase -d 25C040", "the 25C040's panel has no erase button"},
      {"-y erase -d MC68HC908AZ60", "\"Erase Flash\" is not available with these options"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    EXPECT_EQ(Cli("--virtual " + c.Args).Out, "") << "the module was not touched";
    const TRun run = Cli("--virtual " + c.Args, true);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Out.find(c.Error), std::string::npos) << run.Out;
  }
  // The 3.3 V preset reaches the connect frame: the virtual module's 5 V
  // supply is then out of its window.
  const TRun power = Cli("--virtual read -d 24C02 --power 3.3V --range 0:F -o " + P("x.bin"));
  EXPECT_EQ(power.Code, 1);
  EXPECT_NE(power.Out.find("Vdd/Vcc Out of Range"), std::string::npos) << power.Out;
  const TRun range = Cli("--virtual read -d 24C02 --power 5V --range '0x10:$1F' -o " + P("r.bin"));
  EXPECT_EQ(range.Code, 0);
  EXPECT_EQ(range.Out, Found + "Reading: Success  Device: 24C02 Range: 10 - 1F\n");
  EXPECT_EQ(ReadFile(P("r.bin")).size(), 16u);
}

// What is burnt is what was meant: a program is verified (a part that does
// not keep the bytes fails), a flash part programmed over old data holds the
// new image, and a data file that does not parse, or holds nothing, is
// refused before the module is touched.
TEST_F(CliDevice, ProgrammingEndsWithThePartHoldingTheFile) {
  WriteFile(P("small.bin"), std::vector<unsigned char>(16, 0x5A));
  const TRun nostick =
      Cli("--virtual -y --fault part:nostick program -d 24C02 -i " + P("small.bin"));
  EXPECT_EQ(nostick.Code, 1);
  EXPECT_NE(nostick.Out.find("Programming: Success  Device: 24C02"), std::string::npos);
  EXPECT_NE(nostick.Out.find("Verify Error [0] = 5A read FF"), std::string::npos) << nostick.Out;
  EXPECT_NE(nostick.Out.find("Verifying:  16 Errors Found  Device: 24C02"), std::string::npos);
  const TRun unchecked =
      Cli("--virtual -y --fault part:nostick program --no-verify -d 24C02 -i " + P("small.bin"));
  EXPECT_EQ(unchecked.Code, 0);
  EXPECT_EQ(unchecked.Out.find("Verifying"), std::string::npos);

  std::vector<unsigned char> first(0x20000), second(0x20000);
  for (std::size_t i = 0; i < first.size(); ++i) {
    first[i] = static_cast<unsigned char>(i * 7);
    second[i] = static_cast<unsigned char>(~(i * 13));
  }
  WriteFile(P("first.bin"), first);
  WriteFile(P("second.bin"), second);
  EXPECT_EQ(Cli("--virtual -y program -d M25P10 -i " + P("first.bin") + " --target-dump " +
                P("flash.bin"))
                .Code,
            0);
  const TRun again =
      Cli("--virtual -y --target-image " + P("flash.bin") + " program -d M25P10 -i " +
          P("second.bin") + " --target-dump " + P("flash2.bin"));
  EXPECT_EQ(again.Code, 0) << again.Out;
  EXPECT_NE(again.Out.find("Erasing sector 0 - 7FFF"), std::string::npos) << again.Out;
  EXPECT_EQ(ReadFile(P("flash2.bin")), second);

  std::ofstream(P("bad.hex")) << ":10000000000102030405060708090A0B0C0D0E0F78\n"
                                 ":10001000101112131415161718191A1B1C1D1E1F00\n";
  std::ofstream(P("cut.s19")) << "S1130000000102030405060708090A0B0C0D0E0F\n";
  WriteFile(P("empty.bin"), {});
  struct TCase {
    std::string Args;
    const char* Error;
  };
  const TCase refused[] = {
      {"program -d 24C02 -i " + P("bad.hex"), "line 2: checksum error"},
      {"verify -d 24C02 -i " + P("cut.s19"), "line 1:"},
      {"program -d 24C02 -i " + P("empty.bin"), "the file holds no data"},
  };
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.Args);
    EXPECT_EQ(Cli("--virtual -y " + c.Args).Out, "") << "the module was not touched";
    const TRun run = Cli("--virtual -y " + c.Args, true);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Out.find(c.Error), std::string::npos) << run.Out;
  }
  // --raw takes the text's bytes as they are.
  const TRun raw = Cli("--virtual -y program --raw -d 24C02 -i " + P("bad.hex") +
                       " --target-dump " + P("raw.bin"));
  EXPECT_EQ(raw.Code, 0) << raw.Out;
  EXPECT_EQ(ReadFile(P("raw.bin"))[0], ':');
}

// What the user reads when something is missing or refused: each says what
// it is and what to do.
TEST_F(CliDevice, MessagesOfMissingModuleAndRefusals) {
  WriteFile(P("small.bin"), std::vector<unsigned char>(16, 0));
  const TRun none = Cli("read -d 24C02 -o " + P("x.bin"));
  EXPECT_EQ(none.Code, 3);
  EXPECT_EQ(none.Out, "Programmer not Found 1001\n");
  const TRun hint = Cli("read -d 24C02 -o " + P("x.bin"), true);
  EXPECT_NE(hint.Out.find("udev rule"), std::string::npos) << hint.Out;
  EXPECT_NE(hint.Out.find("--virtual"), std::string::npos) << hint.Out;

  struct TCase {
    std::string Args;
    int Code;
    const char* Error;
  };
  const TCase cases[] = {
      {"--virtual bogus", 2, "unknown command 'bogus'"},
      {"--virtual -y --fault part:bogus program -d 24C02 -i " + P("small.bin"), 2,
       "the part knows no fault 'bogus' (I2C parts: noack"},
      {"--virtual program -d 24C02 -i " + P("small.bin"), 1,
       "the confirmation was refused; nothing was written"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const TRun run = Cli(c.Args, true);
    EXPECT_EQ(run.Code, c.Code);
    EXPECT_NE(run.Out.find(c.Error), std::string::npos) << run.Out;
  }
}

} // namespace
#endif

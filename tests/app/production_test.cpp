#include <gtest/gtest.h>

#include "support/clirun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef KVPROG_CLI
namespace {

namespace fs = std::filesystem;

const char* const ModuleSerials[] = {"0123ABCD", "0123ABCE", "0123ABCF", "0123ABD0"};

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::vector<std::string>> CsvRows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream s(line);
    for (std::string f; std::getline(s, f, ',');)
      fields.push_back(f);
    rows.push_back(fields);
  }
  return rows;
}

class Production : public TCliTest {
protected:
  std::vector<unsigned char> Image = [] {
    std::vector<unsigned char> image(256);
    for (std::size_t i = 0; i < image.size(); ++i)
      image[i] = static_cast<unsigned char>(i * 7 + 3);
    return image;
  }();
  void SetUp() override {
    TCliTest::SetUp();
    WriteFile(P("image.bin"), Image);
  }
  std::string Program(const std::string& extra) {
    return "-y -q program -d 24C02 -i " + P("image.bin") + " " + extra;
  }
};

TEST_F(Production, FourModulesInParallelGetConsecutiveSerialNumbers) {
  const std::string common = "--serial-number 1000 --serial-at 10 --serial-format u16be "
                             "--serial-file " +
                             P("serial.txt") + " --log " + P("log.csv");
  std::vector<std::future<TRun>> runs;
  for (int i = 0; i < 4; ++i)
    runs.push_back(std::async(std::launch::async, [&, i] {
      return RunCli("--virtual=4 --module EZUSB-" + std::to_string(i) + " " +
                    Program(common + " --target-dump " + P(("dump" + std::to_string(i)).c_str())));
    }));
  std::map<std::string, unsigned> serialOfModule; // from the parts
  for (int i = 0; i < 4; ++i) {
    const TRun run = runs[static_cast<std::size_t>(i)].get();
    EXPECT_EQ(run.Code, 0) << run.Out;
    EXPECT_EQ(run.Out.rfind(std::string("Found Device Programmer KVSP1, Serial Number: ") +
                                ModuleSerials[i] + "\n",
                            0),
              0u)
        << run.Out;
    auto dump = ReadFile(P(("dump" + std::to_string(i)).c_str()));
    ASSERT_EQ(dump.size(), Image.size());
    serialOfModule[ModuleSerials[i]] = dump[0x10] << 8 | dump[0x11];
    dump[0x10] = Image[0x10];
    dump[0x11] = Image[0x11];
    EXPECT_EQ(dump, Image) << "only the serial number differs from the file";
  }
  std::set<unsigned> serials;
  for (const auto& [module, serial] : serialOfModule)
    serials.insert(serial);
  EXPECT_EQ(serials, (std::set<unsigned>{1000, 1001, 1002, 1003}));
  EXPECT_EQ(Contents(P("serial.txt")), "1004\n");

  const auto rows = CsvRows(P("log.csv"));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "module", "device", "operation", "result",
                                               "errors", "crc32", "serial", "exit"}));
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& r = rows[i];
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0].size(), 20u) << r[0]; // 2026-12-13T07:05:09Z
    ASSERT_TRUE(serialOfModule.count(r[1])) << r[1];
    EXPECT_EQ(r[2], "24C02");
    EXPECT_EQ(r[3], "program");
    EXPECT_EQ(r[4], "Verifying: Success  Device: 24C02 Range: 0 - FF");
    EXPECT_EQ(r[5], "0");
    EXPECT_EQ(r[7], std::to_string(serialOfModule[r[1]])) << "the number that part carries";
    EXPECT_EQ(r[8], "0");
    // The CRC of what went into that part.
    std::vector<unsigned char> part = Image;
    part[0x10] = static_cast<unsigned char>(serialOfModule[r[1]] >> 8);
    part[0x11] = static_cast<unsigned char>(serialOfModule[r[1]]);
    WriteFile(P("part.bin"), part);
    EXPECT_EQ(r[6] + "\n", RunCli("crc -i " + P("part.bin")).Out);
  }
}

TEST_F(Production, AFailedPartGivesItsNumberBack) {
  std::ofstream(P("serial.txt")) << "2000\n";
  const std::string serial = "--serial-at 20 --serial-file " + P("serial.txt") + " --log " +
                             P("log.csv") + " --target-dump " + P("dump.bin");
  const TRun failed = RunCli("--virtual --fault part:nostick " + Program(serial));
  EXPECT_EQ(failed.Code, 1);
  EXPECT_EQ(Contents(P("serial.txt")), "2000\n");

  const TRun next = RunCli("--virtual " + Program(serial));
  EXPECT_EQ(next.Code, 0) << next.Out;
  const auto dump = ReadFile(P("dump.bin"));
  ASSERT_EQ(dump.size(), Image.size());
  EXPECT_EQ(std::string(dump.begin() + 0x20, dump.begin() + 0x28), "00002000");
  EXPECT_EQ(Contents(P("serial.txt")), "2001\n");

  const auto rows = CsvRows(P("log.csv"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][4], "Verifying:  256 Errors Found  Device: 24C02 Range: 0 - FF");
  EXPECT_EQ(rows[1][5], "256");
  EXPECT_EQ(rows[1][7], "2000"); // the number the failed part was given
  EXPECT_EQ(rows[1][8], "1");
  EXPECT_EQ(rows[2][7], "2000");
  EXPECT_EQ(rows[2][8], "0");
}

TEST_F(Production, ModulesAreListedAndChosenByNameOrSerialNumber) {
  const TRun list = RunCli("--virtual=4 modules");
  EXPECT_EQ(list.Code, 0);
  EXPECT_EQ(list.Out, "EZUSB-0  Serial Number: 0123ABCD  Firmware: KVBOOT 10010003h\n"
                      "EZUSB-1  Serial Number: 0123ABCE  Firmware: KVBOOT 10010003h\n"
                      "EZUSB-2  Serial Number: 0123ABCF  Firmware: KVBOOT 10010003h\n"
                      "EZUSB-3  Serial Number: 0123ABD0  Firmware: KVBOOT 10010003h\n");
  // Plain --virtual is the one module it always was.
  EXPECT_EQ(RunCli("--virtual modules").Out,
            "EZUSB-0  Serial Number: 0123ABCD  Firmware: KVBOOT 10010003h\n");

  struct TCase {
    const char* Args;
    int Code;
    const char* Out; // stdout, or what stderr must hold when the code is not 0
  };
  const TCase cases[] = {
      {"--virtual=4 --serial 0123ABCF info", 0,
       "Found Device Programmer KVSP1, Serial Number: 0123ABCF\n"},
      {"--virtual=4 --serial 0x123abd0 info", 0,
       "Found Device Programmer KVSP1, Serial Number: 0123ABD0\n"},
      {"--virtual=4 --module EZUSB-1 info", 0,
       "Found Device Programmer KVSP1, Serial Number: 0123ABCE\n"},
      {"--virtual=4 --module EZUSB-2 modules", 0,
       "EZUSB-2  Serial Number: 0123ABCF  Firmware: KVBOOT 10010003h\n"},
      {"--virtual=4 --module EZUSB-4 info", 3, "no module named 'EZUSB-4'"},
      {"--virtual=4 --module 24C02 info", 3, "no module named '24C02'"},
      {"--virtual=4 --serial 0123ABD1 info", 3, "no module with serial number 0123ABD1"},
      {"--virtual=4 --serial 0123ABCDE info", 2, "up to eight hexadecimal digits"},
      {"--virtual=4 --serial 0123ABCD --module EZUSB-0 info", 2, "excludes"},
      {"--virtual=0 modules", 2, "not in range"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const TRun run = RunCli(c.Args, c.Code == 0 ? TCliOutput::Stdout : TCliOutput::Stderr);
    EXPECT_EQ(run.Code, c.Code);
    if (c.Code == 0)
      EXPECT_EQ(run.Out, c.Out);
    else
      EXPECT_NE(run.Out.find(c.Out), std::string::npos) << run.Out;
  }
  // A script with a page works on the chosen module too.
  std::ofstream(P("job.ksc")) << "begin ReadDevice; end.";
  const TRun script = RunCli("--virtual=4 --serial 0123ABCE run " + P("job.ksc") + " --page 24C02");
  EXPECT_EQ(script.Code, 0);
  EXPECT_EQ(script.Out.rfind("Found Device Programmer KVSP1, Serial Number: 0123ABCE\n", 0), 0u)
      << script.Out;
}

// A wrong file never reaches a part: the run stops before the module, takes
// no number and logs nothing.
TEST_F(Production, TheExpectedCrcGuardsTheLine) {
  std::ofstream(P("serial.txt")) << "7\n";
  const std::string crc = RunCli("crc -i " + P("image.bin")).Out; // "XXXXXXXXh\n"
  ASSERT_EQ(crc.size(), 10u);
  const std::string rest = " --serial-at 0 --serial-file " + P("serial.txt") + " --log " +
                           P("log.csv") + " --target-dump " + P("dump.bin");
  const TRun wrong =
      RunCli("--virtual " + Program("--expect-crc 12345678" + rest), TCliOutput::Stderr);
  EXPECT_EQ(wrong.Code, 2);
  EXPECT_NE(wrong.Out.find("the data file's CRC-32 is " + crc.substr(0, 9) +
                           ", not 12345678h as --expect-crc says; nothing was programmed"),
            std::string::npos)
      << wrong.Out;
  EXPECT_FALSE(fs::exists(P("dump.bin")));
  EXPECT_FALSE(fs::exists(P("log.csv")));
  EXPECT_EQ(Contents(P("serial.txt")), "7\n");

  // The crc command's text, or its digits in either case, passes.
  std::string lower = crc.substr(0, 8);
  for (auto& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& given : {crc.substr(0, 9), lower}) {
    const TRun right = RunCli("--virtual " + Program("--expect-crc " + given + rest));
    EXPECT_EQ(right.Code, 0) << right.Out;
  }
  EXPECT_EQ(Contents(P("serial.txt")), "9\n");
}

TEST_F(Production, BadSerialOptionsChangeNothing) {
  std::ofstream(P("serial.txt")) << "50\n";
  std::ofstream(P("damaged.txt")) << "fifty\n";
  const std::string file = " --serial-file " + P("serial.txt");
  const std::string cases[] = {
      "--serial-at 100" + file,                      // past the 24C02's FF
      "--serial-at FE --serial-format u32le" + file, // crosses the end
      "--serial-at 10",                              // no number to write
      "--serial-number 10",                          // nowhere to write it
      "--serial-at zz" + file,
      "--serial-at 10 --serial-format u24le" + file,
      "--serial-at 10 --serial-number 70000 --serial-format u16le",
      "--serial-at 10 --serial-number 123456789", // 9 digits in 8 characters
      "--serial-at 10 --serial-number 12ab",
      "--serial-at 10 --serial-file " + P("damaged.txt"),
      "--serial-at 10 --serial-file " + P("none/serial.txt"), // no such folder
      "--serial-at 10 --serial-width 0" + file,
      "--serial-at 10 --serial-step 0" + file,
      "--log " + Dir.string(), // a folder
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    const TRun run =
        RunCli("--virtual " + Program(c + " --target-dump " + P("dump.bin")), TCliOutput::Stderr);
    EXPECT_EQ(run.Code, 2);
    EXPECT_FALSE(run.Out.empty());
    EXPECT_FALSE(fs::exists(P("dump.bin"))) << "the module was not touched";
  }
  EXPECT_EQ(Contents(P("serial.txt")), "50\n");
  EXPECT_EQ(Contents(P("damaged.txt")), "fifty\n");
}

// The log of a read holds the CRC the crc command gives for the file read.
TEST_F(Production, EveryOperationIsLogged) {
  const std::string log = " --log " + P("log.csv");
  EXPECT_EQ(RunCli("--virtual --target-image " + P("image.bin") + " read -d 24C02 -o " +
                   P("back.bin") + log)
                .Code,
            0);
  EXPECT_EQ(RunCli("--virtual blank -d 24C02" + log).Code, 0);
  EXPECT_EQ(RunCli("--virtual --module EZUSB-1 blank -d 24C02" + log).Code, 3);
  EXPECT_EQ(RunCli("--virtual --module EZUSB-0 blank -d 24C02 --range 5:1" + log).Code, 2);
  const auto rows = CsvRows(P("log.csv"));
  ASSERT_EQ(rows.size(), 4u) << "bad input is not logged";
  EXPECT_EQ(rows[1][3], "read");
  EXPECT_EQ(rows[1][6] + "\n", RunCli("crc -i " + P("back.bin")).Out);
  EXPECT_EQ(rows[2][3], "blank");
  EXPECT_EQ(rows[2][4], "Blank Checking: Success  Device: 24C02 Range: 0 - FF");
  EXPECT_EQ(rows[2][6], "");
  EXPECT_EQ(rows[2][7], "");
  EXPECT_EQ(rows[3][1], "");
  EXPECT_EQ(rows[3][4], "no module named 'EZUSB-1'");
  EXPECT_EQ(rows[3][8], "3");
}

} // namespace
#endif

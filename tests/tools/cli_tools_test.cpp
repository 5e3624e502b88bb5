#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/clirun.h"
#include "support/tempdir.h"

#ifdef KVPROG_CLI
namespace {

// Standard error is dropped: the lines checked are the command's own.
TRun Cli(const std::string& args) { return RunCli(args); }

} // namespace

TEST(CliTools, SelfTestReport) {
  const TRun healthy = Cli("--virtual --yes selftest");
  EXPECT_EQ(healthy.Code, 0);
  EXPECT_TRUE(healthy.Has("Tests passed successfully")) << healthy.Out;

  const TRun faulty = Cli("--virtual --yes --fault pin=P1:8.35 selftest");
  EXPECT_EQ(faulty.Code, 1);
  EXPECT_TRUE(faulty.Has("P1(8.35V ) not in 7.70V - 8.30V"));
  EXPECT_TRUE(faulty.Has("13 Tests failed "));

  // Without --yes and without a terminal the first prompt ends the run.
  const TRun refused = Cli("--virtual selftest");
  EXPECT_EQ(refused.Code, 1);
  EXPECT_FALSE(refused.Has("Test1:  P1=0V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=0V"));
}

TEST(CliTools, PulsePrintsTheQuantisedTrain) {
  struct TCase {
    const char* Args;
    std::vector<std::string> Lines;
  };
  const TCase cases[] = {
      {"--freq 1000kHz",
       {"Period: 1000 ns", "Width: 500 ns", "T1: -1 (sent as FFFFFFh)", "T2: -1 (sent as FFFFFFh)",
        "Command: E002h", "Pin: P2"}},
      {"--freq 500kHz", {"Period: 2000 ns", "Width: 1000 ns", "Command: E003h"}},
      {"--freq 100kHz --pin P7",
       {"Period: 10000 ns", "Width: 5000 ns", "T1: 1 (sent as 000001h)", "T2: 1 (sent as 000001h)",
        "Command: E001h", "Pin: P7"}},
      {"--freq 0.5kHz",
       {"Period: 2000000 ns", "Width: 1000000 ns", "T1: 399 (sent as 00018Fh)",
        "T2: 399 (sent as 00018Fh)", "Command: E001h"}},
      {"--period 20us --width 15us", {"Period: 20000 ns", "Width: 10000 ns"}},
      {"--period 10s --vdd", {"Period: 10000000000 ns", "Width: 5000000000 ns"}},
  };
  for (const auto& c : cases) {
    const TRun r = Cli(std::string("--virtual pulse --seconds 0 ") + c.Args);
    EXPECT_EQ(r.Code, 0) << c.Args;
    for (const auto& line : c.Lines)
      EXPECT_TRUE(r.Has(line)) << c.Args << ": " << line << "\n" << r.Out;
    EXPECT_TRUE(r.Has("Pulse generator stopped")) << c.Args;
  }
  for (const char* bad : {"--freq 2MHz", "--freq 2000kHz", "--period 20us --width 0us",
                          "--period abc", "--seconds 0", "--freq 1kHz --period 1ms"})
    EXPECT_EQ(Cli(std::string("--virtual pulse ") + bad).Code, 2) << bad;
}

TEST(CliTools, VoltmeterAndHardwareTest) {
  const TRun on = Cli("--virtual voltmeter --vdd");
  EXPECT_EQ(on.Code, 0);
  EXPECT_TRUE(on.Has("P9: 5.00V  ")) << on.Out;
  EXPECT_TRUE(on.Has("GND: 0V"));
  const TRun off = Cli("--virtual voltmeter --count 2");
  EXPECT_TRUE(off.Has("P9: 0.00V  "));

  const TRun hw = Cli("--virtual hwtest --p1 13V --pin P8=high --p9 on");
  EXPECT_EQ(hw.Code, 0);
  EXPECT_TRUE(hw.Has("P1: 13.00V  ")) << hw.Out;
  EXPECT_TRUE(hw.Has("P8: 5.00V    High"));
  EXPECT_EQ(Cli("--virtual hwtest --pin P5=high").Code, 2);
  EXPECT_EQ(Cli("--virtual hwtest --p1 7V").Code, 2);
}

TEST(CliTools, ScopeCapturesIntoCsvAndPng) {
  const auto csv = TestTempPath("square.csv");
  const TRun r = Cli("--virtual --signal square:1kHz,5V,0V scope --rate 20us --trigger none -o " +
                     csv.string());
  ASSERT_EQ(r.Code, 0) << r.Out;
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Time (s),Voltage (V)");
  std::vector<int> rising;
  double prev = 0;
  int index = 0;
  while (std::getline(in, line)) {
    const double volts = std::stod(line.substr(line.find(',') + 1));
    if (index > 0 && prev < 2.5 && volts >= 2.5) rising.push_back(index);
    if (index == 1) {
      EXPECT_EQ(line.substr(0, line.find(',')), "0.000020000");
    }
    prev = volts;
    ++index;
  }
  EXPECT_EQ(index, 2048);
  ASSERT_GE(rising.size(), 40u);
  for (std::size_t k = 1; k < rising.size(); ++k)
    EXPECT_EQ(rising[k] - rising[k - 1], 50);
  std::filesystem::remove(csv);

  const auto png = TestTempPath("sine.png");
  ASSERT_EQ(Cli("--virtual --signal sine:200Hz,4V,0.5V scope --blocks 2 -o " + png.string()).Code,
            0);
  std::ifstream p(png, std::ios::binary);
  char magic[8] = {};
  p.read(magic, 8);
  EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::filesystem::remove(png);

  const auto bad = TestTempPath("bad.csv");
  for (const std::string args : {"scope --range 0V -o ", "scope -o x.txt ",
                                 "--signal triangle scope -o ", "scope --threshold volts -o "})
    EXPECT_EQ(Cli("--virtual " + args + bad.string()).Code, 2) << args;
  EXPECT_FALSE(std::filesystem::exists(bad));
}
#endif

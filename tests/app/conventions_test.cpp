// kvprog-cli as a production script uses it: options in any place, numbers
// in every spelling, one form of error, exit codes that tell the truth, paths
// checked before the module is touched, Ctrl+C that leaves the line tidy.
#include <gtest/gtest.h>

#include "support/clirun.h"

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#ifdef KVPROG_CLI
namespace {

namespace fs = std::filesystem;

using CliConventions = TCliTest;

TRun Both(const std::string& args) {
  return RunCli(args, TCliOutput::Both);
}

TEST_F(CliConventions, GlobalOptionsAreTakenBeforeOrAfterTheCommand) {
  const std::string csv = P("c.csv");
  const std::vector<std::string> lines = {
      "info --virtual",
      "--virtual info",
      "scope --rate 20us -o " + csv + " --virtual --signal square:1kHz,5V,0V",
      "--virtual devices --search 24C02 -q",
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args);
    const TRun run = Both(args);
    EXPECT_EQ(run.Code, 0) << run.Out;
    EXPECT_EQ(run.Out.find("not expected"), std::string::npos) << run.Out;
  }
}

TEST_F(CliConventions, VersionAndParseErrorsInOneForm) {
  const TRun version = RunCli("--version");
  EXPECT_EQ(version.Code, 0);
  EXPECT_EQ(version.Out.rfind("kvprog-cli ", 0), 0u) << version.Out;

  // Words the parser did not expect are named in the order typed, prefixed.
  const TRun extra = RunCli("--virtual info first second", TCliOutput::Stderr);
  EXPECT_EQ(extra.Code, 2);
  EXPECT_EQ(extra.Out.rfind("kvprog-cli: ", 0), 0u) << extra.Out;
  EXPECT_NE(extra.Out.find("first second"), std::string::npos) << extra.Out;
  const TRun bad = RunCli("--virtual voltmeter --count 0", TCliOutput::Stderr);
  EXPECT_EQ(bad.Code, 2);
  EXPECT_EQ(bad.Out.rfind("kvprog-cli: ", 0), 0u) << bad.Out;
  EXPECT_NE(bad.Out.find("100000"), std::string::npos) << bad.Out;
}

TEST_F(CliConventions, ATransportNumberIsExplainedBesideThePanelsLine) {
  const TRun out = RunCli("--virtual --fault noreply@1 info");
  EXPECT_NE(out.Out.find("1000"), std::string::npos) << out.Out; // the panel's own line
  EXPECT_EQ(out.Out.find("means"), std::string::npos) << out.Out;
  const TRun err = RunCli("--virtual --fault noreply@1 info", TCliOutput::Stderr);
  EXPECT_EQ(err.Code, 1);
  EXPECT_NE(err.Out.find("kvprog-cli: 1000 means Timeout"), std::string::npos) << err.Out;
}

TEST_F(CliConventions, NumbersTakeEverySpellingAndBadOnesNameTheOption) {
  WriteRandom("image.bin", 256, 3);
  for (const char* at : {"10", "0x10", "10h"}) {
    SCOPED_TRACE(at);
    const TRun run =
        Both("--virtual -y program -d 24C02 -i " + P("image.bin") + " --serial-at " + at +
             " --serial-number 7 --serial-format u16le --target-dump " + P("dump.bin"));
    EXPECT_EQ(run.Code, 0) << run.Out;
    const auto dump = ReadFile(P("dump.bin"));
    ASSERT_EQ(dump.size(), 256u);
    EXPECT_EQ(dump[0x10], 7);
    EXPECT_EQ(dump[0x11], 0);
  }
  const TRun range = Both("--virtual read -d 24C02 --range 10h:1Fh -o " + P("r.bin"));
  EXPECT_EQ(range.Code, 0) << range.Out;
  EXPECT_EQ(ReadFile(P("r.bin")).size(), 16u);

  const TRun bad = RunCli("--virtual -y program -d 24C02 -i " + P("image.bin") +
                              " --serial-at GG --serial-number 1",
                          TCliOutput::Stderr);
  EXPECT_EQ(bad.Code, 2);
  EXPECT_NE(bad.Out.find("kvprog-cli: --serial-at GG"), std::string::npos) << bad.Out;
  for (const char* seconds : {"nan", "inf", "-1", "4000"}) {
    SCOPED_TRACE(seconds);
    const TRun pulse =
        RunCli(std::string("--virtual pulse --freq 1kHz --seconds ") + seconds, TCliOutput::Stderr);
    EXPECT_EQ(pulse.Code, 2) << pulse.Out;
  }
}

TEST_F(CliConventions, PathsAreCheckedBeforeTheModuleIsTouched) {
  WriteRandom("image.bin", 256, 4);
  fs::create_directories(P("folder"));
  const std::string folder = P("folder");
  struct {
    std::string Args;
    std::string Says;
  } cases[] = {
      {"--virtual --target-image " + folder + " read -d 24C02 -o " + P("o.bin"), "is a folder"},
      {"--virtual --target-eeprom " + folder + " read -d AT90S8515 -o " + P("o.bin"),
       "is a folder"},
      {"--virtual --target-image " + P("none.bin") + " read -d 24C02 -o " + P("o.bin"),
       "no such file"},
      {"--virtual read -d 24C02 -o " + folder, "is a folder"},
      {"--virtual read -d 24C02 -o -", "standard output"},
      {"--virtual -y program -d 24C02 -i -", "standard input"},
      {"--virtual -y program -d 24C02 -i " + folder, "is a folder"},
      {"--virtual run " + folder, "is a folder"},
      {"--virtual -y program -d 24C02 -i " + P("image.bin") + " --serial-at 0 --serial-file " +
           folder,
       "is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const TRun run = RunCli(c.Args, TCliOutput::Both);
    EXPECT_EQ(run.Code, 2) << run.Out;
    EXPECT_NE(run.Out.find("kvprog-cli: "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("terminate"), std::string::npos) << run.Out;
    // Nothing reached the module: its search line is never printed.
    EXPECT_EQ(run.Out.find("Found Device Programmer"), std::string::npos) << run.Out;
  }
}

TEST_F(CliConventions, ScopeWritesOnlyWhatItMeasured) {
  // A flat signal never crosses the trigger: no file, exit 1.
  const TRun none =
      RunCli("--virtual --signal square:1kHz,0V,0V scope --trigger single -o " + P("flat.csv"),
             TCliOutput::Stderr);
  EXPECT_EQ(none.Code, 1) << none.Out;
  EXPECT_NE(none.Out.find("never crossed the trigger"), std::string::npos) << none.Out;
  EXPECT_FALSE(fs::exists(P("flat.csv")));
  // A trigger that fires late: the file holds the samples from there on, no padding.
  const TRun late =
      Both("--virtual --signal square:1kHz,5V,0V scope --trigger single --edge falling -o " +
           P("late.csv"));
  EXPECT_EQ(late.Code, 0) << late.Out;
  {
    std::ifstream in(P("late.csv"));
    int lines = 0;
    for (std::string line; std::getline(in, line);)
      ++lines;
    EXPECT_GT(lines, 2);
    EXPECT_LT(lines, 1 + 2048) << "a padded block";
    EXPECT_NE(late.Out.find("Captured 1 block(s) of " + std::to_string(lines - 1) + " samples"),
              std::string::npos)
        << late.Out;
  }
  // Without a trigger the whole block is measured.
  const TRun all =
      Both("--virtual --signal square:1kHz,0V,0V scope --trigger none -o " + P("all.csv"));
  EXPECT_EQ(all.Code, 0) << all.Out;
  std::ifstream in(P("all.csv"));
  int lines = 0;
  for (std::string line; std::getline(in, line);)
    ++lines;
  EXPECT_EQ(lines, 1 + 2048);
}

TEST_F(CliConventions, TheVirtualModuleRunsA3V3PartWithJ1Open) {
  WriteRandom("image.bin", 4096, 5);
  const std::string program =
      "--virtual -y program -d M25P05 --range 0:FFF -i " + P("image.bin") + " --power 3.3V";
  const TRun closed = RunCli(program, TCliOutput::Both);
  EXPECT_EQ(closed.Code, 1) << closed.Out;
  EXPECT_NE(closed.Out.find("J1"), std::string::npos) << closed.Out;
  const TRun open = RunCli("--jumper J1=open " + program, TCliOutput::Both);
  EXPECT_EQ(open.Code, 0) << open.Out;
  // At 5 V the part works on the virtual module, but the line is warned.
  const TRun five = RunCli("--virtual -y program -d M25P05 --range 0:FFF -i " + P("image.bin"),
                           TCliOutput::Stderr);
  EXPECT_NE(five.Out.find("3.3 V part"), std::string::npos) << five.Out;
}

TEST_F(CliConventions, ARunExitsOneWhenTheScriptsDeviceOperationFailed) {
  WriteRandom("image.bin", 256, 6);
  std::ofstream(P("prog.pas")) << "begin\n  if not ProgramDevice then WriteLn('failed');\n"
                                  "  WriteLn('carried on');\nend.\n";
  const std::string run = "--virtual run " + P("prog.pas") + " --page 24C02 -i " + P("image.bin");
  const TRun ok = RunCli("-y " + run);
  EXPECT_EQ(ok.Code, 0) << ok.Out;
  EXPECT_EQ(ok.Out.find("failed"), std::string::npos) << ok.Out;
  const TRun stuck = RunCli("-y --fault part:nostick " + run);
  EXPECT_EQ(stuck.Code, 1) << stuck.Out;
  EXPECT_NE(stuck.Out.find("failed\ncarried on"), std::string::npos) << stuck.Out;
  // Refused confirmation (no terminal, no --yes): a failure too.
  EXPECT_EQ(RunCli(run).Code, 1);
  // A script that does not compile is an input error.
  std::ofstream(P("bad.pas")) << "begin\n  x := 1;\nend.\n";
  EXPECT_EQ(RunCli("run " + P("bad.pas")).Code, 2);
}

TEST_F(CliConventions, ADeviceScriptsHooksRunAsInTheGui) {
  WriteRandom("image.bin", 512, 8);
  const std::string scripts =
      " --devscripts " + std::string(KV_TEST_DATA) + "/../../packaging/DeviceScripts";
  const std::string program = scripts + " --virtual program -d Checked24C04 -i " + P("image.bin") +
                              " --target-dump " + P("dump.bin");
  // Its OnSelectDevice handler runs, and its Program handler asks first.
  const TRun yes = RunCli("-y" + program);
  EXPECT_EQ(yes.Code, 0) << yes.Out;
  EXPECT_TRUE(yes.Has("Checked24C04: WP must be tied low to program")) << yes.Out;
  EXPECT_NE(yes.Out.find("Programming: Success"), std::string::npos) << yes.Out;
  EXPECT_EQ(ReadFile(P("dump.bin")), ReadFile(P("image.bin")));
  // Refused: the handler programs nothing, and the line says so.
  const TRun no = RunCli(program, TCliOutput::Both);
  EXPECT_EQ(no.Code, 1) << no.Out;
  EXPECT_TRUE(no.Has("Checked24C04: tie WP low first")) << no.Out;
  EXPECT_NE(no.Out.find("ran no operation"), std::string::npos) << no.Out;
}

TEST_F(CliConventions, AHeadlessMessageBoxAnswersWithinItsOwnSet) {
  std::ofstream(P("ask.pas")) << "begin\n  WriteLn(MsgBox('Try again?', 'Copy', "
                                 "MB_ABORTRETRYIGNORE));\nend.\n";
  const TRun yes = RunCli("-y run " + P("ask.pas"));
  EXPECT_EQ(yes.Out, "4\n"); // IDRETRY
  const TRun no = RunCli("run " + P("ask.pas"), TCliOutput::Both);
  EXPECT_NE(no.Out.find("Try again?"), std::string::npos) << no.Out;
  EXPECT_NE(no.Out.find("\n3\n"), std::string::npos) << no.Out; // IDABORT
}

TEST_F(CliConventions, AnInterruptedLineSwitchesOffLogsAndGivesTheNumberBack) {
  WriteRandom("image.bin", 0x100000, 7);
  std::ofstream(P("serial.txt")) << "500\n";
  // The signal comes while the megabyte is being programmed.
  const std::string cmd = std::string(KVPROG_CLI) + " --virtual -y program -d M25P80 -i " +
                          P("image.bin") + " --serial-at 0 --serial-file " + P("serial.txt") +
                          " --log " + P("log.csv") + " --jumper J1=open --power 3.3V --realtime";
  const TRun run = RunShell("(" + cmd + " >" + P("out.txt") + " 2>" + P("err.txt") +
                            " </dev/null & pid=$!; sleep 1; kill -INT $pid; wait $pid; "
                            "echo $?)");
  const std::string err = [&] {
    std::ifstream in(P("err.txt"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_EQ(run.Out, "130\n") << err;
  EXPECT_NE(err.find("kvprog-cli: interrupted"), std::string::npos) << err;
  std::ifstream log(P("log.csv"));
  std::string header, line;
  std::getline(log, header);
  std::getline(log, line);
  EXPECT_EQ(line.substr(line.rfind(',') + 1), "interrupted") << line;
  // 500 went back: it is the first number handed out again.
  std::ifstream serial(P("serial.txt"));
  std::string next, returned;
  std::getline(serial, next);
  std::getline(serial, returned);
  EXPECT_TRUE(next == "500" || returned == "500") << next << "|" << returned;
}

} // namespace
#endif

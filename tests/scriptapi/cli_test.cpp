// Device scripts and scripts through kvprog-cli: script-made devices work
// with -d and devices; a script with --page reads and programs a virtual part.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "support/clirun.h"
#include "support/tempdir.h"

#ifdef KVPROG_CLI
namespace {

namespace fs = std::filesystem;

// Standard error is dropped: the lines checked are the command's own.
TRun Cli(const std::string& args) { return RunCli(args); }

const std::string Examples = std::string(KV_TEST_DATA) + "/../../packaging/DeviceScripts";

TEST(CliScripts, ShippedDeviceScriptsAddDevicesUsableWithD) {
  const TRun devices = Cli("--devscripts " + Examples + " devices --group \"Lab Parts\"");
  EXPECT_EQ(devices.Code, 0);
  EXPECT_TRUE(devices.Has("Lab24C02  24C02 with the lab's test pattern")) << devices.Out;
  const fs::path out = TestTempPath("lab.bin");
  const TRun read =
      Cli("--virtual --devscripts " + Examples + " read -d Lab24C02 -o " + out.string());
  EXPECT_EQ(read.Code, 0);
  EXPECT_TRUE(read.Has("Reading: Success  Device: Lab24C02 Range: 0 - FF")) << read.Out;
  EXPECT_EQ(fs::file_size(out), 256u);
  fs::remove(out);
}

TEST(CliScripts, WithoutTheOptionTheGuisDeviceScriptFolderIsImported) {
  const fs::path config = TestTempPath("config");
  fs::create_directories(config / "Morlisk" / "Korvane Suite");
  std::ofstream(config / "Morlisk" / "Korvane Suite" / "Device Programmer.conf")
      << "[ScriptEditor]\nDevScriptSearchPath=" << fs::absolute(Examples).string() << "\n";
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = before ? before : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const TRun fromOption = Cli("devices --group \"Lab Parts\"");
  const TRun none = Cli("--devscripts \"\" devices --group \"Lab Parts\"");
  if (before)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(config);
  EXPECT_TRUE(fromOption.Has("Lab24C02  24C02 with the lab's test pattern")) << fromOption.Out;
  EXPECT_FALSE(none.Has("Lab24C02  24C02 with the lab's test pattern")) << none.Out;
}

TEST(CliScripts, AScriptWithAPageProgramsAndReadsTheVirtualPart) {
  const fs::path script = TestTempPath("job.ksc"), dump = TestTempPath("job.bin");
  std::ofstream(script) << "var i: integer;\nbegin\n"
                           "  for i := 0 to 15 do SetByteHexEdit(i, i * 3);\n"
                           "  SetProgramRange(0, 15);\n"
                           "  if ProgramDevice then AddMsg('programmed');\n"
                           "  for i := 0 to 15 do SetByteHexEdit(i, 0);\n"
                           "  if ReadDevice then WriteLn('byte 5 = ', GetByteHexEdit(5));\nend.";
  const TRun run = Cli("--virtual --yes --target-dump " + dump.string() + " run " +
                       script.string() + " --page 24C02");
  EXPECT_EQ(run.Code, 0) << run.Out;
  EXPECT_TRUE(run.Has("Programming: Success  Device: 24C02 Range: 0 - 0F")) << run.Out;
  EXPECT_TRUE(run.Has("programmed"));
  EXPECT_TRUE(run.Has("Reading: Success  Device: 24C02 Range: 0 - 0F"));
  EXPECT_TRUE(run.Has("byte 5 = 15"));
  std::ifstream in(dump, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[15]), 45);
  // Without a page the page functions raise their error.
  std::ofstream(script) << "begin ReadDevice; end.";
  EXPECT_EQ(Cli("--virtual run " + script.string()).Code, 1);
  EXPECT_EQ(Cli("--virtual run " + script.string() + " --page NoSuchPart").Code, 2);
  fs::remove(script);
  fs::remove(dump);
}

TEST(CliScripts, TheExampleDeviceScriptRunsInEachLanguage) {
  for (const char* file :
       {"ExampleParts.kds", "OtherLanguages/ExampleParts_PascalScript.kds",
        "OtherLanguages/ExampleParts_JScript.kds", "OtherLanguages/ExampleParts_CppScript.kds",
        "OtherLanguages/ExampleParts_BasicScript.kds"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Cli("run " + Examples + "/" + file).Code, 0);
  }
  const TRun devices = Cli("--devscripts " + Examples + " devices --group \"Example Parts\"");
  EXPECT_EQ(devices.Code, 0);
  EXPECT_TRUE(devices.Has("Example24C08  24C08 added by an example script")) << devices.Out;
  EXPECT_TRUE(devices.Has("Example93C46  93C46 added by an example script")) << devices.Out;
}

// The same job on a page in each dialect, the language taken from the
// extension: program a range, read it back, and see a byte of the file.
TEST(CliScripts, EveryDialectWorksOnAPageWithAFile) {
  const std::pair<const char*, const char*> jobs[] = {
      {"job.js", "for (var i = 0; i < 16; i++) SetByteHexEdit(i, i * 3);\n"
                 "SetProgramRange(0, 15);\nif (ProgramDevice()) AddMsg(\"programmed\");\n"
                 "for (var i = 0; i < 16; i++) SetByteHexEdit(i, 0);\n"
                 "if (ReadDevice()) AddMsg(\"byte 5 = \" + GetByteHexEdit(5) + \", file \" + "
                 "GetByteHexEdit(16));\n"},
      {"job.cpp", "{\n  int i;\n  for (i = 0; i < 16; i++) SetByteHexEdit(i, i * 3);\n"
                  "  SetProgramRange(0, 15);\n  if (ProgramDevice()) AddMsg(\"programmed\");\n"
                  "  for (i = 0; i < 16; i++) SetByteHexEdit(i, 0);\n"
                  "  if (ReadDevice()) AddMsg(\"byte 5 = \" + IntToStr(GetByteHexEdit(5)) + "
                  "\", file \" + IntToStr(GetByteHexEdit(16)));\n}\n"},
      {"job.vb", "Dim i\nFor i = 0 To 15\n  SetByteHexEdit i, i * 3\nNext\n"
                 "SetProgramRange 0, 15\nIf ProgramDevice Then AddMsg \"programmed\"\n"
                 "For i = 0 To 15\n  SetByteHexEdit i, 0\nNext\n"
                 "If ReadDevice Then AddMsg \"byte 5 = \" & GetByteHexEdit(5) & \", file \" & "
                 "GetByteHexEdit(16)\n"},
      // PascalScript: the final dot may be left out.
      {"job.pas", "var i: integer;\nbegin\n  for i := 0 to 15 do SetByteHexEdit(i, i * 3);\n"
                  "  SetProgramRange(0, 15);\n  if ProgramDevice then AddMsg('programmed');\n"
                  "  for i := 0 to 15 do SetByteHexEdit(i, 0);\n"
                  "  if ReadDevice then AddMsg('byte 5 = ' + IntToStr(GetByteHexEdit(5)) + "
                  "', file ' + IntToStr(GetByteHexEdit(16)));\nend\n"},
  };
  const fs::path data = TestTempPath("job-data.bin");
  std::string bytes(256, '\xFF');
  bytes[16] = 66;
  std::ofstream(data, std::ios::binary) << bytes;
  for (const auto& [name, source] : jobs) {
    SCOPED_TRACE(name);
    const fs::path script = TestTempPath(name);
    std::ofstream(script) << source;
    const TRun run =
        Cli("--virtual --yes run " + script.string() + " --page 24C02 -i " + data.string());
    EXPECT_EQ(run.Code, 0) << run.Out;
    EXPECT_TRUE(run.Has("Programming: Success  Device: 24C02 Range: 0 - 0F")) << run.Out;
    EXPECT_TRUE(run.Has("programmed"));
    EXPECT_TRUE(run.Has("Reading: Success  Device: 24C02 Range: 0 - 0F"));
    EXPECT_TRUE(run.Has("byte 5 = 15, file 66"));
    fs::remove(script);
  }
  fs::remove(data);
}

TEST(CliScripts, TheLanguageComesFromTheOptionTheLineOrTheExtension) {
  const fs::path txt = TestTempPath("hello.txt"), ksc = TestTempPath("hello.ksc");
  std::ofstream(txt) << "AddMsg(\"hello\");";
  EXPECT_TRUE(Cli("run " + txt.string() + " --language jscript").Has("hello"));
  EXPECT_EQ(Cli("run " + txt.string()).Code, 2); // read as Pascal: no program, an input error
  std::ofstream(txt) << "#language BasicScript\nAddMsg \"hello\"";
  EXPECT_TRUE(Cli("run " + txt.string()).Has("hello"));
  // ".ksc" is the Pascal Script engine's, which wants the final dot.
  std::ofstream(ksc) << "begin AddMsg('hello'); end";
  EXPECT_EQ(Cli("run " + ksc.string()).Code, 2);
  EXPECT_EQ(Cli("run " + ksc.string() + " --language cobol").Code, 2);
  fs::remove(txt);
  fs::remove(ksc);
}

} // namespace
#endif

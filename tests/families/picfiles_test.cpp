// Files assembled by gpasm (tests/data/pic/*.asm) on the virtual parts: the
// program words, IDs, configuration word and EEPROM data they hold reach the
// part, read back and verify; a changed word is one verify error; chip erase
// then blank check.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/datafile.h"
#include "families/pic12f509.h"
#include "families/pic16f84.h"
#include "familyrig.h"
#include "sim/picpart.h"

namespace {

const std::string PicData = std::string(KV_TEST_DATA) + "/pic/";

std::vector<std::uint8_t> LoadHex(const std::string& name) {
  TXHexEdit file;
  const TLoadResult r = LoadDataFile(PicData + name, file, TLoadMode::Strict);
  EXPECT_EQ(r.Status, TLoadStatus::Loaded) << r.Message;
  return {file.Data(), file.Data() + file.DataSize()};
}

std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// The file into the page's buffer as the device lays it out, blank elsewhere.
void Put(TFamilyRig& f, std::vector<std::uint8_t> bytes) {
  f.Device->FileToBuffer(bytes);
  ASSERT_LE(bytes.size(), static_cast<std::size_t>(f.Buffer.DataSize()));
  std::fill(f.Buffer.Data(), f.Buffer.Data() + f.Buffer.DataSize(), 0xFF);
  std::copy(bytes.begin(), bytes.end(), f.Buffer.Data());
}

TEST(PicFiles, MidRangeFileProgramsReadsVerifiesAndErases) {
  TFamilyRig f("p16f84");
  Put(f, LoadHex("blink16f84.hex"));
  ASSERT_EQ(f.Press("Program"), trSuccess) << f.LastLine();
  const auto chip = f.Socket->Dump();
  EXPECT_EQ(WordAt(chip, 0x0), 0x1683);    // bsf STATUS, RP0
  EXPECT_EQ(WordAt(chip, 0x8), 0x2803);    // goto loop
  EXPECT_EQ(WordAt(chip, 0x4000), 0x0001); // ID words, a nibble each
  EXPECT_EQ(WordAt(chip, 0x4006), 0x0004);
  EXPECT_EQ(WordAt(chip, 0x400E), 0x3FF1); // configuration word
  EXPECT_EQ(WordAt(chip, 0x4200), 0x0012); // EEPROM data
  EXPECT_EQ(WordAt(chip, 0x4206), 0x0078);
  EXPECT_TRUE(f.TargetIdle());

  std::fill(f.Buffer.Data(), f.Buffer.Data() + f.Buffer.DataSize(), 0);
  ASSERT_EQ(f.Press("Read"), trSuccess) << f.LastLine();
  EXPECT_EQ(WordAt(f.BufferBytes(), 0x400E), 0x3FF1);
  EXPECT_EQ(WordAt(f.BufferBytes(), 0x4202), 0x0034);
  ASSERT_EQ(f.Press("Verify"), trSuccess);
  EXPECT_EQ(TaskForm().ErrorCount, 0);

  f.Buffer.Data()[0x6] ^= 0x01; // one word changed
  f.Press("Verify");
  EXPECT_EQ(TaskForm().ErrorCount, 1);

  ASSERT_EQ(f.Press("Disable Protection"), trSuccess) << f.LastLine();
  ASSERT_EQ(f.Press("Blank Check"), trSuccess);
  EXPECT_EQ(TaskForm().ErrorCount, 0) << f.LastLine();
}

TEST(PicFiles, BaselineFileTakesItsConfigurationWordFromWordFFFh) {
  TFamilyRig f("p12f509");
  std::vector<std::uint8_t> file = LoadHex("blink12f509.hex");
  ASSERT_EQ(file.size(), 0x2000u); // the assembler's word FFFh
  Put(f, file);
  EXPECT_EQ(WordAt(f.BufferBytes(), 0xFFE), 0x0FEA);
  ASSERT_EQ(f.Press("Program"), trSuccess) << f.LastLine();
  const auto chip = f.Socket->Dump();
  EXPECT_EQ(WordAt(chip, 0x0), 0x0025);   // movwf OSCCAL
  EXPECT_EQ(WordAt(chip, 0x802), 0x000A); // ID words, a nibble each
  EXPECT_EQ(WordAt(chip, 0xFFE), 0x0FEA); // configuration word
  EXPECT_EQ(WordAt(chip, 0x7FE), 0x0C24); // the factory calibration stayed
  ASSERT_EQ(f.Press("Verify"), trSuccess);
  EXPECT_EQ(TaskForm().ErrorCount, 0) << f.LastLine();

  // Saved back, the word returns to FFFh and the file reloads the same.
  std::vector<std::uint8_t> saved = f.BufferBytes();
  f.Device->BufferToFile(saved);
  ASSERT_EQ(saved.size(), 0x2000u);
  EXPECT_EQ(WordAt(saved, 0x1FFE), 0x0FEA);
  EXPECT_EQ(WordAt(saved, 0xFFE), 0xFFFF);
  f.Device->FileToBuffer(saved);
  EXPECT_EQ(saved, f.BufferBytes());

  ASSERT_EQ(f.Press("Chip Erase"), trSuccess) << f.LastLine();
  ASSERT_EQ(f.Press("Blank Check"), trSuccess);
  EXPECT_EQ(TaskForm().ErrorCount, 0) << f.LastLine();
}

TEST(PicFiles, BaselineFileWithDataPastThePartIsLeftAlone) {
  TFamilyRig f("p12f509");
  std::vector<std::uint8_t> file(0x2000, 0xFF);
  file[0x1800] = 0x12;
  const std::vector<std::uint8_t> before = file;
  f.Device->FileToBuffer(file);
  EXPECT_EQ(file, before);
}

#ifdef KVPROG_CLI
std::string RunCli(const std::string& args, int& code) {
  std::string out;
  FILE* p =
      popen((std::string(KVPROG_CLI) + " --virtual " + args + " 2>&1 </dev/null").c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p))
    out += buf;
  const int status = pclose(p);
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(PicFiles, CommandLineProgramsVerifiesAndErasesTheMidRangeFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kv_pic_cli_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string hex = PicData + "blink16f84.hex";
  const std::string dump = (dir / "chip.bin").string();
  int code = -1;
  std::string out = RunCli("program -y -d PIC16F84 -i " + hex + " --target-dump " + dump, code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Programming: Success  Device: PIC16F84"), std::string::npos) << out;
  std::ifstream in(dump, std::ios::binary);
  const std::vector<std::uint8_t> chip{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GE(chip.size(), 0x4208u);
  EXPECT_EQ(WordAt(chip, 0x400E), 0x3FF1);
  EXPECT_EQ(WordAt(chip, 0x4200), 0x0012);

  // Verify against the part just programmed: the target image carries it over.
  out = RunCli("verify -d PIC16F84 -i " + hex + " --target-image " + dump, code);
  EXPECT_EQ(code, 0) << out;
  out = RunCli("verify -d PIC16F84 -i " + hex + " --areas config", code);
  EXPECT_EQ(code, 1) << out; // a blank part's configuration word differs
  out = RunCli("verify -d PIC16F84 -i " + hex + " --areas flash", code);
  EXPECT_EQ(code, 2) << out;
  out = RunCli("erase -y -d PIC16F84 --target-image " + dump + " --target-dump " + dump, code);
  EXPECT_EQ(code, 0) << out;
  out = RunCli("blank -d PIC16F84 --target-image " + dump, code);
  EXPECT_EQ(code, 0) << out;
  fs::remove_all(dir);
}
#endif

} // namespace

#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/serialnumbers.h"

namespace fs = std::filesystem;

namespace {

TEST(SerialFormat, EncodesEachLayoutAndRefusesNumbersThatDoNotFit) {
  struct TCase {
    const char* Format;
    std::uint64_t Number;
    int Width;
    std::vector<std::uint8_t> Bytes; // empty: refused
  };
  const TCase cases[] = {
      {"dec-ascii", 1000, 8, {'0', '0', '0', '0', '1', '0', '0', '0'}},
      {"HEX-ASCII", 0xBEEF, 6, {'0', '0', 'B', 'E', 'E', 'F'}},
      {"u16le", 0x1234, 8, {0x34, 0x12}},
      {"u16be", 0x1234, 8, {0x12, 0x34}},
      {"u32le", 0x12345678, 8, {0x78, 0x56, 0x34, 0x12}},
      {"u32be", 0x12345678, 8, {0x12, 0x34, 0x56, 0x78}},
      {"dec-ascii", 123456789, 9, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
      {"dec-ascii", 123456789, 8, {}},
      {"hex-ascii", 0x100, 2, {}},
      {"u16le", 0x10000, 8, {}},
      {"u32be", 0x100000000, 8, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Format) + " " + std::to_string(c.Number));
    const auto format = ParseSerialFormat(c.Format);
    ASSERT_TRUE(format);
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_EQ(EncodeSerial(c.Number, *format, c.Width, bytes, error), !c.Bytes.empty());
    if (c.Bytes.empty())
      EXPECT_FALSE(error.empty());
    else
      EXPECT_EQ(bytes, c.Bytes);
  }
  EXPECT_FALSE(ParseSerialFormat("u24le"));
}

class SerialFile : public ::testing::Test {
protected:
  fs::path Dir = TestTempPath("serialfile");
  std::string Path = (Dir / "serial.txt").string();
  void SetUp() override { fs::create_directories(Dir); }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Contents() const {
    std::ifstream in(Path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(SerialFile, HandsOutNumbersAndTakesBackThoseOfFailedParts) {
  TSerialFile file(Path);
  std::uint64_t n = 0;
  std::string error;
  EXPECT_FALSE(file.Take(std::nullopt, 1, n, error)) << "no file and no first number";
  EXPECT_FALSE(fs::exists(Path));

  ASSERT_TRUE(file.Take(100, 5, n, error)) << error;
  EXPECT_EQ(n, 100u);
  EXPECT_EQ(Contents(), "105\n");
  // Once the file exists it says where the line has got to.
  ASSERT_TRUE(file.Take(7, 5, n, error));
  EXPECT_EQ(n, 105u);
  ASSERT_TRUE(file.Take(7, 5, n, error));
  EXPECT_EQ(n, 110u);

  // The last number given back: the file reads as before it was taken.
  ASSERT_TRUE(file.GiveBack(110, 5, error));
  EXPECT_EQ(Contents(), "110\n");
  // An earlier one is kept aside and handed out first, lowest first.
  ASSERT_TRUE(file.Take(7, 5, n, error));
  ASSERT_TRUE(file.GiveBack(105, 5, error));
  ASSERT_TRUE(file.GiveBack(100, 5, error));
  EXPECT_EQ(Contents(), "115\n100 105\n");
  for (std::uint64_t want : {100u, 105u, 115u}) {
    ASSERT_TRUE(file.Take(7, 5, n, error));
    EXPECT_EQ(n, want);
  }
  EXPECT_EQ(Contents(), "120\n");
  EXPECT_FALSE(fs::exists(Path + ".tmp"));
}

TEST_F(SerialFile, ADamagedFileIsRefusedAndLeftAsItIs) {
  for (const char* text : {"", "12x\n", "0x10\n", "-3\n", "10\n4 five\n"}) {
    SCOPED_TRACE(text);
    std::ofstream(Path, std::ios::trunc) << text;
    TSerialFile file(Path);
    std::uint64_t n = 0;
    std::string error;
    EXPECT_FALSE(file.Check(error));
    EXPECT_FALSE(file.Take(1, 1, n, error));
    EXPECT_NE(error.find(Path), std::string::npos) << error;
    EXPECT_EQ(Contents(), text);
  }
}

// Processes taking numbers at the same time never get the same one, and none
// is skipped.
TEST_F(SerialFile, ProcessesSharingTheFileNeverGetTheSameNumber) {
  constexpr int Processes = 4, Each = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < Processes; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::ofstream out(Dir / ("taken" + std::to_string(p)));
      TSerialFile file(Path);
      for (int i = 0; i < Each; ++i) {
        std::uint64_t n = 0;
        std::string error;
        if (!file.Take(5000, 1, n, error)) ::_exit(1);
        out << n << "\n" << std::flush;
        // Every third one fails and comes back for someone else.
        if (i % 3 == 2 && !file.GiveBack(n, 1, error)) ::_exit(1);
        if (i % 3 == 2) out << "-" << n << "\n" << std::flush;
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // What each kept: taken and not given back.
  std::multiset<std::uint64_t> kept;
  for (int p = 0; p < Processes; ++p) {
    std::ifstream in(Dir / ("taken" + std::to_string(p)));
    std::string word;
    while (in >> word) {
      if (word[0] == '-')
        kept.erase(kept.find(std::stoull(word.substr(1))));
      else
        kept.insert(std::stoull(word));
    }
  }
  const std::set<std::uint64_t> distinct(kept.begin(), kept.end());
  EXPECT_EQ(distinct.size(), kept.size()) << "a number was handed out twice";
  // The file: the next new number, then those given back. With the kept ones
  // they fill 5000 .. next-1 without a gap and without an overlap.
  std::istringstream state(Contents());
  std::uint64_t next = 0, back = 0;
  ASSERT_TRUE(state >> next);
  std::set<std::uint64_t> all = distinct;
  while (state >> back)
    EXPECT_TRUE(all.insert(back).second) << back << " is both kept and given back";
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(*all.begin(), 5000u);
  EXPECT_EQ(*all.rbegin(), next - 1);
  EXPECT_EQ(all.size(), next - 5000);
}

} // namespace

// Job files: a production run of program fixed in one TOML file, checked
// key by key before anything is touched, and run part after part.
#include <gtest/gtest.h>

#include "support/clirun.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/factorydb.h"

#ifdef KVPROG_CLI
namespace {

namespace fs = std::filesystem;

class Job : public TCliTest {
protected:
  std::string Crc; // the image's CRC-32 as kvprog-cli crc prints it
  void SetUp() override {
    TCliTest::SetUp();
    WriteFile(P("image.bin"), std::vector<unsigned char>(256, 0x5A));
    Crc = RunCli("crc -i " + P("image.bin")).Out;
    ASSERT_FALSE(Crc.empty());
    Crc.pop_back();
  }
  // A job file of `text` as job.kvjob.
  void WriteJob(const std::string& text) const { std::ofstream(P("job.kvjob")) << text; }
  // The usual job: a 24C02 with a number at 10h from the database's pool.
  std::string Usual(const std::string& serialExtra = "") const {
    return "[job]\n"
           "name = \"board-a 2.1\"\n"
           "[device]\n"
           "name = \"24C02\"\n"
           "[image]\n"
           "file = \"image.bin\"\n"
           "crc = \"" +
           Crc +
           "\"\n"
           "[serial]\n"
           "at = 0x10\n"
           "start = 1000\n"
           "format = \"u16be\"\n" +
           serialExtra +
           "[log]\n"
           "db = \"sqlite:line.db\"\n"
           "csv = \"line.csv\"\n";
  }
};

// Every kind of mistake names the file, the line and the key, and the job
// does nothing: no database, no log, the module untouched.
TEST_F(Job, ABadJobNamesFileLineAndKeyAndChangesNothing) {
  struct TCase {
    std::string Text;
    std::string Says;
  };
  const std::string device = "[device]\nname = \"24C02\"\n";
  const std::string image = "[image]\nfile = \"image.bin\"\ncrc = \"" + Crc + "\"\n";
  const std::vector<TCase> cases = {
      {"[device\nname = \"24C02\"\n", "job.kvjob:1:8: "},
      {device + image + "[serial]\nat = 0x10\nstrat = 1000\n",
       "job.kvjob:8: serial.strat: unknown key (did you mean serial.start?)"},
      {device + image + "[seriel]\nat = 0x10\n",
       "job.kvjob:6: seriel: unknown table (did you mean [serial]?)"},
      {"name = \"x\"\n" + device + image,
       "job.kvjob:1: name: unknown key outside every table (did you mean job.name, under [job]?)"},
      {device + image + "[serial]\nat = 0x10\nstart = 1\nwidth = \"8\"\n",
       "job.kvjob:9: serial.width: expected an integer, found string"},
      {device + image + "[image.extra]\n", "job.kvjob:6: image.extra: unknown key"},
      {device + "[image]\nfile = \"image.bin\"\n", "job.kvjob:3: image.crc: missing: the data "
                                                   "file's CRC-32"},
      {image, "job.kvjob: [device]: missing"},
      {device + image + "[serial]\nat = 0x10\nstart = 1\nformat = \"ascii\"\n",
       "job.kvjob:9: serial.format: 'ascii': dec-ascii, hex-ascii"},
      {device + image + "[serial]\nat = 0x10\n",
       "job.kvjob:6: serial: the numbers come from serial.start, serial.file or the database"},
      {device + image + "[serial]\nat = 0x10\nfile = \"s.txt\"\n[log]\ndb = \"sqlite:l.db\"\n",
       "job.kvjob:8: serial.file: and log.db: the numbers come from one of them"},
      {"[device]\nname = \"24C99\"\n" + image, "job.kvjob:2: device.name: no device named '24C99'"},
      {device + "power = \"7V\"\n" + image, "job.kvjob:3: device.power: '7V': 24C02: "},
      {device + "osc = 4000\n" + image,
       "job.kvjob:3: device.osc: the 24C02's panel has no oscillator box"},
      {device + "areas = []\n" + image,
       "job.kvjob:3: device.areas: expected a string or an array of strings, found an empty "
       "array"},
      {device + "[image]\nfile = \"image.bin\"\ncrc = \"12345678h\"\n",
       "job.kvjob:5: image.crc: " + P("image.bin") + " has CRC-32 " + Crc +
           ", the job expects 12345678h: the file is not the job's image"},
      {device + "[image]\nfile = \"none.bin\"\ncrc = 1\n",
       "job.kvjob:4: image.file: " + P("none.bin") + ": no such file"},
      {device + image + "[log]\ndb = \"mysql://line\"\n",
       "job.kvjob:7: log.db: 'mysql://line': expected sqlite:PATH or postgresql://"},
      {device + image + "[module]\nname = \"EZUSB-0\"\nserial = \"0123ABCD\"\n",
       "job.kvjob:8: module.serial: and module.name: give one of them"},
      // What only the device's panel knows: the number's bytes past the range.
      {device + "range = \"0:F\"\n" + image +
           "[serial]\nat = 0x10\nstart = 1\n[log]\ndb = \"sqlite:line.db\"\n",
       "--serial-at 10: the serial number's 8 bytes lie outside the range programmed (0 - F)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    WriteJob(c.Text);
    for (const char* action : {"check", "run"}) {
      const TRun run =
          RunShell("cd " + Dir.string() + " && " + KVPROG_CLI + " --virtual job " + action +
                   " job.kvjob --target-dump " + P("dump.bin") + " 2>&1 >/dev/null </dev/null");
      EXPECT_EQ(run.Code, 2) << action;
      EXPECT_NE(run.Out.find(c.Says), std::string::npos) << action << "\n" << run.Out;
    }
    EXPECT_FALSE(fs::exists(P("dump.bin"))) << "the module was not touched";
    EXPECT_FALSE(fs::exists(P("line.db")));
    EXPECT_FALSE(fs::exists(P("line.csv")));
  }
  // Every mistake at once, one line each.
  WriteJob(device + "power = 5\n[image]\nfile = 3\n[serial]\nwidth = 0\n");
  const TRun all = RunCli("job check " + P("job.kvjob"), TCliOutput::Stderr);
  EXPECT_EQ(all.Code, 2);
  for (const char* line : {"job.kvjob:3: device.power: expected a string, found integer",
                           "job.kvjob:5: image.file: expected a string, found integer",
                           "job.kvjob:4: image.crc: missing", "job.kvjob:6: serial.at: missing",
                           "job.kvjob:7: serial.width: from 1 to 20 characters"})
    EXPECT_NE(all.Out.find(line), std::string::npos) << line << "\n" << all.Out;
}

// check resolves the job's paths against its folder and shows the program
// command each part runs as; run programs that many parts with the line's
// station and operator, every number once, every part a row.
TEST_F(Job, RunProgramsPartsAsTheJobSays) {
  WriteJob(Usual());
  const TRun checked =
      RunShell("cd / && " + std::string(KVPROG_CLI) + " --virtual=4 job check " + P("job.kvjob") +
               " --station st1 --module EZUSB-2 2>/dev/null </dev/null");
  EXPECT_EQ(checked.Code, 0) << checked.Out;
  EXPECT_EQ(checked.Out, P("job.kvjob") + ": job \"board-a 2.1\" is ready; each part runs as\n" +
                             "kvprog-cli -y --virtual=4 --module EZUSB-2 program -d 24C02 -i " +
                             P("image.bin") + " --expect-crc " + Crc +
                             " --serial-at 10 --serial-number 1000 --serial-format u16be "
                             "--serial-step 1 --product default --db sqlite:" +
                             P("line.db") + " --log " + P("line.csv") + " --station st1\n");
  EXPECT_FALSE(fs::exists(P("line.db")));

  const TRun run = RunShell("cd / && " + std::string(KVPROG_CLI) + " -q --virtual=4 job run " +
                            P("job.kvjob") + " --count 3 --station st1 --operator ann " +
                            "--target-dump " + P("dump.bin") + " 2>&1 </dev/null");
  EXPECT_EQ(run.Code, 0) << run.Out;
  EXPECT_TRUE(run.Has("Job \"board-a 2.1\": 3 parts passed, 0 failed")) << run.Out;
  const auto dump = ReadFile(P("dump.bin"));
  ASSERT_EQ(dump.size(), 256u);
  EXPECT_EQ(dump[0x10] << 8 | dump[0x11], 1002) << "the last part's number";

  TFactoryDb db;
  std::string error;
  ASSERT_TRUE(db.Open("sqlite:" + P("line.db"), error)) << error;
  TDbStatement rows(db, "SELECT serial, station, operator, image, exit_code FROM operations "
                        "ORDER BY id");
  int serial = 1000;
  while (rows.Row(error)) {
    EXPECT_EQ(rows.Int(0), serial++);
    EXPECT_EQ(rows.Text(1), "st1");
    EXPECT_EQ(rows.Text(2), "ann");
    EXPECT_EQ(rows.Text(3), P("image.bin"));
    EXPECT_EQ(rows.Int(4), 0);
  }
  EXPECT_EQ(serial, 1003);
  std::ifstream csv(P("line.csv"));
  int lines = 0;
  for (std::string line; std::getline(csv, line);)
    ++lines;
  EXPECT_EQ(lines, 4) << "the header and one line a part";
}

// A part that fails gives its number back and the job goes on; a module
// that is not there ends it.
TEST_F(Job, FailedPartsGoOnAndAMissingModuleEndsTheJob) {
  WriteJob(Usual());
  const TRun failing =
      RunCli("-q --virtual --fault part:nostick job run " + P("job.kvjob") + " --count 2");
  EXPECT_EQ(failing.Code, 1);
  EXPECT_TRUE(failing.Has("Job \"board-a 2.1\": 0 parts passed, 2 failed")) << failing.Out;
  const TRun next = RunCli("-q --virtual job run " + P("job.kvjob"));
  EXPECT_EQ(next.Code, 0);
  EXPECT_TRUE(next.Has("Job \"board-a 2.1\": 1 part passed, 0 failed")) << next.Out;

  const TRun missing =
      RunCli("-q --virtual --module EZUSB-3 job run " + P("job.kvjob") + " --count 5");
  EXPECT_EQ(missing.Code, 3);
  EXPECT_TRUE(missing.Has("Job \"board-a 2.1\": 0 parts passed, 1 failed")) << missing.Out;

  TFactoryDb db;
  std::string error;
  ASSERT_TRUE(db.Open("sqlite:" + P("line.db"), error)) << error;
  TDbStatement numbers(db, "SELECT number, state FROM serials ORDER BY number");
  std::vector<std::string> states;
  while (numbers.Row(error))
    states.push_back(std::to_string(numbers.Int(0)) + " " + numbers.Text(1));
  EXPECT_EQ(states, std::vector<std::string>{"1000 used"})
      << "a failed part's number goes out again";
}

// The job's module unless the line names another; a count that never ends
// needs a real module.
TEST_F(Job, TheLineChoosesTheModuleOverTheJob) {
  WriteJob(Usual() + "[module]\nname = \"EZUSB-1\"\n");
  EXPECT_EQ(RunCli("-q --virtual=2 job run " + P("job.kvjob")).Code, 0);
  EXPECT_EQ(RunCli("-q --virtual=2 --serial 0123ABCD job run " + P("job.kvjob")).Code, 0);
  EXPECT_EQ(RunCli("-q --virtual=2 job run " + P("job.kvjob") + " --count 0").Code, 2);
  TFactoryDb db;
  std::string error;
  ASSERT_TRUE(db.Open("sqlite:" + P("line.db"), error)) << error;
  TDbStatement rows(db, "SELECT module FROM operations ORDER BY id");
  std::vector<std::string> modules;
  while (rows.Row(error))
    modules.push_back(rows.Text(0));
  EXPECT_EQ(modules, (std::vector<std::string>{"0123ABCE", "0123ABCD"}));
}

} // namespace
#endif

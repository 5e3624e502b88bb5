// The MC68HC05 bootloader and MC68HC11 bootstrap families beyond the harness:
// areas and oscillator of the MCU panel, the frames and rates sent, block
// sizes, the automatic baud search, the connection test and the faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devices/configreg.h"
#include "families/hc05frame.h"
#include "families/m68hc05b.h"
#include "families/m68hc11k.h"
#include "familyrig.h"
#include "link/protocol/blockframe.h"
#include "sim/motorolapart.h"

namespace {

using TFrameLog = TRecordingGroup;

class Mcu : public TFamilyTest {
protected:
  THC05Frame& Panel() { return Page.Panel<THC05Frame>(); }
  TMotorolaPart* Chip() { return Part<TMotorolaPart>(); }
  TFrameLog& Log() { return Record(MotorolaGroup); }
  // Matches a whole message line exactly, not a substring, so each expected text must be the full
  // line the message panel shows.
  bool HasLine(const std::string& text) {
    return std::find(Lines().begin(), Lines().end(), text) != Lines().end();
  }
};

// On mc05b6 the EEPROM view puts offset 0 at address 0x100 and spans 256 bytes (0..0xFF).
// Switching to all memory gives base 0 and 0x2000 bytes, so the end edit accepts 1FFF but rejects
// 2000, one past the buffer.
TEST_F(Mcu, AreasSetRangeBaseAndButtons) {
  Use("mc05b6");
  THC05Frame& p = Panel();
  EXPECT_EQ(Front(), &p);
  EXPECT_TRUE(p.EEPROMSelected());
  EXPECT_EQ(p.BaseAddress, 0x100);
  EXPECT_EQ(p.RangeEnd, 0xFF);
  EXPECT_TRUE(p.ProgramBtn.Enabled);
  std::string error;
  ASSERT_TRUE(p.SetInput("area", "all", error)) << error;
  EXPECT_EQ(p.BaseAddress, 0);
  EXPECT_EQ(p.RangeStart, 0);
  EXPECT_EQ(p.RangeEnd, 0x1FFF);
  // Program and blank check are disabled in the all-memory view; only the EEPROM view leaves
  // Program enabled.
  EXPECT_FALSE(p.ProgramBtn.Enabled);
  EXPECT_FALSE(p.BlankCheckBtn.Enabled);
  EXPECT_TRUE(p.EndEditChange("1FFF"));
  EXPECT_FALSE(p.EndEditChange("2000"));
  EXPECT_EQ(Buffer.DataSize(), 0x2000);
  ASSERT_TRUE(p.SetInput("area", "eeprom", error));
  EXPECT_EQ(p.RangeEnd, 0xFF);
  // This part has no "flash" area, so the input is refused.
  EXPECT_FALSE(p.SetInput("area", "flash", error));
  EXPECT_EQ(Con().PinNames[7], "PD4");
}

// With no EEPROM, the panel falls back to all memory and greys out the EEPROM radio, so asking for
// "eeprom" is refused and leaves the selection unchanged.
TEST_F(Mcu, APartWithoutEepromShowsAllMemory) {
  Use("mc05b4");
  THC05Frame& p = Panel();
  EXPECT_TRUE(p.AllMemRadio.Checked);
  EXPECT_FALSE(p.EEPROMRadio.Checked);
  EXPECT_FALSE(p.EEPROMRadio.Enabled);
  EXPECT_EQ(p.RangeEnd, 0x1FFF);
  std::string error;
  EXPECT_FALSE(p.SetInput("area", "eeprom", error));
  EXPECT_TRUE(p.AllMemRadio.Checked);
}

// The HC11 row offers "Auto", read back as oscillator 0. The HC05B list has no "Auto" and refuses
// the non-numeric "4x". The rate scales with the crystal: 2000 kHz gives 4800 and 4000 kHz gives
// 9600, which is kHz times 2.4.
TEST_F(Mcu, OscillatorListFollowsTheClass) {
  Use("mc11e9_4");
  EXPECT_EQ(Panel().OscillatorText, "Auto");
  EXPECT_EQ(Panel().GetOscillator(), 0);
  EXPECT_EQ(Con().PinNames[5], "MODB");
  Use("mc05b6");
  EXPECT_EQ(Panel().OscillatorText, "4000");
  EXPECT_EQ(std::count(Panel().OscillatorItems.begin(), Panel().OscillatorItems.end(), "Auto"), 0);
  std::string error;
  EXPECT_FALSE(Panel().SetInput("osc", "auto", error));
  EXPECT_FALSE(Panel().SetInput("osc", "4x", error));
  EXPECT_TRUE(Panel().SetInput("osc", "2000", error));
  EXPECT_EQ(Panel().GetOscillator(), 2000);
  EXPECT_FLOAT_EQ(TMC68HC05B::BitRateOf(2000), 4800.0f);
  EXPECT_FLOAT_EQ(TMC68HC05B::BitRateOf(4000), 9600.0f);
}

// Each class's read talker (its size in the start frame), start command and pins.
TEST_F(Mcu, ClassesDifferInTalkersStartAndPins) {
  // P6 and P8 are checked against PinNames[5] and [7], the sixth and eighth zero-based entries;
  // ReadSize and WriteSize are the talker lengths sent in the start frame.
  struct TCase {
    const char* Id;
    std::uint16_t Start;
    int ReadSize, WriteSize;
    const char* P6;
    const char* P8;
  };
  const TCase cases[] = {
      {"mc05b6", CmdMotStartTalker, 57, 128, "PD3", "PD4"},
      {"m05x16", CmdMotStartTalker, 57, 128, "PD3,PD4", "TCAP2"},
      {"m705b16", CmdMotStartTalker, 90, 216, "PD3,PD4", "Unused"},
      {"05e6_4", CmdMotStartTalkerE, 37, 93, "PC2", "PC3"},
      {"05e67054", CmdMotStartTalkerE, 37, 93, "PC2", "PC3,PC4"},
      {"05l28_4", CmdMotStartTalkerE, 36, 103, "PB3,PB6", "Unused"},
      {"05h12", CmdMotStartTalkerE, 38, 102, "PB3", "Unused"},
      {"05p3_4E2", CmdMotStartTalkerE, 62, 120, "PA3", "Unused"},
      {"05p3_4", CmdMotStartTalkerE, 37, 91, "PC2", "PC3"},
      {"11k4", CmdMotStartTalkerHC11, 59, 114, "MODB", "MODA"},
      {"11ea9", CmdMotStartTalkerHC11, 84, 150, "MODB", "MODA"},
      {"mc11a8", CmdMotStartTalkerHC11, 74, 140, "MODB", "MODA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    // Rows with a non-zero XFreq get their crystal typed into the box before the presses; a zero
    // XFreq keeps the panel's default.
    if (Device->XFreq) {
      std::string error;
      ASSERT_TRUE(Panel().SetInput("osc", std::to_string(Device->XFreq), error));
    }
    TFrameLog& log = Log();
    ASSERT_EQ(Press("Read"), trSuccess) << LastLine();
    ASSERT_EQ(Press("Program"), trSuccess) << LastLine();
    // Read is pressed before Program, so the first recorded start frame carries the read talker's
    // size and the second the write talker's.
    const auto starts = log.Of(c.Start);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0][MotTalkerLength], c.ReadSize);
    EXPECT_EQ(starts[1][MotTalkerLength], c.WriteSize);
    EXPECT_EQ(Con().PinNames[5], c.P6);
    EXPECT_EQ(Con().PinNames[7], c.P8);
  }
}

TEST_F(Mcu, ProgrammingTwentyBytesSendsEightEightFour) {
  Use("mc05b6");
  Fill(3);
  // A 20-byte range (0..19) is split into blocks of at most 8 bytes: 8 + 8 + 4 = 20.
  ASSERT_TRUE(Panel().SetRange(0, 19));
  TFrameLog& log = Log();
  ASSERT_EQ(Press("Program"), trSuccess) << LastLine();
  const auto writes = log.Of(CmdMotWrite);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0][TBlockFrame::CountAt], 8);
  EXPECT_EQ(writes[1][TBlockFrame::CountAt], 8);
  EXPECT_EQ(writes[2][TBlockFrame::CountAt], 4);
  EXPECT_EQ(GetLong(TFrame(writes[1]), TBlockFrame::AddressAt), 0x108u); // e2Start + 8
  // The write connection: the link before the talker, connect, start with its size.
  const auto starts = log.Of(CmdMotStartTalker);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0][MotTalkerLength], 128);
  EXPECT_TRUE(TargetIdle());
  // Offset 19 of the EEPROM view lands at 0x100 + 19 in the part's memory.
  EXPECT_EQ(Chip()->Memory[0x100 + 19], Buffer.Data()[19]);
}

TEST_F(Mcu, ReadConnectionReadsFourBytesAt51hFirst) {
  Use("mc05b6");
  TFrameLog& log = Log();
  ASSERT_EQ(Press("Read"), trSuccess) << LastLine();
  const auto reads = log.Of(CmdMotRead);
  ASSERT_GE(reads.size(), 2u);
  // The read connection first reads 4 bytes at 0x51 before the block reads; the read talker's
  // length is 57.
  EXPECT_EQ(GetLong(TFrame(reads[0]), TBlockFrame::AddressAt), 0x51u);
  EXPECT_EQ(reads[0][TBlockFrame::CountAt], 4);
  EXPECT_EQ(reads[1][TBlockFrame::CountAt], 56);
  EXPECT_EQ(log.Of(CmdMotStartTalker)[0][MotTalkerLength], 57);
  EXPECT_FLOAT_EQ(*Link().LastBitRate, 9600.0f);
}

// The first image is 0x10-seeded and the second 0x95-seeded. The second needs bits set back to 1,
// so the part must record erases, and the readback must match the second image.
TEST_F(Mcu, ProgrammingASecondImageOverTheFirstReadsBackTheSecond) {
  Use("mc11e9_4");
  Fill(0x10);
  ASSERT_EQ(Press("Program"), trSuccess) << LastLine();
  Fill(0x95);
  const auto wanted = BufferBytes();
  ASSERT_EQ(Press("Program"), trSuccess) << LastLine();
  EXPECT_GT(Chip()->Erases, 0u) << "a 1 back needs the byte erased";
  // Zeroing the buffer first ensures the compared bytes come from the read, not from the earlier
  // Fill.
  std::fill(Buffer.Data(), Buffer.Data() + Buffer.DataSize(), 0);
  ASSERT_EQ(Press("Read"), trSuccess) << LastLine();
  EXPECT_EQ(BufferBytes(), wanted);
  EXPECT_EQ(
      std::vector<std::uint8_t>(Chip()->Memory.begin() + 0xB600, Chip()->Memory.begin() + 0xB800),
      wanted);
}

TEST_F(Mcu, AllMemoryShowsTheEepromAtItsAddress) {
  Use("mc11e9_4");
  Fill(0x21);
  const auto e2 = BufferBytes();
  ASSERT_EQ(Press("Program"), trSuccess);
  std::string error;
  ASSERT_TRUE(Panel().SetInput("area", "all", error));
  ASSERT_EQ(Press("Read"), trSuccess) << LastLine();
  // In the all-memory view the buffer is indexed by absolute address, so the EEPROM image appears
  // at offset 0xB600 and CONFIG at 0x103F.
  EXPECT_TRUE(std::equal(e2.begin(), e2.end(), Buffer.Data() + 0xB600));
  EXPECT_EQ(Buffer.Data()[0x103F], 0x0F) << "CONFIG";
}

TEST_F(Mcu, AutomaticBaudSearchFindsTheCrystal) {
  // The expected probe rates equal 115208 / n rounded down. For example, 115208 / 3 = 38402.67
  // gives 38402, and 115208 / 240 = 480.03 gives 480.
  EXPECT_FLOAT_EQ(TMC68HC11K::ProbeRate(1), 115208.0f);
  EXPECT_FLOAT_EQ(TMC68HC11K::ProbeRate(2), 57604.0f);
  EXPECT_FLOAT_EQ(TMC68HC11K::ProbeRate(3), 38402.0f);
  EXPECT_FLOAT_EQ(TMC68HC11K::ProbeRate(240), 480.0f);
  for (std::uint32_t khz : {4000u, 8000u}) {
    SCOPED_TRACE(khz);
    Use("mc11e9_4");
    Chip()->OscillatorKHz = khz;
    TFrameLog& log = Log();
    ASSERT_EQ(Press("Read"), trSuccess) << LastLine();
    const auto probes = log.Of(CmdMotBaudProbe);
    ASSERT_FALSE(probes.empty());
    EXPECT_EQ(GetLong(TFrame(probes[0]), TBlockFrame::AddressAt), MotProbeParam);
    // The first probe is sent at the top rate's divider, 115208.
    EXPECT_EQ(GetWord(TFrame(probes[0]), MotDivider), TUSBInt::BitRateDivider(115208));
    // The bit rate found is expected within 1% of kHz / 1.024, for example 4000 / 1.024 = 3906.25
    // and 8000 / 1.024 = 7812.5.
    const double boot = khz / 1.024;
    ASSERT_TRUE(Link().LastBitRate);
    EXPECT_NEAR(*Link().LastBitRate, boot, boot * 0.01);
  }
}

TEST_F(Mcu, FixedOscillatorSendsNoProbe) {
  Use("mc11a8");
  std::string error;
  ASSERT_TRUE(Panel().SetInput("osc", "8000", error));
  TFrameLog& log = Log();
  ASSERT_EQ(Press("Read"), trSuccess) << LastLine();
  EXPECT_TRUE(log.Of(CmdMotBaudProbe).empty());
  // A typed crystal skips the probe. 8000 kHz gives 8000 / 1.024 = 7812.5, the same relation as
  // the automatic search.
  EXPECT_FLOAT_EQ(TMC68HC11K::BootRateOf(8000), 7812.5f);
  const auto start = log.Of(CmdMotStartTalkerHC11);
  ASSERT_EQ(start.size(), 1u);
  const int d = TUSBInt::BitRateDivider(7812.5f * TMC68HC11K::TalkerRateFactor);
  EXPECT_EQ(GetWord(TFrame(start[0]), MotDivider), d);
  // The half divider is the integer half of d, so an odd d drops its remainder.
  EXPECT_EQ(GetWord(TFrame(start[0]), MotHalfDivider), d / 2);
  EXPECT_EQ(start[0][MotTalkerLength], 74);
  EXPECT_EQ(Link().Timeout, 5000) << "the raised time-out is put back";
}

TEST_F(Mcu, OldHC11TypesDownload256ByteTalkers) {
  Use("11es8_4");
  TFrameLog& log = Log();
  ASSERT_EQ(Press("Read"), trSuccess) << LastLine();
  // at(0) makes a missing start frame fail with an exception rather than index past the end.
  EXPECT_EQ(log.Of(CmdMotStartTalkerHC11).at(0)[MotTalkerLength], 0);
}

// Each fault ends with a failure line, never "Success", and the target off.
TEST_F(Mcu, FaultsEndWithAFailureLine) {
  struct TCase {
    const char* Device;
    const char* Fault;
    const char* Button;
    const char* Line; // a line the message panel shows
  };
  // The address in the "nostick" lines is relative to the EEPROM base: 0x105 - 0x100 = 0005h on
  // mc05b6, and 0xB610 - 0xB600 = 0010h on mc11e9_4.
  const TCase cases[] = {
      {"mc05b6", "noanswer", "Read", "Device not Respond"},
      {"mc05b6", "osc=8000", "Read", "Device not Respond"},
      {"mc05b6", "nostick=105", "Program", "Address: 0005h"},
      {"mc11e9_4", "nostick=B610", "Program", "Address: 0010h"},
      {"mc11e9_4", "secured", "Read", "Secured Device"},
      {"mc11e9_4", "measure-zero", "Read", "Device not Respond"},
      {"mc11e9_4", "noanswer", "Read", "Device not Respond"},
      {"05e6_4", "no-aa", "Read", "Bootloader Error"},
      {"05h12", "noanswer", "Program", "Device not Respond"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Device) + " " + c.Fault);
    Use(c.Device);
    Fault(c.Fault);
    Fill(0);
    // Clearing the lines makes HasLine and LastLine see only this press's messages, not those of
    // earlier cases.
    Lines().clear();
    EXPECT_NE(Press(c.Button), trSuccess);
    EXPECT_TRUE(HasLine(c.Line)) << LastLine();
    EXPECT_EQ(LastLine().find("Success"), std::string::npos) << LastLine();
    EXPECT_TRUE(TargetIdle());
  }
}

// The A0Fail fault is added straight to the module, not through Fault(), and the press must return
// the USB error code.
TEST_F(Mcu, AFailedTalkerDownloadStillEndsWithAFailureLine) {
  Use("mc05b6");
  TFault f;
  f.Kind = TFaultKind::A0Fail;
  Module->AddFault(f);
  Lines().clear();
  EXPECT_EQ(Press("Read"), trUSBError);
  // rfind with position 0 finds the text only at the start, so this checks that the last line
  // begins with "Reading: ".
  EXPECT_NE(LastLine().rfind("Reading: ", 0), std::string::npos);
  EXPECT_EQ(LastLine().find("Success"), std::string::npos) << LastLine();
  EXPECT_TRUE(TargetIdle());
}

TEST_F(Mcu, AutoOnAClassNeedingAFixedOscillatorIsRefusedBeforeAnyFrame) {
  Use("mc05b6");
  // A device made by a script without oNoAutoBaud offers "Auto".
  Device->e2Opr.Exclude(oNoAutoBaud);
  Page.AttachDevice(Device);
  ASSERT_EQ(Panel().OscillatorText, "Auto");
  TFrameLog& log = Log();
  Lines().clear();
  EXPECT_NE(Press("Read"), trSuccess);
  // No request at all was recorded, so the refusal came before the link was used.
  EXPECT_TRUE(log.Requests.empty());
  EXPECT_NE(Lines().front().find("\"Auto\" is not available"), std::string::npos)
      << Lines().front();
}

TEST_F(Mcu, ContinuousTestConnectionRepeatsUntilTheChipAnswers) {
  Use("mc05b6");
  // "late=3" makes the part stay silent for its first connection attempts.
  Fault("late=3");
  EXPECT_TRUE(Con().TestConnectionBtn.Visible);
  // Unchecked, the test makes a single attempt, which fails under the fault.
  Con().ContinuousCheck.Checked = false;
  ASSERT_TRUE(Con().TestConnectionBtn.Click());
  EXPECT_NE(Result(), trSuccess);
  EXPECT_EQ(Chip()->Connects, 1);
  Con().ContinuousCheck.Checked = true;
  ASSERT_TRUE(Con().TestConnectionBtn.Click());
  EXPECT_EQ(Result(), trSuccess) << LastLine();
  // The continuous test kept connecting until the part answered; the attempts count reaches 4.
  EXPECT_EQ(Chip()->Connects, 4);
  // The attempts before the answer were waits: the test reads as a success.
  EXPECT_EQ(TaskForm().ErrorCount, 0);
  EXPECT_EQ(LastLine(), "Connecting: Success  Device: MC68HC05B6");
  EXPECT_TRUE(TargetIdle());
}

// The test write puts back the byte that is there: a user's EEPROM byte
// survives a connection test.
TEST_F(Mcu, TestConnectionKeepsTheEepromByte) {
  Use("mc05b6");
  TFrameLog& log = Log();
  // 0x100 is this part's EEPROM start, the address the test write goes to.
  Chip()->Memory[0x100] = 0x5A;
  ASSERT_TRUE(Con().TestConnectionBtn.Click());
  ASSERT_EQ(Result(), trSuccess) << LastLine();
  EXPECT_EQ(Chip()->Memory[0x100], 0x5A);
  const auto writes = log.Of(CmdMotWrite);
  ASSERT_EQ(writes.size(), 1u);
  // The one write frame carries the byte already present (0x5A), so the connection test leaves
  // memory as it was.
  EXPECT_EQ(writes[0][TBlockFrame::DataAt], 0x5A);
  EXPECT_FALSE(log.Of(CmdMotRead).empty());
}

// A part without "Auto" starts at its row's crystal and answers out of the box.
TEST_F(Mcu, OscillatorBoxStartsAtTheRowsCrystal) {
  for (const char* id : {"05e67054", "05e6_4"}) {
    SCOPED_TRACE(id);
    Use(id);
    // The box shows the row's crystal as an integer, and the read must succeed with it unchanged.
    EXPECT_EQ(Panel().GetOscillator(), static_cast<int>(Device->XFreq));
    EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  }
}

TEST_F(Mcu, TestConnectionOfTheL28WritesAtFEh) {
  Use("05l28_4");
  TFrameLog& log = Log();
  // The L28's test write goes to 0x300 + 0xFE = 0x3FE, preset to 0x12 so the write-back can be
  // seen.
  Chip()->Memory[0x300 + 0xFE] = 0x12;
  ASSERT_TRUE(Con().TestConnectionBtn.Click());
  ASSERT_EQ(Result(), trSuccess) << LastLine();
  const auto writes = log.Of(CmdMotWrite);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(GetLong(TFrame(writes[0]), TBlockFrame::AddressAt), 0x300u + 0xFE);
  EXPECT_EQ(writes[0][TBlockFrame::DataAt], 0x12);
  EXPECT_EQ(Chip()->Memory[0x300 + 0xFE], 0x12);
  EXPECT_EQ(log.Of(CmdMotStartTalker).size(), 1u) << "the E branch tests with 0x2004";
}

TEST_F(Mcu, ConfigRegisterReadAndProgram) {
  Use("mc11e9_4");
  TConfigImage image{};
  // The dialog hook receives the layout and the program and read actions. It reads, keeps the
  // image, changes byte 0 from 0x0F to 0x0D, programs it and returns 1.
  SetConfigRegDialog([&](int layout, std::function<void()> program, std::function<void()> read) {
    EXPECT_EQ(layout, 1);
    read();
    image = ConfigReg().GetImage();
    TConfigImage v = image;
    v[0] = 0x0D;
    ConfigReg().SetImage(v);
    ConfigReg().ShowImage();
    program();
    return 1;
  });
  Device->DeviceConfigRegister(nullptr);
  // The lambda captures image by reference, so the hook is cleared before the local goes out of
  // scope.
  SetConfigRegDialog(nullptr);
  EXPECT_EQ(image[0], 0x0F);
  EXPECT_EQ(Chip()->Memory[0x103F], 0x0D);
  // The config access widens the panel's range to reach 0x103F; afterwards the 512-byte EEPROM
  // range at base 0xB600 must be restored.
  EXPECT_EQ(Panel().RangeEnd, 0x1FF) << "the range is put back";
  EXPECT_EQ(Panel().BaseAddress, 0xB600);
}

} // namespace

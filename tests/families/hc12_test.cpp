// The HC12/S12/S12X background-debug family beyond the harness: the BDM clock
// search, the frames of the connection and the EEPROM set-up, the S12 byte
// write through its sector, the lockout and the faults of the virtual part.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "families/hc05frame.h"
#include "families/m68hc912.h"
#include "familyrig.h"
#include "link/protocol/bdmcmds.h"
#include "sim/bdmpart.h"

namespace {

using TRequest = TRecordingGroup::TRequest;

// The BDM group's requests as the module received them.
struct TBdmLog : TRecordingGroup {
  static std::uint32_t Address(const TRequest& r) {
    return static_cast<std::uint32_t>(r[3] | (r[4] << 8) | (r[5] << 16) | (r[6] << 24));
  }
  // The requests after the last write to EPROT (the set-up's end).
  static std::vector<TRequest> AfterSetup(const TRecordingGroup& log) {
    std::vector<TRequest> out;
    for (const auto& r : log.Requests) {
      out.push_back(r);
      if (Command(r) == CmdBdmWrite && Address(r) == S12EProt) out.clear();
    }
    return out;
  }
};

class Bdm : public TFamilyTest {
protected:
  THC05Frame& Panel() { return Page.Panel<THC05Frame>(); }
  TBdmPart* Chip() { return Part<TBdmPart>(); }
  TMC68HC912* Hc12() { return dynamic_cast<TMC68HC912*>(Device); }
  TRecordingGroup& Log() { return Record(BdmGroup); }
  void Osc(const std::string& text) {
    std::string error;
    ASSERT_TRUE(Panel().SetInput("osc", text, error)) << error;
  }
  bool HasLine(const std::string& text) {
    return std::find(Lines().begin(), Lines().end(), text) != Lines().end();
  }
  int Count(const std::string& text) {
    return static_cast<int>(std::count(Lines().begin(), Lines().end(), text));
  }
};

TEST_F(Bdm, PanelOffersAutoAndLabelsTheBdmPins) {
  Use("9s12d604");
  EXPECT_EQ(Front(), &Panel());
  EXPECT_EQ(Panel().OscillatorText, "Auto");
  EXPECT_EQ(Panel().BaseAddress, 0x8000);
  EXPECT_EQ(Panel().RangeEnd, 0xFFF);
  // No built-in part has the lockout or the connection test.
  EXPECT_FALSE(Panel().LockoutEnableBtn.Visible);
  EXPECT_FALSE(Con().TestConnectionBtn.Visible);
  EXPECT_EQ(Con().PinNames[5], "BKGD");
  EXPECT_EQ(Con().PinNames[6], "RESET");
  EXPECT_EQ(Con().PinNames[0], "");
}

TEST_F(Bdm, EveryPartReadsWithAuto) {
  int parts = 0;
  for (int i = 0; i < List->Count(); ++i) {
    const TDevice& d = *(*List)[i];
    const std::string code = ClassCode(d);
    if (code != "m912" && code != "9s12" && code != "s12x") continue;
    SCOPED_TRACE(d.Name);
    Use(d.ID);
    ++parts;
    ASSERT_EQ(Panel().OscillatorText, "Auto");
    std::fill(Chip()->Eeprom.begin(), Chip()->Eeprom.end(), 0x3C);
    EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
    EXPECT_EQ(TaskForm().ErrorCount, 0);
    EXPECT_EQ(Buffer.Data()[Panel().RangeEnd], 0x3C);
  }
  EXPECT_EQ(parts, 20);
}

TEST_F(Bdm, AutoFindsAnEightMegahertzPartOnTheSecondClock) {
  Use("9s12d604");
  Chip()->OscillatorKHz = 8000;
  TRecordingGroup& log = Log();
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  // The clocks that did not answer are no errors.
  EXPECT_EQ(TaskForm().ErrorCount, 0);
  EXPECT_EQ(LastLine(), "Programming: Success  Device: MC9S12DG256 Range: 0 - FFF");
  EXPECT_EQ(log.Of(CmdBdmConnect).size(), 1u);
  const auto clocks = log.Of(CmdBdmClock);
  ASSERT_EQ(clocks.size(), 2u);
  EXPECT_EQ(clocks[0][BdmTiming], 5);  // 16000 first
  EXPECT_EQ(clocks[1][BdmTiming], 11); // then 8000
  // The divider for 8 MHz, loaded and checked.
  bool divider = false;
  for (const auto& w : log.Of(CmdBdmWrite))
    if (TBdmLog::Address(w) == S12EClkDiv) divider = w[BdmData] == 0x29;
  EXPECT_TRUE(divider);
  // The panel keeps showing "Auto".
  EXPECT_EQ(Panel().OscillatorText, "Auto");
  EXPECT_EQ(Hc12()->ConnectedOscillator, 8000);
}

TEST_F(Bdm, FixedOscillators) {
  struct TCase {
    int Part;
    const char* Typed;
    TTaskResult Result;
  };
  // 6000 and 12000 work although the box's message names only three.
  for (const TCase c : {TCase{6000, "6000", trSuccess}, TCase{12000, "12000", trSuccess},
                        TCase{16000, "16000", trSuccess}, TCase{4000, "8000", trDevTimeout},
                        TCase{10000, "10000", trIncorrectBDMFrequency}}) {
    SCOPED_TRACE(c.Typed);
    V.Rec.Reset();
    Use("9s12d804");
    Chip()->OscillatorKHz = static_cast<std::uint32_t>(c.Part);
    Osc(c.Typed);
    TRecordingGroup& log = Log();
    EXPECT_EQ(Press("Read"), c.Result) << LastLine();
    EXPECT_TRUE(TargetIdle());
    const bool unsupported = c.Result == trIncorrectBDMFrequency;
    EXPECT_EQ(std::count(V.Rec.Boxes.begin(), V.Rec.Boxes.end(),
                         "Incorrect Oscillator Frequency|Select: 4000, 8000 or 16000kHz"),
              unsupported ? 1 : 0);
    if (unsupported) {
      EXPECT_TRUE(log.Of(CmdBdmClock).empty());
    }
    // A wrong clock is tried three times, then reported once.
    if (c.Result == trDevTimeout) {
      EXPECT_EQ(log.Of(CmdBdmConnect).size(), 3u);
    }
  }
}

TEST_F(Bdm, HC912ConnectFramesAndEepromDivider) {
  Use("m91260a4"); // D60A: the EEDIV module (Alg 1), 10 ms writes
  TRecordingGroup& log = Log();
  Buffer.Data()[0] = 0x5A;
  ASSERT_TRUE(Panel().SetRange(0, 0));
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  const auto connects = log.Of(CmdBdmConnect);
  ASSERT_EQ(connects.size(), 1u);
  const TRequest& c = connects[0];
  EXPECT_EQ(std::vector<int>(c.begin() + 12, c.begin() + 20),
            (std::vector<int>{5, 1, 1, 0x26, 100, 100, 10, 10}));
  // EEPROT cleared, then EEDIV = 140 (4 MHz x 35 us), low byte first.
  const auto writes = log.Of(CmdBdmWrite);
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(TBdmLog::Address(writes[0]), Hc912EEProt);
  EXPECT_EQ(writes[0][BdmData], 0x00);
  EXPECT_EQ(TBdmLog::Address(writes[1]), Hc912EEDiv);
  EXPECT_EQ(writes[1][BdmCount], 2);
  EXPECT_EQ(writes[1][BdmData], 0x00);
  EXPECT_EQ(writes[1][BdmData + 1], 0x8C);
  const auto programs = log.Of(CmdBdmProgram);
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(TBdmLog::Address(programs[0]), 0xC00u);
  EXPECT_EQ(Chip()->Eeprom[0], 0x5A);
}

TEST_F(Bdm, S12ByteWriteGoesThroughItsSector) {
  struct TCase {
    const char* Id;
    std::array<std::uint8_t, 4> Sector;
    int Lane;
    std::uint8_t Value;
    std::uint16_t Read, Erase, Word;
    std::uint32_t Base;
    // The word addresses programmed, relative to the sector, with their bytes.
    std::vector<std::array<int, 3>> Words;
  };
  const TCase cases[] = {
      // A blank lane: no erase, the word holding it (FF 12).
      {"9s12d604",
       {0xFF, 0xFF, 0xFF, 0xFF},
       1,
       0x12,
       CmdBdmRead,
       CmdBdmS12Erase,
       CmdBdmS12Word,
       0x8000,
       {{0, 0xFF, 0x12}}},
      // A programmed lane: erase, then the upper word and the lower one.
      {"9s12d604",
       {0x00, 0x11, 0x22, 0x33},
       3,
       0x44,
       CmdBdmRead,
       CmdBdmS12Erase,
       CmdBdmS12Word,
       0x8000,
       {{2, 0x22, 0x44}, {0, 0x00, 0x11}}},
      {"s12x_d256",
       {0xFF, 0xFF, 0xFF, 0xFF},
       2,
       0x77,
       CmdBdmGlobalRead,
       CmdBdmS12XErase,
       CmdBdmS12XWord,
       0x13F000,
       {{2, 0x77, 0xFF}}},
      {"s12x_d256",
       {0x00, 0x11, 0x22, 0x33},
       0,
       0x99,
       CmdBdmGlobalRead,
       CmdBdmS12XErase,
       CmdBdmS12XWord,
       0x13F000,
       {{2, 0x22, 0x33}, {0, 0x99, 0x11}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Id) + " lane " + std::to_string(c.Lane));
    Use(c.Id);
    const int sector = 0x40;
    std::copy(c.Sector.begin(), c.Sector.end(), Chip()->Eeprom.begin() + sector);
    const int offset = sector + c.Lane;
    Buffer.Data()[offset] = c.Value;
    ASSERT_TRUE(Panel().SetRange(offset, offset));
    TRecordingGroup& log = Log();
    EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
    const auto work = TBdmLog::AfterSetup(log);
    const std::uint32_t at = c.Base + static_cast<std::uint32_t>(sector);
    std::vector<std::uint16_t> expected = {c.Read};
    if (c.Words.size() == 2) expected.push_back(c.Erase);
    for (std::size_t i = 0; i < c.Words.size(); ++i)
      expected.push_back(c.Word);
    expected.push_back(c.Read);
    std::vector<std::uint16_t> commands;
    for (const auto& r : work)
      commands.push_back(TBdmLog::Command(r));
    EXPECT_EQ(commands, expected);
    ASSERT_EQ(work.size(), expected.size());
    EXPECT_EQ(TBdmLog::Address(work.front()), at);
    EXPECT_EQ(work.front()[BdmCount], 4);
    for (std::size_t i = 0; i < c.Words.size(); ++i) {
      const TRequest& w = work[work.size() - 1 - c.Words.size() + i];
      EXPECT_EQ(TBdmLog::Address(w), at + static_cast<std::uint32_t>(c.Words[i][0]));
      EXPECT_EQ(w[BdmCount], 2);
      EXPECT_EQ(w[BdmData], c.Words[i][1]);
      EXPECT_EQ(w[BdmData + 1], c.Words[i][2]);
    }
    EXPECT_EQ(Chip()->Eeprom[static_cast<std::size_t>(offset)], c.Value);
  }
}

TEST_F(Bdm, FiveBytesAreFiveSeparateWrites) {
  Use("9s12d604");
  for (int i = 0; i < 5; ++i)
    Buffer.Data()[i] = static_cast<std::uint8_t>(0x10 + i);
  ASSERT_TRUE(Panel().SetRange(0, 4));
  TRecordingGroup& log = Log();
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  const auto work = TBdmLog::AfterSetup(log);
  // Each byte: sector read, its word, read back; bytes 0..3 share a sector.
  const auto reads = std::count_if(work.begin(), work.end(), [](const TRequest& r) {
    return TBdmLog::Command(r) == CmdBdmRead;
  });
  EXPECT_EQ(reads, 10);
  EXPECT_EQ(log.Of(CmdBdmS12Word).size(), 5u);
  EXPECT_TRUE(log.Of(CmdBdmS12Erase).empty());
  EXPECT_EQ(std::vector<std::uint8_t>(Chip()->Eeprom.begin(), Chip()->Eeprom.begin() + 5),
            (std::vector<std::uint8_t>{0x10, 0x11, 0x12, 0x13, 0x14}));
}

TEST_F(Bdm, SecondImageOverTheFirstReadsBackAsTheSecond) {
  Use("9s12d604");
  TaskForm().VerifyAfterProgram = true;
  for (const std::uint8_t seed : {std::uint8_t{0x00}, std::uint8_t{0x5D}}) {
    Fill(seed);
    const std::vector<std::uint8_t> image = BufferBytes();
    EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
    std::fill(Buffer.Data(), Buffer.Data() + Buffer.DataSize(), 0);
    EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
    EXPECT_EQ(BufferBytes(), image);
    EXPECT_EQ(Chip()->Eeprom, image);
  }
}

TEST_F(Bdm, Faults) {
  {
    SCOPED_TRACE("no answer: three connections, reported once");
    Use("9s12d604");
    Fault("noanswer");
    TRecordingGroup& log = Log();
    EXPECT_EQ(Press("Read"), trDevTimeout);
    EXPECT_EQ(Count("Device not Respond"), 1);
    EXPECT_EQ(log.Of(CmdBdmConnect).size(), 3u);
    // Each attempt tries the three clocks.
    EXPECT_EQ(log.Of(CmdBdmClock).size(), 9u);
    EXPECT_TRUE(TargetIdle());
  }
  {
    SCOPED_TRACE("the divider does not load");
    V.Rec.Reset();
    Use("9s12d604");
    Fault("divider");
    Buffer.Data()[0] = 1;
    TRecordingGroup& log = Log();
    EXPECT_EQ(Press("Program"), trDevError);
    EXPECT_TRUE(log.Of(CmdBdmS12Word).empty());
    EXPECT_TRUE(TargetIdle());
  }
  {
    SCOPED_TRACE("a byte that does not program");
    V.Rec.Reset();
    Use("9s12d604");
    Fault("nostick=2");
    Buffer.Data()[2] = 0x00;
    Panel().SetRange(0, 3);
    std::fill(Buffer.Data(), Buffer.Data() + 4, 0x00);
    EXPECT_EQ(Press("Program"), trDevWriteError);
    EXPECT_TRUE(HasLine("Program Error [2] = 00 read FF")) << LastLine();
    EXPECT_EQ(Chip()->Eeprom[1], 0x00); // bytes before it were written
    EXPECT_TRUE(TargetIdle());
  }
  {
    SCOPED_TRACE("HC912 byte that does not program");
    V.Rec.Reset();
    Use("m91232_4");
    Fault("nostick=3");
    Panel().SetRange(0, 7);
    std::fill(Buffer.Data(), Buffer.Data() + 8, 0x42);
    EXPECT_EQ(Press("Program"), trDevWriteError);
    EXPECT_TRUE(HasLine("Address: 0003h")) << LastLine();
  }
}

TEST_F(Bdm, LockoutAsksFirstAndSetsTheShadowWord) {
  Use("m91228_4");
  TRecordingGroup& log = Log();
  // Declined: nothing is sent.
  V.Rec.Answers = {TAnswer::No};
  EXPECT_EQ(Hc12()->LockoutEnableBtnClick(), trDevError);
  ASSERT_EQ(V.Rec.Boxes.size(), 1u);
  EXPECT_EQ(V.Rec.Boxes[0], "Warning|After this action the MCU will not be able to read or "
                            "programmed in circuit!\rDo you really want to enable BDM Lockout?");
  EXPECT_TRUE(log.Requests.empty());
  EXPECT_FALSE(Chip()->LockedOut());

  V.Rec.Answers = {TAnswer::Yes};
  EXPECT_EQ(Hc12()->LockoutEnableBtnClick(), trSuccess) << LastLine();
  EXPECT_TRUE(Chip()->LockedOut());
  EXPECT_TRUE(TargetIdle());
  const auto programs = log.Of(CmdBdmProgram);
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(TBdmLog::Address(programs[0]), BdmShadowWord);
  // The EEPROM array under the shadow word keeps its byte.
  EXPECT_EQ(Chip()->Eeprom[BdmShadowWord - 0x800], 0xFF);
  // From the next reset on the BDM stays silent.
  EXPECT_EQ(Press("Read"), trDevTimeout);

  // A locked part cannot be unlocked in circuit: its BDM stays silent.
  Use("m91228_4");
  Fault("locked");
  EXPECT_EQ(Hc12()->LockoutDisableBtnClick(), trDevTimeout);
}

TEST_F(Bdm, LockoutDisableShowsTheShadowWordAndSetsNobdml) {
  Use("m91232_4");
  TRecordingGroup& log = Log();
  EXPECT_EQ(Hc12()->LockoutDisableBtnClick(), trSuccess) << LastLine();
  EXPECT_TRUE(V.Rec.Boxes.empty());
  bool shown = false;
  for (const auto& w : log.Of(CmdBdmWrite))
    if (TBdmLog::Address(w) == Hc912EEMcr) shown = (w[BdmData] & Hc912NoShadow) == 0;
  EXPECT_TRUE(shown);
  const auto programs = log.Of(CmdBdmProgram);
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(TBdmLog::Address(programs[0]), BdmShadowWord);
  EXPECT_EQ(programs[0][BdmData] & BdmNoLockout, BdmNoLockout);
  EXPECT_FALSE(Chip()->LockedOut());
}

TEST_F(Bdm, PanelButtonsOfARecordThatShowsThem) {
  // A record with the lockout and the connection test (a device script's).
  Use("9s12d604");
  Device->e2Opr.Include(oBDMLockoutDisable);
  Device->e2Opr.Include(oTestConnection);
  Page.AttachDevice(Device);
  ASSERT_TRUE(Panel().LockoutEnableBtn.Visible);
  ASSERT_TRUE(Con().TestConnectionBtn.Visible);
  TRecordingGroup& log = Log();
  // The connection test is the BDM connection: no talker, nothing written.
  ASSERT_TRUE(Con().TestConnectionBtn.Click());
  EXPECT_EQ(Result(), trSuccess) << LastLine();
  EXPECT_EQ(log.Of(CmdBdmConnect).size(), 1u);
  EXPECT_TRUE(log.Of(CmdBdmS12Word).empty());
  EXPECT_TRUE(log.Of(CmdBdmWrite).empty());
  EXPECT_TRUE(TargetIdle());
  V.Rec.Answers = {TAnswer::No};
  EXPECT_EQ(Press("BDM Lockout Enable"), trDevError);
  EXPECT_EQ(V.Rec.Boxes.size(), 1u);
}

// The EEPROM rules of the virtual part, as the data sheets give them.
TEST(BdmPart, S12EepromNeedsItsDividerAndOpenProtection) {
  TBdmPart::TTraits t;
  t.Kind = TBdmPart::TKind::S12;
  t.E2Start = 0x8000;
  t.E2Size = 0x1000;
  t.OscillatorKHz = 4000;
  TBdmPart part(t);
  ASSERT_TRUE(part.Reset(true, true));
  part.Write(BdmInitEE, BdmInitEERemap);
  std::uint64_t busy = 0;
  using R = TBdmPart::TCommandResult;
  // No divider loaded yet: every command is refused.
  EXPECT_EQ(part.ProgramWord(0x8000, 0x12, 0x34, busy), R::AccessError);
  part.Write(S12EClkDiv, 0x15);
  EXPECT_EQ(part.Read(S12EClkDiv), 0x95); // EDIVLD set
  EXPECT_EQ(part.ProgramWord(0x8000, 0x12, 0x34, busy), R::ProtectionError);
  part.Write(S12EProt, 0xFF);
  EXPECT_EQ(part.ProgramWord(0x8001, 0x12, 0x34, busy), R::AccessError); // odd address
  EXPECT_EQ(part.ProgramWord(0x8000, 0x12, 0x34, busy), R::Done);
  EXPECT_EQ(part.Read(0x8000), 0x12);
  EXPECT_EQ(busy, TBdmPart::WordProgramUs);
  // Programming only clears bits; the sector erase brings them back.
  EXPECT_EQ(part.ProgramWord(0x8000, 0xFF, 0xFF, busy), R::Done);
  EXPECT_EQ(part.Read(0x8001), 0x34);
  EXPECT_EQ(part.EraseSector(0x8000, busy), R::Done);
  EXPECT_EQ(part.Read(0x8000), 0xFF);
  EXPECT_EQ(part.Read(0x8003), 0xFF);
  // The 8 MHz divider on a 4 MHz part gives 95 kHz: the command runs, the
  // cells do not take.
  part.Write(S12EClkDiv, TMC68HC912::S12Divider(8000));
  EXPECT_EQ(part.ProgramWord(0x8000, 0x00, 0x00, busy), R::Done);
  EXPECT_EQ(part.Read(0x8000), 0xFF);
  // Every divider of the table gives 150..200 kHz from its oscillator.
  for (const TBdmTiming& timing : BdmTimings) {
    part.OscillatorKHz = static_cast<std::uint32_t>(timing.OscillatorKHz);
    part.Write(S12EClkDiv, TMC68HC912::S12Divider(timing.OscillatorKHz));
    EXPECT_GE(part.EepromClockKHz(), TBdmPart::EClockMinKHz) << timing.OscillatorKHz;
    EXPECT_LE(part.EepromClockKHz(), TBdmPart::EClockMaxKHz) << timing.OscillatorKHz;
  }
}

TEST(BdmPart, HC912EepromNeedsEeprotClearedAndTheRightEediv) {
  TBdmPart::TTraits t;
  t.Kind = TBdmPart::TKind::HC912;
  t.E2Start = 0xC00;
  t.E2Size = 0x400;
  t.EeDivider = true;
  TBdmPart part(t);
  ASSERT_TRUE(part.Reset(true, true));
  std::uint64_t busy = 0;
  EXPECT_FALSE(part.ProgramByte(0xC00, 0x12, 10000, busy)); // EEPROT set at reset
  part.Write(Hc912EEProt, 0x00);
  EXPECT_FALSE(part.ProgramByte(0xC00, 0x12, 10000, busy)); // EEDIV 0
  const std::uint16_t divider = TMC68HC912::Hc912Divider(4000);
  part.Write(Hc912EEDiv, static_cast<std::uint8_t>(divider & 0xFF));
  part.Write(Hc912EEDiv + 1, static_cast<std::uint8_t>(divider >> 8));
  busy = 0;
  EXPECT_TRUE(part.ProgramByte(0xC00, 0x12, 10000, busy));
  EXPECT_EQ(busy, 10000u);
  // A bit back to 1 costs an erase first.
  busy = 0;
  EXPECT_TRUE(part.ProgramByte(0xC00, 0x21, 10000, busy));
  EXPECT_EQ(busy, 20000u);
  EXPECT_EQ(part.Read(0xC00), 0x21);
  // Every EEDIV of the table is its oscillator times 35 us.
  for (const TBdmTiming& timing : BdmTimings) {
    const std::uint16_t d = TMC68HC912::Hc912Divider(timing.OscillatorKHz);
    const int eediv = ((d & 0xFF) << 8) | (d >> 8);
    EXPECT_EQ(eediv, timing.OscillatorKHz * 35 / 1000) << timing.OscillatorKHz;
  }
  // The part does not enter BDM without BKGD low at reset.
  EXPECT_FALSE(part.Reset(true, false));
}

} // namespace

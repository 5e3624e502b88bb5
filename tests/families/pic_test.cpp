// The PIC family's own cases: the address walk between areas, the masks of
// the word widths, the baseline order, erase keeping the factory
// calibration, protection and write faults, the panel's areas input.

#include <gtest/gtest.h>

#include <algorithm>

#include "devices/configreg.h"
#include "families/pic12f509.h"
#include "families/pic16f84.h"
#include "familyrig.h"
#include "imageshaper.h"
#include "link/protocol/piccmds.h"
#include "sim/picpart.h"

namespace {

// What a PIC keeps of an image: word widths, nothing between the areas the
// panel covers, an unprotected configuration word with the part's own
// factory bits.
const TImageShaperRegistration
    PicShaper(TPIC16Frame::KindName, [](const TFamilyRig& f, std::vector<std::uint8_t>& image) {
      auto* d = dynamic_cast<TPIC16F84*>(f.Device);
      ASSERT_NE(d, nullptr);
      const TPIC16Frame& p = *d->MemoryFrame;
      const std::uint8_t mask = d->HighMask();
      std::vector<std::uint8_t> kept(image.size(), 0);
      const auto keep = [&](std::uint32_t start, std::uint32_t size, std::uint8_t high) {
        for (std::uint32_t o = start; o < start + size && o < image.size(); ++o)
          kept[o] = image[o] & ((o & 1) ? high : 0xFF);
      };
      if (TPIC16Frame::Included(p.ProgramCheck)) keep(d->prStart, d->prCap, mask);
      if (TPIC16Frame::Included(p.EEPROMCheck)) keep(d->e2Start, d->e2cap, 0);
      if (TPIC16Frame::Included(p.IDCheck)) keep(d->idStart, d->idCap, mask);
      if (TPIC16Frame::Included(p.CalibrationCheck)) keep(d->calibrStart, 2, mask);
      if (TPIC16Frame::Included(p.ConfigCheck)) {
        const std::vector<std::uint8_t> chip = f.Socket->Dump();
        const std::uint16_t factory = d->FactoryConfigBits();
        const auto chipWord =
            static_cast<std::uint16_t>(chip[d->confStart] | (chip[d->confStart + 1] << 8));
        const auto word =
            static_cast<std::uint16_t>((((mask << 8) | 0xFF) & ~factory) | (chipWord & factory));
        kept[d->confStart] = static_cast<std::uint8_t>(word);
        kept[d->confStart + 1] = static_cast<std::uint8_t>(word >> 8);
      }
      image = kept;
    });

class PicTest : public TFamilyTest {
protected:
  TPIC16F84& Pic() { return *dynamic_cast<TPIC16F84*>(Device); }
  TPIC16Frame& Panel() { return Page.Panel<TPIC16Frame>(); }
  TPICPart& Chip() { return *Part<TPICPart>(); }
  void Only(const std::string& areas) {
    std::string error;
    ASSERT_TRUE(Panel().SetAreas(areas, error)) << error;
  }
  // The commands after the entry, with their counts and offsets.
  std::vector<TRecordingGroup::TEntry> Walk() const { return Recorder->Blocks(CmdPICEnter); }
  std::uint16_t ChipWord(int offset) const {
    const auto dump = Socket->Dump();
    return static_cast<std::uint16_t>(dump[offset] | (dump[offset + 1] << 8));
  }
  void SetChipWord(int word, std::uint16_t value) {
    Part<TPICPart>()->Image[static_cast<std::size_t>(word)] = value;
  }
  std::uint16_t BufferWord(int offset) const {
    return static_cast<std::uint16_t>(Buffer.Data()[offset] | (Buffer.Data()[offset + 1] << 8));
  }
  void SetBufferWord(int offset, std::uint16_t value) {
    Buffer.Data()[offset] = static_cast<std::uint8_t>(value);
    Buffer.Data()[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  // A buffer of blank words (the part's erased value) over the whole image.
  void BlankBuffer() { std::fill(Buffer.Data(), Buffer.Data() + Buffer.DataSize(), 0xFF); }
};

using Entry = TRecordingGroup::TEntry;

TEST_F(PicTest, ConfigWordAloneIsReachedThroughLoadConfigurationAndSevenSteps) {
  Use("p16f84");
  Only("config");
  Record(PICGroup);
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  EXPECT_EQ(Walk(), (std::vector<Entry>{{CmdPICLoadConfig, 0, 0},
                                        {CmdPICIncrement, 7, 0},
                                        {CmdPICReadProgram, 2, 0x400E}}));
  EXPECT_EQ(BufferWord(0x400E), 0x3FFF);
}

TEST_F(PicTest, IdThenConfigWordStepsThreeWordsBetween) {
  Use("p16f84");
  Only("id,config");
  Record(PICGroup);
  SetChipWord(0x2001, 0x1234);
  SetChipWord(0x2007, 0x3FF5);
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  EXPECT_EQ(Walk(), (std::vector<Entry>{{CmdPICLoadConfig, 0, 0},
                                        {CmdPICReadProgram, 8, 0x4000},
                                        {CmdPICIncrement, 3, 0},
                                        {CmdPICReadProgram, 2, 0x400E}}));
  EXPECT_EQ(BufferWord(0x4002), 0x1234);
  EXPECT_EQ(BufferWord(0x400E), 0x3FF5);
}

TEST_F(PicTest, BaselineCalibrationAloneStepsOverConfigurationAndProgram) {
  Use("p12f509");
  Only("calibration");
  Record(PICGroup);
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  std::vector<Entry> expected{{CmdPICIncrement, 1, 0}};
  for (int i = 0; i < 7; ++i)
    expected.push_back({CmdPICIncrement, 128, 0});
  expected.push_back({CmdPICIncrement, 127, 0});
  expected.push_back({CmdPICReadProgram, 2, 0x7FE});
  EXPECT_EQ(Walk(), expected);
  EXPECT_EQ(BufferWord(0x7FE), 0x0C24); // the factory MOVLW
}

TEST_F(PicTest, MidRangeCalibrationWordIsReachedFromWhereTheCounterIs) {
  Use("p16f629");
  Only("calibration");
  Record(PICGroup);
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  std::vector<Entry> expected;
  for (int i = 0; i < 7; ++i)
    expected.push_back({CmdPICIncrement, 128, 0});
  expected.push_back({CmdPICIncrement, 127, 0});
  expected.push_back({CmdPICReadProgram, 2, 0x7FE});
  EXPECT_EQ(Walk(), expected);
  EXPECT_EQ(BufferWord(0x7FE), 0x3448); // the factory RETLW

  // After the program area the counter is already there.
  Only("program,calibration");
  Recorder->Log.clear();
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  const auto walk = Walk();
  ASSERT_GE(walk.size(), 2u);
  EXPECT_EQ(walk.back(), (Entry{CmdPICReadProgram, 2, 0x7FE}));
  EXPECT_EQ(walk[walk.size() - 2].Command, CmdPICReadProgram);
  EXPECT_EQ(BufferWord(0x7FE), 0x3448);
}

TEST_F(PicTest, ConfigurationWordAloneProgramsAndLeavesTheRest) {
  for (const char* id : {"p16f628A", "p12f508"}) {
    SCOPED_TRACE(id);
    TFamilyRig f(id);
    auto& d = *dynamic_cast<TPIC16F84*>(f.Device);
    std::string error;
    ASSERT_TRUE(d.MemoryFrame->SetInput("areas", "config", error)) << error;
    std::fill(f.Buffer.Data(), f.Buffer.Data() + f.Buffer.DataSize(), 0);
    f.Buffer.Data()[d.confStart] = 0xEA;
    f.Buffer.Data()[d.confStart + 1] = 0x3F;
    const auto before = f.Socket->Dump();
    EXPECT_EQ(f.Press("Program"), trSuccess) << f.LastLine();
    auto after = f.Socket->Dump();
    EXPECT_EQ(after[d.confStart], 0xEA);
    EXPECT_EQ(after[d.confStart + 1], 0x3F & d.HighMask());
    after[d.confStart] = before[d.confStart];
    after[d.confStart + 1] = before[d.confStart + 1];
    EXPECT_EQ(after, before); // nothing else was written
  }
}

TEST_F(PicTest, HighBytesAreComparedThroughTheWordWidthMask) {
  struct TCase {
    const char* Id;
    int Offset;
    std::uint16_t Buffer;
    std::uint16_t Chip;
    int Errors;
  };
  // Program words: unused high bits of the buffer are not compared. EEPROM
  // words: the high byte must read 0 whatever the buffer holds.
  const TCase cases[] = {
      {"p16f84", 0x10, 0xFFFF, 0x3FFF, 0},  {"p16f84", 0x10, 0x3FFE, 0x3FFF, 1},
      {"p12f509", 0x10, 0xFFFF, 0x0FFF, 0}, {"p16f84", 0x4200, 0x0012, 0x12, 0},
      {"p16f84", 0x4200, 0x0112, 0x12, 0},  {"p16f84", 0x4200, 0x0013, 0x12, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Id) + " offset " + std::to_string(c.Offset));
    TFamilyRig f(c.Id);
    auto* part = f.Part<TPICPart>();
    part->Image[static_cast<std::size_t>(c.Offset / 2)] = c.Chip;
    std::fill(f.Buffer.Data(), f.Buffer.Data() + f.Buffer.DataSize(), 0xFF);
    // The rest of the buffer as the blank part reads.
    const std::vector<std::uint8_t> dump = f.Socket->Dump();
    std::copy(dump.begin(), dump.end(), f.Buffer.Data());
    f.Buffer.Data()[c.Offset] = static_cast<std::uint8_t>(c.Buffer);
    f.Buffer.Data()[c.Offset + 1] = static_cast<std::uint8_t>(c.Buffer >> 8);
    f.Press("Verify");
    EXPECT_EQ(TaskForm().ErrorCount, c.Errors) << f.LastLine();
  }
}

TEST_F(PicTest, OneChangedWordGivesOneVerifyError) {
  Use("p16f628A");
  Fill(3);
  for (int o = 1; o < Buffer.DataSize(); o += 2)
    Buffer.Data()[o] &= 0x3F;
  SetBufferWord(0x400E, 0x3FFF);
  ASSERT_EQ(Press("Program"), trSuccess) << LastLine();
  SetBufferWord(0x20, static_cast<std::uint16_t>(BufferWord(0x20) ^ 0x0100));
  EXPECT_EQ(Press("Verify"), trSuccess);
  EXPECT_EQ(TaskForm().ErrorCount, 1);
}

TEST_F(PicTest, ChipEraseKeepsTheFactoryCalibrationUnlessItIsChosen) {
  for (const char* id : {"p12f509", "p16f629"}) {
    SCOPED_TRACE(id);
    TFamilyRig f(id);
    auto* d = dynamic_cast<TPIC16F84*>(f.Device);
    auto* part = f.Part<TPICPart>();
    const auto factory = f.Socket->Dump();
    part->Image[0] = 0x0123;
    const int cal = static_cast<int>(d->calibrStart);
    EXPECT_EQ(f.Press("Chip Erase"), trSuccess) << f.LastLine();
    const auto after = f.Socket->Dump();
    EXPECT_EQ(after[0], 0xFF);
    EXPECT_EQ(after[cal], factory[cal]);
    EXPECT_EQ(after[cal + 1], factory[cal + 1]);
    // The band-gap bits of the configuration word stay too.
    EXPECT_EQ(after[d->confStart + 1] & 0x30, factory[d->confStart + 1] & 0x30);
    EXPECT_TRUE(f.TargetIdle());

    // With Calibration chosen, the erase takes it.
    std::string error;
    ASSERT_TRUE(d->MemoryFrame->SetAreas("program,calibration", error)) << error;
    EXPECT_EQ(f.Press("Chip Erase"), trSuccess) << f.LastLine();
    EXPECT_EQ(f.Socket->Dump()[cal], 0xFF);
  }
}

TEST_F(PicTest, BaselineEraseStartsFromTheIdWords) {
  Use("p12f509");
  Record(PICGroup);
  EXPECT_EQ(Press("Chip Erase"), trSuccess) << LastLine();
  // Calibration read on the way (1 + 1023 steps), then the erase from the
  // ID words, then the word back.
  const auto walk = Walk();
  ASSERT_FALSE(walk.empty());
  EXPECT_NE(std::find(walk.begin(), walk.end(), Entry{CmdPICEraseAll, 0, 0}), walk.end());
  // The backup calibration word went with the IDs; the part's own stayed.
  EXPECT_EQ(ChipWord(0x808), 0x0FFF);
  EXPECT_EQ(ChipWord(0x7FE), 0x0C24);
}

TEST_F(PicTest, DisableProtectionMakesAProtectedPartBlankAndReadable) {
  Use("p16f84");
  std::string error;
  ASSERT_TRUE(Socket->AddFault("protected", error)) << error;
  SetChipWord(5, 0x2ABC);
  // Protected program memory reads 0.
  Only("program");
  EXPECT_EQ(Press("Read"), trSuccess);
  EXPECT_EQ(BufferWord(10), 0);
  // Programming it does not take.
  Fill(1);
  EXPECT_EQ(Press("Program"), trUSBError);
  ASSERT_NE(Panel().FindButton("Disable Protection"), nullptr);
  EXPECT_EQ(Press("Disable Protection"), trSuccess) << LastLine();
  Only("program,eeprom,id,config");
  Lines().clear();
  EXPECT_EQ(Press("Blank Check"), trSuccess) << LastLine();
  EXPECT_EQ(TaskForm().ErrorCount, 0) << LastLine();
}

TEST_F(PicTest, ProtectedBaselinePartShowsOnlyItsOpenWords) {
  Use("p12f509");
  std::string error;
  ASSERT_TRUE(Socket->AddFault("protected", error)) << error;
  SetChipWord(0x3F, 0x0A3F);
  SetChipWord(0x40, 0x0A40);
  Only("program,calibration,id,config");
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  EXPECT_EQ(BufferWord(0x7E), 0x0A3F);
  EXPECT_EQ(BufferWord(0x80), 0x0000);
  EXPECT_EQ(BufferWord(0x7FE), 0x0C24); // calibration
  EXPECT_EQ(BufferWord(0xFFE), 0x0FF7); // configuration word, CP clear
}

TEST_F(PicTest, AWordThatDoesNotProgramNamesItsAddressAndEndsTheChain) {
  Use("p16f877A");
  std::string error;
  ASSERT_TRUE(Socket->AddFault("nostick", error)) << error;
  std::fill(Buffer.Data(), Buffer.Data() + Buffer.DataSize(), 0);
  Record(PICGroup);
  EXPECT_EQ(Press("Program"), trUSBError);
  EXPECT_NE(std::find(Lines().begin(), Lines().end(), "Address: 0020h"), Lines().end());
  // Nothing after the failing block: the chain ended.
  EXPECT_EQ(Walk().back().Command, CmdPICWriteProgramAlg3);
  EXPECT_TRUE(TargetIdle());
}

TEST_F(PicTest, APartThatDoesNotAnswerFailsProgrammingAndReadsZero) {
  Use("p16f628");
  std::string error;
  ASSERT_TRUE(Socket->AddFault("noanswer", error)) << error;
  BlankBuffer();
  // Its device ID reads 0000h: refused before anything is sent.
  EXPECT_EQ(Press("Program"), trDevError);
  Only("config");
  EXPECT_EQ(Press("Read"), trSuccess);
  EXPECT_EQ(BufferWord(0x400E), 0);
  // A part without a device ID gets as far as its first write.
  Use("p16f84");
  ASSERT_TRUE(Socket->AddFault("noanswer", error)) << error;
  Fill(1);
  EXPECT_NE(Press("Program"), trSuccess);
}

TEST_F(PicTest, VppOutsideTheWindowStopsTheEntry) {
  Use("p16f84");
  Force(PinP1, 11.0);
  EXPECT_NE(Press("Read"), trSuccess);
  EXPECT_TRUE(TargetIdle());
}

TEST_F(PicTest, WriteCommandsFollowTheAlgorithmAndBlockSize) {
  struct TCase {
    const char* Id;
    std::uint16_t Program;
    std::uint8_t Block;
    std::uint16_t Erase;
  };
  const TCase cases[] = {
      {"p16f84", CmdPICWriteProgram, 56, CmdPICEraseChip},
      {"p16f877A", CmdPICWriteProgramAlg3, 16, CmdPICEraseChipRow},
      {"p16f818", CmdPICWriteProgramAlg4, 8, CmdPICEraseEndProg},
      {"p16f629", CmdPICWriteProgram, 56, CmdPICEraseDisableCP},
      {"p16f73", CmdPICWriteProgram, 56, CmdPICEraseAll},
      {"p16f72", CmdPICWriteProgram, 56, CmdPICEraseChip}, // erase-only part
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    TFamilyRig f(c.Id);
    auto& d = *dynamic_cast<TPIC16F84*>(f.Device);
    std::string error;
    ASSERT_TRUE(d.MemoryFrame->SetAreas("program", error)) << error;
    std::fill(f.Buffer.Data(), f.Buffer.Data() + f.Buffer.DataSize(), 0xFF);
    TRecordingGroup& rec = f.Record(PICGroup);
    EXPECT_EQ(f.Press("Program"), trSuccess) << f.LastLine();
    // The first write after the device ID's read, where the part has one.
    const auto blocks = rec.Blocks(CmdPICEnter);
    const auto write = std::find_if(blocks.begin(), blocks.end(), [](const Entry& e) {
      return e.Command != CmdPICLoadConfig && e.Command != CmdPICIncrement &&
             e.Command != CmdPICReadProgram;
    });
    ASSERT_NE(write, blocks.end());
    EXPECT_EQ(write->Command, c.Program);
    EXPECT_EQ(write->Count, c.Block);
    const std::string erase = d.e2Opr.Contains(oCodeProtect) ? "Disable Protection" : "Chip Erase";
    rec.Log.clear();
    EXPECT_EQ(f.Press(erase), trSuccess) << f.LastLine();
    EXPECT_NE(std::find_if(rec.Log.begin(), rec.Log.end(),
                           [&](const Entry& e) { return e.Command == c.Erase; }),
              rec.Log.end());
  }
}

TEST_F(PicTest, PanelFollowsTheDevice) {
  Use("p16f84");
  TPIC16Frame& p = Panel();
  EXPECT_EQ(p.ProgramAreaBtn.Caption, "Program 0h - 7FFh");
  EXPECT_EQ(p.EEPROMAreaBtn.Caption, "EEPROM 4200h - 427Fh");
  EXPECT_EQ(p.IDAreaBtn.Caption, "ID 4000h - 4007h");
  EXPECT_EQ(p.ConfigAreaBtn.Caption, "Config 400Eh");
  EXPECT_EQ(p.ProtectionBtn.Caption, "Disable Protection");
  EXPECT_FALSE(p.CalibrationCheck.Enabled);
  EXPECT_EQ(p.RangeEnd, 0x427F);
  EXPECT_EQ(Con().PinNames[0], "MCLR/Vpp");
  EXPECT_TRUE(p.FindButton("EEPROM 4200h - 427Fh")->Click());
  EXPECT_EQ(Buffer.CaretOffset(), 0x4200);

  Use("p12f509");
  EXPECT_EQ(p.ProtectionBtn.Caption, "Chip Erase");
  EXPECT_FALSE(p.EEPROMCheck.Enabled);
  EXPECT_TRUE(p.CalibrationCheck.Enabled);
  EXPECT_EQ(p.CalibrationAreaBtn.Caption, "Calibration 7FEh");
  EXPECT_FALSE(p.EraseEEPROMBtn.Visible);
}

TEST_F(PicTest, AreasInputTakesKnownAreasOfTheDevice) {
  Use("p12f509");
  struct TCase {
    const char* Value;
    bool Ok;
  };
  const TCase cases[] = {{"program,config", true},
                         {"calibration", true},
                         {"eeprom", false},
                         {"program,flash", false},
                         {"", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    const bool before = Panel().ProgramCheck.Checked;
    std::string error;
    EXPECT_EQ(Panel().SetInput("areas", c.Value, error), c.Ok) << error;
    if (!c.Ok) {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(Panel().ProgramCheck.Checked, before);
    }
  }
  std::string error;
  ASSERT_TRUE(Panel().SetInput("areas", "program,id", error));
  EXPECT_TRUE(Panel().ProgramCheck.Checked);
  EXPECT_TRUE(Panel().IDCheck.Checked);
  EXPECT_FALSE(Panel().ConfigCheck.Checked);
  EXPECT_FALSE(Panel().CalibrationCheck.Checked);
}

TEST_F(PicTest, ConfigButtonEditsTheBufferThroughTheDialogOnly) {
  Use("p16f84");
  SetBufferWord(0x400E, 0x3FFF);
  int layoutShown = -1;
  bool okMode = false;
  SetConfigRegDialog([&](int layout, std::function<void()> program, std::function<void()> read) {
    layoutShown = layout;
    okMode = ConfigReg().ProgramAsOk;
    EXPECT_FALSE(read);
    TConfigImage image = ConfigReg().GetImage();
    EXPECT_EQ(image[0], 0xFF);
    // The user's choices: XT oscillator, watchdog and power-up timer off.
    image[0] = 0xF1;
    image[1] = 0x3F;
    EXPECT_TRUE(ConfigReg().SelectLayout(layout));
    ConfigReg().SetImage(image);
    ConfigReg().ShowImage();
    program();
    return 1;
  });
  Record(PICGroup);
  ASSERT_TRUE(Panel().FindButton("Config 400Eh")->Click());
  SetConfigRegDialog(nullptr);
  EXPECT_EQ(layoutShown, 36);
  EXPECT_TRUE(okMode);
  EXPECT_FALSE(ConfigReg().ProgramAsOk);
  EXPECT_EQ(Buffer.CaretOffset(), 0x400E);
  EXPECT_EQ(BufferWord(0x400E), 0x3FF1);
  EXPECT_TRUE(Recorder->Log.empty()); // the chip is not touched
}

// Parts with a device ID at 2006h: a wrong part, or none, is refused before
// anything is written; parts without one are not asked.
TEST_F(PicTest, TheDeviceIdMustBeTheChosenParts) {
  Use("p16f628A");
  auto& rec = Record(PICGroup);
  Fill(5);
  ASSERT_EQ(Press("Program"), trSuccess) << LastLine();
  const auto blocks = rec.Blocks(CmdPICEnter);
  ASSERT_GE(blocks.size(), 3u);
  EXPECT_EQ(blocks[0], (Entry{CmdPICLoadConfig, 0, 0}));
  EXPECT_EQ(blocks[1], (Entry{CmdPICIncrement, 6, 0}));
  EXPECT_EQ(blocks[2], (Entry{CmdPICReadProgram, 2, 0x400C}));

  struct TCase {
    const char* InSocket; // nullptr: the part does not answer
    const char* Line;
  };
  for (const TCase& c :
       {TCase{"PIC16F877A", "Device ID 0E20h read, PIC16F628A has 1060h: another part or none is "
                            "in the socket; nothing was written"},
        TCase{nullptr, "Device ID 0000h read, PIC16F628A has 1060h: another part or none is in "
                       "the socket; nothing was written"}}) {
    SCOPED_TRACE(c.Line);
    Use("p16f628A");
    std::string error;
    if (c.InSocket) {
      TSocketPartDesc other = SocketPartOf(*Device);
      other.Name = c.InSocket;
      ASSERT_TRUE(Socket->Insert(other, error)) << error;
    } else {
      ASSERT_TRUE(Socket->AddFault("noanswer", error)) << error;
    }
    const auto before = Socket->Dump();
    Fill(5);
    EXPECT_EQ(Press("Program"), trDevError);
    EXPECT_NE(std::find(Lines().begin(), Lines().end(), c.Line), Lines().end()) << LastLine();
    EXPECT_NE(Press(Panel().ProtectionBtn.Caption), trSuccess);
    EXPECT_EQ(Socket->Dump(), before);
    EXPECT_TRUE(TargetIdle());
  }

  // The PIC16F84 has no device ID: its walk starts with the program words.
  Use("p16f84");
  auto& plain = Record(PICGroup);
  Only("program");
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  EXPECT_EQ(plain.Blocks(CmdPICEnter).front().Command, CmdPICWriteProgram);
}

// A read that gives 00h in every area read says so (the part is missing,
// unpowered or protected); the read itself completes.
TEST_F(PicTest, AReadOfZerosEverywhereSaysSo) {
  const std::string warning =
      "PIC16F84 reads 0000h everywhere: the part is missing, unpowered or code-protected";
  Use("p16f84");
  Fault("noanswer");
  EXPECT_EQ(Press("Read"), trSuccess);
  EXPECT_TRUE(TaskForm().ZeroRead);
  EXPECT_NE(std::find(Lines().begin(), Lines().end(), warning), Lines().end());
  // A blank part reads 3FFFh: no warning.
  Use("p16f84");
  EXPECT_EQ(Press("Read"), trSuccess);
  EXPECT_FALSE(TaskForm().ZeroRead);
  EXPECT_EQ(std::find(Lines().begin(), Lines().end(), warning), Lines().end());
}

// The PIC12F629 keeps 128 EEPROM bytes, one in each buffer word: all 256
// buffer bytes are its EEPROM area, the last byte included.
TEST_F(PicTest, Pic12F629EepromAreaCoversAll128Bytes) {
  Use("p16f629");
  EXPECT_EQ(Panel().EEPROMAreaBtn.Caption, "EEPROM 4200h - 42FFh");
  Only("eeprom");
  BlankBuffer();
  for (int i = 0; i < 128; ++i)
    SetBufferWord(0x4200 + 2 * i, static_cast<std::uint16_t>(0x80 ^ i));
  ASSERT_EQ(Press("Program"), trSuccess) << LastLine();
  EXPECT_EQ(Chip().Image[TPICPart::MidEepromWord + 127], 0x80 ^ 127);
  EXPECT_EQ(Press("Verify"), trSuccess);
  EXPECT_EQ(TaskForm().ErrorCount, 0) << LastLine();
}

// The chip-erase line names its operation as every family's erase does.
TEST_F(PicTest, EraseLineNamesTheOperation) {
  Use("p16f84");
  EXPECT_EQ(Press("Disable Protection"), trSuccess) << LastLine();
  EXPECT_EQ(LastLine(), "Erasing: Success  Device: PIC16F84");
}

} // namespace

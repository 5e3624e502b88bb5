// The AVR and AT89S family's own cases beside the harness: the frames of
// paged and unpaged flash programming, the fuse, lock, signature and
// calibration exchanges, and the faults of the virtual parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "families/at89s51.h"
#include "families/at90s23.h"
#include "families/atmelframe.h"
#include "familyrig.h"
#include "link/protocol/atmelcmds.h"
#include "sim/atmelpart.h"

namespace {

class AtmelTest : public TFamilyTest {
protected:
  TAtmelFrame1& Panel() { return Page.Panel<TAtmelFrame1>(); }
  TAtmelIsp& Avr() { return *dynamic_cast<TAtmelIsp*>(Device); }
  TAtmelPart& Chip() { return *Part<TAtmelPart>(); }
  void SelectFlash(int start = -1, int end = -1) {
    ASSERT_TRUE(Panel().SelectArea(true));
    if (start >= 0) {
      ASSERT_TRUE(Panel().SetRange(start, end));
    }
  }
  // The log's entries of the given commands.
  static std::vector<TRecordingGroup::TEntry> Only(const TRecordingGroup& rec,
                                                   std::initializer_list<std::uint16_t> commands) {
    std::vector<TRecordingGroup::TEntry> out;
    for (const auto& e : rec.Log)
      if (std::find(commands.begin(), commands.end(), e.Command) != commands.end())
        out.push_back(e);
    return out;
  }
  bool HasLine(const std::string& text) const {
    return std::find(V.Rec.Lines.begin(), V.Rec.Lines.end(), text) != V.Rec.Lines.end();
  }
  void RandomFill(int end, unsigned seed) {
    Buffer.SetLastIndex(std::max(Buffer.DataSize() - 1, end));
    std::mt19937 random(seed);
    for (int i = 0; i <= end; ++i)
      Buffer.Data()[i] = static_cast<std::uint8_t>(random());
  }
};

TEST_F(AtmelTest, PagedFlashLoadsThePageInPiecesAndWritesItOnce) {
  Use("90s2m16"); // ATmega16: pages of 64 words
  SelectFlash(0x10, 0x7F);
  RandomFill(0x7F, 1);
  auto& rec = Record(AtmelGroup);
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  const std::vector<TRecordingGroup::TEntry> expected = {{CmdAtmelLoadPage, 56, 0},
                                                         {CmdAtmelLoadPage, 56, 28},
                                                         {CmdAtmelLoadPage, 16, 56},
                                                         {CmdAtmelWritePage, 0, 0}};
  EXPECT_EQ(Only(rec, {CmdAtmelLoadPage, CmdAtmelWritePage}), expected);
  // Only the range is programmed: the page's first 16 bytes stay erased.
  EXPECT_TRUE(std::all_of(Chip().Flash.begin(), Chip().Flash.begin() + 0x10,
                          [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(
      std::equal(Chip().Flash.begin() + 0x10, Chip().Flash.begin() + 0x80, Buffer.Data() + 0x10));
  EXPECT_EQ(Chip().PageWrites, 1u);
  ExpectTargetSafe();
}

TEST_F(AtmelTest, UnpagedFlashIsWrittenInEightByteBlocksAtWordAddresses) {
  Use("90s2313");
  SelectFlash(0, 0x1F);
  RandomFill(0x1F, 2);
  auto& rec = Record(AtmelGroup);
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  const std::vector<TRecordingGroup::TEntry> expected = {{CmdAtmelWriteFlash, 8, 0},
                                                         {CmdAtmelWriteFlash, 8, 4},
                                                         {CmdAtmelWriteFlash, 8, 8},
                                                         {CmdAtmelWriteFlash, 8, 12}};
  EXPECT_EQ(Only(rec, {CmdAtmelWriteFlash}), expected);
  EXPECT_TRUE(std::equal(Chip().Flash.begin(), Chip().Flash.begin() + 0x20, Buffer.Data()));
}

TEST_F(AtmelTest, FlashMemorySelectionCoversTheWholeFlashWithTheStartEditDisabled) {
  Use("90s2m16");
  EXPECT_FALSE(Panel().FlashSelected);
  EXPECT_EQ(Panel().RangeEnd, 0x1FF);
  EXPECT_TRUE(Panel().RangeEditsEnabled);
  SelectFlash();
  EXPECT_EQ(Panel().RangeStart, 0);
  EXPECT_EQ(Panel().RangeEnd, 0x3FFF);
  EXPECT_FALSE(Panel().RangeEditsEnabled);
  EXPECT_TRUE(Panel().EndEditChange("3FFF"));
  EXPECT_FALSE(Panel().EndEditChange("4000"));
  // A part without EEPROM keeps "Flash Memory" and refuses the other area.
  Use("89s151");
  EXPECT_TRUE(Panel().FlashSelected);
  std::string error;
  EXPECT_FALSE(Panel().SetInput("area", "eeprom", error));
  EXPECT_EQ(error, "the device has no EEPROM");
  EXPECT_FALSE(Panel().SetInput("area", "all", error));
}

// Every memory of the family programs, reads back and verifies; a chip
// erase leaves it blank.
TEST_F(AtmelTest, FlashProgramsReadsBackVerifiesAndEraseLeavesItBlank) {
  // Every entry of the family, the two sharing an identifier by name.
  std::vector<std::string> ids;
  for (int i = 0; i < List->Count(); ++i) {
    const TDevice& d = *(*List)[i];
    const std::string code = ClassCode(d);
    if (code == "90s2" || code == "89s1" || code == "89s5")
      ids.push_back(d.Name == "ATmega161" ? d.Name : d.ID);
  }
  EXPECT_EQ(ids.size(), 28u);
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    Use(id);
    SelectFlash();
    const int end = Panel().RangeEnd;
    RandomFill(end, 3);
    const std::vector<std::uint8_t> image(Buffer.Data(), Buffer.Data() + end + 1);
    EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
    std::fill(Buffer.Data(), Buffer.Data() + end + 1, 0);
    EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), Buffer.Data()));
    EXPECT_EQ(Press("Verify"), trSuccess) << LastLine();
    EXPECT_EQ(Press("Chip Erase"), trSuccess) << LastLine();
    EXPECT_EQ(Press("Blank Check"), trSuccess) << LastLine();
    EXPECT_TRUE(TargetIdle());
  }
}

TEST_F(AtmelTest, BlankCheckFindsProgrammedBytes) {
  Use("90s2m16");
  Chip().Eeprom[3] = 0x12;
  Press("Blank Check");
  EXPECT_TRUE(HasLine("Blank Check Error [3] = 12"));
  EXPECT_EQ(LastLine(), "Blank Checking:  1 Errors Found  Device: ATmega16 Range: 0 - 1FF");
}

TEST_F(AtmelTest, FlashThatWasNotErasedFailsAtTheFirstByteThatDoesNotProgram) {
  Use("90s2313");
  SelectFlash(0, 0xF);
  Chip().Flash[4] = 0x00;
  std::fill(Buffer.Data(), Buffer.Data() + 0x10, 0x5A);
  EXPECT_EQ(Press("Program"), trDevWriteError);
  EXPECT_TRUE(HasLine("Address: 0004h"));
}

TEST_F(AtmelTest, FuseReadOfANewATmega16GivesTheDataSheetDefaults) {
  Use("90s2m16");
  EXPECT_EQ(Avr().FuseBitsReadClick(), trSuccess) << LastLine();
  EXPECT_EQ(Avr().FuseImage[0], 0xE1);
  EXPECT_EQ(Avr().FuseImage[1], 0x99);
  EXPECT_EQ(Avr().FuseImage[2], 0xFF); // layout 21 has no third byte
  EXPECT_TRUE(HasLine("Fuse Bits: E1,99"));
  ExpectTargetSafe();
}

TEST_F(AtmelTest, AFailedFuseReadLeavesTheImageAlone) {
  Use("90s2m16");
  std::string error;
  ASSERT_TRUE(Socket->AddFault("noecho", error));
  EXPECT_NE(Avr().FuseBitsReadClick(), trSuccess);
  EXPECT_TRUE(std::all_of(Avr().FuseImage.begin(), Avr().FuseImage.end(),
                          [](std::uint8_t b) { return b == 0xFF; }));
}

// The "Fuse Bits" button opens the dialog on the fuse image; its Read puts
// what the part holds into the rows, a failing Read leaves them.
TEST_F(AtmelTest, TheFuseDialogShowsWhatWasRead) {
  Use("90s2m16");
  std::string shownAfterRead;
  std::string error;
  bool failRead = false;
  SetConfigRegDialog([&](int layout, std::function<void()> program, std::function<void()> read) {
    EXPECT_EQ(layout, 21);
    EXPECT_TRUE(program);
    // As the dialog shows a layout.
    ConfigReg().SelectLayout(layout);
    ConfigReg().ShowImage();
    if (failRead) {
      EXPECT_TRUE(Socket->AddFault("noecho", error));
    }
    read();
    TConfigReg& reg = ConfigReg();
    shownAfterRead =
        reg.Rows()[0].Value() + "," + reg.Rows()[13].Key + "=" + reg.Rows()[13].Value();
    return 0;
  });
  Avr().FuseImage.fill(0xFF);
  ASSERT_TRUE(Panel().FuseBitsBtn.Click());
  // CKSEL0 of E1h is 1; SPIEN (bit 5 of 99h) is 0.
  EXPECT_EQ(shownAfterRead, "True,SPIEN=False");
  EXPECT_EQ(Avr().FuseImage[0], 0xE1);
  EXPECT_EQ(Avr().FuseImage[1], 0x99);

  Use("90s2m16");
  failRead = true;
  Avr().FuseImage.fill(0xFF);
  ASSERT_TRUE(Panel().FuseBitsBtn.Click());
  EXPECT_EQ(shownAfterRead, "True,SPIEN=True"); // still the image it opened with
  EXPECT_EQ(Avr().FuseImage[1], 0xFF);
  SetConfigRegDialog(nullptr);
}

TEST_F(AtmelTest, FusesProgramOnlyTheBytesTheLayoutHas) {
  Use("90s2m64"); // layout 23: three bytes
  Avr().FuseImage = {};
  Avr().FuseImage.fill(0xFF);
  Avr().FuseImage[0] = 0xE4;
  Avr().FuseImage[1] = 0x89;
  Avr().FuseImage[2] = 0xFF;
  EXPECT_EQ(Avr().FuseBitsProgramClick(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().Fuses[0], 0xE4);
  EXPECT_EQ(Chip().Fuses[1], 0x89);
  Use("90s22323"); // one fuse bit in the combined byte
  Avr().FuseImage[0] = 0xFE;
  EXPECT_EQ(Avr().FuseBitsProgramClick(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().Fuses[0] & 1, 0);
  EXPECT_EQ(Avr().FuseBitsReadClick(), trSuccess);
  EXPECT_EQ(Avr().FuseImage[0] & 1, 0);
}

// The AT90S2333/4433 and the ATmega103 take their fuse bits in the write
// instruction's second byte; the part keeps the bits its data sheet names.
TEST_F(AtmelTest, FuseWritesUseEachPartsOwnInstruction) {
  struct TCase {
    const char* Id;
    std::uint8_t Value;       // from the dialog
    std::uint8_t Instruction; // the write's second byte
    std::uint8_t Fuses;       // the part's fuse byte after it, as read back
  };
  const TCase cases[] = {
      // BODEN programmed, CKSEL 010 kept; SPIEN (bit 5) stays programmed.
      {"90s24433", 0xF2, 0xB2, 0xD2},
      {"90s2333", 0xF2, 0xB2, 0xD2},
      // EESAVE and SUT1..0 programmed.
      {"90s2m103", 0xF4, 0xB4, 0xD4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    auto& rec = Record(AtmelGroup);
    Avr().FuseImage[0] = c.Value;
    EXPECT_EQ(Avr().FuseBitsProgramClick(), trSuccess) << LastLine();
    const auto writes = rec.Of(CmdAtmelInstruction);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][AtmelInstruction], 0xAC);
    EXPECT_EQ(writes[0][AtmelInstruction + 1], c.Instruction);
    EXPECT_EQ(Chip().Fuses[0], c.Fuses);
    Avr().FuseImage[0] = 0;
    EXPECT_EQ(Avr().FuseBitsReadClick(), trSuccess) << LastLine();
    EXPECT_EQ(Avr().FuseImage[0], c.Fuses);
    EXPECT_TRUE(HasLine("Fuse Bits: " + Hex2(c.Fuses) + "h"));
  }
}

// A new part reads its fuses as it comes from the factory, SPIEN programmed.
TEST_F(AtmelTest, NewPartsReadSpienProgrammed) {
  struct TCase {
    const char* Id;
    std::uint8_t Fuses;
  };
  for (const TCase& c : {TCase{"90s22323", 0xDE}, TCase{"90s22343", 0xDE}, TCase{"90s24433", 0xDA},
                         TCase{"90s24434", 0xDF}, TCase{"90s28535", 0xDF}}) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    EXPECT_EQ(Avr().FuseBitsReadClick(), trSuccess) << LastLine();
    EXPECT_EQ(Avr().FuseImage[0], c.Fuses);
    EXPECT_EQ(Avr().FuseImage[0] & 0x20, 0);
  }
}

TEST_F(AtmelTest, FusesThatLockOutTheProgrammerNeedASecondYes) {
  Use("90s2m8"); // RSTDISBL is bit 7 of the high byte
  Avr().FuseImage[0] = 0xE1;
  Avr().FuseImage[1] = 0x59;
  V.Rec.Answers = {TAnswer::No};
  EXPECT_NE(Avr().FuseBitsProgramClick(), trSuccess);
  ASSERT_EQ(V.Rec.Boxes.size(), 1u);
  EXPECT_NE(V.Rec.Boxes[0].find("RSTDISBL programmed turns the RESET pin into an I/O pin"),
            std::string::npos);
  EXPECT_EQ(Chip().Fuses[1], 0xD9); // nothing was sent
  V.Rec.Boxes.clear();
  V.Rec.Answers = {TAnswer::Yes};
  EXPECT_EQ(Avr().FuseBitsProgramClick(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().Fuses[1], 0x59);
  // From the next power-up on the part no longer enters programming mode.
  EXPECT_EQ(Press("Read"), trEchoError);
  // SPIEN unprogrammed is asked about too.
  Use("90s2m16");
  Avr().FuseImage[1] = 0xB9;
  V.Rec.Boxes.clear();
  V.Rec.Answers = {TAnswer::No};
  EXPECT_NE(Avr().FuseBitsProgramClick(), trSuccess);
  ASSERT_EQ(V.Rec.Boxes.size(), 1u);
  EXPECT_NE(V.Rec.Boxes[0].find("SPIEN"), std::string::npos);
}

TEST_F(AtmelTest, At89S51LockValuesSelectTheProtectionMode) {
  struct TCase {
    std::uint8_t Value;
    std::uint8_t Instruction;
  };
  const TCase cases[] = {{0x00, 0xE0}, {0x04, 0xE1}, {0x08, 0xE2}, {0x0C, 0xE2},
                         {0x10, 0xE3}, {0x1C, 0xE3}, {0xE3, 0xE0}};
  for (const TCase& c : cases)
    EXPECT_EQ(TAT89S51::LockInstruction(c.Value, 29), c.Instruction) << int(c.Value);
  // Layout 27 (AT89S8253) passes the three bits through.
  EXPECT_EQ(TAT89S51::LockInstruction(0x05, 27), 0xE5);

  Use("89s151");
  Avr().LockImage[0] = 0x0C; // b = 3
  auto& rec = Record(AtmelGroup);
  (void)rec;
  EXPECT_EQ(Avr().LockBitsProgramClick(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().Lock, 0x03); // LB1 and LB2: mode 3
  EXPECT_EQ(Avr().LockBitsReadClick(), trSuccess);
  EXPECT_EQ(Avr().LockImage[0], 0x0C);
  // Mode 3 refuses reading and programming until a chip erase.
  Buffer.Data()[0] = 0x12;
  EXPECT_EQ(Press("Program"), trDevWriteError);
  EXPECT_EQ(Press("Chip Erase"), trSuccess);
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
}

// The AT89S8253 keeps its signature at 30h..32h, the AT89S51/52 at
// 000h, 100h and 200h.
TEST_F(AtmelTest, At89SignaturesAreReadWhereEachPartKeepsThem) {
  struct TCase {
    const char* Id;
    std::array<std::uint16_t, 3> At;
  };
  for (const TCase& c : {TCase{"89s18253", {0x30, 0x31, 0x32}},
                         TCase{"89s151", {0x000, 0x100, 0x200}}}) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    auto& rec = Record(AtmelGroup);
    EXPECT_EQ(Press("Chip Erase"), trSuccess) << LastLine();
    const auto queries = rec.Of(CmdAtmelQuery);
    ASSERT_GE(queries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(queries[i][AtmelInstruction], 0x28);
      EXPECT_EQ((queries[i][AtmelInstruction + 1] << 8) | queries[i][AtmelInstruction + 2],
                c.At[i]);
    }
    EXPECT_EQ(Chip().ChipErases, 1u);
  }
}

TEST_F(AtmelTest, At89S8253UserFusesAndAt89S8252WriteOnlyLocks) {
  Use("89s18253");
  EXPECT_EQ(Avr().FuseBitsReadClick(), trSuccess) << LastLine();
  EXPECT_EQ(Avr().FuseImage[0], 0x0F);
  Avr().FuseImage[0] = 0x05;
  EXPECT_EQ(Avr().FuseBitsProgramClick(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().Fuses[0], 0x05);
  Avr().LockImage[0] = 0x01; // LB1
  EXPECT_EQ(Avr().LockBitsProgramClick(), trSuccess) << LastLine();
  EXPECT_EQ(Avr().LockBitsReadClick(), trSuccess);
  EXPECT_EQ(Avr().LockImage[0], 0x01);

  Use("89s58252");
  auto& rec = Record(AtmelGroup);
  Avr().LockImage[0] = 0x7F; // LB1 (bit 7) programmed
  EXPECT_EQ(Avr().LockBitsProgramClick(), trSuccess) << LastLine();
  EXPECT_EQ(Only(rec, {CmdAtmelInstruction}).size(), 1u);
  EXPECT_EQ(Chip().Lock, 0x7F);
  EXPECT_NE(Avr().LockBitsReadClick(), trSuccess); // write-only
  // Programming is refused from now on, until a chip erase.
  Buffer.Data()[0] = 0x12;
  EXPECT_EQ(Press("Program"), trDevWriteError);
  EXPECT_EQ(Press("Chip Erase"), trSuccess);
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
}

TEST_F(AtmelTest, AvrLockBitsProgramAndReadBack) {
  Use("90s2m16"); // layout 11, bits in the fourth byte
  Avr().LockImage[0] = 0xFC;
  EXPECT_EQ(Avr().LockBitsProgramClick(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().Lock & 0x3F, 0x3C);
  EXPECT_EQ(Avr().LockBitsReadClick(), trSuccess);
  EXPECT_EQ(Avr().LockImage[0], 0xFC);
  // The combined byte holds LB1 in bit 7, LB2 in bit 6; the dialog shows
  // them in bits 1 and 2.
  for (const char* id : {"90s22343", "90s22323", "90s24434", "90s28535"}) {
    SCOPED_TRACE(id);
    Use(id);
    Avr().LockImage[0] = 0xFD; // LB1 programmed
    EXPECT_EQ(Avr().LockBitsProgramClick(), trSuccess) << LastLine();
    EXPECT_EQ(Avr().LockBitsReadClick(), trSuccess);
    EXPECT_EQ(Avr().LockImage[0], 0xFD);
    EXPECT_TRUE(HasLine("Lock Bits: FDh"));
    // Both programmed: a locked part reads as locked.
    Avr().LockImage[0] = 0xF9;
    EXPECT_EQ(Avr().LockBitsProgramClick(), trSuccess) << LastLine();
    EXPECT_EQ(Avr().LockBitsReadClick(), trSuccess);
    EXPECT_EQ(Avr().LockImage[0], 0xF9);
  }
  // Parts whose lock bits cannot be read say so.
  Use("90s2313");
  EXPECT_NE(Avr().LockBitsReadClick(), trSuccess);
}

TEST_F(AtmelTest, AWrongPartInTheSocketIsReportedAndNothingIsWritten) {
  Use("90s2m16");
  std::string error;
  TSocketPartDesc other = SocketPartOf(*Device);
  other.Name = "ATmega8";
  ASSERT_TRUE(Socket->Insert(other, error)) << error;
  SelectFlash(0, 0x7F);
  std::fill(Buffer.Data(), Buffer.Data() + 0x80, 0x11);
  EXPECT_EQ(Press("Program"), trDevError);
  EXPECT_TRUE(HasLine("Signature 1E 93 07 read, ATmega16 has 1E 94 03: another part is in the "
                      "socket; nothing was written"));
  EXPECT_TRUE(std::all_of(Chip().Flash.begin(), Chip().Flash.end(),
                          [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_NE(Press("Chip Erase"), trSuccess);
  EXPECT_EQ(Chip().ChipErases, 0u);
  ExpectTargetSafe();
}

TEST_F(AtmelTest, NoEchoOfProgrammingEnableFailsAfterRetries) {
  Use("90s2m16");
  std::string error;
  ASSERT_TRUE(Socket->AddFault("noecho", error));
  auto& rec = Record(AtmelGroup);
  Buffer.Data()[0] = 0x42;
  EXPECT_EQ(Press("Program"), trEchoError);
  EXPECT_TRUE(HasLine("ATmega16 did not answer programming enable"));
  EXPECT_EQ(Only(rec, {CmdAtmelEnable}).size(), static_cast<std::size_t>(TAtmelIsp::EnableTries));
  EXPECT_TRUE(Only(rec, {CmdAtmelWriteEeprom, CmdAtmelQuery}).empty());
  EXPECT_EQ(Chip().Eeprom[0], 0xFF);
  ExpectTargetSafe();
  // The AT89S51 answers in the fourth byte.
  Use("89s151");
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
}

TEST_F(AtmelTest, AByteThatDoesNotProgramIsReportedWithItsAddress) {
  Use("90s2m16");
  std::string error;
  ASSERT_TRUE(Socket->AddFault("nostick", error));
  std::fill(Buffer.Data(), Buffer.Data() + 0x200, 0x33);
  EXPECT_EQ(Press("Program"), trDevWriteError);
  EXPECT_TRUE(HasLine("Address: 0005h"));
  // Paged flash: the page reads back wrong at the same byte.
  SelectFlash(0, 0x7F);
  EXPECT_EQ(Press("Program"), trDevWriteError);
  EXPECT_TRUE(HasLine("Address: 0005h"));
}

TEST_F(AtmelTest, CalibrationBytesAreShownInTheMessagePanel) {
  Use("90s2m16");
  ASSERT_TRUE(Panel().CalibrationBtn.Visible);
  EXPECT_EQ(Press("Calibration"), trSuccess) << LastLine();
  EXPECT_TRUE(HasLine("Calibration: A8,A4,9F,B2"));
  EXPECT_EQ(LastLine(), "Reading: Success  Device: ATmega16");
  Use("90s2313");
  EXPECT_FALSE(Panel().CalibrationBtn.Visible);
  EXPECT_FALSE(Panel().FuseBitsBtn.Visible);
}

TEST_F(AtmelTest, ATmega161SharesItsIdentifierAndStillWorks) {
  Use("ATmega161");
  EXPECT_EQ(Device->Name, "ATmega161");
  EXPECT_EQ(Device->FuseBitsOption, 24);
  EXPECT_EQ(Avr().FuseBitsReadClick(), trSuccess) << LastLine();
  EXPECT_EQ(Avr().FuseImage[0], 0xDA);
  SelectFlash(0, 0xFF);
  RandomFill(0xFF, 4);
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  EXPECT_EQ(Press("Verify"), trSuccess) << LastLine();
}

TEST_F(AtmelTest, CountFaultIsAFrameError) {
  Use("90s2m16");
  std::string error;
  ASSERT_TRUE(Socket->AddFault("count=0", error)) << error;
  EXPECT_EQ(Press("Read"), trDevFrameError);
  ExpectTargetSafe();
}

} // namespace

// The MC68HC908 monitor-mode family beyond the harness: the baud search, the
// EEPROM dividers, the routine table and the protect question, block sizes,
// security bytes, flash programming and "Erase Flash", and the faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "families/hc908frame.h"
#include "families/m68hc908.h"
#include "familyrig.h"
#include "imageshaper.h"
#include "sim/hc908part.h"

namespace {

// The monitor runs at the rate its oscillator gives: the harness finds it
// with "Auto Baud Rate" first, as a user does.
const TImageShaperRegistration Hc908Shaper(Thc908Frame::KindName,
                                           [](const TFamilyRig& rig, std::vector<std::uint8_t>&) {
                                             auto& r = const_cast<TFamilyRig&>(rig);
                                             EXPECT_TRUE(r.Page.PressButton("Auto Baud Rate"));
                                             EXPECT_EQ(TaskForm().TaskResult, trSuccess);
                                           });

using TFrameLog = TRecordingGroup;

class Hc908 : public TFamilyTest {
protected:
  Thc908Frame& Panel() { return Page.Panel<Thc908Frame>(); }
  THc908Part* Chip() { return Part<THc908Part>(); }
  TFrameLog& Log() { return Record(Hc908Group); }
  void Set(const std::string& input, const std::string& value) {
    std::string error;
    ASSERT_TRUE(Panel().SetInput(input, value, error)) << error;
  }
  bool HasLineWith(const std::string& text) {
    return std::any_of(Lines().begin(), Lines().end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // The baud box at the part's rate.
  void AutoBaud() { ASSERT_EQ(Press("Auto Baud Rate"), trSuccess) << LastLine(); }
};

TEST_F(Hc908, PanelAfterAttach) {
  Use("908az60");
  Thc908Frame& f = Panel();
  EXPECT_EQ(Page.FrontPanel(), &f);
  EXPECT_EQ(f.Name.rfind("HC08BaseFrame_", 0), 0u);
  EXPECT_EQ(f.BaudText, "4800");
  EXPECT_EQ(f.BaudRate, 4800);
  EXPECT_FALSE(f.SecurityCheck.Checked); // no oCodeProtect
  EXPECT_EQ(f.SecurityText, "00-00-00-00-00-00-00-00");
  EXPECT_EQ(f.BaseAddress, 0x600);
  EXPECT_EQ(f.RangeEnd, 0x3FF);
  EXPECT_TRUE(f.ProgramBtn.Enabled);
  EXPECT_FALSE(f.EraseFlashBtn.Enabled);
  EXPECT_EQ(f.FindButton("Blank Check"), nullptr);
  EXPECT_FALSE(f.HasInput("osc"));
  ASSERT_TRUE(f.SelectArea(false));
  EXPECT_EQ(f.BaseAddress, 0);
  // The flash a Program writes whole, not the registers at 0.
  EXPECT_EQ(f.RangeStart, 0x0E00);
  EXPECT_EQ(f.RangeEnd, 0xFDFF);
  EXPECT_TRUE(f.EraseFlashBtn.Enabled);
  EXPECT_EQ(Con().PinNames[1], "PTA0");

  // A ROM part programs its EEPROM only.
  Use("908az16");
  ASSERT_TRUE(Panel().SelectArea(false));
  EXPECT_FALSE(Panel().ProgramBtn.Enabled);
  EXPECT_FALSE(Panel().EraseFlashBtn.Enabled);
}

TEST_F(Hc908, SecurityAndBaudInputsRefuseBadText) {
  Use("908az60");
  std::string error;
  for (const char* bad : {"00-00-00-00-00-00-00", "00-00-00-00-00-00-00-0G", "0000000000000000",
                          "00:00:00:00:00:00:00:00", ""}) {
    EXPECT_FALSE(Panel().SetInput("security", bad, error)) << bad;
    EXPECT_EQ(Panel().SecurityText, "00-00-00-00-00-00-00-00");
  }
  Set("security", "1a-2B-3c-4D-5e-6F-70-81");
  EXPECT_EQ(Panel().SecurityText, "1A-2B-3C-4D-5E-6F-70-81");
  EXPECT_TRUE(Panel().SecurityCheck.Checked);
  Set("security", "none");
  EXPECT_FALSE(Panel().SecurityCheck.Checked);
  EXPECT_FALSE(Panel().SetInput("baud", "96x0", error));
  EXPECT_FALSE(Panel().SetInput("baud", "0", error));
  Set("baud", "9600");
  EXPECT_EQ(Panel().BaudRate, 9600);
  EXPECT_EQ(Panel().BitTime(), 104);
}

TEST_F(Hc908, BadSecurityTextSendsNothing) {
  Use("908az60");
  TFrameLog& log = Log();
  Panel().SecurityCheck.Checked = true;
  Panel().SecurityText = "00-00-00-00-00-00-00-0"; // as a view could leave it
  EXPECT_EQ(Press("Read"), trDevError);
  EXPECT_TRUE(log.Requests.empty());
  EXPECT_TRUE(HasLineWith("Security bytes"));
}

TEST(Hc908Search, RatesOfTheSearch) {
  EXPECT_EQ(TMC68HC908::SearchRate(1), 115208);
  EXPECT_EQ(TMC68HC908::SearchRate(2), 57604);
  EXPECT_EQ(TMC68HC908::SearchRate(3), 38402);
  EXPECT_EQ(TMC68HC908::SearchRate(24), 4800);
  EXPECT_EQ(TMC68HC908::SearchRate(TMC68HC908::SearchSteps), 1440);
}

TEST_F(Hc908, AutoBaudFindsThePartsRate) {
  Use("908az6A4"); // 4 MHz: the monitor runs at 3906 baud
  TFrameLog& log = Log();
  Set("baud", "4800");
  EXPECT_EQ(Press("Read"), trDevTimeout) << "4800 is not the part's rate";
  log.Requests.clear();
  AutoBaud();
  const int rate = Panel().BaudRate;
  EXPECT_TRUE(Chip()->RateMatches(rate)) << rate;
  const auto probes = log.Of(CmdHc908BaudProbe);
  ASSERT_FALSE(probes.empty());
  EXPECT_EQ(probes.front()[8], 100);
  EXPECT_EQ(probes.front()[14], 0xAA);
  EXPECT_EQ(log.Of(CmdHc908Connect).front()[Hc908UseSecurity], 0);
  EXPECT_TRUE(TargetIdle());
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
}

// The baud box starts at the monitor rate the row's crystal gives: every
// row reads out of the box.
TEST_F(Hc908, BaudBoxStartsAtTheRowsMonitorRate) {
  struct TCase {
    const char* Id;
    int Baud;
  };
  for (const TCase& c : {TCase{"908az60", 4800}, TCase{"908az6A4", 3906},
                         TCase{"908az60A", 7813}, TCase{"908az3A4", 3906},
                         TCase{"908az32A", 7813}}) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    EXPECT_EQ(Panel().BaudRate, c.Baud);
    EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  }
}

TEST_F(Hc908, AutoBaudWithoutAnswerKeepsTheRate) {
  Use("908az60");
  Fault("noanswer");
  Set("baud", "9600");
  TaskForm().ErrorCount = 0;
  EXPECT_NE(Press("Auto Baud Rate"), trSuccess);
  EXPECT_EQ(Panel().BaudRate, 9600);
  EXPECT_GE(TaskForm().ErrorCount, 1);
  EXPECT_TRUE(TargetIdle());
}

TEST_F(Hc908, ReadsInBlocksOfSixteen) {
  Use("908az60");
  ASSERT_TRUE(Panel().SetRange(0, 39));
  TRecordingGroup& rec = Record(Hc908Group);
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  const auto blocks = rec.Blocks(CmdHc908Connect);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0], (TRecordingGroup::TEntry{CmdHc908Read, 16, 0x600}));
  EXPECT_EQ(blocks[1], (TRecordingGroup::TEntry{CmdHc908Read, 16, 0x610}));
  EXPECT_EQ(blocks[2], (TRecordingGroup::TEntry{CmdHc908Read, 8, 0x620}));
}

TEST_F(Hc908, EepromDividersFromTheOscillator) {
  struct TCase {
    const char* Id;
    std::uint8_t High, Low;
    bool Ee2;
  };
  for (const TCase& c : {TCase{"908az6A4", 0x00, 0x8C, true}, TCase{"908az60A", 0x01, 0x18, true},
                         TCase{"908az32A", 0x01, 0x18, false}}) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    AutoBaud();
    TFrameLog& log = Log();
    ASSERT_TRUE(Panel().SetRange(0, 0));
    Buffer.Data()[0] = 0x5A;
    EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
    const auto writes = log.Of(CmdHc908WriteRegister);
    ASSERT_EQ(writes.size(), c.Ee2 ? 4u : 2u);
    EXPECT_EQ(writes[0][3] | (writes[0][4] << 8), 0xFE1A);
    EXPECT_EQ(writes[0][8], c.High);
    EXPECT_EQ(writes[1][3] | (writes[1][4] << 8), 0xFE1B);
    EXPECT_EQ(writes[1][8], c.Low);
    if (c.Ee2) {
      EXPECT_EQ(writes[2][3] | (writes[2][4] << 8), 0xFF7A);
      EXPECT_EQ(writes[3][8], c.Low);
    }
    EXPECT_EQ(Chip()->Memory[c.Ee2 ? 0x600 : 0x800], 0x5A);
  }
}

TEST_F(Hc908, ProgramsTheEepromTwice) {
  Use("908az60");
  for (std::uint8_t seed : {0x11, 0x9C}) {
    Fill(seed);
    const std::vector<std::uint8_t> image = BufferBytes();
    EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
    for (int i = 0; i < 0x400; ++i)
      ASSERT_EQ(Chip()->Memory[0x600 + i], image[i]) << i;
    std::fill(Buffer.Data(), Buffer.Data() + 0x400, 0);
    EXPECT_EQ(Press("Read"), trSuccess);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0x400, Buffer.Data()));
  }
}

TEST_F(Hc908, ByteThatDoesNotProgram) {
  Use("908az60");
  Fault("nostick=605");
  Fill(3);
  TaskForm().ErrorCount = 0;
  EXPECT_EQ(Press("Program"), trDevWriteError);
  EXPECT_EQ(Chip()->EepromWrites, 5u);
  // As the other families: "Write Error", then the buffer offset (the
  // EEPROM area starts at 600h).
  const auto error = std::find(Lines().begin(), Lines().end(), "Write Error");
  ASSERT_NE(error, Lines().end());
  ASSERT_NE(error + 1, Lines().end());
  EXPECT_EQ(*(error + 1), "Address: 0005h");
  EXPECT_NE(LastLine().find("Programming: "), std::string::npos);
  EXPECT_EQ(LastLine().find("Success"), std::string::npos);
  EXPECT_TRUE(TargetIdle());
}

TEST_F(Hc908, ProtectRegisterQuestion) {
  Use("908az60");
  ASSERT_TRUE(Panel().SelectArea(false));
  ASSERT_TRUE(Panel().SetRange(0, 0xFFFF));
  Panel().ProgramModifiedOnlyCheck.Checked = true;
  Page.ModifiedList.AddOffset(0xFE1C);
  // FFh keeps the protection off: nothing is asked.
  Buffer.Data()[0xFE1C] = 0xFF;
  V.Rec.Answers.clear();
  V.Rec.Boxes.clear();
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  EXPECT_TRUE(V.Rec.Boxes.empty());
  EXPECT_EQ(Chip()->Memory[0xFE1C], 0xFF);
  // EFh makes it permanent: declined, nothing is sent and it does not read as a success.
  Buffer.Data()[0xFE1C] = 0xEF;
  TFrameLog& log = Log();
  V.Rec.Answers = {TAnswer::No};
  EXPECT_EQ(Press("Program"), trDevError);
  ASSERT_EQ(V.Rec.Boxes.size(), 1u);
  EXPECT_EQ(V.Rec.Boxes[0].rfind("Warning|Once the protection", 0), 0u);
  EXPECT_TRUE(log.Of(CmdHc908ProgramEeprom).empty());
  EXPECT_EQ(LastLine().find("Success"), std::string::npos) << LastLine();
  EXPECT_EQ(Chip()->Memory[0xFE1C], 0xFF);
  // Accepted: written, and then no longer changeable.
  V.Rec.Answers = {TAnswer::Yes};
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  EXPECT_EQ(Chip()->Memory[0xFE1C], 0xEF);
}

TEST_F(Hc908, AddressOutsideTheRoutineTable) {
  Use("908az16"); // Alg 1: no EEPROM-2
  ASSERT_TRUE(Panel().SelectArea(false));
  Panel().ProgramBtn.Enabled = true; // a script may press it anyway
  Panel().ProgramModifiedOnlyCheck.Checked = true;
  Page.ModifiedList.AddOffset(0x0600);
  EXPECT_EQ(Press("Program"), trDevError);
  EXPECT_TRUE(HasLineWith("Address: 0600h")) << LastLine();
  EXPECT_EQ(LastLine().find("Success"), std::string::npos);
  EXPECT_TRUE(TargetIdle());
}

TEST_F(Hc908, SecurityBytes) {
  Use("908az60");
  std::vector<std::uint8_t> image(0x10000, 0);
  const std::uint8_t code[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  std::copy_n(code, 8, image.begin() + 0xFFF6);
  for (int i = 0; i < 0x400; ++i)
    image[0x600 + i] = static_cast<std::uint8_t>(i * 5);
  Socket->Current().Load(image);
  // None, or the wrong ones: the part stays locked.
  EXPECT_EQ(Press("Read"), trProtectionViolationError) << LastLine();
  Set("security", "12-34-56-78-9A-BC-DE-F1");
  EXPECT_EQ(Press("Read"), trProtectionViolationError);
  EXPECT_NE(Buffer.Data()[5], 25);
  Set("security", "12-34-56-78-9A-BC-DE-F0");
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  for (int i = 0; i < 0x400; ++i)
    ASSERT_EQ(Buffer.Data()[i], static_cast<std::uint8_t>(i * 5)) << i;
}

TEST_F(Hc908, FlashProgramsAndEraseFlashErasesIt) {
  for (const char* id : {"908az60", "908az60A"}) {
    SCOPED_TRACE(id);
    Use(id);
    AutoBaud();
    ASSERT_TRUE(Panel().SelectArea(false));
    const std::uint8_t erased = Chip()->FlashErased();
    ASSERT_TRUE(Panel().SetRange(0x8000, 0x8052));
    for (int a = 0x8000; a <= 0x8052; ++a)
      Buffer.Data()[a] = static_cast<std::uint8_t>(a * 3 + 1);
    TFrameLog& log = Log();
    EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
    const auto pages = log.Of(CmdHc908FlashProgram);
    ASSERT_EQ(pages.size(), 11u); // 8-byte pages, the last of 3
    EXPECT_EQ(pages.back()[Hc908Count], 3);
    for (int a = 0x8000; a <= 0x8052; ++a)
      ASSERT_EQ(Chip()->Memory[a], static_cast<std::uint8_t>(a * 3 + 1)) << a;
    // Programmed bits do not go back without an erase.
    Buffer.Data()[0x8000] = static_cast<std::uint8_t>(~Buffer.Data()[0x8000]);
    EXPECT_EQ(Press("Program"), trDevWriteError);
    EXPECT_TRUE(HasLineWith("Address: 8000h"));

    EXPECT_EQ(Press("Erase Flash"), trSuccess) << LastLine();
    EXPECT_TRUE(TargetIdle());
    for (std::uint32_t a : {0x8000u, 0x8052u, 0x0E00u, 0xFFF6u})
      EXPECT_EQ(Chip()->Memory[a], erased) << a;
    std::fill(Buffer.Data() + 0x8000, Buffer.Data() + 0x8053, 0x77);
    EXPECT_EQ(Press("Read"), trSuccess);
    EXPECT_EQ(Buffer.Data()[0x8000], erased);
    EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  }
}

TEST_F(Hc908, EraseFlashIsConfirmedAndRefusedByProtection) {
  Use("908az60");
  ASSERT_TRUE(Panel().SelectArea(false));
  Chip()->Memory[0x9000] = 0x42;
  TaskForm().ProgramConfirmation = true;
  V.Rec.Answers = {TAnswer::No};
  EXPECT_EQ(Press("Erase Flash"), trEraseCancel);
  EXPECT_EQ(Chip()->Memory[0x9000], 0x42);
  TaskForm().ProgramConfirmation = false;
  Chip()->Memory[0xFF80] = 0x20; // FLASH-1 protected from 9000h
  EXPECT_EQ(Press("Erase Flash"), trProtectionViolationError);
  EXPECT_EQ(Chip()->Memory[0x9000], 0x42);
}

TEST_F(Hc908, ConnectionTestEntersTheMonitor) {
  Use("908az60");
  Con().TestConnectionBtn.Visible = true; // no catalogue entry offers it
  TFrameLog& log = Log();
  EXPECT_TRUE(Con().TestConnectionBtn.Click());
  EXPECT_EQ(Result(), trSuccess) << LastLine();
  EXPECT_EQ(log.Of(CmdHc908Connect).size(), 1u);
  EXPECT_TRUE(TargetIdle());
}

TEST_F(Hc908, WrongRateWithSecurityBytesIsAnEchoError) {
  Use("908az60");
  Set("baud", "9600");
  Set("security", "00-00-00-00-00-00-00-00");
  EXPECT_EQ(Press("Read"), trEchoError);
  EXPECT_TRUE(TargetIdle());
}

} // namespace

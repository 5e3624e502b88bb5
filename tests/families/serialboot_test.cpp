// The NEC uPD780828, TMS370, ST6 and CR16 families beyond the harness: the
// connect frames and rates, block sizes, the write-control and programming
// steps before the first write, the identification and set-up answers, and
// the faults of the virtual parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "families/hc05frame.h"
#include "families/serialbootmcu.h"
#include "familyrig.h"
#include "link/protocol/cr16cmds.h"
#include "link/protocol/neccmds.h"
#include "link/protocol/stcmds.h"
#include "link/protocol/tms2cmds.h"
#include "link/protocol/tmscmds.h"
#include "sim/serialbootpart.h"

namespace {

using TRequest = TRecordingGroup::TRequest;

using TFrameLog = TRecordingGroup;

class SerialBoot : public TFamilyTest {
protected:
  THC05Frame& Panel() { return Page.Panel<THC05Frame>(); }
  TSerialBootPart* Chip() { return Part<TSerialBootPart>(); }
  TFrameLog& Log(std::uint8_t group) { return Record(group); }
  bool HasLine(const std::string& text) {
    return std::find(Lines().begin(), Lines().end(), text) != Lines().end();
  }
  void Range(int start, int end) { ASSERT_TRUE(Panel().SetRange(start, end)); }
  std::vector<std::uint8_t> ChipBytes(std::uint32_t at, std::uint32_t count) {
    return {Chip()->Memory.begin() + at, Chip()->Memory.begin() + at + count};
  }
};

TEST(NecRate, MeasuredValueGivesTheBitRate) {
  EXPECT_EQ(NecBitRate(600), 12000.0f);
  EXPECT_EQ(NecBitRate(750), 9600.0f);
  EXPECT_EQ(NecBitRate(0), 0.0f);
}

TEST_F(SerialBoot, NecProgramWritesTheControlRegisterBeforeTheFirstBlock) {
  struct TCase {
    const char* Id;
    std::uint32_t Eewc;
  };
  for (const TCase c : {TCase{"necf828A", 0xFF80}, TCase{"necf974", 0xFF90}}) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    TFrameLog& log = Log(NecGroup);
    Fill(0x21);
    EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
    const std::vector<std::uint16_t> commands = log.Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], CmdNecConnect);
    EXPECT_EQ(commands[1], CmdNecWriteControl);
    EXPECT_EQ(commands[2], CmdNecWrite);
    const TRequest control = log.Of(CmdNecWriteControl).front();
    EXPECT_EQ(control[3] | (control[4] << 8), static_cast<int>(c.Eewc));
    EXPECT_EQ(control[NecControlValue], NecWriteEnable);
    EXPECT_EQ(log.Counts(CmdNecWrite), std::vector<int>(32, 8));
    EXPECT_EQ(ChipBytes(0xF900, 256),
              std::vector<std::uint8_t>(Buffer.Data(), Buffer.Data() + 256));
    // The image went to the module before the connect.
    EXPECT_EQ(Module->Ram()[NecImageRamAddress], NecImageMagic0);
    EXPECT_TRUE(TargetIdle());
  }
}

TEST_F(SerialBoot, NecReadsInBlocksOf56AtTheMeasuredRate) {
  Use("necf828A");
  // Another crystal: the module measures b and the host follows.
  Fault("osc=5000");
  TFrameLog& log = Log(NecGroup);
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  EXPECT_EQ(log.Counts(CmdNecRead), (std::vector<int>{56, 56, 56, 56, 32}));
  EXPECT_TRUE(log.Of(CmdNecWriteControl).empty());
  ASSERT_TRUE(Link().LastBitRate.has_value());
  EXPECT_EQ(*Link().LastBitRate, NecBitRate(NecMeasuredValue(12000)));
  EXPECT_EQ(Link().LastWaitTime, 3000u);
}

TEST_F(SerialBoot, AllMemoryShowsTheEepromAtItsAddress) {
  for (const char* id : {"necf948", "tms2_370Cx56", "cr16mfs5"}) {
    SCOPED_TRACE(id);
    Use(id);
    const std::uint32_t e2 = Device->e2Start;
    std::vector<std::uint8_t> image(Chip()->Memory.size());
    for (std::size_t i = 0; i < image.size(); ++i)
      image[i] = static_cast<std::uint8_t>(i * 3 + 1);
    Socket->Current().Load(image);
    std::string error;
    ASSERT_TRUE(Panel().SetInput("area", "all", error)) << error;
    EXPECT_FALSE(Panel().ProgramBtn.Enabled);
    EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), Buffer.Data()));
    EXPECT_EQ(Buffer.Data()[e2], image[e2]);
  }
}

TEST_F(SerialBoot, AWriteThatDoesNotTakeNamesItsBufferOffset) {
  struct TCase {
    const char* Id;
    const char* Fault;
    const char* Line;
  };
  // The NEC and CR16 replies point past the failing byte, the others at it.
  for (const TCase c : {TCase{"necf949", "nostick=F905", "Address: 0005h"},
                        TCase{"cr16hcs5", "nostick=E80A", "Address: 000Ah"},
                        TCase{"tms2_370Cx42", "nostick=1F03", "Address: 0003h"},
                        TCase{"st6245", "nostick=11", "Address: 0011h"}}) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    Fault(c.Fault);
    Fill(0x40);
    Lines().clear();
    EXPECT_EQ(Press("Program"), trDevWriteError);
    EXPECT_TRUE(HasLine(c.Line)) << LastLine();
    EXPECT_TRUE(TargetIdle());
  }
}

// The chip's EEPROM takes no byte without its write step: the NEC's
// write-control register at the part's own address, a TMS370 write time the
// cells need.
TEST_F(SerialBoot, TheEepromStaysClosedWithoutItsWriteStep) {
  Use("necf973A");
  Device->EEWC = 0xFF80; // the 828A's register: this part's is at FF90h
  Fill(0x12);
  EXPECT_EQ(Press("Program"), trDevWriteError);
  EXPECT_TRUE(HasLine("Address: 0000h")) << LastLine();
  EXPECT_EQ(ChipBytes(0xF900, 8), std::vector<std::uint8_t>(8, 0xFF));

  Use("tms2_370Cx02");
  Device->e2Tw = 5000;
  Fill(0x12);
  EXPECT_EQ(Press("Program"), trDevWriteError);
  EXPECT_TRUE(TargetIdle());
}

// Each TMS370 row sends its own part's watchdog registers, and its chip
// (which knows them from its data sheet) answers.
TEST_F(SerialBoot, EveryTmsRowSendsItsPartsWatchdogBytes) {
  using TBytes = std::array<std::uint8_t, 3>;
  const TBytes family{0x48, 0x49, 0x70};
  struct TCase {
    const char* Id;
    TBytes Sent;
  };
  const TCase cases[] = {{"tms2_370Cx02", family},         {"tms2_370Cx32", {0x4E, 0x4F, 0x02}},
                         {"tms2_370Cx36", family},         {"tms2_370Cx42", family},
                         {"tms2_370Cx56", family},         {"tms2_370Cx58", family},
                         {"tms2_375C006", family}};
  std::size_t rows = 0;
  for (int i = 0; i < List->Count(); ++i)
    rows += ClassCode(*(*List)[i]) == "tms2";
  EXPECT_EQ(rows, std::size(cases)); // a new row needs its line here
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    TFrameLog& log = Log(Tms2Group);
    EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
    const auto connects = log.Of(CmdTms2Connect);
    ASSERT_EQ(connects.size(), 1u);
    const TRequest& f = connects.front();
    EXPECT_EQ((TBytes{f[12], f[13], f[14]}), c.Sent);
    EXPECT_EQ(f[Tms2WriteMs], Device->e2Tw / 1000);
  }
}

TEST_F(SerialBoot, TmsWatchdogFieldsOfTheRecordOverrideTheFamilys) {
  struct TCase {
    std::uint8_t Rst, Adr, Data;
    std::array<std::uint8_t, 3> Sent;
  };
  for (const TCase c :
       {TCase{0, 0, 0, {0x48, 0x49, 0x70}}, TCase{0x4E, 0x4F, 0x02, {0x4E, 0x4F, 0x02}},
        TCase{0x4E, 0, 0x02, {0x4E, 0x49, 0x70}}}) {
    Use("tms2_370Cx02");
    Device->TMS_WDRST = c.Rst;
    Device->TMS_WDPrescaleAdr = c.Adr;
    Device->TMS_WDPrescaleData = c.Data;
    TFrameLog& log = Log(Tms2Group);
    const TTaskResult r = Press("Read");
    const auto connects = log.Of(CmdTms2Connect);
    ASSERT_EQ(connects.size(), 1u);
    const TRequest& f = connects.front();
    EXPECT_EQ((std::array<std::uint8_t, 3>{f[12], f[13], f[14]}), c.Sent);
    // Registers that are not the part's let its watchdog reset the boot code.
    const bool own = c.Sent == std::array<std::uint8_t, 3>{0x48, 0x49, 0x70};
    EXPECT_EQ(r, own ? trSuccess : trDevTimeout) << LastLine();
    if (own) {
      EXPECT_EQ(log.Counts(CmdTms2Read), (std::vector<int>{56, 56, 56, 56, 32}));
    }
  }
}

TEST_F(SerialBoot, Tms374UsesItsOwnCommandsWithoutWatchdogBytes) {
  TDevInfo row = *List->FindByID("tms2_370Cx02");
  row.ID = "tms4_c003";
  row.Name = "TMS374C003";
  List->AddDevInfo(row);
  Use("tms4_c003");
  TFrameLog& log = Log(Tms2Group);
  Fill(0x33);
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  const auto connects = log.Of(CmdTms4Connect);
  ASSERT_EQ(connects.size(), 2u);
  EXPECT_EQ(connects[0][12], 0);
  EXPECT_EQ(connects[0][Tms2WriteMs], 15);
  EXPECT_TRUE(log.Of(CmdTms2Connect).empty());
  EXPECT_EQ(log.Counts(CmdTms4Write).size(), 32u);
}

TEST_F(SerialBoot, FixedRateFamiliesSetTheirLinkFirst) {
  struct TCase {
    const char* Id;
    std::uint8_t Group;
    std::uint16_t Connect;
    float Rate;
    std::uint32_t Wait;
  };
  for (const TCase c : {TCase{"tms370Cx58_78k0", TmsGroup, CmdTmsConnect, TmsBitRate, 3000},
                        TCase{"st6240", StGroup, CmdStConnect, StBitRate, 3000},
                        TCase{"cr16mcs9", Cr16Group, CmdCr16Connect, Cr16BitRate, 4000}}) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    TFrameLog& log = Log(c.Group);
    EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
    EXPECT_EQ(Link().LastBitRate, c.Rate);
    EXPECT_EQ(Link().LastWaitTime, c.Wait);
    ASSERT_FALSE(log.Of(c.Connect).empty());
    const TRequest f = log.Of(c.Connect).front();
    if (c.Group != Cr16Group) {
      // Power-up, write time, cycle time, organisation, address bits, slave.
      EXPECT_EQ(f[TmsWriteMs], Device->e2Tw / 1000);
      EXPECT_EQ(f[TmsOrg], Device->e2org);
      EXPECT_EQ(f[TmsAddressBits], Device->e2len);
    }
    // The chip answers at its own rate only.
    Use(c.Id);
    Fault("osc=6000");
    EXPECT_NE(Press("Read"), trSuccess);
    EXPECT_TRUE(TargetIdle());
  }
}

TEST_F(SerialBoot, St6IdentifiesItselfAndSwitchesToProgramming) {
  Use("st6249");
  // No "All Memory" on an ST6.
  EXPECT_FALSE(Panel().AllMemRadio.Enabled);
  EXPECT_FALSE(Panel().SelectArea(false));
  EXPECT_EQ(Panel().RangeEnd, 0x7F);
  TFrameLog& log = Log(StGroup);
  EXPECT_EQ(Press("Read"), trSuccess);
  EXPECT_TRUE(log.Of(CmdStProgramMode).empty());
  log.Requests.clear();
  Fill(0x10);
  EXPECT_EQ(Press("Program"), trSuccess) << LastLine();
  const std::vector<std::uint16_t> commands = log.Commands();
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands[1], CmdStProgramMode);
  EXPECT_EQ(commands[2], CmdStWrite);
  EXPECT_EQ(ChipBytes(0, 128), std::vector<std::uint8_t>(Buffer.Data(), Buffer.Data() + 128));

  Use("st6249");
  Fault("wrong-id");
  Lines().clear();
  EXPECT_EQ(Press("Read"), trDevTimeout);
  EXPECT_TRUE(TargetIdle());
}

TEST_F(SerialBoot, Cr16ReadsSixteenAtATimeAfterTheSetupByte) {
  Use("cr16hct5");
  TFrameLog& log = Log(Cr16Group);
  Range(0, 39);
  Lines().clear();
  EXPECT_EQ(Press("Read"), trSuccess) << LastLine();
  EXPECT_EQ(log.Counts(CmdCr16Read), (std::vector<int>{16, 16, 8}));
  const auto setup = log.Of(CmdCr16SetupBaud);
  ASSERT_EQ(setup.size(), 1u);
  EXPECT_EQ(setup.front()[Cr16SetupByte], Cr16SetupValue);
  EXPECT_TRUE(HasLine("Setupbaud pass: 55"));
  EXPECT_EQ(Device->Module, tmCR16);

  Use("cr16hct5");
  Fault("nak");
  Fill(1);
  EXPECT_EQ(Press("Program"), trCR16NAK);
  EXPECT_TRUE(TargetIdle());
}

TEST_F(SerialBoot, BlankCheckAndTestConnectionPerClass) {
  struct TCase {
    const char* Id;
    bool Blank;
    std::uint8_t Group;
    std::uint16_t Connect;
  };
  for (const TCase c : {TCase{"necf828A", false, NecGroup, CmdNecConnect},
                        TCase{"cr16mes9", false, Cr16Group, CmdCr16Connect},
                        TCase{"tms2_370Cx36", true, Tms2Group, CmdTms2Connect},
                        TCase{"st6240", true, StGroup, CmdStConnect}}) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    EXPECT_EQ(Panel().BlankCheckBtn.Visible, c.Blank);
    if (c.Blank) {
      EXPECT_EQ(Press("Blank Check"), trSuccess) << LastLine();
    }
    // The connection test opens the class's own connection, never the HC05
    // talker's.
    TFrameLog& log = Log(c.Group);
    auto* mcu = dynamic_cast<TSerialBootMCU*>(Device);
    ASSERT_NE(mcu, nullptr);
    EXPECT_EQ(mcu->TestConnection(), trSuccess);
    ASSERT_FALSE(log.Commands().empty());
    EXPECT_EQ(log.Commands().front(), c.Connect);
    EXPECT_TRUE(TargetIdle());
  }
}

TEST_F(SerialBoot, FaultsGiveTheFamilysResults) {
  struct TCase {
    const char* Id;
    const char* Fault;
    TTaskResult Result;
  };
  for (const TCase c :
       {TCase{"necf828A", "noanswer", trNECBaudRateCaptureError},
        TCase{"tms2_370Cx58", "noanswer", trDevTimeout}, TCase{"st6245", "noanswer", trDevTimeout},
        TCase{"cr16mcs5", "noanswer", trCR16SetupBaudError},
        TCase{"necf948", "mode-low", trNECMOTLowError},
        TCase{"cr16mcs9", "mode-low", trCR16ENV0LowError}}) {
    SCOPED_TRACE(c.Id);
    Use(c.Id);
    Fault(c.Fault);
    EXPECT_EQ(Press("Read"), c.Result);
    EXPECT_TRUE(TargetIdle());
  }
}

} // namespace

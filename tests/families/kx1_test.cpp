// The KX1 test family: added from its own files and its module's line, it is
// found by the registry, the harness and the command group like any other.
// Here only its special cases.
#include <gtest/gtest.h>

#include "families/familyregistry.h"
#include "familyrig.h"
#include "kx1cmds.h"

namespace {

class KX1 : public ::testing::Test {
protected:
  TFamilyRig F{"kx1f4k"};
  bool HasLine(const std::string& text) const {
    for (const std::string& line : F.V.Rec.Lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(KX1, RegistersItselfWithItsRowPanelAndPart) {
  const TFamilyRegistration* family = FamilyOfClass("kx1f");
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(family->Name, "KX1 serial boot");
  EXPECT_TRUE(HasSocketPart("kx1f"));
  EXPECT_EQ(F.Device->Module, tmKX1);
  EXPECT_STREQ(ModuleName(tmKX1), "tmKX1");
  ASSERT_NE(F.Front(), nullptr);
  ASSERT_NE(F.Front()->Range(), nullptr);
  EXPECT_EQ(F.Front()->Range()->RangeEnd, static_cast<int>(Kx1FlashSize) - 1);
}

TEST_F(KX1, ProgramsInBlocksAfterOneSync) {
  TRecordingGroup& log = F.Record(Kx1Group);
  F.Fill(3);
  EXPECT_EQ(F.Press("Program"), trSuccess) << F.LastLine();
  const std::vector<std::uint8_t> chip = F.Socket->Dump();
  EXPECT_TRUE(std::equal(chip.begin(), chip.end(), F.Buffer.Data()));
  EXPECT_EQ(log.Of(CmdKx1Sync).size(), 1u);
  // The write blocks cover the flash once, in order, none longer than a frame takes.
  std::uint32_t next = 0;
  for (const auto& block : log.Blocks(CmdKx1Sync)) {
    EXPECT_EQ(block.Command, CmdKx1WriteBlock);
    EXPECT_EQ(block.Address, next);
    EXPECT_LE(block.Count, Kx1MaxBlock);
    next += block.Count;
  }
  EXPECT_EQ(next, Kx1FlashSize);
  EXPECT_TRUE(F.TargetIdle());
}

TEST_F(KX1, APartThatDoesNotAnswerOrAByteThatDoesNotProgramFailsWithItsLine) {
  struct TCase {
    const char* Fault;
    const char* Button;
    TTaskResult Result;
    const char* Line;
  };
  for (const TCase c : {TCase{"noanswer", "Read", trDevTimeout, "Device not Respond"},
                        TCase{"nostick=2A", "Program", trDevWriteError, "Address: 002Ah"}}) {
    SCOPED_TRACE(c.Fault);
    F.Use("kx1f4k");
    F.Fault(c.Fault);
    F.Fill(0x40);
    F.Lines().clear();
    EXPECT_EQ(F.Press(c.Button), c.Result);
    EXPECT_TRUE(HasLine(c.Line)) << F.LastLine();
    EXPECT_TRUE(F.TargetIdle());
  }
}

} // namespace

#include <algorithm>

#include "families/m25p.h"
#include "familyrig.h"
#include "link/protocol/spicmds.h"
#include "sim/m25ppart.h"

namespace {

class M25P : public TFamilyTest {
public:
  TM25PPart& Chip() { return *Part<TM25PPart>(); }
  using TLog = std::vector<TRecordingGroup::TEntry>;
};

// Programming reads the range first (a blank part needs no erase), then walks
// it in blocks of 32 cut at pages and the range end: the blocks of a page
// but its last leave the page open, so the page is one program; a lone byte
// goes with the byte write.
TEST_F(M25P, ProgramBlocksAndCommands) {
  struct TCase {
    int Start, End;
    M25P::TLog Blocks;
  };
  const TCase cases[] = {
      {0, 99, {{0x600E, 32, 0}, {0x600E, 32, 32}, {0x600E, 32, 64}, {0x600B, 4, 96}}},
      {0x1F0, 0x1F0, {{0x6003, 1, 0x1F0}}},
      {0xF0, 0x110, {{0x600B, 16, 0xF0}, {0x600B, 17, 0x100}}}, // across a 256-byte page
      {0xE0, 0x120, {{0x600B, 32, 0xE0}, {0x600E, 32, 0x100}, {0x600B, 1, 0x120}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Start);
    Use("m25p05");
    EXPECT_TRUE(Frame().ProgramModifiedOnlyCheck.Enabled);
    EXPECT_TRUE(Frame().EraseBtn.Visible);
    auto& rec = Record(0x60);
    SetRange(c.Start, c.End);
    Fill(0x35);
    Frame().ProgramBtn.OnClick();
    EXPECT_EQ(Result(), trSuccess) << LastLine();
    M25P::TLog writes;
    for (const auto& e : rec.Blocks(0x6001)) {
      EXPECT_NE(e.Command, 0x600D) << "a blank part is not erased";
      if (e.Command != 0x6002) writes.push_back(e);
    }
    EXPECT_EQ(writes, c.Blocks);
    for (int i = 0; i < 0x10000; ++i) {
      const bool inside = i >= c.Start && i <= c.End;
      ASSERT_EQ(Chip().Memory[i], inside ? Buffer.Data()[i] : 0xFF) << i;
    }
    ExpectTargetSafe();
  }
}

// A page's blocks go out with CS held low between the frames: one write
// cycle a page, however the range starts; a break waits for the page's end,
// so no page is left half sent; any other command ends an open page.
TEST_F(M25P, APageIsOneProgramAndABreakEndsAtAPage) {
  Use("m25p05");
  SetRange(0x10, 0x40F); // a part page, three whole ones, a part page
  Fill(0x5A);
  Frame().ProgramBtn.OnClick();
  EXPECT_EQ(Result(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().WriteCycles, 5u);
  EXPECT_TRUE(Chip().Trace.empty());
  for (int i = 0; i < 0x500; ++i)
    ASSERT_EQ(Chip().Memory[i], i >= 0x10 && i <= 0x40F ? Buffer.Data()[i] : 0xFF) << i;

  Use("m25p05");
  auto& pages = Record(0x60);
  SetRange(0, 0x3FF);
  Fill(0x11);
  V.Rec.OnPump = [&] {
    // the third block of the second page
    const auto blocks = pages.Blocks(0x6001);
    if (std::count_if(blocks.begin(), blocks.end(),
                      [](const auto& e) { return e.Command == CmdSpiPageOpen; }) == 10)
      TaskForm().SetUserBreak(true);
  };
  Frame().ProgramBtn.OnClick();
  V.Rec.OnPump = nullptr;
  int programmed = 0;
  while (programmed < 0x400 && Chip().Memory[programmed] == Buffer.Data()[programmed])
    ++programmed;
  EXPECT_EQ(programmed % 256, 0) << "stopped inside a page";
  EXPECT_GT(programmed, 0);
  EXPECT_LT(programmed, 0x400);
  ExpectTargetSafe();

  // Any other frame ends an open page: a read sent between two blocks finds
  // the first block programmed, and the next block starts a page program of
  // its own.
  Use("m25p05");
  auto& rec = Record(0x60);
  SetRange(0, 0xFF);
  Fill(0x22);
  std::vector<std::uint8_t> seen;
  V.Rec.OnPump = [&] {
    const auto blocks = rec.Blocks(0x6001);
    if (!seen.empty() || blocks.empty() || blocks.back().Command != CmdSpiPageOpen) return;
    TFrame request = MakeRequest(CmdSpiRead, 0);
    request[FrameCount] = 32;
    TFrame reply{};
    ASSERT_EQ(Link().SendCommand(request, reply, false), trSuccess);
    seen.assign(reply.begin() + FrameData, reply.begin() + FrameData + 32);
  };
  const unsigned cyclesBefore = Chip().WriteCycles;
  Frame().ProgramBtn.OnClick();
  V.Rec.OnPump = nullptr;
  EXPECT_EQ(Result(), trSuccess) << LastLine();
  ASSERT_EQ(seen.size(), 32u);
  EXPECT_TRUE(std::equal(seen.begin(), seen.end(), Buffer.Data()));
  EXPECT_EQ(Chip().WriteCycles - cyclesBefore, 2u);
  for (int i = 0; i < 0x100; ++i)
    ASSERT_EQ(Chip().Memory[i], Buffer.Data()[i]) << i;
  ExpectTargetSafe();
}

// Flash cells only go from 1 to 0: programming over old data erases the
// sectors where that is not enough, and only those, and writes back what the
// erase took outside the range; programming that only clears bits erases
// nothing. The user reads which sectors were erased.
TEST_F(M25P, ProgrammingOverOldDataErasesOnlyTheSectorsThatNeedIt) {
  Use("m25p10"); // 32 KB sectors
  std::fill(Chip().Memory.begin(), Chip().Memory.end(), 0x0F);
  SetRange(0x7FF0, 0x800F); // the end of sector 0 and the start of sector 1
  std::fill_n(Buffer.Data() + 0x7FF0, 0x10, 0x0F); // nothing to set in sector 0
  std::fill_n(Buffer.Data() + 0x8000, 0x10, 0xF0); // sector 1 needs its erase
  Frame().ProgramBtn.OnClick();
  EXPECT_EQ(Result(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().SectorErases, 1u);
  EXPECT_NE(std::find(V.Rec.Lines.begin(), V.Rec.Lines.end(), "Erasing sector 8000 - FFFF"),
            V.Rec.Lines.end());
  for (int i = 0; i < 0x20000; ++i) {
    const bool programmed = i >= 0x8000 && i <= 0x800F;
    ASSERT_EQ(Chip().Memory[i], programmed ? 0xF0 : 0x0F) << i;
  }
  Frame().VerifyBtn.OnClick();
  EXPECT_EQ(TaskForm().ErrorCount, 0);

  // 0xF0 over 0xF0 and 0x0F over 0x0F: bits only cleared, no erase.
  V.Rec.Reset();
  Frame().ProgramBtn.OnClick();
  EXPECT_EQ(Result(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().SectorErases, 1u);

  // With Program Modified Only the rule applies to the marked bytes alone.
  Buffer.Data()[0x7FF5] = 0xFF;
  Buffer.Data()[0x8003] = 0x00;
  Mark(0x8003);
  Frame().ProgramModifiedOnlyCheck.Checked = true;
  Frame().ProgramBtn.OnClick();
  EXPECT_EQ(Result(), trSuccess) << LastLine();
  EXPECT_EQ(Chip().SectorErases, 1u) << "0x00 over 0xF0 clears bits only";
  EXPECT_EQ(Chip().Memory[0x8003], 0x00);
  EXPECT_EQ(Chip().Memory[0x7FF5], 0x0F) << "not marked, not written";
  ExpectTargetSafe();
}

// The bulk erase waits its time on the virtual module's clock, with progress.
TEST_F(M25P, BulkEraseWaitsOnTheModulesClock) {
  Use("m25p10");
  std::fill(Chip().Memory.begin(), Chip().Memory.end(), 0x0F);
  const std::uint64_t before = V.Rec.Clock;
  const std::uint64_t moduleBefore = V.Now();
  Frame().EraseBtn.OnClick();
  EXPECT_EQ(Result(), trSuccess) << LastLine();
  EXPECT_TRUE(std::all_of(Chip().Memory.begin(), Chip().Memory.end(),
                          [](std::uint8_t b) { return b == 0xFF; }));
  // The wait runs e2Tera ms in steps of a second on the virtual module's
  // clock: the program itself does not sleep for it (only the result's hold).
  EXPECT_EQ(V.Rec.Clock - before, TTaskForm::HoldMs);
  EXPECT_GE(V.Now() - moduleBefore, Dev->e2Tera * 1000ull);
  ASSERT_FALSE(V.Rec.Positions.empty());
  ExpectTargetSafe();
}

// Cancel during the erase wait ends it early; the erase itself succeeded, the
// result line says the user broke off.
TEST_F(M25P, EraseWaitEndsOnUserBreak) {
  Use("m25p80");
  int pumps = 0;
  V.Rec.OnPump = [&] {
    if (++pumps == 3) TaskForm().SetUserBreak(true);
  };
  const std::uint64_t moduleBefore = V.Now();
  EXPECT_EQ(Dev->EraseBtnClick(), trSuccess);
  V.Rec.OnPump = nullptr;
  // Three one-second steps on the module's clock, then the break.
  EXPECT_LT(V.Now() - moduleBefore, 4'000'000u);
  EXPECT_GE(V.Now() - moduleBefore, 3'000'000u);
  EXPECT_EQ(LastLine(), "Erasing: User Break  Device: M25P80 - 3.3V Range: 0 - FFFFF");
  ExpectTargetSafe();
}

// Bulk erase is refused while a block is protected; the status register
// round-trips BP2..BP0 and SRWD.
TEST_F(M25P, ProtectedBlocksRefuseBulkErase) {
  Use("m25p40");
  std::fill(Chip().Memory.begin(), Chip().Memory.end(), 0x00);
  ASSERT_TRUE(Frame().RegisterEditChange("9C"));
  Frame().WriteStatusRegisterBtn.OnClick();
  Frame().SetRegisterValue(0);
  Frame().ReadStatusRegisterBtn.OnClick();
  EXPECT_EQ(Frame().RegisterText, "9C");
  Frame().EraseBtn.OnClick();
  EXPECT_EQ(Chip().Memory[0], 0x00);
  ExpectTargetSafe();
}

// A failing block stops programming with one counted error.
TEST_F(M25P, FailingBlockCountsOneError) {
  Use("m25p05");
  Chip().Faults.StaysBusy = true;
  SetRange(0, 0xFF);
  Fill(1);
  EXPECT_EQ(Dev->ProgramBtnClick(), trDevTimeout);
  EXPECT_EQ(TaskForm().ErrorCount, 1);
  EXPECT_EQ(LastLine(), "Programming:  1 Errors Found  Device: M25P05 - 3.3V Range: 0 - FF");
  ExpectTargetSafe();
}

} // namespace

// A module that answers with arbitrary replies never crashes the program,
// never hangs it and never leaves the target powered: the fuzz target of the
// same name searches far more widely; this runs a fixed sample every time,
// and the measured values the fuzzer found trusted blindly.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "families/m68hc11k.h"
#include "familyrig.h"
#include "link/protocol/motorolacmds.h"
#include "link/protocol/neccmds.h"
#include "support/hostilerun.h"

namespace {

TEST(HostileModule, RandomRepliesEndSafely) {
  std::mt19937 random(20261213);
  for (int run = 0; run < 400; ++run) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(8 + random() % 600));
    for (auto& b : data)
      b = static_cast<std::uint8_t>(random());
    std::string why;
    EXPECT_TRUE(RunHostileOperation(data.data(), data.size(), why)) << "run " << run << ": " << why;
  }
}

TEST(HostileModule, RandomDescriptorsAndRepliesAtStartEndSafely) {
  std::mt19937 random(20261214);
  for (int run = 0; run < 300; ++run) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(2 + random() % 400));
    for (auto& b : data)
      b = static_cast<std::uint8_t>(random());
    // Mostly the module's own bytes, so that the search gets far.
    for (std::size_t i = 1; i < data.size(); ++i)
      if (random() % 4 != 0) data[i] &= 0x07;
    std::string why;
    EXPECT_TRUE(RunHostileModuleStart(data.data(), data.size(), why))
        << "run " << run << ": " << why;
  }
}

// The part's firmware answers as usual, then one command's reply is altered.
class TAlteredReplies : public TCommandGroup {
public:
  TAlteredReplies(std::shared_ptr<TCommandGroup> inner, std::uint16_t command,
                  std::function<void(std::uint8_t*)> alter)
      : Inner(std::move(inner)), Command(command), Alter(std::move(alter)) {}
  std::vector<std::uint16_t> Seen;
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override {
    const auto command = static_cast<std::uint16_t>(request[0] | (request[1] << 8));
    Seen.push_back(command);
    const std::uint8_t status = Inner->Execute(fw, request, reply);
    if (command == Command) Alter(reply);
    return status;
  }
  void Restart(TFirmwareContext& fw) override { Inner->Restart(fw); }

private:
  std::shared_ptr<TCommandGroup> Inner;
  std::uint16_t Command;
  std::function<void(std::uint8_t*)> Alter;
};

std::shared_ptr<TAlteredReplies> Alter(TFamilyRig& rig, std::uint8_t group, std::uint16_t command,
                                       std::function<void(std::uint8_t*)> alter) {
  std::shared_ptr<TAlteredReplies> altered;
  for (auto& [g, handler] : rig.Socket->Current().Groups)
    if (g == group) {
      altered = std::make_shared<TAlteredReplies>(handler, command, std::move(alter));
      rig.Module->RegisterGroup(group, altered);
    }
  return altered;
}

void PutCount(std::uint8_t* reply, std::size_t at, std::uint32_t c) {
  for (int i = 0; i < 4; ++i)
    reply[at + i] = static_cast<std::uint8_t>(c >> (8 * i));
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The HC11 baud probe answers, but with a bit time no rate follows from:
// the operation stops there with its own line, before the talker is started
// at a rate of nothing.
TEST(HostileModule, HC11ProbeWithAnEndlessBitTimeFails) {
  for (const std::uint32_t count : {0xFFFFFFFFu, 1500000u}) {
    for (const char* button : {"Read", "Verify", "Program"}) {
      SCOPED_TRACE(std::string(button) + " " + std::to_string(count));
      TFamilyRig rig("mc11e9_4"); // "Auto": the probes run
      rig.Fill(0x5A);
      rig.Mark(0);
      auto altered = Alter(rig, MotorolaGroup, CmdMotBaudProbe, [count](std::uint8_t* reply) {
        PutCount(reply, MotProbeMeasure, count);
      });
      ASSERT_TRUE(altered);
      EXPECT_NE(rig.Press(button), trSuccess);
      EXPECT_TRUE(Has(rig.Lines(), std::string(TMC68HC11K::BaudMeasureErrorText) + " (bit time " +
                                       std::to_string(count) + ")"));
      EXPECT_FALSE(Has(rig.Lines(), "Device not Respond"));
      EXPECT_EQ(std::count(altered->Seen.begin(), altered->Seen.end(), CmdMotStartTalkerHC11), 0);
      EXPECT_TRUE(rig.TargetIdle());
    }
  }
  EXPECT_EQ(TMC68HC11K::WaitTimeOf(0.0f), 0xFFFFFFFFu);
  EXPECT_EQ(TMC68HC11K::WaitTimeOf(7812.5f), 0u);
  EXPECT_EQ(TMC68HC11K::WaitTimeOf(1.0f), 1000u);
}

// The NEC capture likewise: a value so large that it rounds to no rate is
// no capture.
TEST(HostileModule, NecCaptureWithAnEndlessBitTimeFails) {
  for (const std::uint32_t count : {0xFFFFFFFFu, 20000000u}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(NecBitRate(count), 0.0f);
    TFamilyRig rig("necf828A");
    auto altered = Alter(rig, NecGroup, CmdNecConnect,
                         [count](std::uint8_t* reply) { PutCount(reply, NecMeasured, count); });
    ASSERT_TRUE(altered);
    EXPECT_EQ(rig.Press("Read"), trNECBaudRateCaptureError);
    EXPECT_TRUE(Has(rig.Lines(), "Baudrate Capture Error"));
    EXPECT_EQ(std::count(altered->Seen.begin(), altered->Seen.end(), CmdNecRead), 0);
    EXPECT_TRUE(rig.TargetIdle());
  }
}

} // namespace

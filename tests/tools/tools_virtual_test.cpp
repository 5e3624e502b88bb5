#include <gtest/gtest.h>

#include <algorithm>

#include "link/protocol/scopecmds.h"
#include "sim/pinmodel.h"
#include "sim/signalsource.h"
#include "support/virtuallink.h"
#include "tools/hwtest.h"
#include "tools/pulsegen.h"
#include "tools/scopeacq.h"
#include "tools/selftest.h"
#include "tools/voltmeter.h"

namespace {

// The program's link over one virtual module, installed as at start.
class ToolsOnModule : public ::testing::Test {
protected:
  TVirtualLink V;
  std::shared_ptr<TVirtualModule> M;

  void SetUp() override {
    M = V.Plug();
    ASSERT_TRUE(Link().Open(0));
    ASSERT_EQ(Link().InitModule(), trSuccess);
    V.Rec.Reset();
    ScopeSettings() = {};
  }
  void TearDown() override {
    Link().Close();
    Link().CurrentModule = tmNone;
  }
  void Fault(const std::string& text) {
    std::string error;
    ASSERT_TRUE(M->AddFault(text, error)) << error;
  }
  // Runs the self-test with the prompts answered as a user would: J1 closed
  // for the 5 V steps, open for the 3.3 V steps.
  TSelfTest RunSelfTest() {
    TSelfTest t;
    t.WaitKey = [this](const TTestPat& step) {
      M->Pins().SetJumperJ1(std::string(step.Title).find("Close J1") != std::string::npos);
      return true;
    };
    t.Run();
    return t;
  }
};

int Count(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

} // namespace

TEST_F(ToolsOnModule, SelfTestOfAHealthyModulePasses) {
  const TSelfTest t = RunSelfTest();
  EXPECT_EQ(t.Failures, 0);
  EXPECT_EQ(t.Lines.front(), "5V Tests. Close J1 and press a key to continue");
  EXPECT_EQ(t.Lines.back(), "Tests passed successfully");
  EXPECT_EQ(Count(t.Lines, "Test Passed"), 14);
  EXPECT_EQ(Count(t.Lines, std::string(111, '-')), 16);
  // The pull-ups of P2 and P6 read high; that is reported but passes.
  EXPECT_EQ(Count(t.Lines, "Bad Logic levels 30 <> 00"), 2);
  EXPECT_NE(std::find(t.Lines.begin(), t.Lines.end(),
                      "Result: P1=7.99V, P2=0.00V (L), P3=0.00V (L), P4=0.00V (L),P6=0.00V (L), "
                      "P7=0.00V (L), P8=0.00V (L), P9=0.00V"),
            t.Lines.end());
  // The identification: eight bytes as one little-endian number.
  EXPECT_NE(std::find(t.Lines.begin(), t.Lines.end(), "5123ABCD0001564B"), t.Lines.end());
  // Every pin idle at the end.
  EXPECT_EQ(M->Pins().P1Code(), 0);
  EXPECT_FALSE(M->Pins().SupplyOn());
}

TEST_F(ToolsOnModule, SelfTestWithAP1FaultListsTheBadLines) {
  Fault("pin=P1:8.35");
  const TSelfTest t = RunSelfTest();
  EXPECT_NE(std::find(t.Lines.begin(), t.Lines.end(), "P1(8.35V ) not in 7.70V - 8.30V"),
            t.Lines.end());
  EXPECT_NE(std::find(t.Lines.begin(), t.Lines.end(), "P1(8.35V ) not in 0.00V - 0.25V"),
            t.Lines.end());
  // Every pin-pattern step sees the stuck P1; the identification passes.
  EXPECT_EQ(t.Failures, 13);
  EXPECT_EQ(t.Lines.back(), "13 Tests failed ");
}

TEST_F(ToolsOnModule, SelfTestLimitsAreInclusive) {
  const TTestPat& step2 = SelfTestSteps[2];
  TPinResults r{};
  r[0].Volts = 7.70f;
  std::vector<std::string> lines;
  EXPECT_TRUE(TSelfTest::CheckLimits(step2, r, 0, lines));
  r[0].Volts = 8.30f;
  r[7].Volts = 0.25f;
  lines.clear();
  EXPECT_TRUE(TSelfTest::CheckLimits(step2, r, 0x20, lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("P2=0.00V (H)"), std::string::npos);
  r[7].Volts = 0.26f;
  r[3].Volts = 1.0f;
  lines.clear();
  EXPECT_FALSE(TSelfTest::CheckLimits(step2, r, 0, lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "P4(1.00V ) not in 0.00V - 0.25V");
  EXPECT_EQ(lines[2], "P9(0.26V ) not in 0.00V - 0.25V");
}

TEST_F(ToolsOnModule, SelfTestEndsWhenItsWindowCloses) {
  TSelfTest t;
  t.WaitKey = [](const TTestPat&) { return false; };
  t.Run();
  EXPECT_TRUE(t.Aborted);
  EXPECT_EQ(t.Lines.size(), 1u);
  EXPECT_FALSE(M->Pins().SupplyOn());
}

TEST_F(ToolsOnModule, SelfTestWithoutModuleFailsEveryStep) {
  Link().Close();
  bool tried = false;
  TSelfTest t;
  t.Connect = [&tried] {
    tried = true;
    return false;
  };
  t.WaitKey = [](const TTestPat&) { return true; };
  t.Run();
  EXPECT_TRUE(tried);
  EXPECT_EQ(t.Failures, 14);
  EXPECT_EQ(t.Lines.back(), "14 Tests failed ");
  EXPECT_EQ(Count(t.Lines, "Result: "), 0);
}

TEST_F(ToolsOnModule, VoltmeterShowsTheSupplyAndFailures) {
  TVoltmeter vm;
  vm.Show();
  vm.PowerOn = true;
  ASSERT_TRUE(vm.Tick());
  EXPECT_EQ(vm.Values[8], "5.00V  ");
  EXPECT_EQ(vm.Values[4], "0V");
  EXPECT_EQ(vm.Values[1], "3.50V    High"); // the P2 pull-up
  EXPECT_EQ(vm.Values[2], "0.00V    Low");
  EXPECT_TRUE(vm.Lamps[0]);
  vm.PowerOn = false;
  ASSERT_TRUE(vm.Tick());
  EXPECT_FALSE(M->Pins().SupplyOn());
  EXPECT_EQ(vm.Values[8], "0.00V  ");

  // 3.3 V is outside the check's 5 V window: the module's check stops, but
  // the reply's measurement is shown.
  M->Pins().SetJumperJ1(false);
  vm.PowerOn = true;
  EXPECT_TRUE(vm.Tick());
  EXPECT_EQ(vm.Values[8], "3.30V  ");
  M->Pins().SetJumperJ1(true);

  Fault("noreply@1+");
  EXPECT_FALSE(vm.Tick());
  EXPECT_EQ(vm.Values[8], "N/A");
  EXPECT_EQ(vm.Values[1], "N/A");
  M->ClearFaults();
  vm.Close();
}

TEST_F(ToolsOnModule, HardwareTestDrivesThePins) {
  THwTest hw;
  hw.P1 = 1; // 8V
  hw.Logic = {1, 0, 2, 2, 2, 2};
  hw.P9 = 1;
  ASSERT_TRUE(hw.Tick());
  EXPECT_EQ(hw.Values[0], "7.99V  "); // 496 counts
  EXPECT_EQ(hw.Values[1], "5.00V    High");
  EXPECT_EQ(hw.Values[2], "0.00V    Low");
  EXPECT_EQ(hw.Values[7], "5.00V  ");
  hw.Close();
  EXPECT_EQ(M->Pins().P1Code(), 0);
}

TEST_F(ToolsOnModule, PulseDrivesThePinUntilStopped) {
  TPulseGen gen;
  gen.PeriodUnit = TPulseGen::FreqHz;
  gen.PinIndex = 2; // P6
  gen.PowerOn = true;
  ASSERT_EQ(gen.Start("1", "50"), trSuccess);
  EXPECT_TRUE(gen.Running());
  EXPECT_FALSE(gen.ControlsEnabled());
  EXPECT_EQ(gen.Period, 1000000000);
  EXPECT_EQ(M->LoadedModule(), tmPulse);
  EXPECT_EQ(M->Pins().PulsePin(), PinP6);

  // The voltmeter sees the pin high for the first half second, then low.
  TVoltmeter vm;
  vm.Show();
  vm.PowerOn = true;
  bool high = false, low = false;
  for (int i = 0; i < 20; ++i) {
    vm.Tick();
    high |= vm.Values[5] == "5.00V    High";
    low |= vm.Values[5] == "0.00V    Low";
    M->Clock().AdvanceMs(100);
  }
  EXPECT_TRUE(high);
  EXPECT_TRUE(low);

  gen.Stop();
  EXPECT_FALSE(gen.Running());
  EXPECT_TRUE(gen.ControlsEnabled());
  EXPECT_EQ(M->Pins().PulsePin(), -1);
  EXPECT_EQ(Link().CurrentModule, tmPulse);
}

TEST_F(ToolsOnModule, FailedPulseStartLeavesTheControlsEnabled) {
  Fault("status=2@1+");
  TPulseGen gen;
  EXPECT_NE(gen.Start("0.500", "50.00"), trSuccess);
  EXPECT_FALSE(gen.Running());
  EXPECT_TRUE(gen.ControlsEnabled());
}

TEST_F(ToolsOnModule, ScopeCapturesASquareWave) {
  TWaveFormList list;
  list.Add();
  TScopeAcquisition acq(list);
  acq.RateText = "20us";
  ScopeSettings().Mode = TTriggerMode::None;
  EXPECT_TRUE(acq.Go());
  EXPECT_EQ(M->LoadedModule(), tmScope);
  EXPECT_EQ(acq.Period, 20000000);
  const TWaveForm& ch = list[0];
  ASSERT_EQ(ch.SampleCount(), 2048);
  // 1 kHz at 20 us: 50 samples a period, the whole block delivered.
  std::vector<int> rising;
  for (int i = 1; i < 2048; ++i)
    if (ch.Samples[i - 1] < 100 && ch.Samples[i] >= 100) rising.push_back(i);
  ASSERT_GE(rising.size(), 40u);
  for (std::size_t k = 1; k < rising.size(); ++k)
    EXPECT_EQ(rising[k] - rising[k - 1], 50);
  EXPECT_EQ(*std::max_element(ch.Samples.begin(), ch.Samples.end()), 310);

  // A triggered block starts at its rising edge.
  ScopeSettings().Mode = TTriggerMode::Auto;
  acq.Tick();
  EXPECT_GE(ch.Samples[0], 100);
  acq.Stop();
  EXPECT_FALSE(acq.Running());
}

TEST_F(ToolsOnModule, ScopeRateThatDoesNotParseSendsNoSetup) {
  TWaveFormList list;
  list.Add();
  TScopeAcquisition acq(list);
  acq.RateText = "fast";
  const std::uint64_t frames = M->FramesReceived();
  acq.Go();
  EXPECT_EQ(acq.Period, 0);
  EXPECT_NE(M->LoadedModule(), tmScope);
  EXPECT_EQ(M->FramesReceived(), frames);
}

TEST_F(ToolsOnModule, ScopeSignalText) {
  TSignalSource s;
  std::string error;
  ASSERT_TRUE(ParseSignal("sine:50Hz,2V,1V", s, error)) << error;
  EXPECT_EQ(s.Shape, TSignalSource::Sine);
  EXPECT_DOUBLE_EQ(s.Frequency, 50);
  EXPECT_DOUBLE_EQ(s.Volts(0), 1);
  EXPECT_DOUBLE_EQ(s.Volts(10000000000), 3);
  ASSERT_TRUE(ParseSignal("pulse:10kHz,3.3V,0V,20%", s, error));
  EXPECT_DOUBLE_EQ(s.Duty, 0.2);
  ASSERT_TRUE(ParseSignal("dc:2.5V", s, error));
  EXPECT_DOUBLE_EQ(s.Volts(1000000000000), 2.5);
  for (const char* bad : {"triangle:1kHz", "sine:-5Hz", "square:1kHz,5X", "pulse:1k,1,0,150%"})
    EXPECT_FALSE(ParseSignal(bad, s, error)) << bad;
  EXPECT_DOUBLE_EQ(s.Volts(1000000000000), 2.5); // unchanged by the bad texts
}

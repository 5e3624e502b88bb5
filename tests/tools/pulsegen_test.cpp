#include <gtest/gtest.h>

#include "link/protocol/pulsecmds.h"
#include "support/recorderservices.h"
#include "tools/pulsegen.h"

class PulseGenTest : public ::testing::Test {
protected:
  TRecorderServices Rec;
  TServicesScope Scope{Rec};
  TPulseGen Gen;
};

TEST_F(PulseGenTest, InitialDisplay) {
  EXPECT_EQ(Gen.PeriodText(), "0.500");
  EXPECT_EQ(Gen.WidthText(), "50.00");
  EXPECT_EQ(TPulseGen::PeriodCaptions[Gen.PeriodUnit], std::string("Frequency,kHz"));
  EXPECT_FALSE(Gen.Running());
  EXPECT_TRUE(Gen.ControlsEnabled());
}

TEST_F(PulseGenTest, QuantisationExamples) {
  struct TCase {
    const char* KHz;
    std::int64_t Period, Width;
    std::uint16_t Command;
    std::int64_t T1, T2;
    std::uint32_t Sent1, Sent2;
  };
  const TCase cases[] = {
      {"1000", 1000, 500, 0xE002, -1, -1, 0xFFFFFF, 0xFFFFFF},
      {"500", 2000, 1000, 0xE003, -1, -1, 0xFFFFFF, 0xFFFFFF},
      {"100", 10000, 5000, 0xE001, 1, 1, 1, 1},
      {"0.5", 2000000, 1000000, 0xE001, 399, 399, 399, 399},
      {"700", 2000, 1000, 0xE003, -1, -1, 0xFFFFFF, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Gen.ApplyPeriod(c.KHz)) << c.KHz;
    EXPECT_EQ(Gen.Period, c.Period) << c.KHz;
    EXPECT_EQ(Gen.Width, c.Width) << c.KHz;
    EXPECT_EQ(Gen.CommandWord(), c.Command) << c.KHz;
    EXPECT_EQ(Gen.T1(), c.T1) << c.KHz;
    EXPECT_EQ(Gen.T2(), c.T2) << c.KHz;
    const TFrame f = Gen.Command();
    EXPECT_EQ(GetWord(f, 0), c.Command);
    EXPECT_EQ(GetLong(f, PulseT1Offset), c.Sent1) << c.KHz;
    EXPECT_EQ(GetLong(f, PulseT2Offset), c.Sent2) << c.KHz;
    EXPECT_EQ(f[PulsePinOffset], 2);
  }
}

TEST_F(PulseGenTest, HertzAndWidthUnits) {
  Gen.CyclePeriodUnit();
  EXPECT_EQ(Gen.PeriodUnit, TPulseGen::FreqHz);
  ASSERT_TRUE(Gen.ApplyPeriod("300"));
  EXPECT_EQ(Gen.Period, 3335000);
  EXPECT_EQ(Gen.Width, 1667500);
  EXPECT_EQ(Gen.WidthText(), "50.00");
  EXPECT_EQ(Gen.PeriodText(), "299.850");

  // us width mode, Period 20000: 15 us is less than 20 us below the period.
  Gen.Period = 20000;
  Gen.CycleWidthUnit(); // s
  Gen.CycleWidthUnit(); // ms
  Gen.CycleWidthUnit(); // us
  EXPECT_EQ(Gen.WidthUnit, TPulseGen::WidthUs);
  ASSERT_TRUE(Gen.ApplyWidth("15"));
  EXPECT_EQ(Gen.Width, 10000);
  EXPECT_EQ(Gen.WidthText(), "10");
  Gen.CycleWidthUnit();
  EXPECT_EQ(Gen.WidthUnit, TPulseGen::WidthPercent);

  // A period change keeps a time width, fitted to the new period.
  Gen.WidthUnit = TPulseGen::WidthMs;
  Gen.Width = 1000000;
  Gen.PeriodUnit = TPulseGen::PeriodMs;
  ASSERT_TRUE(Gen.ApplyPeriod("1.01"));
  EXPECT_EQ(Gen.Period, 1010000);
  EXPECT_EQ(Gen.Width, 1000000);
  ASSERT_TRUE(Gen.ApplyPeriod("0.5"));
  EXPECT_EQ(Gen.Width, 250000);
}

TEST_F(PulseGenTest, RefusedEntriesChangeNothing) {
  struct TCase {
    int Unit;
    const char* Text;
  };
  const TCase periods[] = {{TPulseGen::FreqKHz, "2000"},
                           {TPulseGen::FreqHz, "0.05"},
                           {TPulseGen::PeriodS, "10.5"},
                           {TPulseGen::FreqKHz, "0"}};
  for (const auto& c : periods) {
    Gen.PeriodUnit = c.Unit;
    EXPECT_FALSE(Gen.ApplyPeriod(c.Text)) << c.Text;
    EXPECT_EQ(Gen.Period, 2000000);
    EXPECT_EQ(Rec.Boxes.back(),
              "Warning|Uncorrect Frequency/Period!\rFrequency(Period) =0.1Hz(10s)-1Mhz(1us)");
  }
  for (const char* w : {"0", "100", "120"}) {
    EXPECT_FALSE(Gen.ApplyWidth(w)) << w;
    EXPECT_EQ(Gen.Width, 1000000);
    EXPECT_EQ(Rec.Boxes.back(), "Warning|Uncorrect Width!");
  }
  EXPECT_FALSE(Gen.ApplyPeriod("abc"));
  EXPECT_EQ(Rec.Boxes.back(), "Error|'abc' is not a valid floating point value");
  EXPECT_FALSE(Gen.ApplyPeriod(""));
}

TEST_F(PulseGenTest, TenSecondPeriodFitsTheTickFields) {
  Gen.PeriodUnit = TPulseGen::PeriodS;
  ASSERT_TRUE(Gen.ApplyPeriod("10"));
  EXPECT_EQ(Gen.Period, 10000000000);
  EXPECT_EQ(Gen.Width, 5000000000);
  EXPECT_EQ(Gen.PeriodText(), "10.000");
  EXPECT_EQ(Gen.T1(), 1999999);
  EXPECT_EQ(GetLong(Gen.Command(), PulseT2Offset), 1999999u);
}

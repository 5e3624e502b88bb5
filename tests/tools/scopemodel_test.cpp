#include <gtest/gtest.h>

#include "link/protocol/scopecmds.h"
#include "support/recorderservices.h"
#include "tools/ruler.h"
#include "tools/scopeacq.h"
#include "tools/scopeunits.h"
#include "tools/scopeview.h"
#include "tools/stripraster.h"
#include "tools/waveformlist.h"

TEST(ScopeUnits, ParseTimeAndVoltage) {
  struct TCase {
    const char* Text;
    bool Ok;
    std::int64_t Ps;
  };
  const TCase times[] = {{"1.5 ms", true, 1500000000},
                         {"20us", true, 20000000},
                         {"7", true, 7},
                         {"3 sec", false, 0},
                         {"1s", true, 1000000000000},
                         {"2 n ", true, 2000},
                         {"5 sec", false, 0},
                         {"ms", false, 0},
                         {"1x", false, 0}};
  for (const auto& c : times) {
    std::int64_t ps = -1;
    EXPECT_EQ(ParseTime(c.Text, ps), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(ps, c.Ps) << c.Text;
    }
  }
  std::int32_t uv = 0;
  ASSERT_TRUE(ParseVoltage("1V", uv));
  EXPECT_EQ(uv, 1000000);
  ASSERT_TRUE(ParseVoltage("250mV", uv));
  EXPECT_EQ(uv, 250000);
  EXPECT_FALSE(ParseVoltage("5 kV", uv));
  EXPECT_FALSE(ParseVoltage("9999V", uv)); // beyond 32 bits of microvolts
}

TEST(ScopeUnits, FormatTimeAndValue) {
  EXPECT_EQ(FormatTime(1500), "1.500ns");
  struct {
    double Value;
    const char* Unit;
    const char* Text;
  } const si[] = {{300e-6, "s", "300.0 \u00B5s"}, {3333.33, "Hz", "3.333 kHz"},
                  {1.25, "V", "1.250 V"},         {0, "s", "0 s"},
                  {999.96e-6, "s", "1.000 ms"},   {-0.02, "V", "-20.00 mV"},
                  {2e-15, "s", "0.002 ps"}};
  for (const auto& c : si)
    EXPECT_EQ(FormatSI(c.Value, c.Unit), c.Text) << c.Value;
  EXPECT_EQ(FormatTime(20000000), "20.000000us");
  EXPECT_EQ(FormatTime(999), "999ps");
  EXPECT_EQ(FormatTime(-5000), "-5,000ps");
  EXPECT_EQ(FormatTime(40960000000), "40.960000000ms");
  EXPECT_EQ(FormatTime(2000000000000), "2.000000000000s");
  std::int64_t divider = 0;
  std::string unit;
  EXPECT_EQ(FormatValue(1500, divider, unit), "1.500");
  EXPECT_EQ(unit, "mV");
  EXPECT_EQ(divider, 1000);
  EXPECT_EQ(FormatValue(2500, divider, unit), "2.5"); // the divider chosen before
  divider = 0;
  EXPECT_EQ(FormatValue(1234567890, divider, unit), "1,234.567890");
  EXPECT_EQ(unit, "V");
}

TEST(ScopeUnits, NiceNumberAndConversions) {
  const std::pair<std::int64_t, std::int64_t> nice[] = {
      {0, 1},   {1, 1},    {2, 2},     {3, 5},     {6, 10},     {11, 20},
      {21, 50}, {51, 100}, {101, 200}, {201, 500}, {501, 1000}, {1001, 1001}};
  for (auto [a, n] : nice)
    EXPECT_EQ(NiceNumber(a), n) << a;
  // 62 counts on a 400-pixel strip of 5 V: one volt is 80 pixels.
  EXPECT_EQ(SamplePixels(62, 400, 5000000), 80);
  EXPECT_EQ(MicrovoltsToRow(2500000, 400, 5000000, 0), 200);
  EXPECT_EQ(RowToMicrovolts(199, 400, 5000000, 0), 2500000);
  EXPECT_EQ(RowToMicrovolts(10, 400, 0, 0), 0);
  EXPECT_EQ(ShiftedOffset(0, 40, 400, 5000000), 500000);
}

TEST(ScopeAcquisition, SetupBytesOfTheSixRates) {
  struct TCase {
    const char* Item;
    std::int64_t Ticks;
    std::uint16_t Reload;
  };
  const TCase cases[] = {{"20us", 75, 0xFFB4},   {"50us", 195, 0xFF3C},   {"100us", 395, 0xFE74},
                         {"200us", 795, 0xFCE4}, {"500us", 1995, 0xF834}, {"1ms", 3995, 0xF064}};
  for (const auto& c : cases) {
    std::int64_t p = 0;
    ASSERT_TRUE(ParseTime(c.Item, p));
    EXPECT_EQ(ScopeTicks(p), c.Ticks) << c.Item;
    const TFrame f = ScopeSetupRequest(p);
    EXPECT_EQ(GetWord(f, 0), CmdScopeSetup);
    EXPECT_EQ(GetWord(f, 8), c.Reload) << c.Item;
    EXPECT_EQ(f[10], 0) << c.Item;
  }
  const TFrame f = ScopeSetupRequest(20000000);
  EXPECT_EQ(f[8], 0xB4);
  EXPECT_EQ(f[9], 0xFF);
}

namespace {

TWaveFormList StepBlock() {
  TWaveFormList list;
  list.Add();
  for (int i = 0; i < 2048; ++i)
    list.Buf.Samples[i] = i < 10 ? 50 : 150;
  return list;
}

} // namespace

TEST(ScopeAcquisition, TriggerSearch) {
  TWaveFormList autoMode = StepBlock();
  autoMode.ProcessBlock(100, TTriggerEdge::Rising, 2, 20000000);
  const TWaveForm& a = autoMode[0];
  ASSERT_EQ(a.SampleCount(), 2048);
  EXPECT_EQ(a.Samples[0], 150);
  EXPECT_EQ(a.Samples[2037], 150);
  EXPECT_EQ(a.Samples[2038], 0);
  EXPECT_EQ(a.Samples[2047], 0);
  EXPECT_EQ(a.Duration, 2048LL * 20000000);
  EXPECT_EQ(autoMode.LongestDuration(), a.Duration);

  TWaveFormList none = StepBlock();
  none.ProcessBlock(100, TTriggerEdge::Rising, 0, 20000000);
  EXPECT_EQ(none[0].Samples, none.Buf.Samples);

  TWaveFormList falling = StepBlock();
  falling.ProcessBlock(100, TTriggerEdge::Falling, 2, 20000000);
  for (auto s : falling[0].Samples)
    ASSERT_EQ(s, 0);

  // The first sample compares with itself: a block that starts on the
  // threshold triggers at once.
  std::vector<std::uint16_t> flat(8, 100);
  EXPECT_EQ(FindTrigger(flat, 8, 100, TTriggerEdge::Rising, 1), 0);
  EXPECT_EQ(FindTrigger(flat, 8, 100, TTriggerEdge::Rising, 3), 0);
}

TEST(ScopeAcquisition, ThresholdAndRange) {
  TRecorderServices rec;
  TServicesScope scope(rec);
  ScopeSettings() = {};
  EXPECT_EQ(ScopeSettings().Threshold, 100);
  EXPECT_TRUE(TScopeAcquisition::SetThreshold("1V"));
  EXPECT_EQ(ScopeSettings().Threshold, 62);
  EXPECT_FALSE(TScopeAcquisition::SetThreshold("one volt"));
  EXPECT_EQ(ScopeSettings().Threshold, 62);
  EXPECT_FALSE(TScopeAcquisition::SetThreshold("1000V"));
  EXPECT_EQ(ScopeSettings().Threshold, 62);
  ScopeSettings() = {};

  TWaveFormList list;
  list.Add();
  TScopeAcquisition acq(list);
  EXPECT_TRUE(acq.SetRange("5V", 3));
  EXPECT_EQ(list[0].Range, 50000000);
  for (const char* bad : {"0V", "abc", "-1V"}) {
    EXPECT_FALSE(acq.SetRange(bad, 0)) << bad;
    EXPECT_EQ(list[0].Range, 50000000) << bad;
  }
  ASSERT_FALSE(rec.Boxes.empty());
  EXPECT_EQ(rec.Boxes.back(), "Error|Invalid Voltage");
}

TEST(WaveFormList, ChannelsAreNeverRenumbered) {
  TWaveFormList list;
  list.SetWidth(300);
  EXPECT_EQ(list.Add().Name, "Channel1");
  TWaveForm& two = list.Add();
  EXPECT_EQ(two.Name, "Channel2");
  EXPECT_EQ(two.Top, 40);
  EXPECT_EQ(two.Width, 300);
  EXPECT_EQ(list.TotalHeight(), 80);
  EXPECT_TRUE(list.Delete(1));
  EXPECT_FALSE(list.Delete(5));
  EXPECT_EQ(list.Add().Name, "Channel3");
}

TEST(ScopeRuler, TimeRulerOfOneMillisecond) {
  const TRuler r = TimeRuler(0, 1000000000);
  EXPECT_EQ(r.Divider, 1000000);
  EXPECT_EQ(r.Step, 100);
  EXPECT_EQ(r.Unit, "ms");
  ASSERT_EQ(r.Ticks.size(), 10u);
  EXPECT_EQ(r.Ticks[0].Label, "0");
  EXPECT_EQ(r.Ticks[1].Label, "0.1");
  EXPECT_EQ(r.Ticks[9].Label, "0.9");
  EXPECT_EQ(r.Ticks[9].Value, 900000000);
  EXPECT_TRUE(r.TrailingHalf);

  // A start between ticks begins at the next tick.
  const TRuler s = TimeRuler(150000000, 1000000000);
  EXPECT_EQ(s.Ticks[0].Value, 200000000);

  const TRuler v = VoltageRuler(5000000, 0);
  EXPECT_EQ(v.Divider, 1000);
  EXPECT_EQ(v.Step, 500);
  EXPECT_EQ(v.Unit, "V");
  ASSERT_EQ(v.Ticks.size(), 10u);
  EXPECT_EQ(v.Ticks[1].Label, "0.5");
}

class ScopeViewTest : public ::testing::Test {
protected:
  TWaveFormList List;
  TCursorList Cursors;
  TScopeView View{List, Cursors};
  void SetUp() override {
    List.Add().Height = 400;
    List.Restack();
    View.Width = 500;
    View.Height = 420;
    ScopeMode() = TScopeMode::Select;
  }
};

TEST_F(ScopeViewTest, ZoomStepPageAndFit) {
  EXPECT_EQ(View.Span, 1000000000);
  View.MouseX = 0;
  View.ZoomIn();
  EXPECT_EQ(View.Start, 0);
  EXPECT_EQ(View.Span, 666666667);
  for (int i = 0; i < 200; ++i)
    View.ZoomIn();
  EXPECT_GE(View.Span, 1);

  View.Start = 0;
  View.Span = 1000;
  View.StepLeft();
  EXPECT_EQ(View.Start, 0);
  View.PageRight();
  View.PageRight();
  EXPECT_EQ(View.Start, 2000);

  // Zooming out and paging right for long stay finite and positive.
  for (int i = 0; i < 500; ++i) {
    View.MouseX = 500;
    View.ZoomOut();
    View.PageRight();
  }
  EXPECT_GT(View.Span, 0);
  EXPECT_GE(View.Start, 0);
  EXPECT_LE(View.Start, TScopeView::MaxTime);
  EXPECT_GE(View.PixelOf(View.Start + View.Span / 2), 0);
  const TScrollState s = View.Scroll();
  EXPECT_LE(s.Position, TScopeView::ScrollMax);

  List[0].Samples.assign(2048, 0);
  List.ProcessBlock(100, TTriggerEdge::Rising, 0, 20000000);
  View.Fit();
  EXPECT_EQ(View.Start, 0);
  EXPECT_EQ(View.Span, 40960000000);
  EXPECT_EQ(FormatTime(View.Span), "40.960000000ms");
}

TEST_F(ScopeViewTest, PixelsTimesAndScrollBar) {
  View.Start = 1000;
  View.Span = 500000;
  EXPECT_EQ(View.TimeAt(0), 1000);
  EXPECT_EQ(View.TimeAt(250), 251000);
  EXPECT_EQ(View.PixelOf(0), 0);
  EXPECT_EQ(View.PixelOf(501000), 500);
  EXPECT_EQ(View.PixelOf(251000), 250);
  EXPECT_FALSE(View.Scroll().Enabled);
  List.SetLongestDuration(1000000);
  const TScrollState s = View.Scroll();
  EXPECT_TRUE(s.Enabled);
  EXPECT_EQ(s.PageSize, 5001);
  EXPECT_EQ(s.Position, 10);
  View.ScrollTo(5000);
  EXPECT_EQ(View.Start, 500000);
  View.StepRight();
  EXPECT_EQ(View.Start, 531250);
  EXPECT_EQ(List.LongestDuration(), 1031250);
}

TEST_F(ScopeViewTest, HitTestOrder) {
  Cursors.Add({"C", 250000000, 0, 0, 1, true});
  EXPECT_EQ(View.HitTest(498, 200).Kind, THitKind::RightEdge);
  EXPECT_EQ(View.HitTest(2, 200).Kind, THitKind::LeftEdge);
  EXPECT_EQ(View.HitTest(100, 418).Kind, THitKind::BottomEdge);
  EXPECT_EQ(View.HitTest(100, 1).Kind, THitKind::TopEdge);
  const THit c = View.HitTest(127, 200);
  EXPECT_EQ(c.Kind, THitKind::Cursor);
  EXPECT_EQ(c.Index, 0);
  EXPECT_EQ(View.HitTest(200, 200).Kind, THitKind::Strip);
  EXPECT_EQ(View.HitTest(200, 405).Kind, THitKind::None);
}

TEST_F(ScopeViewTest, RubberBandModes) {
  ScopeMode() = TScopeMode::Zoom;
  View.MouseDown(100, 100);
  EXPECT_EQ(View.DragState, TDragState::RubberBand);
  View.MouseMove(200, 150);
  EXPECT_EQ(View.MouseUp(200, 150), "");
  EXPECT_EQ(View.Start, 200000000);
  EXPECT_EQ(View.Span, 200000000);
  EXPECT_EQ(View.DragState, TDragState::Idle);

  View.Start = 0;
  View.Span = 1000000000;
  ScopeMode() = TScopeMode::Measure;
  View.MouseDown(250, 199); // 2.5 V on a 400-pixel strip of 5 V
  const std::string box = View.MouseUp(100, 299);
  EXPECT_EQ(box, "T1 = 200.000000us\rT2 = 500.000000us\rT2-T1 = 300.000000us\r"
                 "V1 = 2.500000V\rV2 = 1.25V\rV2-V1 = 1.25V\r");

  EXPECT_EQ(View.LastMeasureSummary,
            "\u0394T = 300.0 \u00B5s  1/\u0394T = 3.333 kHz  \u0394V = 1.250 V");

  View.MouseDown(250, 199);
  const std::string outside = View.MouseUp(260, 410);
  EXPECT_EQ(View.LastMeasureSummary.find("\u0394V"), std::string::npos) << "no voltage off the strip";
  EXPECT_NE(outside.find("V2 = N/A\r"), std::string::npos);
  EXPECT_NE(outside.find("V2-V1 = N/A\r"), std::string::npos);

  ScopeMode() = TScopeMode::Select;
  View.MouseDown(100, 100);
  EXPECT_EQ(View.MouseUp(300, 100), "");
  EXPECT_EQ(View.Span, 1000000000);
}

TEST_F(ScopeViewTest, CursorsPlaceDragMoveDelete) {
  EXPECT_EQ(Cursors.NextName(), "Cursor1");
  EXPECT_FALSE(View.PlaceCursor("Cursor1", "5 sec", 0x00FF00, 0));
  EXPECT_EQ(Cursors.Count(), 0);
  ASSERT_TRUE(View.PlaceCursor("Cursor1", "100us", 0x00FF00, 0));
  EXPECT_EQ(Cursors.NextName(), "Cursor2");
  EXPECT_TRUE(Cursors[0].Visible);
  EXPECT_EQ(Cursors[0].Time, 100000000);

  View.MouseDown(50, 200); // on the cursor's line
  EXPECT_EQ(View.DragState, TDragState::CursorDrag);
  View.MouseMove(60, 200);
  View.MouseUp(75, 200);
  EXPECT_EQ(Cursors[0].Time, 150000000);

  View.MouseX = 300;
  EXPECT_TRUE(View.MoveCursor());
  EXPECT_EQ(Cursors[0].Time, 600000000);
  EXPECT_TRUE(View.DeleteCursor());
  EXPECT_EQ(Cursors.Count(), 0);
  EXPECT_FALSE(View.DeleteCursor());
  EXPECT_FALSE(View.MoveCursor());
}

TEST_F(ScopeViewTest, StatusTexts) {
  View.MouseX = 250;
  View.MouseY = 199;
  EXPECT_EQ(View.StatusX(), "X: 500.000000us");
  EXPECT_EQ(View.StatusY(), "Y: 2.500000V");
  View.MouseY = 410;
  EXPECT_EQ(View.StatusX(), "");
}

// A sample far beyond the strip (a tiny range, or a block from a faulty
// module): its point stays a defined int and the drawn line is cut at the
// strip's edge instead of being walked pixel by pixel out of sight.
TEST(ScopeStrip, ATraceFarOutsideIsCutAtTheEdge) {
  TWaveForm w;
  w.Width = 100;
  w.Height = 40;
  w.Period = 1000;
  w.Range = 1; // 1 uV over the strip
  w.Samples = {0, 65535, 0};
  const auto points = TracePoints(w, 0, 2000, w.Width);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].Y, 40);
  EXPECT_EQ(points[1].X, 50);
  EXPECT_EQ(points[1].Y, -(1 << 24));
  const TRgbImage img = RenderStrip(w, 0, 2000);
  // From the bottom straight up at x 0..1 and down again near x 98..99; the
  // middle of the top row stays background.
  EXPECT_EQ(img.At(0, 39), w.Color);
  EXPECT_EQ(img.At(0, 0), w.Color);
  EXPECT_EQ(img.At(99, 0), w.Color);
  EXPECT_EQ(img.At(50, 0), w.Background);
  EXPECT_EQ(img.At(50, 20), w.Background);
}

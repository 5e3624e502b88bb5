#include <algorithm>
#include <string>

#include "support/hostilerun.h"
#include "support/hostilesession.h"
#include "tools/hwtest.h"
#include "tools/scopeacq.h"
#include "tools/scopeexport.h"
#include "tools/selftest.h"
#include "tools/stripraster.h"
#include "tools/voltmeter.h"
#include "tools/waveformlist.h"

bool RunHostileTool(const std::uint8_t* data, std::size_t size, std::string& why) {
  THostileReader in(data, size);
  THostileSession session;
  if (!FindModule() || Link().InitModule() != trSuccess) {
    why = "the virtual module was not found";
    return false;
  }
  const std::uint8_t choice = in.Byte();
  const std::uint8_t setting = in.Byte();
  session.Backend.Script = in.Rest();
  session.Backend.SamplesToo = true;
  session.Backend.Hostile = true;
  std::string what;
  bool ok = true;
  switch (choice % 4) {
  case 0: {
    what = "voltmeter";
    TVoltmeter meter;
    meter.Show();
    for (int tick = 0; tick < 3; ++tick) {
      meter.PowerOn = (setting >> tick) & 1;
      meter.Tick();
    }
    meter.Close();
    break;
  }
  case 1: {
    what = "hardware test";
    THwTest test;
    test.P1 = setting % 7;
    for (int i = 0; i < 6; ++i)
      test.Logic[i] = (setting + i * choice) % 3;
    test.P9 = setting / 7 % 2;
    test.Tick();
    test.Tick();
    test.Close();
    break;
  }
  case 2: {
    what = "self-test";
    TSelfTest test;
    test.Connect = [] { return Link().Opened(); };
    int keys = 0;
    test.WaitKey = [&keys, setting](const TTestPat&) { return keys++ < setting % 8; };
    test.Run();
    break;
  }
  default: {
    what = "scope";
    static const TTriggerMode modes[] = {TTriggerMode::None, TTriggerMode::Single,
                                         TTriggerMode::Auto};
    const TScopeSettings saved = ScopeSettings();
    ScopeSettings().Mode = modes[setting % 3];
    ScopeSettings().Edge = setting & 4 ? TTriggerEdge::Falling : TTriggerEdge::Rising;
    ScopeSettings().Threshold = static_cast<std::int16_t>(in.Word() % 1024);
    TWaveFormList list;
    list.SetWidth(1024);
    TWaveForm& channel = list.Add();
    channel.Height = 400;
    list.Restack();
    TScopeAcquisition scope(list);
    scope.RateText = ScopeRateItems[setting / 8 % 6];
    scope.SetRange(ScopeRangeItems[setting / 48 % 9], choice / 4 % 7);
    scope.Go();
    for (int block = 0; block < choice / 32; ++block)
      scope.Tick();
    scope.Stop();
    ScopeCsv(channel);
    const std::int64_t span = std::max<std::int64_t>(list.LongestDuration(), 1);
    TracePoints(channel, 0, span, 1024);
    RenderStrip(channel, span / 3, span / 2 + 1);
    ScopeSettings() = saved;
    break;
  }
  }
  session.Backend.Hostile = false;
  ok = session.TargetIdle(why, what) && ok;
  return ok;
}

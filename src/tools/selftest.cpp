#include "tools/selftest.h"

#include <cstdio>

#include "link/errcodes.h"
#include "shell/appservices.h"

namespace {

constexpr const char* PinNames[PinResultCount] = {"P1", "P2", "P3", "P4", "P6", "P7", "P8", "P9"};
constexpr std::uint8_t LevelBits[6] = {LevelP2, LevelP3, LevelP4, LevelP6, LevelP7, LevelP8};

std::string Hex2(std::uint8_t v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", v);
  return buf;
}

} // namespace

void TSelfTest::Add(const std::string& line) {
  Lines.push_back(line);
  if (OnLine) OnLine(line);
}

bool TSelfTest::CheckLimits(const TTestPat& step, const TPinResults& r, std::uint8_t levels,
                            std::vector<std::string>& lines) {
  auto hl = [levels](int i) { return (levels & LevelBits[i]) ? "H" : "L"; };
  auto v = [&r](int i) { return static_cast<double>(r[i].Volts); };
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "Result: P1=%1.2fV, P2=%1.2fV (%s), P3=%1.2fV (%s), P4=%1.2fV (%s),P6=%1.2fV "
                "(%s), P7=%1.2fV (%s), P8=%1.2fV (%s), P9=%1.2fV",
                v(0), v(1), hl(0), v(2), hl(1), v(3), hl(2), v(4), hl(3), v(5), hl(4), v(6), hl(5),
                v(7));
  lines.push_back(buf);
  bool ok = true;
  for (int i = 0; i < PinResultCount; ++i) {
    const float lo = step.Limits[2 * i], hi = step.Limits[2 * i + 1];
    if (r[i].Volts < lo || r[i].Volts > hi) {
      std::snprintf(buf, sizeof buf, "%s(%1.2fV ) not in %1.2fV - %1.2fV", PinNames[i], v(i),
                    static_cast<double>(lo), static_cast<double>(hi));
      lines.push_back(buf);
      ok = false;
    }
  }
  return ok;
}

bool TSelfTest::RunPins(const TTestPat& step) {
  Finished = true;
  std::uint8_t levels = 0;
  const auto& s = step.Logic;
  const TTaskResult set =
      Link().SetPins(step.P1Code, s[0], s[1], s[2], s[3], s[4], s[5], step.P9, levels);
  if (set != trSuccess) {
    Add(TaskResultText(set));
    return false;
  }
  if (levels != step.ExpectedLevels)
    Add("Bad Logic levels " + Hex2(levels) + " <> " + Hex2(step.ExpectedLevels));
  Services().Sleep(step.Settle);
  TPinResults results;
  // The supply is measured against the step's own window: with J1 open the
  // 5 V window would make the module's pin check switch the supply off.
  const bool supplyOn = step.P9 != 0;
  const float vccLow = supplyOn ? step.Limits[14] : 4.5f;
  const float vccHigh = supplyOn ? step.Limits[15] : 5.25f;
  const TTaskResult measured =
      Link().MeasurePins(results, 0.9f, 2.0f, vccLow, vccHigh, 6.0f, 13.5f);
  // A check the module stopped (a supply out of its window) still brings the
  // values it measured: the report shows them and what went wrong, not only
  // the message panel behind the window.
  bool any = false;
  for (const TPinResult& r : results)
    any = any || r.Volts != 0.0f;
  std::vector<std::string> lines;
  bool ok = (measured == trSuccess || any) ? CheckLimits(step, results, levels, lines) : false;
  for (const auto& l : lines)
    Add(l);
  if (measured != trSuccess) {
    Add(TaskResultText(measured));
    ok = false;
  }
  return ok;
}

bool TSelfTest::RunIdentify() {
  std::array<std::uint8_t, 8> id{};
  const TTaskResult r = Link().ReadProgrammerID(id);
  if (r == trSuccess) {
    unsigned long long v = 0;
    for (int i = 7; i >= 0; --i)
      v = (v << 8) | id[i];
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llX", v);
    Add(buf);
    return true;
  }
  if (r == trNoDetectedModules) Add("N/A");
  return false;
}

void TSelfTest::Run() {
  Lines.clear();
  Failures = 0;
  Aborted = false;
  if (!Link().Opened() && Connect) Connect();
  for (const TTestPat& step : SelfTestSteps) {
    Add(step.Title);
    bool passed = true;
    if (step.Kind == TestPrompt) {
      if (WaitKey && !WaitKey(step)) {
        Aborted = true;
        break;
      }
    } else if (step.Kind == TestPins) {
      passed = RunPins(step);
      Add(passed ? "Test Passed" : "Test Failed");
    } else {
      passed = RunIdentify();
      Add(passed ? "Test Passed" : "Test Failed");
    }
    Add(std::string(111, '-'));
    if (!passed) ++Failures;
  }
  std::uint8_t levels = 0;
  Link().SetPins(0, 2, 2, 2, 2, 2, 2, 0, levels);
  if (Aborted) return;
  Add(Failures == 0 ? std::string("Tests passed successfully")
                    : std::to_string(Failures) + " Tests failed ");
}

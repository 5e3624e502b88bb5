// The measurement tools on the command line: scope, pulse, voltmeter, hwtest
// and selftest, over the same models as their windows.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <strings.h>
#include <unistd.h>

#include "clicontext.h"
#include "clisession.h"
#include "devices/connection.h"
#include "link/usbinterface.h"
#include "sim/pinmodel.h"
#include "sim/signalsource.h"
#include "sim/virtualmodule.h"
#include "tools/hwtest.h"
#include "tools/pulsegen.h"
#include "tools/scopeacq.h"
#include "tools/scopeexport.h"
#include "tools/selftest.h"
#include "tools/stripraster.h"
#include "tools/voltmeter.h"

namespace {

// Opens a session and the module; false (exit code set) when either fails.
bool OpenModule(TCliContext& ctx, TCliSession& session) {
  if (!session.Ready()) return false;
  if (!ctx.Signal.empty()) {
    TVirtualModule* m = session.VirtualModule();
    std::string error;
    if (!m) {
      std::fprintf(stderr, "kvprog-cli: --signal needs --virtual\n");
      ctx.ExitCode = ExitUsage;
      return false;
    }
    if (!ParseSignal(ctx.Signal, m->Signal(), error)) {
      std::fprintf(stderr, "kvprog-cli: --signal: %s\n%s", error.c_str(), SignalGrammar);
      ctx.ExitCode = ExitUsage;
      return false;
    }
  }
  return session.OpenModule(ctx.ExitCode);
}

int Usage(const std::string& text) {
  std::fprintf(stderr, "kvprog-cli: %s\n", text.c_str());
  return ExitUsage;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  std::string end = s.substr(s.size() - tail.size());
  for (char& c : end)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == tail;
}

// ---- scope ----

struct TScopeOptions {
  std::string Rate = "20us";
  std::string Trigger = "auto";
  std::string Edge = "rising";
  std::string Threshold;
  std::string Range = "5V";
  int Blocks = 1;
  std::string Output;
};

void RunScope(TCliContext& ctx, const TScopeOptions& o) {
  const bool png = EndsWith(o.Output, ".png");
  if (!png && !EndsWith(o.Output, ".csv")) {
    ctx.ExitCode = Usage("-o: the file must end in .csv or .png");
    return;
  }
  if (o.Blocks < 1) {
    ctx.ExitCode = Usage("--blocks: at least 1");
    return;
  }
  static const std::map<std::string, TTriggerMode> modes = {
      {"none", TTriggerMode::None}, {"single", TTriggerMode::Single}, {"auto", TTriggerMode::Auto}};
  ScopeSettings().Mode = modes.at(o.Trigger);
  ScopeSettings().Edge = o.Edge == "falling" ? TTriggerEdge::Falling : TTriggerEdge::Rising;
  if (!o.Threshold.empty() && !TScopeAcquisition::SetThreshold(o.Threshold)) {
    ctx.ExitCode = Usage("--threshold: not a voltage: " + o.Threshold);
    return;
  }
  TCliSession session(ctx);
  TWaveFormList list;
  list.SetWidth(1024);
  TWaveForm& ch = list.Add();
  ch.Height = 400; // the page's default row height
  list.Restack();
  TScopeAcquisition acq(list);
  acq.RateText = o.Rate;
  if (!acq.SetRange(o.Range, 0)) {
    ctx.ExitCode = ExitUsage;
    return;
  }
  if (!OpenModule(ctx, session)) return;
  acq.Go();
  for (int i = 1; i < o.Blocks; ++i)
    acq.Tick();
  const bool ok = acq.SetupResult == trSuccess && acq.LastReadOk;
  acq.Stop();
  if (!ok) {
    ctx.ExitCode = ExitFailure;
    return;
  }
  // The page pads a late trigger's block for its display; a file holds only
  // what was measured, and nothing when the trigger never fired.
  if (list.MeasuredCount == 0) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the signal never crossed the trigger threshold (%s, %s edge) in the last block; "
                  "nothing was written (--trigger none captures without one)",
                  o.Threshold.empty() ? "100 counts" : o.Threshold.c_str(), o.Edge.c_str());
    ctx.ExitCode = CliFail(text, ExitFailure);
    return;
  }
  if (list.MeasuredCount < ch.SampleCount()) {
    ch.Samples.resize(static_cast<std::size_t>(list.MeasuredCount));
    ch.Duration = ch.Period * list.MeasuredCount;
  }
  const std::string bytes =
      png ? PngBytes(RenderStrip(ch, 0, std::max<std::int64_t>(ch.Duration, 1))) : ScopeCsv(ch);
  std::string error;
  if (!WriteFileSafely(o.Output, bytes, error)) {
    std::fprintf(stderr, "kvprog-cli: %s\n", error.c_str());
    ctx.ExitCode = ExitUsage;
    return;
  }
  Services().AddMessage("Captured " + std::to_string(o.Blocks) + " block(s) of " +
                        std::to_string(ch.SampleCount()) + " samples at " + o.Rate + " into " +
                        o.Output);
}

// ---- pulse ----

struct TPulseOptions {
  std::string Period, Freq;
  std::string Width = "50%";
  std::string Pin = "P2";
  bool Vdd = false;
  double Seconds = 1;
};

// "500us" -> ("500", unit index); false for an unknown unit.
bool SplitUnit(const std::string& text, const std::vector<std::pair<std::string, int>>& units,
               int fallback, std::string& number, int& unit) {
  std::size_t end = text.size();
  while (end > 0 &&
         (std::isalpha(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '%'))
    --end;
  number = text.substr(0, end);
  std::string u = text.substr(end);
  for (char& c : u)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (u.empty()) {
    unit = fallback;
    return true;
  }
  for (const auto& [name, index] : units)
    if (u == name) {
      unit = index;
      return true;
    }
  return false;
}

void RunPulse(TCliContext& ctx, const TPulseOptions& o) {
  // A range check lets "nan" through: it compares false with everything.
  if (!(o.Seconds >= 0 && o.Seconds <= 3600)) {
    ctx.ExitCode = Usage("--seconds: a number of seconds from 0 to 3600");
    return;
  }
  TCliSession session(ctx);
  if (!session.Ready()) return;
  TPulseGen gen;
  std::string periodNumber, widthNumber;
  const bool byFreq = !o.Freq.empty();
  const bool periodOk =
      byFreq ? SplitUnit(o.Freq, {{"hz", TPulseGen::FreqHz}, {"khz", TPulseGen::FreqKHz}},
                         TPulseGen::FreqHz, periodNumber, gen.PeriodUnit)
             : SplitUnit(o.Period,
                         {{"us", TPulseGen::PeriodUs},
                          {"ms", TPulseGen::PeriodMs},
                          {"s", TPulseGen::PeriodS}},
                         TPulseGen::PeriodUs, periodNumber, gen.PeriodUnit);
  if (!periodOk) {
    ctx.ExitCode = Usage(byFreq ? "--freq: units Hz or kHz" : "--period: units us, ms or s");
    return;
  }
  if (!SplitUnit(o.Width,
                 {{"%", TPulseGen::WidthPercent},
                  {"us", TPulseGen::WidthUs},
                  {"ms", TPulseGen::WidthMs},
                  {"s", TPulseGen::WidthS}},
                 TPulseGen::WidthPercent, widthNumber, gen.WidthUnit)) {
    ctx.ExitCode = Usage("--width: units %, us, ms or s");
    return;
  }
  // Entered as in the window: the period first, then the width.
  if (!gen.ApplyPeriod(periodNumber) || !gen.ApplyWidth(widthNumber)) {
    ctx.ExitCode = ExitUsage;
    return;
  }
  for (int i = 0; i < 5; ++i)
    if (o.Pin == TPulseGen::PinItems[i]) gen.PinIndex = i;
  gen.PowerOn = o.Vdd;

  char line[96];
  auto say = [](const char* text) { Services().AddMessage(text); };
  std::snprintf(line, sizeof line, "Period: %lld ns", static_cast<long long>(gen.Period));
  say(line);
  std::snprintf(line, sizeof line, "Width: %lld ns", static_cast<long long>(gen.Width));
  say(line);
  const TFrame cmd = gen.Command();
  std::snprintf(line, sizeof line, "T1: %lld (sent as %06Xh)", static_cast<long long>(gen.T1()),
                static_cast<unsigned>(cmd[8] | (cmd[9] << 8) | (cmd[10] << 16)));
  say(line);
  std::snprintf(line, sizeof line, "T2: %lld (sent as %06Xh)", static_cast<long long>(gen.T2()),
                static_cast<unsigned>(cmd[12] | (cmd[13] << 8) | (cmd[14] << 16)));
  say(line);
  std::snprintf(line, sizeof line, "Command: %04Xh", gen.CommandWord());
  say(line);
  say(("Pin: " + std::string(TPulseGen::PinItems[gen.PinIndex])).c_str());

  if (!OpenModule(ctx, session)) return;
  const TTaskResult r = gen.Start(periodNumber, widthNumber);
  if (r != trSuccess) {
    gen.Stop();
    ctx.ExitCode = ExitFailure;
    return;
  }
  Services().Sleep(static_cast<int>(o.Seconds * 1000));
  gen.Stop();
  say("Pulse generator stopped");
}

// ---- voltmeter, hwtest ----

void RunVoltmeter(TCliContext& ctx, bool vdd, int count) {
  TCliSession session(ctx);
  if (!OpenModule(ctx, session)) return;
  TVoltmeter vm;
  vm.Show();
  vm.PowerOn = vdd;
  for (int tick = 0; tick < count; ++tick) {
    if (tick > 0) Services().Sleep(100);
    if (!vm.Tick()) ctx.ExitCode = ExitFailure;
    for (int i = 0; i < 9; ++i)
      Services().AddMessage(vm.Captions[i] + ": " + vm.Values[i]);
  }
  vm.Close();
}

struct THwOptions {
  std::string P1 = "OFF";
  std::vector<std::string> Pins;
  std::string P9 = "off";
};

void RunHwTest(TCliContext& ctx, const THwOptions& o) {
  THwTest hw;
  bool p1Found = false;
  for (int i = 0; i < 7; ++i)
    if (strcasecmp(o.P1.c_str(), THwTest::P1Items[i]) == 0) {
      hw.P1 = i;
      p1Found = true;
    }
  if (!p1Found) {
    ctx.ExitCode = Usage("--p1: OFF, 8V, 9V, 10V, 11V, 12V or 13V");
    return;
  }
  static const std::map<std::string, int> logicPins = {{"P2", 0}, {"P3", 1}, {"P4", 2},
                                                       {"P6", 3}, {"P7", 4}, {"P8", 5}};
  static const std::map<std::string, int> states = {{"low", 0}, {"high", 1}, {"z", 2}};
  for (const auto& p : o.Pins) {
    const std::size_t eq = p.find('=');
    const auto pin = logicPins.find(p.substr(0, eq));
    const auto state = eq == std::string::npos ? states.end() : states.find(p.substr(eq + 1));
    if (pin == logicPins.end() || state == states.end()) {
      ctx.ExitCode =
          Usage("--pin " + p + ": expected Pn=low|high|z with n one of 2, 3, 4, 6, 7, 8");
      return;
    }
    hw.Logic[pin->second] = state->second;
  }
  hw.P9 = o.P9 == "on" ? 1 : 0;
  TCliSession session(ctx);
  if (!OpenModule(ctx, session)) return;
  if (!hw.Tick()) ctx.ExitCode = ExitFailure;
  for (int i = 0; i < PinResultCount; ++i)
    Services().AddMessage(std::string(PinResultNames[i]) + ": " + hw.Values[i]);
  hw.Close();
}

// ---- selftest ----

void RunSelfTest(TCliContext& ctx) {
  TCliSession session(ctx);
  if (!session.Ready()) return;
  TVirtualModule* module = session.VirtualModule();
  TSelfTest t;
  t.Connect = [&ctx, &session] { return OpenModule(ctx, session); };
  t.OnLine = [](const std::string& line) { Services().AddMessage(line); };
  t.WaitKey = [&ctx, module](const TTestPat& step) {
    if (!ctx.Yes) {
      if (!isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "(refused: standard input is not a terminal; use --yes)\n");
        return false;
      }
      std::fprintf(stderr, "Press Enter to continue ");
      std::string ignored;
      if (!std::getline(std::cin, ignored)) return false;
    }
    // On the virtual module the jumper is set as the prompt asks.
    if (module)
      module->Pins().SetJumperJ1(std::string(step.Title).find("Close J1") != std::string::npos);
    return true;
  };
  t.Run();
  if (ctx.ExitCode == ExitOk && (t.Failures > 0 || t.Aborted)) ctx.ExitCode = ExitFailure;
}

} // namespace

void AddToolCommands(CLI::App& app, TCliContext& ctx) {
  auto scope = std::make_shared<TScopeOptions>();
  auto* s = app.add_subcommand("scope", "capture blocks of the scope input into a CSV or PNG file");
  s->add_option("--rate", scope->Rate, "sample period")
      ->check(CLI::IsMember({"20us", "50us", "100us", "200us", "500us", "1ms"}));
  s->add_option("--trigger", scope->Trigger, "trigger mode")
      ->check(CLI::IsMember({"none", "single", "auto"}));
  s->add_option("--edge", scope->Edge, "trigger edge")->check(CLI::IsMember({"rising", "falling"}));
  s->add_option("--threshold", scope->Threshold, "trigger threshold, e.g. 1V (default 100 counts)");
  s->add_option("--range", scope->Range, "voltage over the strip's height, e.g. 5V");
  s->add_option("--blocks", scope->Blocks, "blocks to acquire; the file holds the last one");
  s->add_option("-o", scope->Output, "FILE.csv (time, volts) or FILE.png (the strip)")->required();
  s->callback([&ctx, scope] { RunScope(ctx, *scope); });

  auto pulse = std::make_shared<TPulseOptions>();
  auto* p = app.add_subcommand("pulse", "run the pulse generator for some seconds");
  auto* period = p->add_option("--period", pulse->Period, "period, e.g. 500us, 2ms, 1s");
  auto* freq = p->add_option("--freq", pulse->Freq, "frequency, e.g. 300Hz, 0.5kHz");
  period->excludes(freq);
  freq->excludes(period);
  p->add_option("--width", pulse->Width, "high time: 50%, 100us, 1ms, 0.1s");
  p->add_option("--pin", pulse->Pin, "output pin")
      ->check(CLI::IsMember({"P2", "P3", "P6", "P7", "P8"}));
  p->add_flag("--vdd", pulse->Vdd, "switch the target supply (P9) on");
  p->add_option("--seconds", pulse->Seconds,
                "how long the train runs, 0 to 3600 seconds (default 1)")
      ->check(CLI::Range(0.0, 3600.0));
  p->callback([&ctx, pulse] {
    if (pulse->Period.empty() && pulse->Freq.empty()) {
      ctx.ExitCode = Usage("pulse: --period or --freq is required");
      return;
    }
    RunPulse(ctx, *pulse);
  });

  auto vm = std::make_shared<std::pair<bool, int>>(false, 1);
  auto* v = app.add_subcommand("voltmeter", "measure the nine pins every 100 ms");
  v->add_flag("--vdd", vm->first, "switch the target supply (P9) on");
  v->add_option("--count", vm->second, "readings, 1 to 100000 (default 1)")
      ->check(CLI::Range(1, 100000));
  v->callback([&ctx, vm] { RunVoltmeter(ctx, vm->first, vm->second); });

  auto hw = std::make_shared<THwOptions>();
  auto* h = app.add_subcommand("hwtest", "drive the pins and measure them once");
  h->add_option("--p1", hw->P1, "OFF, 8V .. 13V");
  h->add_option("--pin", hw->Pins, "Pn=low|high|z (repeatable)");
  h->add_option("--p9", hw->P9, "target supply")->check(CLI::IsMember({"on", "off"}));
  h->callback([&ctx, hw] { RunHwTest(ctx, *hw); });

  app.add_subcommand("selftest", "the self-test report; prompts answered by --yes or Enter")
      ->callback([&ctx] { RunSelfTest(ctx); });
}

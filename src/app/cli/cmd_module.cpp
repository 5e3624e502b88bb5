#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "clicontext.h"
#include "clisession.h"
#include "devices/connection.h"
#include "devices/modulescan.h"
#include "link/usbinterface.h"

namespace {

// Searches and initialises the module as the program does at start; the exit
// code on failure (a module that is there but not usable is a failure).
int OpenAndInit(TCliSession& session) {
  int code = ExitOk;
  return session.OpenModule(code) ? ExitOk : code;
}

void RunInfo(TCliContext& ctx) {
  TCliSession session(ctx);
  if (!session.Ready()) return;
  ctx.ExitCode = OpenAndInit(session);
}

void RunPins(TCliContext& ctx) {
  TCliSession session(ctx);
  if (!session.Ready()) return;
  ctx.ExitCode = OpenAndInit(session);
  if (ctx.ExitCode != ExitOk) return;
  TPinResults results;
  // The limits the voltmeter and the hardware test use.
  const TTaskResult r = Link().MeasurePins(results, 0.9f, 2.0f, 4.5f, 5.25f, 6.0f, 13.5f);
  if (r == trSuccess) {
    for (int i = 0; i < PinResultCount; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "%s: %1.2f V  level %u  %s", PinResultNames[i],
                    static_cast<double>(results[i].Volts), results[i].Level,
                    TUSBInt::PinCheckText(results[i].Check).c_str());
      Services().AddMessage(line);
    }
  }
  // A measurement leaves the target as every device operation does.
  Link().PowerOff();
  Link().ReleasePins();
  if (r != trSuccess) ctx.ExitCode = ExitFailure;
}

// One line per module, for the operator and for scripts that pick modules by
// serial number: nothing is installed on them, so a module another process is
// programming is listed as busy and left alone.
void RunModules(TCliContext& ctx) {
  TCliSession session(ctx);
  if (!session.Ready()) return;
  const std::vector<TModuleEntry> modules = ScanModules();
  if (modules.empty()) {
    ctx.ExitCode = CliFail("no programmer module found. Check the USB cable, and that you may "
                           "open the module (install the udev rule "
                           "packaging/udev/60-kvprog.rules, then plug it in again).",
                           ExitNoModule);
    return;
  }
  for (const TModuleEntry& m : modules) {
    std::string line = m.Name + "  ";
    if (!m.Opened)
      line += "cannot be opened (in use by another program, or no permission)";
    else if (!m.Ours())
      line += "not a programmer module (maker \"" + m.Maker + "\", product \"" + m.Product + "\")";
    else
      line += "Serial Number: " + (m.Serial.empty() ? std::string("unknown") : m.Serial) +
              "  Firmware: " + m.FirmwareText();
    std::printf("%s\n", line.c_str());
  }
}

} // namespace

void AddModuleCommands(CLI::App& app, TCliContext& ctx) {
  app.add_subcommand("info", "find the module, install its firmware, identify the pod")
      ->callback([&ctx] { RunInfo(ctx); });
  app.add_subcommand("pins", "measure the nine pins: volts, level and check (OK, Bad, N/A)")
      ->callback([&ctx] { RunPins(ctx); });
  app.add_subcommand("modules", "list the attached modules with their serial numbers and firmware")
      ->callback([&ctx] { RunModules(ctx); });
}

// test-connection, config, fuses, lockbits and lockout: the connection
// panel's test, the device's register dialogs and the BDM lockout buttons, as
// a user runs them on a programmer page. Nothing
// here knows a family: the test presses the connection panel's button, the
// register goes through the device's own dialog handlers.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/clicontext.h"
#include "clisession.h"
#include "devices/configreg.h"
#include "devices/connection.h"
#include "devices/devbase.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/buttonpress.h"
#include "families/familyclasses.h"
#include "families/framedpage.h"
#include "link/usbinterface.h"
#include "shell/textcase.h"
#include "devices/socketpart.h"

namespace {

struct TMcuOptions {
  std::string Device;
  std::string Osc;
  std::string Power;
  bool Continuous = false;
  std::string Action; // config: read or program
  std::string Value;  // config program: hexadecimal
};

int Fail(const std::string& text, int code = ExitUsage) {
  return CliFail(text, code);
}

// The device on a page of its own, with --osc and --power set on its panels.
struct TMcuPage {
  TXHexEdit Buffer;
  TFramedPage Page;
  TDevice* Device = nullptr;
  ~TMcuPage() {
    if (Device) Device->DetachPage(&Page);
  }

  int Open(const TMcuOptions& o) {
    Device = FindCliDevice(o.Device);
    if (!Device) return Fail("no device named '" + o.Device + "' (see: kvprog-cli devices)");
    Page.XHexEdit1 = &Buffer;
    Page.AttachDevice(Device);
    TPanel* front = Page.FrontPanel();
    if (!front)
      return Fail(Device->Name + ": the device's family is not built yet; it has no panel to run");
    const std::pair<const char*, const std::string*> inputs[] = {{"power", &o.Power},
                                                                 {"osc", &o.Osc}};
    for (const auto& [option, value] : inputs) {
      if (value->empty()) continue;
      TPanel* panel = Page.ConnectionPanel.HasInput(option) ? &Page.ConnectionPanel
                      : front->HasInput(option)             ? front
                                                            : nullptr;
      if (!panel)
        return Fail(std::string("--") + option + ": the " + Device->Name +
                    "'s panel has no such control");
      std::string error;
      if (!panel->SetInput(option, *value, error))
        return Fail(std::string("--") + option + " " + *value + ": " + Device->Name + ": " + error);
    }
    return ExitOk;
  }
};

// The module found and the part in the virtual socket; ExitOk or the code.
int StartSession(TCliContext& ctx, TCliSession& session, const TDevice& device) {
  if (!session.Ready()) return ctx.ExitCode;
  if (int code = ExitOk; !session.OpenModule(code)) return code;
  std::string error;
  if (!session.InsertTarget(SocketPartOf(device), error)) return Fail(error);
  return ExitOk;
}

int Finish(TCliSession& session, bool failed) {
  int code = failed ? ExitFailure : ExitOk;
  std::string error;
  if (!session.DumpTarget(error)) code = Fail(error, ExitFailure);
  return code;
}

int RunTestConnection(TCliContext& ctx, const TMcuOptions& o) {
  TMcuPage mcu;
  if (const int code = mcu.Open(o); code != ExitOk) return code;
  TPanelButton& button = mcu.Page.ConnectionPanel.TestConnectionBtn;
  if (!button.Visible || !button.OnClick)
    return Fail("the " + mcu.Device->Name + " has no connection test");
  mcu.Page.ConnectionPanel.ContinuousCheck.Checked = o.Continuous;
  TCliSession session(ctx);
  if (const int code = StartSession(ctx, session, *mcu.Device); code != ExitOk) return code;
  // With --continuous the attempts before the chip answered are counted as
  // errors; the exit status tells whether it answered in the end.
  const bool failed = !button.Click() || TaskForm().TaskResult != trSuccess;
  return Finish(session, failed);
}

// The registers a device edits in the register dialog: the configuration
// register, the fuse bits and the lock bits.
struct TRegisterKind {
  const char* Command; // "config"
  const char* Label;   // "Config Register"
  std::uint16_t TDevInfo::*Layout;
  void (TDevice::*Open)(void*);
};
constexpr TRegisterKind RegisterKinds[] = {
    {"config", "Config Register", &TDevInfo::ConfigOption, &TDevice::DeviceConfigRegister},
    {"fuses", "Fuse Bits", &TDevInfo::FuseBitsOption, &TDevice::DeviceFuseBits},
    {"lockbits", "Lock Bits", &TDevInfo::LockBitsOption, &TDevice::DeviceLockBits},
};

// "E1,99": hexadecimal bytes, low byte first; false when a byte is not one.
bool ParseBytes(const std::string& text, std::vector<int>& bytes) {
  bytes.clear();
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string part = text.substr(at, comma - at);
    std::size_t used = 0;
    int value = -1;
    try {
      value = std::stoi(part, &used, 16);
    } catch (const std::exception&) {
      used = 0;
    }
    if (part.empty() || used != part.size() || value < 0 || value > 0xFF) return false;
    bytes.push_back(value);
    at = comma + 1;
  }
  return !bytes.empty() && bytes.size() <= 16;
}

int RunRegister(TCliContext& ctx, const TMcuOptions& o, const TRegisterKind& kind) {
  TMcuPage mcu;
  if (const int code = mcu.Open(o); code != ExitOk) return code;
  const int layout = mcu.Device->*kind.Layout;
  if (layout == 0 || !ConfigReg().Layout(layout))
    return Fail("the " + mcu.Device->Name + " has no " + LowerCase(kind.Label));
  const bool program = o.Action == "program";
  std::vector<int> bytes;
  if (program) {
    if (!ParseBytes(o.Value, bytes))
      return Fail(std::string(kind.Command) +
                  " program needs --value HEX[,HEX...], bytes 00..FF, low byte first");
  } else if (!o.Value.empty()) {
    return Fail(std::string("--value is for ") + kind.Command + " program");
  }
  // A fuse or lock byte left out would be written as FFh: the value names them all.
  if (program && kind.Command != std::string("config")) {
    ConfigReg().SelectLayout(layout);
    std::size_t count = 1;
    while (count < 16 && ConfigReg().UsesByte(static_cast<int>(count)))
      ++count;
    if (bytes.size() != count)
      return Fail(std::string(kind.Command) + " program: the " + mcu.Device->Name + " has " +
                  std::to_string(count) + (count == 1 ? " byte" : " bytes") + " of " +
                  LowerCase(kind.Label) + "; --value gives " + std::to_string(bytes.size()));
  }
  TCliSession session(ctx);
  if (const int code = StartSession(ctx, session, *mcu.Device); code != ExitOk) return code;

  // The device opens its register dialog; here the "dialog" presses Read or
  // Program with the value given, as a user would.
  bool ran = false;
  bool bufferOnly = false; // the dialog's Program only edits the buffer
  SetConfigRegDialog(
      [&](int shown, std::function<void()> programHandler, std::function<void()> readHandler) {
        TConfigReg& reg = ConfigReg();
        reg.SelectLayout(shown);
        bufferOnly = reg.ProgramAsOk;
        if (program && programHandler) {
          TConfigImage image = reg.GetImage();
          for (std::size_t i = 0; i < bytes.size(); ++i)
            image[i] = static_cast<std::uint8_t>(bytes[i]);
          reg.SetImage(image);
          reg.ShowImage();
          programHandler();
          ran = true;
        } else if (!program && readHandler) {
          readHandler();
          ran = true;
        }
        return TConfigReg::mrOk;
      });
  (mcu.Device->*kind.Open)(nullptr);
  SetConfigRegDialog(nullptr);
  // Where the dialog only put the value into the buffer, the part gets it
  // now: a command line has no later Program to take it there.
  if (ran && program && bufferOnly) mcu.Device->WriteConfigRegisterToPart();
  TTaskForm& task = TaskForm();
  const bool failed = !ran || task.TaskResult != trSuccess || task.ErrorCount > 0;
  if (!ran)
    std::cerr << "kvprog-cli: the " << mcu.Device->Name << " cannot "
              << (program ? "program" : "read") << " its " << LowerCase(kind.Label) << "\n";
  if (!failed && program) {
    // What was written, the bytes the layout uses, low first ("E1,99"); a read
    // reports its value in the device's own line.
    const TConfigImage image = ConfigReg().GetImage();
    std::string text;
    for (int i = 0; i < 16; ++i) {
      if (i > 0 && !ConfigReg().UsesByte(i)) break;
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", image[static_cast<std::size_t>(i)]);
      text += (i ? "," : "") + std::string(hex);
    }
    std::cout << kind.Label << ": " << text << (text.size() == 2 ? "h" : "") << std::endl;
  }
  return Finish(session, failed);
}

// Presses the panel's "BDM Lockout Enable" or "BDM Lockout Disable"; the
// device asks its own warning (answered by --yes or the terminal).
int RunLockout(TCliContext& ctx, const TMcuOptions& o) {
  TMcuPage mcu;
  if (const int code = mcu.Open(o); code != ExitOk) return code;
  const std::string caption = o.Action == "enable" ? "BDM Lockout Enable" : "BDM Lockout Disable";
  TPanelButton* button = mcu.Page.FrontPanel()->FindButton(caption);
  if (!button || !button->Visible || !button->OnClick)
    return Fail("the " + mcu.Device->Name + "'s panel has no " + caption + " button");
  TCliSession session(ctx);
  if (const int code = StartSession(ctx, session, *mcu.Device); code != ExitOk) return code;
  return Finish(session, PressForOutcome(*button) != TPressOutcome::Succeeded);
}

// The panel's "Auto Baud Rate"; the rate found is the last line.
int RunAutoBaud(TCliContext& ctx, const TMcuOptions& o) {
  TMcuPage mcu;
  if (const int code = mcu.Open(o); code != ExitOk) return code;
  TPanel& front = *mcu.Page.FrontPanel();
  TPanelButton* button = front.FindButton("Auto Baud Rate");
  if (!button || !button->Visible || front.InputText("baud").empty())
    return Fail("the " + mcu.Device->Name + " has no baud-rate search");
  TCliSession session(ctx);
  if (const int code = StartSession(ctx, session, *mcu.Device); code != ExitOk) return code;
  const bool failed = !button->Click() || TaskForm().TaskResult != trSuccess;
  if (!failed) std::cout << "Baud rate: " << front.InputText("baud") << std::endl;
  return Finish(session, failed);
}

void AddCommonOptions(CLI::App* cmd, const std::shared_ptr<TMcuOptions>& o) {
  cmd->fallthrough();
  cmd->add_option("-d,--device", o->Device, "the device's name or identifier")->required();
  cmd->add_option("--osc", o->Osc, "the oscillator box: KHZ or auto (only where the panel has it)");
  cmd->add_option("--power", o->Power, "the connection panel's supply: 5V or 3.3V");
}

} // namespace

void AddMcuCommands(CLI::App& app, TCliContext& ctx) {
  auto test = std::make_shared<TMcuOptions>();
  auto* t = app.add_subcommand("test-connection",
                               "test the connection to a microcontroller (the connection panel's "
                               "Test Connection)");
  AddCommonOptions(t, test);
  t->add_flag("--continuous", test->Continuous, "repeat until the chip answers (Ctrl+C stops)");
  t->callback([&ctx, test] { ctx.ExitCode = RunTestConnection(ctx, *test); });

  for (const TRegisterKind& kind : RegisterKinds) {
    auto options = std::make_shared<TMcuOptions>();
    auto* c = app.add_subcommand(kind.Command, std::string("read or program a device's ") +
                                                   LowerCase(kind.Label) +
                                                   " (the register dialog's Read or Program); "
                                                   "prints the value in hexadecimal");
    AddCommonOptions(c, options);
    c->add_option("action", options->Action, "read or program")
        ->required()
        ->check(CLI::IsMember({"read", "program"}));
    c->add_option("--value", options->Value,
                  "program: the value, hexadecimal bytes low byte first (E1,99)");
    c->callback([&ctx, options, &kind] { ctx.ExitCode = RunRegister(ctx, *options, kind); });
  }

  auto lockout = std::make_shared<TMcuOptions>();
  auto* l = app.add_subcommand("lockout", "enable or disable the BDM lockout of an HC12/S12 "
                                          "part (the panel's BDM Lockout buttons)");
  AddCommonOptions(l, lockout);
  l->add_option("action", lockout->Action, "enable or disable")
      ->required()
      ->check(CLI::IsMember({"enable", "disable"}));
  l->callback([&ctx, lockout] { ctx.ExitCode = RunLockout(ctx, *lockout); });

  auto autobaud = std::make_shared<TMcuOptions>();
  auto* a = app.add_subcommand("autobaud", "search the monitor's baud rate (the panel's Auto Baud "
                                           "Rate); prints the rate found");
  AddCommonOptions(a, autobaud);
  a->callback([&ctx, autobaud] { ctx.ExitCode = RunAutoBaud(ctx, *autobaud); });
}

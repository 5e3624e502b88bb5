// test-connection and config: the connection panel's test and the device's
// configuration register, as a user runs them on a programmer page. Nothing
// here knows a family: the test presses the connection panel's button, the
// register goes through the device's own dialog handlers.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cli/clicontext.h"
#include "clisession.h"
#include "devices/configreg.h"
#include "devices/connection.h"
#include "devices/devbase.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/familyclasses.h"
#include "families/framedpage.h"
#include "link/usbinterface.h"
#include "shell/textcase.h"
#include "socketpart.h"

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
  std::cerr << "kvprog-cli: " << text << "\n";
  return code;
}

TDevice* FindDevice(const TDeviceList& list, const std::string& key) {
  if (TDevice* d = list.FindByID(key)) return d;
  for (int i = 0; i < list.Count(); ++i)
    if (SameText(list[i]->ID, key) || SameText(list[i]->Name, key)) return list[i];
  return nullptr;
}

// The device on a page of its own, with --osc and --power set on its panels.
struct TMcuPage {
  TDeviceList* List = &CliDeviceList();
  TXHexEdit Buffer;
  TFramedPage Page;
  TDevice* Device = nullptr;
  ~TMcuPage() {
    if (Device) Device->DetachPage(&Page);
  }

  int Open(const TMcuOptions& o) {
    Device = FindDevice(*List, o.Device);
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
  if (!FindModule()) return UsbConList().Count() == 0 ? ExitNoModule : ExitFailure;
  if (Link().InitModule() != trSuccess) return ExitFailure;
  std::string error;
  if (!session.InsertTarget(SocketSpecOf(device), error)) return Fail(error);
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

int RunConfig(TCliContext& ctx, const TMcuOptions& o) {
  TMcuPage mcu;
  if (const int code = mcu.Open(o); code != ExitOk) return code;
  if (mcu.Device->ConfigOption == 0 || !ConfigReg().Layout(mcu.Device->ConfigOption))
    return Fail("the " + mcu.Device->Name + " has no configuration register");
  const bool program = o.Action == "program";
  int value = 0;
  if (program) {
    std::size_t used = 0;
    try {
      value = std::stoi(o.Value, &used, 16);
    } catch (const std::exception&) {
      used = 0;
    }
    if (o.Value.empty() || used != o.Value.size() || value < 0 || value > 0xFF)
      return Fail("config program needs --value HEX, one byte (00..FF)");
  } else if (!o.Value.empty()) {
    return Fail("--value is for config program");
  }
  TCliSession session(ctx);
  if (const int code = StartSession(ctx, session, *mcu.Device); code != ExitOk) return code;

  // The device opens its register dialog; here the "dialog" presses Read or
  // Program with the value given, as a user would.
  bool ran = false;
  SetConfigRegDialog(
      [&](int layout, std::function<void()> programHandler, std::function<void()> readHandler) {
        TConfigReg& reg = ConfigReg();
        reg.SelectLayout(layout);
        if (program && programHandler) {
          TConfigImage image = reg.GetImage();
          image[0] = static_cast<std::uint8_t>(value);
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
  mcu.Device->DeviceConfigRegister(nullptr);
  SetConfigRegDialog(nullptr);
  TTaskForm& task = TaskForm();
  const bool failed = !ran || task.TaskResult != trSuccess || task.ErrorCount > 0;
  if (!failed) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", ConfigReg().GetImage()[0]);
    std::cout << "Config Register: " << text << "h" << std::endl;
  }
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

  auto config = std::make_shared<TMcuOptions>();
  auto* c = app.add_subcommand("config", "read or program a microcontroller's configuration "
                                         "register; prints its value in hexadecimal");
  AddCommonOptions(c, config);
  c->add_option("action", config->Action, "read or program")
      ->required()
      ->check(CLI::IsMember({"read", "program"}));
  c->add_option("--value", config->Value, "config program: the register's value, hexadecimal");
  c->callback([&ctx, config] { ctx.ExitCode = RunConfig(ctx, *config); });
}

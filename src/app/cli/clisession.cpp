#include "clisession.h"

#include "cliinterrupt.h"
#include "clipaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "devices/connection.h"
#include "devices/modulescan.h"
#include "devices/taskexec.h"
#include "editor/datafile.h"
#include "link/debugwnd.h"
#include "link/usb/ezusbdriver.h"
#include "link/usb/libusbbackend.h"
#include "link/usb/selecteddriver.h"
#include "link/usb/virtualbackend.h"
#include "link/usbinterface.h"
#include "link/usbx.h"
#include "sim/fault.h"
#include "sim/simclock.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

void TCliServices::TaskShow(const std::string& deviceName, const std::string& rangeText) {
  TConsoleServices::TaskShow(deviceName, rangeText);
  RealStartMs = TAppServices::NowMs();
}

void TCliServices::AddMessage(const std::string& text) {
  TConsoleServices::AddMessage(text);
  // "Programmer not respond 1000", "Error: 5": the transport's numbers.
  for (const char* tail : {"Programmer not respond ", "Programmer not Found ", "Error: "}) {
    const auto at = text.rfind(tail);
    if (at == std::string::npos) continue;
    const std::string number = text.substr(at + std::strlen(tail));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    const int code = std::atoi(number.c_str());
    std::string meaning = code >= 1000 && code <= 1007 ? UsbErrorText(code) : std::strerror(code);
    if (code == 1000) meaning += ": the module did not answer in time (cable, power, firmware)";
    if (code == 1001) meaning += ": no module is open (none found, or it was unplugged)";
    std::fprintf(stderr, "kvprog-cli: %d means %s\n", code, meaning.c_str());
    break;
  }
}

void TCliServices::Poll() {
  if (CliInterrupted()) TaskForm().SetUserBreak(true);
  if (!Paced || !Clock) return;
  // The task's tick comes every 100 ms of the module's time: wait for the
  // real clock to catch up, so the run takes what a real part would take.
  const std::uint64_t virtualMs = NowMs() - TaskStartedMs();
  const std::uint64_t realMs = TAppServices::NowMs() - RealStartMs;
  if (virtualMs > realMs && !CliInterrupted())
    TAppServices::Sleep(static_cast<int>(std::min<std::uint64_t>(virtualMs - realMs, 200)));
}

std::string FaultGrammarHelp() {
  return std::string(FaultGrammar) + SocketFaultHelp();
}

namespace {
constexpr const char* PartFaultPrefix = "part:";
}

TCliSession::TCliSession(TCliContext& ctx)
    : Ctx(ctx), ConsoleServices(ctx.Yes, ctx.Quiet), Scope(ConsoleServices) {
  if (!ctx.Virtual && (!ctx.Faults.empty() || !ctx.TargetImage.empty() || !ctx.TargetDump.empty() ||
                       ctx.TargetOscKHz != 0 || !ctx.TargetEeprom.empty() ||
                       !ctx.TargetEepromDump.empty() || !ctx.Jumper.empty() || ctx.RealTime)) {
    std::fprintf(stderr,
                 "kvprog-cli: --fault, --jumper and the --target-... options need --virtual\n");
    ctx.ExitCode = ExitUsage;
    return;
  }
  {
    // Every file the options name, before anything is opened or written.
    std::string error;
    const bool ok =
        (ctx.TargetImage.empty() || CheckInputPath("--target-image", ctx.TargetImage, error)) &&
        (ctx.TargetEeprom.empty() || CheckInputPath("--target-eeprom", ctx.TargetEeprom, error)) &&
        (ctx.TargetDump.empty() || CheckOutputPath("--target-dump", ctx.TargetDump, error)) &&
        (ctx.TargetEepromDump.empty() ||
         CheckOutputPath("--target-eeprom-dump", ctx.TargetEepromDump, error));
    if (!ok) {
      std::fprintf(stderr, "kvprog-cli: %s\n", error.c_str());
      ctx.ExitCode = ExitUsage;
      return;
    }
  }
  if (!ctx.ModuleSerial.empty()) {
    WantedSerial = ParseModuleSerial(ctx.ModuleSerial);
    if (!WantedSerial) {
      std::fprintf(stderr,
                   "kvprog-cli: --serial %s: a module's serial number is up to eight "
                   "hexadecimal digits, as kvprog-cli modules lists it\n",
                   ctx.ModuleSerial.c_str());
      ctx.ExitCode = ExitUsage;
      return;
    }
  }
  if (ctx.Virtual) {
    auto backend = std::make_unique<TVirtualBackend>();
    // Serial numbers follow the index, so every run plugs the same modules.
    for (int i = 0; i < ctx.Virtual; ++i) {
      TModuleConfig config;
      config.SerialNumber = VirtualModuleSerial(i);
      config.JumperJ1 = ctx.Jumper != "J1=open";
      backend->Plug(config);
    }
    Backend = std::move(backend);
  } else {
    Backend = std::make_unique<TLibUsbBackend>();
  }
  Driver = std::make_unique<TEzUsbDriver>(*Backend);
  SetUsbDriver(Driver.get());
  if (ctx.Virtual) {
    // A module may unplug itself (a fault); the backend sees it at the next poll.
    auto* backend = static_cast<TVirtualBackend*>(Backend.get());
    for (const auto& m : backend->Modules())
      m->OnUnplugRequest = [backend, module = m.get()] { backend->Unplug(*module); };
  }
  Driver->PollEvents();
  StartLink();
  if ((!ctx.ModuleName.empty() || WantedSerial) && !SelectModule()) return;
  if (ctx.Virtual && !ArmFaults()) return;
  IsReady = true;
}

bool TCliSession::SelectModule() {
  std::string name = Ctx.ModuleName;
  if (WantedSerial) {
    int busy = 0;
    for (const TModuleEntry& m : ScanModules()) {
      if (!m.Opened) ++busy;
      if (m.Opened && m.Ours() && m.SerialNumber() == WantedSerial) {
        name = m.Name;
        break;
      }
    }
    if (name.empty()) {
      char text[96];
      std::snprintf(text, sizeof text, "no module with serial number %08X",
                    static_cast<unsigned>(*WantedSerial));
      Failure = text;
      if (busy > 0)
        Failure += "; " + std::to_string(busy) + (busy == 1 ? " module" : " modules") +
                   " could not be opened (in use by another program?)";
    }
  } else if (!UsbConList().Find(name)) {
    Failure = "no module named '" + name + "'";
  }
  if (!Failure.empty()) {
    std::fprintf(stderr, "kvprog-cli: %s (see: kvprog-cli modules)\n", Failure.c_str());
    Ctx.ExitCode = ExitNoModule;
    return false;
  }
  Selected = std::make_unique<TSelectedDriver>(*Driver, name);
  SetUsbDriver(Selected.get());
  StartLink(); // the connection list again, through the narrowed driver
  return true;
}

// Module faults go to the module in use; part faults wait for the part.
bool TCliSession::ArmFaults() {
  auto* backend = static_cast<TVirtualBackend*>(Backend.get());
  const auto modules = backend->Modules();
  const auto names = static_cast<TEzUsbDriver*>(Driver.get())->Names();
  const std::string wanted = Selected ? Selected->Selected() : names.front();
  for (std::size_t i = 0; i < names.size() && i < modules.size(); ++i)
    if (names[i] == wanted) Module = modules[i];
  if (!Module) Module = modules.front();
  // Progress and its times follow the module's own clock.
  ConsoleServices.Clock = [module = Module] { return module->Clock().NowMs(); };
  ConsoleServices.Paced = Ctx.RealTime;
  for (const auto& text : Ctx.Faults) {
    if (text.rfind(PartFaultPrefix, 0) == 0) {
      PartFaults.push_back(text.substr(std::string(PartFaultPrefix).size()));
      continue;
    }
    std::string error;
    if (!Module->AddFault(text, error)) {
      std::fprintf(stderr, "kvprog-cli: --fault %s: %s\n", text.c_str(), error.c_str());
      Ctx.ExitCode = ExitUsage;
      return false;
    }
  }
  return true;
}

std::string TCliSession::ModuleSerialText() const {
  if (!Identified) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(*Identified));
  return text;
}

bool TCliSession::InsertTarget(const TSocketPartDesc& partDesc, std::string& error) {
  if (!Module) return true; // a real module has a real part
  const auto readImage = [&error](const char* option, const std::string& path,
                                  std::vector<std::uint8_t>& bytes) {
    if (path.empty()) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = std::string(option) + " " + path + ": cannot be read";
      return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  };
  std::vector<std::uint8_t> image, eeprom;
  if (!readImage("--target-image", Ctx.TargetImage, image) ||
      !readImage("--target-eeprom", Ctx.TargetEeprom, eeprom))
    return false;
  if (!Socket) Socket = std::make_unique<TVirtualSocket>(*Module);
  TSocketPartDesc part = partDesc;
  if (Ctx.TargetOscKHz > 0) part.OscillatorKHz = static_cast<std::uint32_t>(Ctx.TargetOscKHz);
  if (!Socket->Insert(part, error, Ctx.TargetImage.empty() ? nullptr : &image,
                      Ctx.TargetEeprom.empty() ? nullptr : &eeprom))
    return false;
  if (!Ctx.TargetEeprom.empty() && !Socket->Current().LoadEeprom) {
    error = "--target-eeprom: " + partDesc.Name + " has no separate EEPROM";
    return false;
  }
  for (const auto& name : PartFaults)
    if (!Socket->AddFault(name, error)) {
      error = "--fault part:" + name + ": " + error;
      return false;
    }
  return true;
}

bool TCliSession::DumpTarget(std::string& error) {
  if (!Socket || !Socket->Part()) return true;
  const auto save = [&error](const char* option, const std::string& path,
                             const std::vector<std::uint8_t>& contents) {
    if (path.empty()) return true;
    std::string why;
    if (SaveDataFile(path, contents.data(), contents.size(), dfBinary, why)) return true;
    error = std::string(option) + " " + path + ": " + why;
    return false;
  };
  if (!save("--target-dump", Ctx.TargetDump, Socket->Dump())) return false;
  if (!Ctx.TargetEepromDump.empty() && !Socket->Current().DumpEeprom) {
    error = "--target-eeprom-dump: the part has no separate EEPROM";
    return false;
  }
  return Ctx.TargetEepromDump.empty() ||
         save("--target-eeprom-dump", Ctx.TargetEepromDump, Socket->DumpEeprom());
}

TCliSession::~TCliSession() {
  StopLink();
}

bool TCliSession::OpenModule(int& exitCode) {
  const bool found = FindModule();
  // The initialisation says what the search found, as the message panel does
  // ("Programmer not Found 1001").
  const TTaskResult r = Link().InitModule();
  if (found && r == trSuccess) {
    // The descriptor chose the module; the pod's own identification must agree
    // before anything is written to a part.
    if (WantedSerial && Link().SerialNumber != *WantedSerial) {
      std::fprintf(stderr, "kvprog-cli: %s identifies itself as serial number %08X, not %08X\n",
                   Link().DeviceName().c_str(), static_cast<unsigned>(Link().SerialNumber),
                   static_cast<unsigned>(*WantedSerial));
      exitCode = ExitFailure;
      return false;
    }
    Identified = Link().SerialNumber;
    return true;
  }
  if (Selected && !found)
    std::fprintf(stderr,
                 "kvprog-cli: %s could not be opened as a programmer module (another program "
                 "may be using it)\n",
                 Selected->Selected().c_str());
  if (!found && UsbConList().Count() == 0) {
    std::fprintf(stderr,
                 "kvprog-cli: no programmer module found. Check the USB cable, and that you may "
                 "open the module (install the udev rule packaging/udev/60-kvprog.rules, then "
                 "plug it in again); --virtual runs on the virtual module instead.\n");
    exitCode = ExitNoModule;
    return false;
  }
  exitCode = ExitFailure;
  return false;
}

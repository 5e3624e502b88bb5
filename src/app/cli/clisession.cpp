#include "clisession.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "devices/connection.h"
#include "editor/datafile.h"
#include "link/debugwnd.h"
#include "link/usb/ezusbdriver.h"
#include "link/usb/libusbbackend.h"
#include "link/usb/virtualbackend.h"
#include "link/usbinterface.h"
#include "sim/fault.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

std::string FaultGrammarHelp() {
  return std::string(FaultGrammar) + SocketFaultHelp();
}

namespace {
constexpr const char* PartFaultPrefix = "part:";
}

TCliSession::TCliSession(TCliContext& ctx)
    : Ctx(ctx), ConsoleServices(ctx.Yes, ctx.Quiet), Scope(ConsoleServices) {
  if (!ctx.Virtual &&
      (!ctx.Faults.empty() || !ctx.TargetImage.empty() || !ctx.TargetDump.empty() ||
       ctx.TargetOscKHz != 0 || !ctx.TargetEeprom.empty() || !ctx.TargetEepromDump.empty())) {
    std::fprintf(stderr, "--fault and the --target-... options need --virtual\n");
    ctx.ExitCode = ExitUsage;
    return;
  }
  if (ctx.Virtual) {
    auto backend = std::make_unique<TVirtualBackend>();
    Module = backend->Plug();
    for (const auto& text : ctx.Faults) {
      if (text.rfind(PartFaultPrefix, 0) == 0) {
        PartFaults.push_back(text.substr(std::string(PartFaultPrefix).size()));
        continue;
      }
      std::string error;
      if (!Module->AddFault(text, error)) {
        std::fprintf(stderr, "--fault %s: %s\n", text.c_str(), error.c_str());
        ctx.ExitCode = ExitUsage;
        return;
      }
    }
    Backend = std::move(backend);
  } else {
    Backend = std::make_unique<TLibUsbBackend>();
  }
  Driver = std::make_unique<TEzUsbDriver>(*Backend);
  SetUsbDriver(Driver.get());
  // The module may unplug itself (a fault); the backend sees it at the next poll.
  if (Module) {
    auto* backend = static_cast<TVirtualBackend*>(Backend.get());
    Module->OnUnplugRequest = [backend, m = Module.get()] { backend->Unplug(*m); };
  }
  Driver->PollEvents();
  StartLink();
  IsReady = true;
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
  if (found && r == trSuccess) return true;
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

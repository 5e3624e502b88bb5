#include "guisession.h"

#include "devices/connection.h"
#include "link/debugwnd.h"
#include "link/usb/ezusbdriver.h"
#include "link/usb/libusbbackend.h"
#include "link/usb/virtualbackend.h"
#include "link/usbinterface.h"
#include "link/usbx.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

namespace {
bool SamePart(const TSocketPartDesc& a, const TSocketPartDesc& b) {
  return a.ClassCode == b.ClassCode && a.Name == b.Name && a.Capacity == b.Capacity &&
         a.Org == b.Org && a.AddressBits == b.AddressBits && a.Pin7 == b.Pin7 &&
         a.Slave == b.Slave && a.WriteUs == b.WriteUs;
}

// The tray's key: what SamePart compares.
std::string PartKey(const TSocketPartDesc& p) {
  return p.ClassCode + "|" + p.Name + "|" + std::to_string(p.Capacity) + "|" +
         std::to_string(p.Org) + "|" + std::to_string(p.AddressBits) + "|" +
         std::to_string(p.Pin7) + "|" + std::to_string(p.Slave) + "|" + std::to_string(p.WriteUs);
}
} // namespace

TGuiSession::TGuiSession(bool useVirtual) {
  if (useVirtual) {
    auto backend = std::make_unique<TVirtualBackend>();
    Virtual = backend.get();
    VirtualModule = backend->Plug(Config);
    Backend = std::move(backend);
    HookModule();
  } else {
    Backend = std::make_unique<TLibUsbBackend>();
  }
  Driver = std::make_unique<TEzUsbDriver>(*Backend);
  SetUsbDriver(Driver.get());
  Driver->PollEvents();
  StartLink();
}

TGuiSession::~TGuiSession() {
  StopLink();
  SocketValue.reset();
}

void TGuiSession::HookModule() {
  // An unplug fault: the backend sees the removal at the next poll.
  Module()->OnUnplugRequest = [backend = Virtual, m = VirtualModule.get()] { backend->Unplug(*m); };
}

void TGuiSession::Poll() {
  UsbDriver().PollEvents();
}

bool TGuiSession::Plugged() const {
  if (!Virtual || !VirtualModule) return false;
  for (const auto& m : Virtual->Modules())
    if (m == VirtualModule) return true;
  return false;
}

bool TGuiSession::Plug(std::string& error) {
  if (!Virtual) {
    error = "There is no virtual module";
    return false;
  }
  if (Plugged()) {
    error = "The virtual module is already plugged in";
    return false;
  }
  Virtual->Plug(VirtualModule);
  return true;
}

bool TGuiSession::Unplug(std::string& error) {
  if (!Plugged()) {
    error = "The virtual module is not plugged in";
    return false;
  }
  Virtual->Unplug(*VirtualModule);
  return true;
}

void TGuiSession::SetPersonality(TPersonality personality) {
  if (!Virtual) return;
  Config.Personality = personality;
  const bool wasPlugged = Plugged();
  if (wasPlugged) Virtual->Unplug(*VirtualModule);
  // The removal must reach the link before the new module arrives.
  Poll();
  // The part in the socket moves to the new module with its contents.
  std::vector<std::uint8_t> contents;
  if (SocketValue) contents = SocketValue->Dump();
  SocketValue.reset();
  VirtualModule = std::make_shared<TVirtualModule>(Virtual->SharedClock(), Config);
  HookModule();
  if (SocketPart) {
    SocketValue = std::make_unique<TVirtualSocket>(*VirtualModule);
    std::string error;
    if (!SocketValue->Insert(*SocketPart, error, &contents)) SocketPart.reset();
  }
  if (wasPlugged) Virtual->Plug(VirtualModule);
}

bool TGuiSession::InsertPart(const TSocketPartDesc& part, std::string& error) {
  if (!Virtual || !VirtualModule) return true;
  if (SocketValue && SocketValue->Part() && SocketPart && SamePart(*SocketPart, part)) return true;
  if (!SocketValue) SocketValue = std::make_unique<TVirtualSocket>(*VirtualModule);
  // The part going out keeps what was written to it.
  if (SocketValue->Part() && SocketPart)
    Tray[PartKey(*SocketPart)] = {SocketValue->Dump(), SocketValue->DumpEeprom()};
  const auto kept = Tray.find(PartKey(part));
  const TTrayPart* back = kept == Tray.end() ? nullptr : &kept->second;
  if (!SocketValue->Insert(part, error, back ? &back->Image : nullptr,
                           back && !back->Eeprom.empty() ? &back->Eeprom : nullptr))
    return false;
  SocketPart = std::make_unique<TSocketPartDesc>(part);
  return true;
}

bool TGuiSession::AddFault(const std::string& text, std::string& error) {
  if (!VirtualModule) {
    error = "There is no virtual module";
    return false;
  }
  // "part:NAME" goes to the part in the socket, as on the command line.
  const std::string partPrefix = "part:";
  if (text.rfind(partPrefix, 0) == 0) {
    if (!SocketValue) {
      error = "no part in the socket";
      return false;
    }
    return SocketValue->AddFault(text.substr(partPrefix.size()), error);
  }
  return VirtualModule->AddFault(text, error);
}

void TGuiSession::ClearFaults() {
  if (VirtualModule) VirtualModule->ClearFaults();
}

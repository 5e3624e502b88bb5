#include "sim/virtualsocket.h"

#include <map>
#include <set>
#include <vector>

#include "sim/atmelcommands.h"
#include "sim/bdmpart.h"
#include "sim/hc908part.h"
#include "sim/i2ceeprom.h"
#include "sim/mismemparts.h"
#include "sim/motorolapart.h"
#include "sim/mwspiparts.h"
#include "sim/piccommands.h"
#include "sim/serialbootpart.h"
#include "sim/virtualmodule.h"

namespace {
struct TRegisteredPart {
  TSocketFactory Factory;
  std::string FaultHelp;
};

std::map<std::string, TRegisteredPart>& Factories() {
  static std::map<std::string, TRegisteredPart> factories;
  return factories;
}

// Filled by static objects before main; called on the first look-up.
std::vector<void (*)()>& RegisteredParts() {
  static std::vector<void (*)()> registered;
  return registered;
}

// The parts of the virtual module, registered once before the first look-up.
// A family's part of the program adds its registration call here.
bool& BuiltInPartsDone() {
  static bool done = false;
  return done;
}

void RegisterBuiltInParts() {
  if (BuiltInPartsDone()) return;
  BuiltInPartsDone() = true;
  RegisterI2CSocketParts();
  RegisterMwSpiSocketParts();
  RegisterMisMemSocketParts();
  RegisterMotorolaSocketParts();
  RegisterPICSocketParts();
  RegisterAtmelSocketParts();
  RegisterBdmSocketParts();
  RegisterSerialBootSocketParts();
  RegisterHc908SocketParts();
  for (auto registerParts : RegisteredParts())
    registerParts();
}
} // namespace

TSocketPartRegistrar::TSocketPartRegistrar(void (*registerParts)()) {
  if (BuiltInPartsDone())
    registerParts(); // a look-up came first: no part may go missing
  else
    RegisteredParts().push_back(registerParts);
}

void RegisterSocketPart(const std::string& classCode, TSocketFactory factory,
                        std::string faultHelp) {
  RegisterBuiltInParts();
  Factories()[classCode] = {std::move(factory), std::move(faultHelp)};
}

bool HasSocketPart(const std::string& classCode) {
  RegisterBuiltInParts();
  return Factories().count(classCode) != 0;
}

std::string SocketFaultHelp() {
  RegisterBuiltInParts();
  std::string help = "  part:NAME     a fault of the part in the socket:\n";
  std::set<std::string> seen;
  for (const auto& [code, part] : Factories())
    if (!part.FaultHelp.empty() && seen.insert(part.FaultHelp).second)
      help += "                " + part.FaultHelp + "\n";
  return help;
}

std::string SocketFaultNames(const std::string& classCode) {
  RegisterBuiltInParts();
  auto it = Factories().find(classCode);
  return it == Factories().end() ? std::string() : it->second.FaultHelp;
}

bool TVirtualSocket::Insert(const TSocketPartDesc& partDesc, std::string& error,
                            const std::vector<std::uint8_t>* image,
                            const std::vector<std::uint8_t>* eeprom) {
  RegisterBuiltInParts();
  auto it = Factories().find(partDesc.ClassCode);
  if (it == Factories().end()) {
    error = "the virtual module has no part for " + partDesc.Name + " (class " +
            partDesc.ClassCode + ")";
    return false;
  }
  TSocketEntry entry = it->second.Factory(partDesc);
  if (!entry.Part) {
    error = "the virtual module has no part for " + partDesc.Name;
    return false;
  }
  if (image && entry.Load) entry.Load(*image);
  if (eeprom && entry.LoadEeprom) entry.LoadEeprom(*eeprom);
  for (auto& [group, handler] : entry.Groups)
    Module.RegisterGroup(group, handler);
  Module.AttachTarget(entry.Part);
  Entry = std::move(entry);
  ClassCode = partDesc.ClassCode;
  return true;
}

void TVirtualSocket::Remove() {
  Module.AttachTarget(nullptr);
  Entry = {};
  ClassCode.clear();
}

std::vector<std::uint8_t> TVirtualSocket::Dump() const {
  return Entry.Dump ? Entry.Dump() : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> TVirtualSocket::DumpEeprom() const {
  return Entry.DumpEeprom ? Entry.DumpEeprom() : std::vector<std::uint8_t>{};
}

bool TVirtualSocket::AddFault(const std::string& name, std::string& error) {
  if (!Entry.Part) {
    error = "no part in the socket";
    return false;
  }
  if (!Entry.Fault || !Entry.Fault(name, error)) {
    if (error.empty()) {
      const std::string known = SocketFaultNames(ClassCode);
      error = "the part knows no fault '" + name + "'" +
              (known.empty() ? std::string(" (it has none)") : " (" + known + ")");
    }
    return false;
  }
  return true;
}

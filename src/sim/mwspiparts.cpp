#include "sim/mwspiparts.h"

#include <algorithm>
#include <string>

#include "link/protocol/mwcmds.h"
#include "link/protocol/spicmds.h"
#include "sim/countfault.h"
#include "sim/m25ppart.h"
#include "sim/m35080part.h"
#include "sim/microwirepart.h"
#include "sim/sermemfirmware.h"
#include "sim/spieeprompart.h"
#include "sim/socketentry.h"
#include "sim/virtualsocket.h"

namespace {

// Faults by name: busy, nostick, do-low, do-high, count=N.
template <class TPart, class TGroup>
void Faults(TSocketEntry& entry, const std::shared_ptr<TPart>& part,
            const std::shared_ptr<TGroup>& group) {
  entry.Fault = [part, group](const std::string& name, std::string& error) {
    auto& f = part->Faults;
    if (name == "busy") {
      f.StaysBusy = true;
    } else if (name == "nostick") {
      f.WriteNotStick = true;
    } else if (name == "do-low" || name == "do-high") {
      f.StuckDO = name == "do-low" ? TTargetDrive::Low : TTargetDrive::High;
    } else {
      return ParseCountFault(name, group->ReplyFault.Count, error) == TCountFault::Ok;
    }
    return true;
  };
}

TSocketEntry Microwire(const TSocketPartDesc& partDesc, bool protectRegister) {
  TSocketEntry entry;
  auto part = TMicrowirePart::ForDevice(partDesc.Capacity, partDesc.Org, partDesc.AddressBits,
                                        protectRegister);
  auto group = std::make_shared<TSerialMemFirmware>();
  SocketContents(entry, part);
  entry.Groups.emplace_back(MwGroup, group);
  Faults(entry, part, group);
  return entry;
}

template <class TPart> TSocketEntry Spi(std::shared_ptr<TPart> part) {
  TSocketEntry entry;
  auto group = std::make_shared<TSerialMemFirmware>();
  SocketContents(entry, part);
  entry.Groups.emplace_back(SpiGroup, group);
  Faults(entry, part, group);
  return entry;
}

} // namespace

void RegisterMwSpiSocketParts() {
  const char* help = "Microwire and SPI parts: busy, nostick, do-low, do-high (DO stuck), count=N";
  for (const char* code : {"miwi", "miw7", "s-29"})
    RegisterSocketPart(
        code, [](const TSocketPartDesc& partDesc) { return Microwire(partDesc, false); }, help);
  RegisterSocketPart(
      "miws", [](const TSocketPartDesc& partDesc) { return Microwire(partDesc, true); }, help);
  RegisterSocketPart(
      "spis",
      [](const TSocketPartDesc& partDesc) {
        return Spi(std::make_shared<TSpiEepromPart>(partDesc.Capacity));
      },
      help);
  RegisterSocketPart(
      "m25p",
      [](const TSocketPartDesc& partDesc) {
        return Spi(std::make_shared<TM25PPart>(partDesc.Capacity));
      },
      help);
  RegisterSocketPart(
      "m350", [](const TSocketPartDesc&) { return Spi(std::make_shared<TM35080Part>()); }, help);
}

#pragma once

#include <cstddef>
#include <cstdint>

#include "../../firmware/kvfw.h"
#include "link/errcodes.h"

class TSimClock;
class TPinModel;
class TTargetPart;
struct TModuleConfig;

// Settings of the serial link to the target (command group 0x30), kept for
// the families that talk to a target over a serial line: the firmware's own
// record (firmware/kvfw.h), which its base commands fill in.
struct TSerialLinkSettings : kv_link {
  TSerialLinkSettings() : kv_link{} {}
};

// What a command group sees of the module while it runs a frame.
struct TFirmwareContext {
  TSimClock& Clock;
  TPinModel& Pins;
  std::uint8_t* Ram; // 64 KB; the data area for bulk data is at 0xE000
  static constexpr std::size_t RamSize = 0x10000;
  TSerialLinkSettings& SerialLink;
  const TModuleConfig& Config;
  TModule LoadedModule = tmNone;     // the protocol module at 0x1000 (tmKVBoot: the boot updater)
  TTargetPart* Target = nullptr;     // the part behind the pins, if any
  std::uint32_t FirmwareVersion = 0; // of the running base firmware
};

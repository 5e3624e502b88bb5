#pragma once

#include <cstddef>
#include <cstdint>

#include "link/errcodes.h"

class TPinModel;
class TSimClock;
struct TModuleConfig;
struct TSerialLinkSettings;

// The hardware under the firmware's portable C code (firmware/hal.h) when it
// runs in the virtual module: the pin model, the virtual clock, the module's
// configuration (identification) and its serial-link settings. Absent parts
// are allowed: without a clock delays take no time, without a configuration
// the identification reads zero.
struct TFirmwareHardware {
  TPinModel& Pins;
  TSimClock* Clock = nullptr;
  const TModuleConfig* Config = nullptr;
  TSerialLinkSettings* Link = nullptr;
  std::uint32_t Version = 0;
  TModule Module = tmNone;
  std::uint8_t* Ram = nullptr; // the module's RAM, for the protocol modules' variables
};

struct TFirmwareContext;
// The hardware of the module a command group runs on.
TFirmwareHardware FirmwareHardwareOf(TFirmwareContext& fw);

// Where a protocol module keeps its variables in the module's RAM.
constexpr std::size_t SerialMemoryVarsAt = 0x3C00;

// Binds the hardware layer to one module while the firmware's C code runs
// (several virtual modules may live side by side); restores the previous
// binding when it ends, so bindings nest.
class TFirmwareScope {
public:
  explicit TFirmwareScope(const TFirmwareHardware& hardware);
  ~TFirmwareScope();
  TFirmwareScope(const TFirmwareScope&) = delete;
  TFirmwareScope& operator=(const TFirmwareScope&) = delete;

private:
  const TFirmwareHardware* Previous;
};

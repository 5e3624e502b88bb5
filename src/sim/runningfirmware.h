#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "link/errcodes.h"

enum class TFirmwareKind : std::uint8_t {
  Resident,   // the boot firmware the module started with; answers no frames
  Garbage,    // RAM holds no valid image of ours; answers nothing
  Base,       // our base firmware (maybe with a protocol module at 0x1000)
  BootUpdater // the boot updater: answers the boot EEPROM requests only
};

// What the module's core runs once released: found by checking our image
// headers (at 0x0080 in the base and boot firmware, at 0x1000 for a module).
// The base firmware answers groups 0x00, 0x30 and 0x40, a module the groups
// its header lists.
struct TRunningFirmware {
  TFirmwareKind Kind = TFirmwareKind::Resident;
  std::uint32_t Version = 0; // of the base firmware or boot updater
  TModule Module = tmNone;   // the protocol module loaded; tmKVBoot for the boot updater
  std::bitset<256> Groups;   // command groups the running images answer

  bool AnswersFrames() const { return Kind == TFirmwareKind::Base; }

  static TRunningFirmware Inspect(const std::uint8_t* ram, std::size_t size);
};

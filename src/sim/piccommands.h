#pragma once

#include <cstdint>

#include "link/protocol/piccmds.h"
#include "sim/commandgroup.h"

class TPICPart;

// Group 0x13 of tmPIC: the firmware raises MCLR to Vpp on P1 with the supply
// on, then clocks commands and words over P2 (clock) and P6 (data). Each word
// written is programmed, timed, and read back; a word that reads back wrong
// ends the block with a write error whose reply offset is one past that
// word's first byte. A part only answers while Vpp is inside its window.
//
// Statuses: 2 frame error (not in programming mode, count outside 1..56),
// 5/6 the pin check, the write-error status for a word that did not program.
class TPICCommands : public TCommandGroup {
public:
  static constexpr std::uint8_t Group = PICGroup;

  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;

private:
  std::uint8_t Enter(TFirmwareContext& fw, const std::uint8_t* request, std::uint8_t* reply);
  bool Connected = false;
  std::uint8_t WriteMs = 10;
  std::uint8_t EraseMs = 10;
};

// Puts the flash PICs in the virtual socket (class codes p16f and p12f).
void RegisterPICSocketParts();

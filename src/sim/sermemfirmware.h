#pragma once

#include <cstdint>

#include "sim/commandgroup.h"
#include "sim/serialmemparams.h"

// A serial-memory protocol module's groups: the firmware's own C code on the
// virtual module's hardware layer, clocking the pins of the part in the
// socket. By default tmEEPROM (firmware/sermem.c: SPI, I2C, Microwire);
// MisMem() is tmEEPROM_MIS (firmware/mismem.c), one object for its five groups.
class TSerialMemFirmware : public TCommandGroup {
public:
  using TEntry = std::uint8_t (*)(const std::uint8_t* request, std::uint8_t* reply);
  using TBlockCommand = bool (*)(std::uint16_t command);

  TSerialMemFirmware();
  static TSerialMemFirmware MisMem();

  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;

  // A fault of the firmware: every block reply carries this count.
  TReplyCountFault ReplyFault;

private:
  TSerialMemFirmware(TEntry entry, TBlockCommand block) : Entry(entry), Block(block) {}
  TEntry Entry;
  TBlockCommand Block; // the commands whose replies carry the count
};

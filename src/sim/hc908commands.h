#pragma once

#include "link/protocol/hc908cmds.h"
#include "sim/commandgroup.h"

class THc908Part;

// Group 0x50 of tmMotorola: the HC908 monitor. 0x5001 raises IRQ to 8 V,
// resets the chip and sends the security bytes (each echoed by the monitor
// at the link's rate; a garbled echo is trEchoError, a code the chip refuses
// trProtectionViolationError); 0x5002 reads, 0x5003 probes the rate, 0x5004
// writes a register, 0x5005 erases and writes an EEPROM byte through the
// control register named (any of these on a part left locked is
// trProtectionViolationError), and 0x5006 / 0x5007 run the FLCR/FLBPR erase and
// page-program procedures. A chip that does not answer at the link's rate
// gives trDevTimeout after the module's wait; 2 is a malformed frame.
class THc908Commands : public TCommandGroup {
public:
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;

  static constexpr unsigned SilenceUs = 100000;

private:
  std::uint8_t Connect(TFirmwareContext& fw, THc908Part* part, const std::uint8_t* request,
                       std::uint8_t* reply);
  // True when the monitor hears the link (connected, in the monitor, at its rate).
  bool Hears(const TFirmwareContext& fw, const THc908Part* part) const;
  std::uint8_t Silence(TFirmwareContext& fw);
  bool Connected = false;
};

#pragma once

#include "link/protocol/bdmcmds.h"
#include "sim/commandgroup.h"

class TBdmPart;

// Group 0x10 of tmMotorola: the BDM firmware. 0x100A resets the part with
// BKGD low (special single-chip mode) after the pin check; 0x100F sets the
// bit timing; the memory, BDM register, EEPROM program (0x100B), S12 and
// S12X sector erase and word program commands run only while the part
// answers at that timing.
//
// Reads give what the module samples on BKGD (garbled bits at a wrong
// timing, FFh from a silent part). Statuses: the pin check's, trDevTimeout's
// when an EEPROM command gets no answer, trDevWriteError's when a byte did not program or the
// EEPROM refused a command (reply [3..6] the address), 2 for a malformed frame.
class TBdmCommands : public TCommandGroup {
public:
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;

  // Time the module waits for an answer that never comes.
  static constexpr unsigned SilenceUs = 100000;
  // One byte over BKGD with its command overhead.
  static constexpr unsigned ByteUs = 12, CommandUs = 40;

private:
  std::uint8_t Connect(TFirmwareContext& fw, TBdmPart* part, const std::uint8_t* request,
                       std::uint8_t* reply);
  std::uint8_t Read(TFirmwareContext& fw, TBdmPart* part, const std::uint8_t* request,
                    std::uint8_t* reply, bool global);
  std::uint8_t Program(TFirmwareContext& fw, TBdmPart* part, const std::uint8_t* request,
                       std::uint8_t* reply);
  std::uint8_t EepromCommand(TFirmwareContext& fw, TBdmPart* part, const std::uint8_t* request,
                             std::uint8_t* reply, bool erase);
  std::uint8_t Silence(TFirmwareContext& fw);
  bool Connected = false;
  std::uint8_t WriteMs = 0; // from the connect frame
};

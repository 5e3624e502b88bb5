#pragma once

#include "link/protocol/motorolacmds.h"
#include "sim/commandgroup.h"

class TMotorolaPart;

// Group 0x20 of tmMotorola: starts the chip in its boot ROM (0x2003 HC05 with
// IRQ at 9 V, 0x2005 HC11 with MODA/MODB low), sends the talker waiting in
// the module's RAM at 0xE000 at the serial link's rate (0x2004, 0x2007) or at
// the bootstrap rate then switches to the talker's rate (0x2006), probes the
// HC11's bootstrap rate (0x2008), and carries the talker's read and write
// requests (0x2001, 0x2002) over the serial line.
//
// Statuses: the pin check's (5, 6), trDevTimeout's when the chip does not
// answer, trDevWriteError's when a byte did not program (reply [3..6] its
// address), trTHC11Secured's for a secured HC11, 2 for a malformed frame.
class TMotorolaCommands : public TCommandGroup {
public:
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;

  // Time the module waits for an answer that never comes.
  static constexpr unsigned SilenceUs = 100000;

private:
  std::uint8_t Connect(TFirmwareContext& fw, TMotorolaPart* part, const std::uint8_t* request,
                       std::uint8_t* reply, bool hc11);
  std::uint8_t StartTalker(TFirmwareContext& fw, TMotorolaPart* part, const std::uint8_t* request,
                           std::uint8_t* reply, std::uint16_t command);
  std::uint8_t Probe(TFirmwareContext& fw, TMotorolaPart* part, const std::uint8_t* request,
                     std::uint8_t* reply);
  std::uint8_t Block(TFirmwareContext& fw, TMotorolaPart* part, const std::uint8_t* request,
                     std::uint8_t* reply, bool write);
  std::uint8_t Silence(TFirmwareContext& fw);
  // The rate the link runs at: set by 0x3007, or the talker's after 0x2006.
  double LinkRate(const TFirmwareContext& fw) const;
  bool Connected = false;
  double TalkerLinkRate = 0; // after 0x2006
};

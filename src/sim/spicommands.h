#pragma once

#include "sim/commandgroup.h"
#include "sim/serialmemparams.h"

class TSpiMemoryPart;

// Firmware of command group SpiGroup (the tmEEPROM module): SPI memories (the
// command words are in link/protocol/spicmds.h).
//  connect: supply on, CS high, CLK/DI low, WP (P4) and HOLD (P8) high, the
//         pin check; then WP and HOLD must read high
//  read/write ([3..6] address, [7] count, [8..] data); the address takes
//         1 byte (A8 in the opcode), 2 or 3 by the connect frame's address
//         length; writes are split at 16-byte pages
//  status register read/write ([8])
//  counter write (WRINC)/read of the M35080
//  the M35080's service erase and array erase
//  bulk erase of the M25P (returns at once: the host waits)
//  page program of the M25P, split at 256-byte pages
// Before an instruction the firmware waits while WIP is set; after a write it
// polls WIP up to the connect frame's write time.
class TSpiCommands : public TCommandGroup {
public:
  static constexpr std::uint64_t PollUs = 100;
  static constexpr std::uint64_t IdleLimitMs = 60000;

  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;

  TReplyCountFault ReplyFault;
  const TSerialMemParams& Params() const { return P; }

private:
  std::uint8_t Connect(TFirmwareContext& fw, const std::uint8_t* request, std::uint8_t* reply);
  void Read(TFirmwareContext& fw, TSpiMemoryPart* part, std::uint32_t address, int count,
            std::uint8_t* out);
  std::uint8_t Write(TFirmwareContext& fw, TSpiMemoryPart& part, std::uint8_t opcode,
                     std::uint32_t page, std::uint32_t address, int count, const std::uint8_t* data,
                     std::uint8_t& written);
  // Opcode and address bytes of a READ/WRITE-type instruction.
  void Header(TFirmwareContext& fw, TSpiMemoryPart& part, std::uint8_t opcode,
              std::uint32_t address);
  void Simple(TFirmwareContext& fw, TSpiMemoryPart& part, std::uint8_t opcode);
  bool WaitIdle(TFirmwareContext& fw, TSpiMemoryPart& part, std::uint64_t limitMs);
  int AddressBytes() const;

  TSerialMemParams P;
};

#pragma once

#include <array>
#include <cstdint>

#include "link/protocol/atmelcmds.h"
#include "sim/commandgroup.h"
#include "sim/serialmemparams.h"

class TAtmelPart;

// Group 0x12 of tmAtmel: the serial programming interface of the AVR and
// AT89S parts. The firmware powers the part with reset asserted (low, or high
// for the 8051 parts), shifts instructions out on MOSI at the connect frame's
// SCK period, waits the frame's write times after each write and reads every
// byte it programmed back (a flash byte of FFh is left alone, as the data
// sheets allow). A byte that does not read back ends the command with status
// 12 and the byte address after it in [3..6].
//
// Statuses: 2 frame error (not connected, count outside 1..56, an unknown
// instruction length), 5 the pin check, 12 a byte that does not program.
class TAtmelCommands : public TCommandGroup {
public:
  static constexpr std::uint8_t Group = AtmelGroup;

  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;

  TReplyCountFault CountFault;
  static constexpr unsigned MeasureUs = 2000;

private:
  struct TSettings {
    bool Connected = false;
    bool ResetPositive = false;
    std::uint8_t Org = 8;
    std::uint32_t ClockUs = 1;
    std::uint32_t EepromWriteMs = 0;
    std::uint32_t FlashWriteMs = 0;
  };
  std::uint8_t Connect(TFirmwareContext& fw, const std::uint8_t* request, std::uint8_t* reply);
  // Shifts one instruction through the part in the socket (nothing answers
  // when there is none).
  void Shift(TFirmwareContext& fw, const std::uint8_t* in, std::uint8_t* out, int length);
  std::uint8_t Query(TFirmwareContext& fw, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                     std::uint8_t b3 = 0);
  std::uint8_t ReadByte(TFirmwareContext& fw, std::uint16_t command, std::uint32_t byteAddress);
  void WriteByte(TFirmwareContext& fw, std::uint16_t command, std::uint32_t byteAddress,
                 std::uint8_t value);
  std::uint8_t Block(TFirmwareContext& fw, std::uint16_t command, const std::uint8_t* request,
                     std::uint8_t* reply);
  std::uint8_t LoadPage(TFirmwareContext& fw, const std::uint8_t* request, std::uint8_t* reply);
  std::uint8_t WritePage(TFirmwareContext& fw, const std::uint8_t* request, std::uint8_t* reply);

  TSettings Settings;
  // The bytes loaded into the page buffer since the last page write, to read
  // back once it is written.
  struct TLoaded {
    std::uint32_t Address;
    std::uint8_t Value;
  };
  std::array<TLoaded, 512> Loaded{};
  std::size_t LoadedCount = 0;
};

// Puts the AVR and AT89S parts (class codes 90s2, 89s1, 89s5) in the virtual socket.
void RegisterAtmelSocketParts();

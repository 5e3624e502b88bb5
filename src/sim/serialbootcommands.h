#pragma once

#include <cstdint>

#include "sim/commandgroup.h"

class TSerialBootPart;
enum class TBootKind : std::uint8_t;

// The firmware of tmNec (group 0xF0), tmTMS2 (0x16), tmTMS (0x14), tmST
// (0x15) and tmCR16 (0x11): starts the part in its boot or programming mode
// (reset low, the programming voltage on P1, the pin check), then carries the
// read and write blocks to it over its serial line. NEC: sends the program
// image waiting at 0xE000 and measures b; ST6: returns the identification
// and switches to programming (0x1504); CR16: the set-up byte (0x1104).
//
// Statuses: the pin check's (5, 6), trDevTimeout's when the chip does not
// answer, trDevWriteError's when a byte did not program (reply [3..6] that
// address, or the one after it on the NEC and CR16), the family's own
// (trNECBaudRateCaptureError, trCR16SetupBaudError, trCR16BadAsk, trCR16NAK),
// 2 for a malformed frame.
class TSerialBootCommands : public TCommandGroup {
public:
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;

  // Time the module waits for an answer that never comes.
  static constexpr unsigned SilenceUs = 100000;

private:
  std::uint8_t Connect(TFirmwareContext& fw, TSerialBootPart& part, const std::uint8_t* request,
                       std::uint8_t* reply);
  std::uint8_t SetupBaud(TFirmwareContext& fw, TSerialBootPart& part, const std::uint8_t* request,
                         std::uint8_t* reply);
  std::uint8_t Block(TFirmwareContext& fw, TSerialBootPart& part, const std::uint8_t* request,
                     std::uint8_t* reply, bool write);
  std::uint8_t Silence(TFirmwareContext& fw);
  bool RateRight(const TFirmwareContext& fw, const TSerialBootPart& part) const;
  bool Connected = false;
  bool SetupDone = false;
};

#pragma once

#include <cstdint>
#include <functional>

#include "families/m68hc05b.h"
#include "link/usbinterface.h"

// The serial-boot microcontrollers of other makers (NEC, TMS370, ST6, CR16)
// on the MCU panel and loops of the HC05 base. None downloads a talker: each
// class starts its chip with its protocol module's connect frame and reads and
// writes with its module's block commands, which share one frame layout.
class TSerialBootMCU : public TMC68HC05B {
public:
  struct TBlockCommands {
    std::uint16_t Read = 0;
    std::uint16_t Write = 0;
    std::uint8_t MaxRead = 56;
    // The write reply names the address after the failing byte (NEC, CR16);
    // otherwise the failing byte itself.
    bool ErrorPastByte = false;
  };
  // Offsets of the block frames, the same in every group of these modules.
  static constexpr std::size_t BlockAddress = 3;
  static constexpr std::size_t BlockCount = 7;
  static constexpr std::size_t BlockData = 8;

  TSerialBootMCU(const TDevInfo& info, TModule module, TBlockCommands commands);

  TTaskResult ReadBlock(int& offset, std::uint8_t* buffer) override;
  TTaskResult WriteBlock(int& offset, const std::uint8_t* data, int count) override;
  // The connection test opens the class's own connection; the inherited one
  // would send the HC05 talker under a foreign protocol.
  TTaskResult TestConnectionOnce() override { return ConnectRead(); }

protected:
  bool NeedsOscillator() const override { return false; }
  // A connect frame with the pin limits of the connection panel and the
  // class's programming-voltage window; `fill` sets bytes 8 on. The pin
  // results are shown whatever the status.
  TTaskResult SendBootConnect(std::uint16_t command, float p1Low, float p1High,
                              const std::function<void(TFrame&)>& fill, TFrame& reply);
  // Power-up time in the 10 ms units of the connect frames.
  std::uint8_t PowerSetupByte() const;
  static void WaitMs(std::uint32_t ms);

  TBlockCommands Blocks;
};

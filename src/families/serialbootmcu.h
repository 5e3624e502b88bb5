#pragma once

#include <cstdint>
#include <functional>

#include "families/mcufamily.h"
#include "link/usbinterface.h"

// The serial-boot microcontrollers of other makers (NEC, TMS370, ST6, CR16)
// on the MCU panel and loops of the HC05 base. None downloads a talker: each
// class starts its chip with its protocol module's connect frame and reads and
// writes with its module's block commands, which share one frame layout
// (TBlockFrame). The rate is the class's own, not the oscillator's.
class TSerialBootMCU : public TMcuFamily {
public:
  TSerialBootMCU(const TDevInfo& info, TModule module, TBlockCommands commands);

  // The connection test opens the class's own connection; the inherited one
  // would send the HC05 talker under a foreign protocol.
  TTaskResult TestConnectionOnce() override { return ConnectRead(); }

protected:
  // A connect frame with the pin limits of the connection panel and the
  // class's programming-voltage window; `fill` sets bytes 8 on. The pin
  // results are shown whatever the status.
  TTaskResult SendBootConnect(std::uint16_t command, float p1Low, float p1High,
                              const std::function<void(TFrame&)>& fill, TFrame& reply);
  // Power-up time in the 10 ms units of the connect frames.
  std::uint8_t PowerSetupByte() const;
  void WaitMs(std::uint32_t ms) const;
};

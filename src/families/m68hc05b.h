#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "families/mcufamily.h"
#include "families/talkers.h"
#include "link/protocol/motorolacmds.h"

// The MC68HC05 parts in their bootloader (the B family and, through its
// subclasses, the other HC05 and the HC11 bootstrap classes): the module
// downloads a talker, starts the chip with IRQ at the boot voltage, sends it
// the talker and then reads and writes through it at the rate the
// oscillator gives.
class TMC68HC05B : public TMcuFamily {
public:
  explicit TMC68HC05B(const TDevInfo& info, const TMcuTraits& traits = Traits05B());

  TTalker ReadTalker;
  TTalker WriteTalker;

  TTaskResult ConnectRead() override;
  TTaskResult ConnectWrite() override;
  TTaskResult TestConnectionOnce() override;

  // The serial bit rate the oscillator gives (9600 at 4000 kHz).
  static float BitRateOf(int oscillatorKHz) { return oscillatorKHz / 0.4166666f; }
  static TMcuTraits Traits05B();

protected:
  // A connect frame (0x2003 or 0x2005) with the timings, byte 2 and the pin
  // limits of the connection panel with the boot-voltage window; the pin
  // results are shown whatever the status.
  TTaskResult SendConnect(std::uint16_t command, std::uint8_t byte2 = 0);
  // A start frame with the talker's size byte; `reply` holds the answer.
  TTaskResult SendStart(std::uint16_t command, std::uint8_t size, TFrame& reply);
};

#pragma once

#include "families/serialbootmcu.h"

// NEC 78K0 parts of the uPD780828 group through their serial programming
// interface (tmNec). The program image goes to the module first; the connect
// measures the chip's rate (b), and programming opens the EEPROM with its
// write-control register (EEWC) first.
class TuPD780828 : public TSerialBootMCU {
public:
  explicit TuPD780828(const TDevInfo& info);

  TTalker ProgramImage; // sent before connecting, 256 bytes

  TTaskResult ConnectRead() override;
  TTaskResult ConnectWrite() override;
  // These parts have no blank check here: the button is hidden, a press
  // does nothing.
  TTaskResult BlankCheckBtnClick() override { return trSuccess; }

  static constexpr std::uint32_t WriteControlPauseMs = 100;

};

// Our program image for the chip's RAM, with its "KN" header.
const std::uint8_t* NecProgramImage();

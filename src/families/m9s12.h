#pragma once

#include "families/m68hc912.h"

// MC9S12 parts: the EEPROM is remapped to 0x8000 and written byte by byte
// through its 4-byte sectors with the S12 commands.
class TMC9S12 : public TMC68HC912 {
public:
  explicit TMC9S12(const TDevInfo& info) : TMC68HC912(info) {}

  TTaskResult WriteBlock(int& offset, const std::uint8_t* data, int count) override {
    (void)count;
    return WriteOneByte(offset, data, CmdBdmRead, CmdBdmS12Erase, CmdBdmS12Word);
  }
  TTaskResult ConnectWrite() override { return ConnectWriteS12(); }
};

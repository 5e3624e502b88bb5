#pragma once

#include "families/m68hc912.h"

// MC9S12X parts: the EEPROM is reached by its global address, with the S12X
// read, erase and word commands; "All Memory" reads the local map.
class TMC9S12X : public TMC68HC912 {
public:
  explicit TMC9S12X(const TDevInfo& info) : TMC68HC912(info) {}

  TTaskResult ReadBlock(int& offset, std::uint8_t* buffer) override;
  TTaskResult WriteBlock(int& offset, const std::uint8_t* data, int count) override {
    (void)count;
    return WriteOneByte(offset, data, CmdBdmGlobalRead, CmdBdmS12XErase, CmdBdmS12XWord);
  }
  TTaskResult ConnectWrite() override { return ConnectWriteS12(); }
};

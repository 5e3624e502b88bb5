#pragma once

#include "families/e2mem.h"
#include "link/protocol/i2ccmds.h"

// I2C serial EEPROMs (24Cxx and kin): command group 0x70 of tmEEPROM.
class TI2C : public TE2MEM {
public:
  explicit TI2C(const TDevInfo& info) : TE2MEM(info) {}

  void SetModule(TDevicePage* page) override;
  TTaskResult InitConnection() override;

protected:
  std::uint16_t ReadCommand() const override { return CmdI2CRead; }
  std::uint16_t WriteCommand() const override { return CmdI2CWrite; }
  // 16-bit organised parts take word addresses.
  std::uint32_t BlockAddress(int offset) const override;
  // Byte 14 of the connect frame.
  std::uint8_t Pin7Mode() const;
};

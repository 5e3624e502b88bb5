#pragma once

#include "families/i2c.h"

// X24C01: 128 bytes on a two-wire bus without a control byte. Its own block
// commands; addresses are buffer offsets, never halved.
class TI2C1 : public TI2C {
public:
  explicit TI2C1(const TDevInfo& info) : TI2C(info) {}

  void SetModule(TDevicePage* page) override;
  TTaskResult InitConnection() override;

protected:
  std::uint16_t ReadCommand() const override { return CmdI2CReadX24; }
  std::uint16_t WriteCommand() const override { return CmdI2CWriteX24; }
  std::uint32_t BlockAddress(int offset) const override {
    return static_cast<std::uint32_t>(offset);
  }
};

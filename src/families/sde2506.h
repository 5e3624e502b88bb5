#pragma once

#include "families/e2mismem.h"
#include "link/protocol/mismemcmds.h"

// SDE2506: 128 x 8 memory on clock, data and chip enable.
class TSDE2506 : public TE2MisMem {
public:
  explicit TSDE2506(const TDevInfo& info) : TE2MisMem(info) {}

  void SetModule(TDevicePage* page) override;
  TTaskResult InitConnection() override;

protected:
  std::uint16_t ReadCommand() const override { return MisCommand(MisGroupSDE, MisOpRead); }
  std::uint16_t WriteCommand() const override { return MisCommand(MisGroupSDE, MisOpWrite); }
};

#pragma once

#include "families/e2mem.h"
#include "link/protocol/spicmds.h"

// SPI EEPROMs (25xx, ST95xxx): group 0x60: connect, the block commands with
// buffer offsets, the status register.
class TSPI : public TE2MEM {
public:
  explicit TSPI(const TDevInfo& info) : TE2MEM(info) {}

  void SetModule(TDevicePage* page) override;
  TTaskResult InitConnection() override;
  TTaskResult ReadStatusRegister() override { return ReadRegister(CmdSpiReadStatus); }
  TTaskResult WriteStatusRegister() override { return WriteRegister(CmdSpiWriteStatus); }

protected:
  std::uint16_t ReadCommand() const override { return CmdSpiRead; }
  std::uint16_t WriteCommand() const override { return CmdSpiWrite; }
  // The pins and register controls every SPI panel shows.
  void ShowSpiPanel();
};

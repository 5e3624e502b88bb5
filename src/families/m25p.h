#pragma once

#include "families/spi.h"

// M25Pxx SPI flash: page writes (a lone byte by the plain write) over the
// whole range in blocks of 32, bulk erase followed by a wait of
// e2Tera ms that the user can break.
class TM25P : public TSPI {
public:
  explicit TM25P(const TDevInfo& info) : TSPI(info) {}

  static constexpr std::uint8_t PageChunk = 32;

  void SetModule(TDevicePage* page) override;
  TTaskResult DeviceProgram() override;
  std::uint16_t BlockWriteCommand(int count) const override {
    return count == 1 ? CmdSpiWrite : CmdSpiPageProgram;
  }
  TTaskResult EraseAll() override;
};

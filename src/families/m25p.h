#pragma once

#include <utility>
#include <vector>

#include "families/spi.h"

// M25Pxx SPI flash: page writes (a lone byte by the plain write) over the
// whole range in blocks of 32, each page's blocks in one page program, the sectors that need it erased first (what
// the erase takes outside the bytes programmed is written back), bulk erase
// followed by a wait of e2Tera ms that the user can break.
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

  // The sector its erase instruction clears (32 KB up to the M25P10).
  int SectorBytes() const;

private:
  // Reads or writes buffer offsets regardless of the panel's range.
  TTaskResult ReadSpan(int from, int to, std::uint8_t* out);
  // Writes buffer bytes page by page, the blocks of a page in one page
  // program; `progress` shows it and lets the user break between pages.
  TTaskResult WriteSpan(int from, const std::uint8_t* data, int count, bool progress = false);
  // Erases each sector of the range where a byte to be programmed needs a bit
  // set again; `keep` gets the bytes to write back afterwards.
  TTaskResult EraseWhereNeeded(std::vector<std::pair<int, std::uint8_t>>& keep);
  TTaskResult WriteBack(const std::vector<std::pair<int, std::uint8_t>>& keep);
};

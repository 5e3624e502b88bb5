#pragma once

#include "families/e2mem.h"
#include "link/protocol/mwcmds.h"

// Microwire EEPROMs (93Cxx and kin): connect, blocks and erase all of group
// 0x80; a 16-bit organised part takes word addresses.
class TMW : public TE2MEM {
public:
  explicit TMW(const TDevInfo& info) : TE2MEM(info) {}

  void SetModule(TDevicePage* page) override;
  TTaskResult InitConnection() override;
  TTaskResult EraseAll() override;
  // A 16-bit part is addressed by words: a block starting at an odd offset
  // takes the word below it, so no byte lands in the wrong half.
  TTaskResult ReadBlock(int& address, std::uint8_t* buffer) override;
  TTaskResult WriteBlock(int& address, const std::uint8_t* data, std::uint8_t count) override;
  // An x16 part's words, high byte first as the part shifts them.
  TBufferWords BufferWords() const override {
    return e2org == 16 ? TBufferWords{2, false} : TBufferWords{};
  }

protected:
  std::uint16_t ReadCommand() const override { return CmdMwRead; }
  std::uint16_t WriteCommand() const override { return CmdMwWrite; }
  std::uint32_t BlockAddress(int offset) const override;
};

#pragma once

#include <cstdint>
#include <vector>

#include "link/protocol/motorolacmds.h"

// The target programs the microcontroller families download into the chip's
// RAM: one read and one write talker per talker family, each `size` bytes
// long (a size byte of 0 means 256), with our header in front.
struct TTalker {
  const std::uint8_t* Data = nullptr;
  std::uint8_t Size = 0; // 0 means 256
  int Length() const { return Size == 0 ? 256 : Size; }
};

TTalker TalkerOf(TTalkerFamily family, bool write, std::uint8_t size);

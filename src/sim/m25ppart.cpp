#include "sim/m25ppart.h"

#include <algorithm>

TM25PPart::TM25PPart(std::uint32_t capacity) : TSpiMemoryPart(capacity, 256) {
  WriteCycleUs = 1400;
  BulkEraseUs = 500000ull * std::max<std::uint32_t>(1, capacity / SectorSize);
}

TSpiMemoryPart::TOp TM25PPart::Decode(std::uint8_t opcode, std::uint32_t& address) const {
  if (opcode == 0xC7 || opcode == 0xD8) return TOp::Other; // bulk and sector erase
  return TSpiMemoryPart::Decode(opcode, address);
}

std::uint8_t TM25PPart::OtherByte(std::uint8_t in) {
  // The sector erase's three address bytes follow the opcode.
  if (Opcode == 0xD8 && EraseAddressBytes < 3) {
    EraseAddress = (EraseAddress << 8) | in;
    ++EraseAddressBytes;
  }
  return 0;
}

bool TM25PPart::Protected(std::uint32_t address) const {
  const int bp = (Status >> 2) & 7;
  if (bp == 0) return false;
  const std::uint32_t sectors = std::max<std::uint32_t>(1, Capacity() / SectorSize);
  const std::uint32_t top = std::min<std::uint32_t>(sectors, 1u << (bp - 1));
  return address >= Capacity() - top * SectorSize;
}

std::uint64_t TM25PPart::OtherDone(std::uint64_t nowUs) {
  (void)nowUs;
  if (Opcode == 0xD8) {
    const std::uint32_t address = EraseAddress % Capacity();
    const bool complete = EraseAddressBytes == 3;
    EraseAddress = 0;
    EraseAddressBytes = 0;
    // Ignored without WEL, with an address cut short or on a protected sector.
    if (!Wel || !complete || Protected(address)) {
      Wel = false;
      return 0;
    }
    const std::uint32_t base = address - address % EraseSector();
    if (!Faults.WriteNotStick)
      std::fill(Memory.begin() + base, Memory.begin() + base + EraseSector(), 0xFF);
    ++SectorErases;
    return SectorEraseUs;
  }
  if (Opcode != 0xC7 || !Wel) return 0;
  if ((Status & 0x1C) != 0) { // refused while any block is protected
    Wel = false;
    return 0;
  }
  // The array is erased at once; WIP shows the erase time. The host waits it
  // on its own clock, which the virtual clock does not follow.
  if (!Faults.WriteNotStick) std::fill(Memory.begin(), Memory.end(), 0xFF);
  return BulkEraseUs;
}

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "link/protocol/seriallink.h"

// The block frame of the Motorola and serial-boot groups (0x20, 0xF0, 0x16,
// 0x14, 0x15, 0x11): [3..6] the device address, least significant first (a
// write reply: the address reached), [7] the byte count (a reply: the count
// done), [8..] the data. The families fill requests and check replies with it,
// the virtual module's groups read requests and fill replies.
struct TBlockFrame {
  static constexpr std::size_t AddressAt = 3;
  static constexpr std::size_t CountAt = 7;
  static constexpr std::size_t DataAt = 8;

  static std::uint32_t Address(const std::uint8_t* frame) { return Get32(frame + AddressAt); }
  static void SetAddress(std::uint8_t* frame, std::uint32_t address) {
    Put32(frame + AddressAt, address);
  }
  static std::uint8_t Count(const std::uint8_t* frame) { return frame[CountAt]; }
  static void SetCount(std::uint8_t* frame, std::uint8_t count) { frame[CountAt] = count; }
  static const std::uint8_t* Data(const std::uint8_t* frame) { return frame + DataAt; }
  static std::uint8_t* Data(std::uint8_t* frame) { return frame + DataAt; }

  // A request's count and, for a write, its data.
  static void Put(std::uint8_t* frame, std::uint8_t count, const std::uint8_t* data = nullptr) {
    SetCount(frame, count);
    if (data) std::copy_n(data, count, frame + DataAt);
  }
  // A reply's count is sound when it is 1..asked: another would copy past the
  // block or never advance.
  static bool CountSound(const std::uint8_t* reply, int asked) {
    return reply[CountAt] != 0 && reply[CountAt] <= asked;
  }
};

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Command group 0x18 of tmKX1: the KX1, a small serial-boot part with 4 KiB
// of flash. Sync starts it in its boot mode (reset low, the programming
// voltage on P1, the pin check) and returns its identity; the block commands
// carry up to Kx1MaxBlock bytes from or to an address of the flash.
constexpr std::uint8_t Kx1Group = 0x18;
constexpr std::uint16_t CmdKx1Sync = 0x1801;
constexpr std::uint16_t CmdKx1ReadBlock = 0x1802;
constexpr std::uint16_t CmdKx1WriteBlock = 0x1803;

// Request and reply fields.
constexpr std::size_t Kx1Address = 3;  // blocks: flash address (32 bits)
constexpr std::size_t Kx1Count = 7;    // blocks: byte count (reply: the count done)
constexpr std::size_t Kx1Data = 8;     // blocks: the data
constexpr std::size_t Kx1PowerUp = 8;  // sync: power-up time in 10 ms units
constexpr std::size_t Kx1Identity = 8; // sync reply: the identity bytes
constexpr std::array<std::uint8_t, 3> Kx1IdentityBytes{'K', 'X', '1'};

constexpr std::uint32_t Kx1FlashSize = 0x1000;
constexpr std::uint8_t Kx1MaxBlock = 56;
constexpr float Kx1BootVoltsLow = 10.0f;
constexpr float Kx1BootVoltsHigh = 12.5f;
constexpr std::uint8_t Kx1BootP1Code = 7; // 11 V

#pragma once

#include <cstddef>
#include <cstdint>

// Command group 0xE0 of the pulse module (tmPulse), shared by the pulse
// generator and the virtual module's pulse group. The word picks the module's
// timing loop by period.
constexpr std::uint16_t CmdPulseStart = 0xE001;     // period of 2857 ns and above
constexpr std::uint16_t CmdPulseStart1MHz = 0xE002; // period below 1333 ns
constexpr std::uint16_t CmdPulseStart500k = 0xE003; // period below 2857 ns

// Request fields: T1 (high time) and T2 (low time) in 2.5 us ticks less one,
// 24-bit little-endian; then the output pin number (2, 3, 6, 7 or 8).
constexpr std::size_t PulseT1Offset = 8;
constexpr std::size_t PulseT2Offset = 12;
constexpr std::size_t PulsePinOffset = 16;
constexpr std::int64_t PulseTickNs = 2500;
constexpr std::uint32_t PulseTicksMax = 0xFFFFFF;

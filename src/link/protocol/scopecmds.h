#pragma once

#include <cstddef>
#include <cstdint>

// Command group 0xD0 of the scope module (tmScope), shared by the scope tool
// and the virtual module's scope group.
constexpr std::uint16_t CmdScopeSetup = 0xD001;
constexpr std::uint16_t CmdScopeStop = 0xD002;

// Set-up request: bytes 8..9 are 0xFFFF less the tick count (little-endian),
// byte 10 is bits 16..23 of the tick count. A tick is a quarter microsecond;
// the module adds 1.13 us of its own to every sample period.
constexpr std::size_t ScopeReloadOffset = 8;
constexpr std::size_t ScopeTicksHighOffset = 10;
constexpr std::int64_t ScopeTickPs = 250000;
constexpr std::int64_t ScopeOverheadPs = 1130000;

// One endpoint-2 block: 2048 little-endian 16-bit samples.
constexpr std::uint32_t ScopeBlockSamples = 2048;
constexpr std::uint32_t ScopeBlockBytes = 2 * ScopeBlockSamples;

#pragma once

#include <cstddef>
#include <cstdint>

#include "../../firmware/kvfw.h"

// Command words of the base firmware, understood whatever module is loaded.
// The firmware's own header (firmware/kvfw.h) types each word once.
constexpr std::uint16_t CmdReleasePins = KV_CMD_RELEASE_PINS;
constexpr std::uint16_t CmdPowerOn = KV_CMD_POWER_ON;
constexpr std::uint16_t CmdPowerOff = KV_CMD_POWER_OFF;
constexpr std::uint16_t CmdCheckPins = KV_CMD_CHECK_PINS;
constexpr std::uint16_t CmdSetPins = KV_CMD_SET_PINS;
constexpr std::uint16_t CmdReadPinLevels = KV_CMD_READ_PIN_LEVELS;
constexpr std::uint16_t CmdSetWaitTime = KV_CMD_SET_WAIT_TIME;
constexpr std::uint16_t CmdStartSerialLink = KV_CMD_START_SERIAL_LINK;
constexpr std::uint16_t CmdStartSerialLinkAlt = KV_CMD_START_SERIAL_LINK_ALT;
constexpr std::uint16_t CmdSetBitRate = KV_CMD_SET_BIT_RATE;
constexpr std::uint16_t CmdFirmwareVersion = KV_CMD_VERSION; // [8..11] version, [12] module
constexpr std::uint16_t CmdIdentify = KV_CMD_IDENTIFY;

// Vendor requests answered by the controller and the boot firmware.
constexpr std::uint8_t VrFirmwareLoad = 0xA0; // write internal RAM at wValue
constexpr std::uint8_t VrBootEeprom = 0xBC;   // boot EEPROM byte access
constexpr std::uint16_t CpuControlRegister = 0xE600;
constexpr std::uint16_t ModuleDataArea = KV_DATA_AREA;
constexpr std::uint16_t BootEepromIndex = 0x71C4;

// Pin check / result block: entry i at 32 + 4i, pins P1 P2 P3 P4 P6 P7 P8 P9.
constexpr std::size_t PinBlockOffset = KV_PIN_BLOCK;
constexpr std::uint16_t PinLimitNoStopFlag = KV_NO_STOP_FLAG;

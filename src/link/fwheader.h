#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/errcodes.h"

// Header of every module image of ours: at 0x0080 in the base firmware and the
// boot firmware (after the 8051's reset and interrupt vectors, where the
// firmware keeps room for it), at 0x1000 for protocol modules (the part that
// is sent). The boot EEPROM image holds the boot firmware in the FX2's boot
// format. The virtual module reads the header where the firmware runs.
enum class TImageKind : std::uint8_t { Base = 0, Protocol = 1, BootUpdater = 2, BootEeprom = 3 };

struct TImageHeader {
  TImageKind Kind;
  TModule Module;           // tmNone for the base firmware and the boot EEPROM image
  std::uint32_t Version;    // firmware version, as string descriptor 8 reports it
  std::uint32_t BodyLength; // bytes after the header
  std::uint32_t Crc;        // CRC-32 of the body
};

constexpr std::size_t ImageHeaderSize = 20;
constexpr std::uint8_t ImageMagic[4] = {'K', 'V', 'F', 'W'};
constexpr std::size_t FirmwareHeaderOffset = 0x0080; // base and boot firmware
constexpr std::size_t ProtocolModuleOffset = 0x1000;
constexpr std::size_t BaseFirmwareLimit = 0x1000; // never overwritten by a module load

void WriteImageHeader(const TImageHeader& h, std::uint8_t* dst);

// Parses and checks a header and its body (CRC); nullopt when anything is off.
std::optional<TImageHeader> ReadImageHeader(const std::uint8_t* data, std::size_t available);

std::uint32_t ImageCrc32(const std::uint8_t* data, std::size_t size);

// What the FX2 loads from a boot EEPROM at power-up: records of the "C2"
// boot format written into ram (from address 0). False for an EEPROM that
// does not hold that format or whose records do not fit.
bool LoadBootEeprom(const std::uint8_t* eeprom, std::size_t size, std::uint8_t* ram,
                    std::size_t ramSize);

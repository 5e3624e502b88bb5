#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/datafile.h"

class TDevice;

// A data file's bytes as a device's buffer lays them out.
struct TPlacedFile {
  // From buffer offset 0; the device's blank where the file is silent.
  std::vector<std::uint8_t> Bytes;
  // The buffer offsets the file gives bytes for (merged).
  std::vector<TSpan> Held;
  // What was left out for another area: "810000h-810003h: the EEPROM (--area eeprom)".
  std::vector<std::string> LeftOut;
};

// Places the bytes a file holds (`held`, file addresses) at the device's
// buffer offsets: inside one of its file windows at the window's offset,
// elsewhere at the address itself. Without a device, every address is its
// own offset and the blank is FFh.
TPlacedFile PlaceFile(const TDevice* device, const std::uint8_t* data, std::size_t size,
                      const std::vector<TSpan>& held);

// The file address of buffer offset `start` for a read of [start, end]:
// the device address when the whole range lies in one of its output windows.
std::uint64_t FileAddressOf(const TDevice* device, int start, int end);

// Whether the spans hold every offset from start to end (inclusive).
bool SpansCover(const std::vector<TSpan>& spans, std::uint64_t start, std::uint64_t end);

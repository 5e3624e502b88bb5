#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a module says of itself before any firmware of ours runs on it: its
// string descriptors, read with the module opened for a moment and closed
// again. A module another program holds cannot be opened and is reported so.
struct TModuleEntry {
  std::string Name; // "EZUSB-n"
  bool Opened = false;
  int OpenError = 0; // the transport's code when it could not be opened
  std::string Maker, Product, Serial, Kind, Version;

  // Maker and product are ours (compared as the module search compares them).
  bool Ours() const;
  // The serial number descriptor as a number (hexadecimal); none when it is not one.
  std::optional<std::uint32_t> SerialNumber() const;
  // "KVBOOT 10000002h": the firmware kind and its version in hexadecimal, or
  // the version's text as it came when it is no number.
  std::string FirmwareText() const;
};

// Every device object of the connection list, in its order. Uses the link's
// transport; the link is left closed and no transport error reaches the
// message panel.
std::vector<TModuleEntry> ScanModules();

// A serial number as given on a command line: up to eight hexadecimal digits,
// with or without a leading "0x"; none when it is not one.
std::optional<std::uint32_t> ParseModuleSerial(const std::string& text);

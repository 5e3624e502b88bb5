#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One panel operation of a catalogue device with a virtual part, run against
// a module whose replies come from `data` (see THostileBackend). The first
// bytes choose the device, the button and the range. Returns false, with
// `why`, when the program left the target powered or a pin driven.
bool RunHostileOperation(const std::uint8_t* data, std::size_t size, std::string& why);

// Finding the module, installing its firmware, identifying it and loading a
// protocol module (or rewriting the boot EEPROM) while the descriptors,
// vendor requests and command replies come from `data`. False, with `why`,
// when the program left the target powered.
bool RunHostileModuleStart(const std::uint8_t* data, std::size_t size, std::string& why);

// One of the measurement tools (voltmeter, hardware test, self-test, scope
// blocks on endpoint 2) on a module whose replies and sample blocks come
// from `data`. False, with `why`, when the program left the target powered
// or a pin driven, or a sample became a value that is not finite.
bool RunHostileTool(const std::uint8_t* data, std::size_t size, std::string& why);

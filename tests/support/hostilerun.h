#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One panel operation of a catalogue device with a virtual part, run against
// a module whose replies come from `data` (see THostileBackend). The first
// bytes choose the device, the button and the range. Returns false, with
// `why`, when the program left the target powered or a pin driven.
bool RunHostileOperation(const std::uint8_t* data, std::size_t size, std::string& why);

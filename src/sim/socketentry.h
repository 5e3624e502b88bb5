#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sim/virtualsocket.h"

// The part of an entry whose contents are its one `Memory` vector: the
// contents dumped as they are, an image loaded over the start of them.
template <class TPart> void SocketContents(TSocketEntry& entry, const std::shared_ptr<TPart>& part) {
  entry.Part = part;
  entry.Dump = [part] { return part->Memory; };
  entry.Load = [part](const std::vector<std::uint8_t>& image) {
    std::copy_n(image.begin(), std::min(image.size(), part->Memory.size()), part->Memory.begin());
  };
}

enum class TFaultMatch { No, Yes, Bad };

// The faults the microcontroller parts share: "noanswer", "nostick",
// "nostick=ADDR" (hexadecimal) and "osc=KHZ". Bad, with the reason, for a
// frequency that is not one.
template <class TFaults, class TKHz>
TFaultMatch McuFault(const std::string& name, TFaults& f, TKHz& oscillatorKHz,
                     std::string& error) {
  if (name == "noanswer") {
    f.NoAnswer = true;
  } else if (name == "nostick") {
    f.NoStick = true;
  } else if (name.rfind("nostick=", 0) == 0) {
    f.NoStick = true;
    f.NoStickAt = static_cast<int>(std::strtol(name.c_str() + 8, nullptr, 16));
  } else if (name.rfind("osc=", 0) == 0) {
    const int khz = std::atoi(name.c_str() + 4);
    if (khz <= 0) {
      error = "osc=KHZ needs a frequency in kHz";
      return TFaultMatch::Bad;
    }
    oscillatorKHz = static_cast<TKHz>(khz);
  } else {
    return TFaultMatch::No;
  }
  return TFaultMatch::Yes;
}

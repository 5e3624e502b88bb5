#include "families/m9s12x.h"

#include <algorithm>

TTaskResult TMC9S12X::ReadBlock(int& offset, std::uint8_t* buffer) {
  const int left = RangeEnd() - offset + 1;
  if (left < 1) return trSuccess;
  const auto count = static_cast<std::uint8_t>(std::min<int>(BdmMaxRead, left));
  // The EEPROM is read by its global address; "All Memory" is the local map.
  const bool eeprom = MemoryFrame && MemoryFrame->EEPROMSelected();
  const TTaskResult r =
      eeprom ? ReadTarget(CmdBdmGlobalRead, e2Start + static_cast<std::uint32_t>(offset), count,
                          buffer)
             : ReadTarget(CmdBdmRead, static_cast<std::uint32_t>(offset), count, buffer);
  if (r != trSuccess) return r;
  offset += count;
  return trSuccess;
}

#pragma once

#include "families/serialbootmcu.h"

// TMS370 parts in their serial boot mode under tmTMS2: the connect frame
// carries the EEPROM write time and the watchdog registers the boot code
// keeps quiet.
class TTMS370Cx02 : public TSerialBootMCU {
public:
  explicit TTMS370Cx02(const TDevInfo& info);

  TTaskResult ConnectRead() override { return Connect(); }
  TTaskResult ConnectWrite() override { return ConnectRead(); }
  // Sends the connect frame; the pin results are shown.
  virtual TTaskResult Connect();

  // Connect bytes 12..14: the record's watchdog registers or the family's.
  std::array<std::uint8_t, 3> WatchdogBytes() const;

protected:
  TTMS370Cx02(const TDevInfo& info, TBlockCommands commands);
  void FillTimes(TFrame& request) const;
};
